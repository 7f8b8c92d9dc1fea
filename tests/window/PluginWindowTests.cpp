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

#include <pthread.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>
#include <utility>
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

// What the audio thread plays: the steady test tone, a short groove that moves every meter the
// way music does, or digital silence.
enum class Input
{
    tone,
    music,
    silence
};

// A groove of kick, snare, hats, bass and a wide pad at 120 bpm; deterministic.
class Groove
{
public:
    std::pair<double, double> next()
    {
        constexpr double twoPi = 2.0 * juce::MathConstants<double>::pi;
        const double t = (double) n++ / sampleRate;
        const double beat = std::fmod (t, 0.5);
        const double kick = std::sin (twoPi * (45.0 + 90.0 * std::exp (-beat * 30.0)) * beat) * std::exp (-beat * 9.0);
        const double snare = (std::fmod (t + 0.25, 1.0) < 0.5 ? 1.0 : 0.0) * noise() * std::exp (-std::fmod (t + 0.25, 0.5) * 18.0);
        const double hat = noise() * std::exp (-std::fmod (t, 0.125) * 60.0) * 0.25;
        static const double bassNotes[] = { 55.0, 55.0, 65.41, 49.0 };
        const double bass = std::tanh (2.0 * std::sin (twoPi * bassNotes[(int) (t / 0.5) % 4] * t)) * 0.35;
        double padL = 0.0, padR = 0.0;
        for (auto f : { 220.0, 277.18, 329.63, 415.3 })
        {
            padL += std::sin (twoPi * f * 0.997 * t);
            padR += std::sin (twoPi * f * 1.003 * t + 0.7);
        }
        const double swell = 0.6 + 0.4 * std::sin (twoPi * std::fmod (t, 2.0) / 2.0);
        const double mono = 0.75 * kick + 0.35 * snare + bass;
        return { 0.9 * (mono + 0.06 * swell * padL + 0.8 * hat), 0.9 * (mono + 0.06 * swell * padR - 0.6 * hat) };
    }

private:
    double noise()
    {
        seed = seed * 1664525u + 1013904223u;
        return ((double) (seed >> 8) / (double) (1u << 24)) * 2.0 - 1.0;
    }

    std::int64_t n = 0;
    std::uint32_t seed = 12345u;
};

// Feeds the plug-in stereo audio in real time, as a host's audio thread would.
class AudioPump
{
public:
    explicit AudioPump (juce::AudioProcessor& p, Input in = Input::tone) : input (in), processor (p)
    {
        thread = std::thread ([this] { run(); });
    }

    ~AudioPump()
    {
        running = false;
        thread.join();
    }

    std::atomic<int> blocks { 0 };
    std::atomic<Input> input;

    // CPU seconds the audio thread has used: the same with the editor open or closed, and the
    // largest single source of spread in a whole-process reading.
    double cpuSeconds()
    {
        clockid_t clock {};
        timespec t {};
        if (pthread_getcpuclockid (thread.native_handle(), &clock) != 0 || clock_gettime (clock, &t) != 0)
            return 0.0;
        return static_cast<double> (t.tv_sec) + 1e-9 * static_cast<double> (t.tv_nsec);
    }

private:
    void run()
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        Groove groove;
        double phase = 0.0;
        const auto blockMs = 1000.0 * blockSize / sampleRate;
        auto next = juce::Time::getMillisecondCounterHiRes();
        while (running)
        {
            const auto playing = input.load();
            for (int i = 0; i < blockSize; ++i)
            {
                double left = 0.0, right = 0.0;
                if (playing == Input::tone)
                {
                    // A loud tone with a beat between the channels, so meters, limiter and correlation move.
                    left = 0.9 * std::sin (phase);
                    right = 0.9 * std::sin (phase * 1.003);
                    phase += 2.0 * juce::MathConstants<double>::pi * 220.0 / sampleRate;
                }
                else if (playing == Input::music)
                {
                    std::tie (left, right) = groove.next();
                }
                buffer.setSample (0, i, static_cast<float> (left));
                buffer.setSample (1, i, static_cast<float> (right));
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

    // How deep X windows nest inside a window: the host embeds the plug-in's window (2), and an
    // attached OpenGL context draws into a window of its own inside that one (3).
    int nestingDepth (::Window w)
    {
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (XQueryTree (display, w, &root, &parent, &children, &count) == 0)
            return 0;
        int deepest = 0;
        for (unsigned int i = 0; i < count; ++i)
            deepest = std::max (deepest, 1 + nestingDepth (children[i]));
        if (children != nullptr)
            XFree (children);
        return deepest;
    }

    int nestingDepth (juce::ComponentPeer& peer)
    {
        return nestingDepth ((::Window) reinterpret_cast<uintptr_t> (peer.getNativeHandle()));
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

// A file of /proc whole (the framework reads a file by its size, which /proc reports as 0).
std::string readProcFile (const std::string& path)
{
    std::ifstream in (path, std::ios::binary);
    return { std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>() };
}

// The X server this test draws on (xvfb-run starts it beside us): found by the display number in
// its command line, so the drawing it does for us can be counted as well. 0 when not found.
int findXServer()
{
    const juce::String display (std::getenv ("DISPLAY"));
    const auto number = display.fromFirstOccurrenceOf (":", false, false).upToFirstOccurrenceOf (".", false, false);
    for (const auto& entry : juce::RangedDirectoryIterator (juce::File ("/proc"), false, "*", juce::File::findDirectories))
    {
        const auto pid = entry.getFile().getFileName().getIntValue();
        if (pid <= 0)
            continue;
        const auto raw = readProcFile ("/proc/" + std::to_string (pid) + "/cmdline");
        juce::StringArray args;
        for (size_t start = 0; start < raw.size(); start = raw.find ('\0', start) + 1)
        {
            args.add (juce::String (raw.c_str() + start));
            if (raw.find ('\0', start) == std::string::npos)
                break;
        }
        if (args.size() > 1 && args[0].endsWith ("Xvfb") && args.contains (":" + number))
            return pid;
    }
    return 0;
}

double processCpuSeconds (int pid)
{
    if (pid <= 0)
        return 0.0;
    const juce::String stat (readProcFile ("/proc/" + std::to_string (pid) + "/stat"));
    // Fields after the command name (which may hold blanks): state is field 3, utime 14, stime 15.
    const auto fields = juce::StringArray::fromTokens (stat.fromLastOccurrenceOf (")", false, false), " ", "");
    if (fields.size() < 13)
        return 0.0;
    return (fields[11].getDoubleValue() + fields[12].getDoubleValue()) / static_cast<double> (sysconf (_SC_CLK_TCK));
}

juce::String loadAverage()
{
    double load[3] {};
    if (getloadavg (load, 3) != 3)
        return "?";
    return juce::String (load[0], 2) + " " + juce::String (load[1], 2) + " " + juce::String (load[2], 2);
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
    void startAudio (Input input = Input::tone)
    {
        plugin->prepareToPlay (sampleRate, blockSize);
        pumpMessages (300);
        pump = std::make_unique<AudioPump> (*plugin, input);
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

    // Steps until the window has the side of `percent`, tolerating clicks a loaded machine loses.
    void scaleTo (int percent)
    {
        const auto side = juce::roundToInt (static_cast<float> (percent) * 10.0f);
        for (int attempt = 0; attempt < 40 && editor->getWidth() != side; ++attempt)
            stepScale (editor->getWidth() < side ? +1 : -1, 1);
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

// What the host hears of the plug-in's parameters, in order, from whichever thread the plug-in
// calls it on: "begin", "value" and "end" with the parameter's name.
class HeardEdits : private juce::AudioProcessorParameter::Listener
{
public:
    explicit HeardEdits (juce::AudioProcessor& plugin)
    {
        for (auto* p : plugin.getParameters())
        {
            p->addListener (this);
            watched.push_back (p);
        }
    }

    ~HeardEdits() override
    {
        for (auto* p : watched)
            p->removeListener (this);
    }

    juce::StringArray events() const
    {
        const juce::ScopedLock lock (mutex);
        return heard;
    }

private:
    void parameterValueChanged (int index, float) override { add ("value", index); }
    void parameterGestureChanged (int index, bool starting) override { add (starting ? "begin" : "end", index); }

    void add (const char* what, int index)
    {
        const juce::ScopedLock lock (mutex);
        heard.add (juce::String (what) + " " + watched[static_cast<size_t> (index)]->getName (64));
    }

    std::vector<juce::AudioProcessorParameter*> watched;
    juce::CriticalSection mutex;
    juce::StringArray heard;
};

// A click on a key of the plug-in's own console reaches the host as one edit, bracketed by its
// gesture; nothing else reaches it, with audio playing, while the editor stays open.
TEST_F (PluginWindow, AKeyClickReachesTheHostAsBeginPerformEnd)
{
    openEditor();
    startAudio();
    clickAndExpectChange (logical (848.0f, 152.0f), 0.2, "the welcome card's close square");
    pumpMessages (1000);

    juce::AudioProcessorParameter* phaseGuard = nullptr;
    for (auto* p : plugin->getParameters())
        if (p->getName (64) == "Phase Guard On")
            phaseGuard = p;
    ASSERT_NE (phaseGuard, nullptr);
    ASSERT_EQ (phaseGuard->getValue(), 1.0f);

    HeardEdits heard (*plugin);
    const auto key = logical (16.0f + 75.0f, 781.0f + 12.0f); // the Phase Guard key, left column
    for (int attempt = 0; attempt < 5 && heard.events().isEmpty(); ++attempt)
    {
        screen.click (key);
        for (int wait = 0; wait < 20 && heard.events().size() < 3; ++wait)
            pumpMessages (50);
    }
    pumpMessages (1000); // anything the plug-in would send after the click
    EXPECT_EQ (heard.events().joinIntoString (", "), "begin Phase Guard On, value Phase Guard On, end Phase Guard On");
    EXPECT_EQ (phaseGuard->getValue(), 0.0f);

    // The host moves switches between their steps itself, as its automation does: the console
    // shows them, and the host hears nothing back.
    for (auto* p : plugin->getParameters())
        if (p->getName (64) == "EQ On" || p->getName (64) == "Detector M/S Mode")
            p->setValue (p->getName (64) == "EQ On" ? 0.63f : 0.37f);
    pumpMessages (1500);
    EXPECT_EQ (heard.events().size(), 3) << heard.events().joinIntoString (", ");
    closeEditor();
}

// Xvfb offers OpenGL only through Mesa's software rasterisers, which draw the console slower than
// the framework's own renderer: the editor lets its context go and draws without it.
TEST_F (PluginWindow, DrawsWithoutOpenGLOnASoftwareRasteriser)
{
    if (findXServer() == 0)
        GTEST_SKIP() << "not on Xvfb: the OpenGL driver may be a real one";
    openEditor();
    startAudio();
    pumpMessages (1500);
    auto* peer = window->getPeer();
    ASSERT_NE (peer, nullptr);
    EXPECT_EQ (screen.nestingDepth (*peer), 2) << "an OpenGL context still draws into the plug-in's window";
    EXPECT_GT (distinctColours (grabWindow()), 40) << "the window shows no drawn interface";
    closeEditor();
}

// CPU attributable to the open editor, with audio running, on every console page and sub-page:
// the process's CPU time (all its threads, software OpenGL included) plus the X server's, open
// minus closed with the same input. Prints one line per page and scale:
//   page <name> <scale> % music: <x> % of a core
// and the default page in silence. Prints figures only; run it on its own, on a screen tall enough
// for 150 %:
//   xvfb-run -a -s "-screen 0 1920x1600x24" orvane_window_tests --gtest_also_run_disabled_tests
//       --gtest_filter=*Cpu*
// ORVANE_CPU_SECONDS sets each window (default 10 s) and ORVANE_CPU_REPEAT how many windows each page
// is measured in (default 1; the line then gives their median); ORVANE_CPU_PAGES limits the pages to those
// whose names contain one of its comma-separated words; ORVANE_CPU_PERF names a folder that
// receives a perf profile of this process for each open-editor case, with call graphs from DWARF (the
// release build keeps no frame pointers; perf must be installed).
TEST_F (PluginWindow, DISABLED_EditorCpuLoad)
{
    const auto seconds = juce::jmax (3, juce::String (std::getenv ("ORVANE_CPU_SECONDS")).getIntValue() > 0
                                            ? juce::String (std::getenv ("ORVANE_CPU_SECONDS")).getIntValue()
                                            : 10);
    const auto onlyPages = juce::StringArray::fromTokens (juce::String (std::getenv ("ORVANE_CPU_PAGES")), ",", "");
    const juce::String perfDir (std::getenv ("ORVANE_CPU_PERF"));
    const auto repeats = juce::jlimit (1, 10, juce::String (std::getenv ("ORVANE_CPU_REPEAT")).getIntValue());
    const auto xServer = findXServer();
    openEditor();
    startAudio (Input::music);
    screen.click (logical (848.0f, 152.0f)); // welcome card away: measure the console itself
    scaleTo (150); // 75 % steps to 150 % and down to 100 % in tens
    scaleTo (100);
    ASSERT_EQ (editor->getWidth(), 1000);

    struct Share
    {
        double process = 0.0, server = 0.0, audio = 0.0;
    };
    auto measure = [&] (const juce::String& name)
    {
        pumpMessages (2000); // the meters and displays settle on the new page and input
        std::unique_ptr<juce::ChildProcess> perf;
        if (perfDir.isNotEmpty() && editor != nullptr)
        {
            perf = std::make_unique<juce::ChildProcess>();
            perf->start (juce::StringArray { "perf", "record", "-q", "-e", "cpu-clock", "-F", "499", "--call-graph", "dwarf,16384", "-p",
                                             juce::String (static_cast<int> (getpid())), "-o",
                                             perfDir + "/" + name + ".data", "--", "sleep",
                                             juce::String (seconds) });
        }
        const auto wallStart = juce::Time::getMillisecondCounterHiRes();
        const auto cpuStart = processCpuSeconds();
        const auto serverStart = processCpuSeconds (xServer);
        const auto audioStart = pump->cpuSeconds();
        pumpMessages (seconds * 1000);
        const auto wall = (juce::Time::getMillisecondCounterHiRes() - wallStart) / 1000.0;
        Share s { 100.0 * (processCpuSeconds() - cpuStart) / wall, 100.0 * (processCpuSeconds (xServer) - serverStart) / wall,
                  100.0 * (pump->cpuSeconds() - audioStart) / wall };
        if (perf != nullptr)
            perf->waitForProcessToFinish (30000);
        return s;
    };

    // Each view is reached from the one before it by clicks on a page key, the header's next arrow
    // or the WAVE/CURVE switch (logical console coordinates). A click a loaded machine loses is
    // repeated.
    struct View
    {
        const char* name;
        std::vector<juce::Point<float>> clicks;
    };
    const juce::Point<float> nextArrow { 798.0f, 87.0f }, scopeSwitch { 763.0f, 155.0f };
    const View views[] = { { "rider", { { 115.0f, 33.0f } } },
                           { "preamp", { { 189.0f, 33.0f } } },
                           { "eq-1", { { 263.0f, 33.0f } } },
                           { "eq-2", { nextArrow } },
                           { "comp-1", { { 337.0f, 33.0f } } },
                           { "comp-1-curve", { scopeSwitch } },
                           { "comp-2", { scopeSwitch, nextArrow } }, // the wave view again, then on
                           { "comp-3", { nextArrow } },
                           { "limiter-1", { { 411.0f, 33.0f } } },
                           { "limiter-2", { nextArrow } },
                           { "meter", { { 485.0f, 33.0f }, { 251.0f, 117.0f } } }, // the peak meters
                           { "meter-lufs", { { 624.0f, 117.0f } } } };
    const auto wanted = [&onlyPages] (const juce::String& name)
    {
        if (onlyPages.isEmpty())
            return true;
        for (const auto& word : onlyPages)
            if (name.contains (word.trim()))
                return true;
        return false;
    };
    const auto go = [this] (juce::Point<float> p)
    {
        const auto before = grabWindow();
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            screen.click (logical (p.x, p.y));
            if (changedFraction (before, grabWindow()) > 0.002)
                return true;
        }
        return false;
    };

    std::vector<std::tuple<juce::String, int, Share>> open;
    for (const int scale : { 100, 150 })
    {
        scaleTo (scale);
        ASSERT_EQ (editor->getWidth(), scale * 10);
        for (const auto& v : views)
        {
            for (const auto& p : v.clicks)
                if (! go (p)) // the page already shown, or a click lost
                    std::printf ("  %s at %d %%: a click changed nothing on screen\n", v.name, scale);
            if (wanted (v.name))
                for (int r = 0; r < repeats; ++r)
                    open.emplace_back (v.name, scale, measure (juce::String (v.name) + "-" + juce::String (scale)
                                                               + (r > 0 ? "-" + juce::String (r + 1) : juce::String())));
        }
    }

    scaleTo (100);
    go (views[0].clicks.front());
    pump->input = Input::silence;
    const auto silenceOpen = measure ("rider-100-silence");
    const auto loadOpen = loadAverage();
    closeEditor();
    const auto silenceClosed = measure ("closed-silence");
    pump->input = Input::music;
    const auto musicClosed = measure ("closed-music");

    const auto share = [] (Share o, Share c) { return o.process - c.process + o.server - c.server; };
    // The same difference without the audio thread on either side: what the editor's own threads
    // and the X server spent.
    const auto editorShare = [&share] (Share o, Share c) { return share (o, c) - (o.audio - c.audio); };
    std::printf ("editor CPU, %d s per page, %s; load average %s at the end, %s now\n", seconds,
                 xServer > 0 ? "X server included" : "X server not found (its share reads 0)",
                 loadOpen.toRawUTF8(), loadAverage().toRawUTF8());
    // One line per page and scale: with several windows, the median and every window's reading.
    const auto median = [] (std::vector<double> v)
    {
        std::sort (v.begin(), v.end());
        return v.size() % 2 == 1 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2.0;
    };
    for (size_t i = 0; i < open.size(); i += (size_t) repeats)
    {
        std::vector<double> total, process, server, editorOnly;
        juce::String readings;
        for (size_t k = i; k < i + (size_t) repeats && k < open.size(); ++k)
        {
            const auto& s = std::get<2> (open[k]);
            total.push_back (share (s, musicClosed));
            process.push_back (s.process - musicClosed.process);
            server.push_back (s.server - musicClosed.server);
            editorOnly.push_back (editorShare (s, musicClosed));
            readings << (readings.isEmpty() ? "" : " ") << juce::String (total.back(), 1);
        }
        std::printf ("page %s %d %% music: %.1f %% of a core (process %.1f, X server %.1f; without the audio thread %.1f%s)\n",
                     std::get<0> (open[i]).toRawUTF8(), std::get<1> (open[i]), median (total), median (process),
                     median (server), median (editorOnly),
                     repeats > 1 ? ("; median of " + readings).toRawUTF8() : "");
    }
    std::printf ("page rider 100 %% silence: %.1f %% of a core (process %.1f, X server %.1f; without the audio thread %.1f)\n",
                 share (silenceOpen, silenceClosed), silenceOpen.process - silenceClosed.process,
                 silenceOpen.server - silenceClosed.server, editorShare (silenceOpen, silenceClosed));
    std::fflush (stdout);
}
