// The built VST3 hosted the way a host does it: loaded through the framework's hosting code, its
// editor opened in a real X window (Xvfb, Mesa's software OpenGL) while another thread processes
// audio, operated with synthesised mouse clicks, closed and reopened.
//
// ORVANE_SCREENSHOT_DIR, when set, receives PNG grabs of the window (give Xvfb a screen of at
// least 1600 x 1600 so the 150 % window fits).

#include "MessageLoop.h"

#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <sys/resource.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <set>
#include <thread>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

void pumpMessages (int milliseconds)
{
    orvane::hosting::runMessageLoop (milliseconds);
}

// Feeds the plug-in a stereo tone in real time, as a host's audio thread would.
class AudioPump
{
public:
    explicit AudioPump (juce::AudioProcessor& p) : processor (p)
    {
        thread = std::thread ([this] { run(); });
    }

    ~AudioPump()
    {
        running = false;
        thread.join();
    }

    std::atomic<int> blocks { 0 };

private:
    void run()
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        double phase = 0.0;
        const auto blockMs = 1000.0 * blockSize / sampleRate;
        auto next = juce::Time::getMillisecondCounterHiRes();
        while (running)
        {
            for (int i = 0; i < blockSize; ++i)
            {
                // A loud tone with a beat between the channels, so meters, limiter and correlation move.
                const auto left = 0.9 * std::sin (phase);
                const auto right = 0.9 * std::sin (phase * 1.003);
                buffer.setSample (0, i, static_cast<float> (left));
                buffer.setSample (1, i, static_cast<float> (right));
                phase += 2.0 * juce::MathConstants<double>::pi * 220.0 / sampleRate;
            }
            processor.processBlock (buffer, midi);
            ++blocks;

            next += blockMs;
            const auto wait = next - juce::Time::getMillisecondCounterHiRes();
            if (wait > 0)
                std::this_thread::sleep_for (std::chrono::microseconds (static_cast<int> (wait * 1000.0)));
        }
    }

    juce::AudioProcessor& processor;
    std::atomic<bool> running { true };
    std::thread thread;
};

// An undecorated top-level window at the screen's origin that follows the editor's size, so
// screen pixels and the plug-in's own pixels coincide.
class HostWindow : public juce::Component
{
public:
    explicit HostWindow (juce::AudioProcessorEditor& e) : editor (e)
    {
        setOpaque (true);
        addAndMakeVisible (editor);
        editor.setTopLeftPosition (0, 0);
        setBounds (0, 0, editor.getWidth(), editor.getHeight());
        addToDesktop (0);
        setVisible (true);
    }

    ~HostWindow() override { removeChildComponent (&editor); }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }

    void childBoundsChanged (juce::Component* child) override
    {
        if (child == &editor)
            setSize (editor.getWidth(), editor.getHeight());
    }

private:
    juce::AudioProcessorEditor& editor;
};

class XScreen
{
public:
    XScreen() : display (XOpenDisplay (nullptr)) {}
    ~XScreen()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }

    bool isOpen() const { return display != nullptr; }

    juce::Rectangle<int> bounds() const
    {
        const auto screen = DefaultScreen (display);
        return { 0, 0, DisplayWidth (display, screen), DisplayHeight (display, screen) };
    }

    void click (juce::Point<int> p)
    {
        XTestFakeMotionEvent (display, -1, p.x, p.y, CurrentTime);
        XFlush (display);
        pumpMessages (60);
        XTestFakeButtonEvent (display, 1, True, CurrentTime);
        XFlush (display);
        pumpMessages (60);
        XTestFakeButtonEvent (display, 1, False, CurrentTime);
        XFlush (display);
        pumpMessages (250);
    }

    // The plug-in draws into a foreign X window: only the screen itself shows what the user sees.
    juce::Image grab (juce::Rectangle<int> area)
    {
        area = area.getIntersection (bounds());
        juce::Image image (juce::Image::RGB, juce::jmax (area.getWidth(), 1), juce::jmax (area.getHeight(), 1), true);
        auto* x = XGetImage (display, DefaultRootWindow (display), area.getX(), area.getY(),
                             static_cast<unsigned> (area.getWidth()), static_cast<unsigned> (area.getHeight()),
                             AllPlanes, ZPixmap);
        if (x == nullptr)
            return image;
        for (int y = 0; y < area.getHeight(); ++y)
            for (int i = 0; i < area.getWidth(); ++i)
            {
                const auto pixel = XGetPixel (x, i, y);
                image.setPixelAt (i, y, juce::Colour (static_cast<juce::uint8> ((pixel >> 16) & 0xff),
                                                      static_cast<juce::uint8> ((pixel >> 8) & 0xff),
                                                      static_cast<juce::uint8> (pixel & 0xff)));
            }
        XDestroyImage (x);
        return image;
    }

private:
    Display* display;
};

int distinctColours (const juce::Image& image)
{
    std::set<juce::uint32> colours;
    for (int y = 0; y < image.getHeight(); y += 3)
        for (int x = 0; x < image.getWidth(); x += 3)
            colours.insert (image.getPixelAt (x, y).getARGB());
    return static_cast<int> (colours.size());
}

// Share of sampled pixels that differ between two grabs of the same size.
double changedFraction (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return 1.0;
    int changed = 0, total = 0;
    for (int y = 0; y < a.getHeight(); y += 2)
        for (int x = 0; x < a.getWidth(); x += 2, ++total)
            changed += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
    return total > 0 ? static_cast<double> (changed) / total : 0.0;
}

double processCpuSeconds()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    return static_cast<double> (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + 1e-6 * static_cast<double> (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

class PluginWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (std::getenv ("DISPLAY") == nullptr)
            GTEST_SKIP() << "needs an X display (ctest runs this suite under Xvfb)";
        const auto* bundle = std::getenv ("ORVANE_VST3");
        if (bundle == nullptr || ! juce::File (bundle).exists())
            GTEST_SKIP() << "ORVANE_VST3 does not name a built bundle (scripts/setup.sh debug Orvane_VST3)";
        ASSERT_TRUE (screen.isOpen());

        formats.addFormat (new juce::VST3PluginFormat());
        juce::OwnedArray<juce::PluginDescription> types;
        juce::VST3PluginFormat vst3;
        vst3.findAllTypesForFile (types, juce::File (bundle).getFullPathName());
        ASSERT_EQ (types.size(), 1);
        juce::String error;
        plugin = formats.createPluginInstance (*types[0], sampleRate, blockSize, error);
        ASSERT_NE (plugin, nullptr) << error;
        plugin->enableAllBuses();
    }

    // Prepared while the editor is open: the latency report then travels through the host's run
    // loop on this thread. Without an open editor, the framework's Linux plug-in client answers on
    // a message thread of its own, which the framework's host asserts against.
    void startAudio()
    {
        plugin->prepareToPlay (sampleRate, blockSize);
        pumpMessages (300);
        pump = std::make_unique<AudioPump> (*plugin);
    }

    void TearDown() override
    {
        closeEditor();
        pump.reset();
        if (plugin != nullptr)
            plugin->releaseResources();
        plugin.reset();
    }

    void openEditor()
    {
        editor.reset (plugin->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        window = std::make_unique<HostWindow> (*editor);
        pumpMessages (1500);
    }

    void closeEditor()
    {
        if (editor == nullptr)
            return;
        window.reset();
        plugin->editorBeingDeleted (editor.get());
        editor.reset();
        pumpMessages (300);
    }

    // Logical 1000 x 1000 units of the console to screen pixels at the current window size.
    juce::Point<int> logical (float x, float y) const
    {
        const auto scale = static_cast<float> (editor->getWidth()) / 1000.0f;
        return { juce::roundToInt (x * scale), juce::roundToInt (y * scale) };
    }

    // The stepper's buttons: 90 x 26 px, 6 px from the right and 8 px from the bottom edge.
    juce::Point<int> stepperButton (int direction) const
    {
        return { editor->getWidth() - (direction > 0 ? 17 : 85), editor->getHeight() - 21 };
    }

    // A large window reaches below the screen: lift it for the stepper in the bottom-right corner,
    // as a user would drag it, then put it back.
    void stepScale (int direction, int times)
    {
        for (int i = 0; i < times; ++i)
        {
            const auto lift = juce::jmin (0, screen.bounds().getHeight() - editor->getHeight());
            window->setTopLeftPosition (0, lift);
            pumpMessages (150);
            screen.click (stepperButton (direction).translated (0, lift));
            window->setTopLeftPosition (0, 0);
            pumpMessages (200);
        }
    }

    juce::Image grabWindow()
    {
        pumpMessages (250);
        return screen.grab ({ 0, 0, editor->getWidth(), editor->getHeight() });
    }

    // Clicks and checks that the picture changes: the click reached the plug-in and it redrew. A
    // loaded machine may take a while to show it.
    void clickAndExpectChange (juce::Point<int> p, double minimumChange, const char* what)
    {
        const auto before = grabWindow();
        screen.click (p);
        auto change = 0.0;
        for (int attempt = 0; attempt < 20 && change <= minimumChange; ++attempt)
            change = changedFraction (before, grabWindow());
        EXPECT_GT (change, minimumChange) << what;
    }

    // Checks that the window shows a drawn interface and, when asked, keeps a copy.
    void capture (const juce::String& name)
    {
        pumpMessages (800);
        const auto area = juce::Rectangle<int> (0, 0, editor->getWidth(), editor->getHeight());
        if (! screen.bounds().contains (area))
            return; // larger than this screen; only a tall enough screen can show it whole
        const auto image = screen.grab (area);
        EXPECT_GT (distinctColours (image), 40) << name << ": the window shows no drawn interface";

        if (const auto* dir = std::getenv ("ORVANE_SCREENSHOT_DIR"))
        {
            const auto file = juce::File (dir).getChildFile ("orvane-" + name + ".png");
            file.deleteFile();
            juce::FileOutputStream out (file);
            ASSERT_TRUE (out.openedOk()) << file.getFullPathName();
            juce::PNGImageFormat().writeImageToStream (image, out);
        }
    }

    XScreen screen;
    juce::AudioPluginFormatManager formats;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    std::unique_ptr<AudioPump> pump;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::unique_ptr<HostWindow> window;
};
} // namespace

TEST_F (PluginWindow, RunsWithAudioAcrossPagesScalesAndReopening)
{
    openEditor();
    startAudio();

    // A fresh instance opens at 75 % with the welcome card.
    EXPECT_EQ (editor->getWidth(), 750);
    EXPECT_EQ (editor->getHeight(), 750);
    capture ("75-welcome");
    clickAndExpectChange (logical (848.0f, 152.0f), 0.2, "the welcome card's close square");

    // Compressor page, then up to 150 %: 85, 95 ... 145, 150.
    clickAndExpectChange (logical (337.0f, 33.0f), 0.05, "the compressor page key");
    stepScale (+1, 9);
    EXPECT_EQ (editor->getWidth(), 1500) << "the stepper's clicks reach the plug-in and stop at 150 %";
    screen.click (logical (827.0f, 33.0f)); // "?" on the top bar
    capture ("150-shortcuts");
    screen.click (logical (655.0f, 578.0f)); // the card's Close button

    stepScale (-1, 5);
    EXPECT_EQ (editor->getWidth(), 1000);
    clickAndExpectChange (logical (411.0f, 33.0f), 0.05, "the limiter page key");
    pumpMessages (1500);
    capture ("100-limiter");

    clickAndExpectChange (logical (485.0f, 33.0f), 0.05, "the meter page key");
    stepScale (-1, 6);
    EXPECT_EQ (editor->getWidth(), 500);
    clickAndExpectChange (logical (799.0f, 33.0f), 0.3, "the help key on the top bar");
    capture ("50-help");
    clickAndExpectChange (logical (948.0f, 52.0f), 0.3, "the manual's close square");

    pumpMessages (2000);
    closeEditor();
    pumpMessages (500);

    // Reopened: the chosen size is kept and no card comes back.
    openEditor();
    EXPECT_EQ (editor->getWidth(), 500);
    pumpMessages (2000);
    capture ("50-reopened");
    closeEditor();

    EXPECT_GT (pump->blocks.load(), 500) << "audio ran on its own thread throughout";
}

// Process CPU attributable to the open editor at 100 %: open minus closed, with audio running.
// Prints figures only; run it on its own: --gtest_also_run_disabled_tests --gtest_filter=*Cpu*
TEST_F (PluginWindow, DISABLED_EditorCpuLoad)
{
    const auto seconds = juce::jmax (20, juce::String (std::getenv ("ORVANE_CPU_SECONDS")).getIntValue());
    openEditor();
    startAudio();
    screen.click (logical (848.0f, 152.0f)); // welcome card away: measure the console itself
    stepScale (+1, 9);
    stepScale (-1, 5);
    ASSERT_EQ (editor->getWidth(), 1000);
    pumpMessages (2000);

    auto measure = [&]
    {
        const auto wallStart = juce::Time::getMillisecondCounterHiRes();
        const auto cpuStart = processCpuSeconds();
        pumpMessages (seconds * 1000);
        const auto wall = (juce::Time::getMillisecondCounterHiRes() - wallStart) / 1000.0;
        return 100.0 * (processCpuSeconds() - cpuStart) / wall;
    };

    const auto open = measure();
    closeEditor();
    pumpMessages (1000);
    const auto closed = measure();
    std::printf ("editor CPU over %d s at 100 %%: open %.1f %%, closed %.1f %%, editor %.1f %% of one core\n",
                 seconds, open, closed, open - closed);
}
