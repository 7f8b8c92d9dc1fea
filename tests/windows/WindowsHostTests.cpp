// The built Windows VST3 hosted as a Windows host does it: loaded through the framework's VST3
// hosting, its parameters and latency as the host sees them, its editor opened in a real top-level
// window and drawn by the system (under Wine on a virtual X screen here), then grabbed from the
// screen the way a user would see it.
//
// ORVANE_VST3 names the bundle (a Windows path, or a path of the Linux side of Wine, which maps
// it to drive Z:). ORVANE_SCREENSHOT, when set, receives a PNG of the window.
// ORVANE_LINUX_RENDER, when set, names a folder the Linux build filled (scripts/windows.sh test):
// input.wav, linux.vstpreset and linux.wav, the Linux render tool's 32-bit float render of the
// input from that state. The Windows build must render the same bits from the same state, and
// leaves windows.vstpreset (its own save of that state) there for the Linux side to render.

#include "AudioFiles.h"
#include "HostedPlugin.h"
#include "MessageLoop.h"
#include "Render.h"

#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <set>

namespace
{
juce::File fromEnvironment (const char* name)
{
    const char* value = std::getenv (name);
    if (value == nullptr || *value == 0)
        return {};
    auto path = juce::String (juce::CharPointer_UTF8 (value));
    if (path.startsWithChar ('/'))
        path = "Z:" + path.replaceCharacter ('/', '\\');
    return juce::File (path);
}

class HostWindow : public juce::DocumentWindow
{
public:
    explicit HostWindow (juce::Component& editor)
        : juce::DocumentWindow ("Orvane", juce::Colours::black, juce::DocumentWindow::closeButton)
    {
        setUsingNativeTitleBar (true);
        setContentNonOwned (&editor, true);
        setTopLeftPosition (40, 40);
    }
};

// What the screen shows inside the window's client area, through GDI.
juce::Image grabScreen (juce::Rectangle<int> area)
{
    juce::Image image (juce::Image::RGB, area.getWidth(), area.getHeight(), true);
    HDC screen = GetDC (nullptr);
    HDC memory = CreateCompatibleDC (screen);
    HBITMAP bitmap = CreateCompatibleBitmap (screen, area.getWidth(), area.getHeight());
    auto* previous = SelectObject (memory, bitmap);
    BitBlt (memory, 0, 0, area.getWidth(), area.getHeight(), screen, area.getX(), area.getY(), SRCCOPY);
    SelectObject (memory, previous);

    BITMAPINFO info {};
    info.bmiHeader.biSize = sizeof (info.bmiHeader);
    info.bmiHeader.biWidth = area.getWidth();
    info.bmiHeader.biHeight = -area.getHeight(); // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    std::vector<juce::uint32> pixels ((size_t) area.getWidth() * (size_t) area.getHeight());
    GetDIBits (memory, bitmap, 0, (UINT) area.getHeight(), pixels.data(), &info, DIB_RGB_COLORS);

    juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < area.getHeight(); ++y)
        for (int x = 0; x < area.getWidth(); ++x)
        {
            const auto p = pixels[(size_t) y * (size_t) area.getWidth() + (size_t) x];
            data.setPixelColour (x, y, juce::Colour ((juce::uint8) (p >> 16), (juce::uint8) (p >> 8), (juce::uint8) p));
        }

    DeleteObject (bitmap);
    DeleteDC (memory);
    ReleaseDC (nullptr, screen);
    return image;
}

// The framework's Windows host opens the module inside a bundle, not the bundle folder.
juce::File builtModule()
{
    const auto bundle = fromEnvironment ("ORVANE_VST3");
    if (! bundle.isDirectory())
        return bundle;
    return bundle.getChildFile ("Contents").getChildFile ("x86_64-win").getChildFile (bundle.getFileName());
}

std::unique_ptr<juce::AudioPluginInstance> loadBuiltBundle()
{
    const auto bundle = builtModule();
    if (! bundle.existsAsFile())
    {
        ADD_FAILURE() << "set ORVANE_VST3 to the built bundle: " << bundle.getFullPathName();
        return {};
    }
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, bundle.getFullPathName());
    if (types.size() != 1)
    {
        ADD_FAILURE() << "the bundle lists " << types.size() << " plug-ins";
        return {};
    }
    juce::String error;
    auto instance = format.createInstanceFromDescription (*types[0], 48000.0, 512, error);
    if (instance == nullptr)
        ADD_FAILURE() << "cannot host the bundle: " << error;
    else
        instance->prepareToPlay (48000.0, 512);
    return instance;
}
juce::AudioBuffer<float> readWav (const juce::File& file)
{
    orvane::render::AudioFiles files;
    juce::String error;
    auto reader = files.openReader (file, error);
    if (reader == nullptr)
    {
        ADD_FAILURE() << file.getFullPathName() << ": " << error;
        return {};
    }
    juce::AudioBuffer<float> buffer ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
    return buffer;
}
} // namespace

TEST (WindowsHost, RendersTheLinuxBuildsBitsFromItsState)
{
    const auto folder = fromEnvironment ("ORVANE_LINUX_RENDER");
    if (folder == juce::File())
        GTEST_SKIP() << "ORVANE_LINUX_RENDER not set";

    juce::String error;
    auto plugin = orvane::render::HostedPlugin::load (builtModule(), 48000.0, 512, error);
    ASSERT_NE (plugin, nullptr) << error;
    juce::MemoryBlock state;
    ASSERT_TRUE (folder.getChildFile ("linux.vstpreset").loadFileAsData (state));
    ASSERT_TRUE (plugin->loadPreset (state, error)) << error;
    const auto saved = plugin->savePreset();
    ASSERT_TRUE (folder.getChildFile ("windows.vstpreset").replaceWithData (saved.getData(), saved.getSize()));

    const auto input = readWav (folder.getChildFile ("input.wav"));
    const auto expected = readWav (folder.getChildFile ("linux.wav"));
    ASSERT_EQ (input.getNumSamples(), expected.getNumSamples());
    orvane::render::RenderSettings settings; // the tool's defaults: 512-sample blocks, latency compensated
    const auto output = orvane::render::renderBuffer (*plugin, 48000.0, input, settings);

    float largest = 0.0f;
    juce::int64 differing = 0;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < output.getNumSamples(); ++i)
        {
            const float d = std::abs (output.getSample (ch, i) - expected.getSample (ch, i));
            largest = std::max (largest, d);
            differing += d != 0.0f || std::isnan (d) ? 1 : 0;
        }
    std::cout << "render against Linux: " << output.getNumSamples() << " frames, " << differing
              << " samples differ, max difference " << largest << std::endl;
    EXPECT_EQ (differing, 0) << "max difference " << largest;
}

TEST (WindowsHost, SameParametersAndLatencyAsOnLinux)
{
    auto instance = loadBuiltBundle();
    ASSERT_NE (instance, nullptr);
    EXPECT_EQ (instance->getParameters().size(), 83);
    // The latency reaches a host through the plug-in's message thread.
    constexpr int latencyAt48k = 4190;
    for (int waited = 0; instance->getLatencySamples() != latencyAt48k && waited < 5000; waited += 20)
        orvane::hosting::runMessageLoop (20);
    EXPECT_EQ (instance->getLatencySamples(), latencyAt48k);
    instance->releaseResources();
}

TEST (WindowsEditor, OpensInAWindowAndDraws)
{
    auto instance = loadBuiltBundle();
    ASSERT_NE (instance, nullptr);

    std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    auto window = std::make_unique<HostWindow> (*editor);
    window->setVisible (true);
    // The welcome card, the meters' first frames and the fonts all arrive through the message loop.
    orvane::hosting::runMessageLoop (4000);

    ASSERT_TRUE (window->isShowing());
    const auto area = editor->getScreenBounds();
    // The console is square; its smallest scale is 500 pixels a side.
    EXPECT_GE (area.getWidth(), 500);
    EXPECT_EQ (area.getWidth(), area.getHeight());

    const auto shot = grabScreen (area);
    // A window the system never painted grabs as one or two flat colours; the console's text,
    // meters and panels give hundreds.
    std::set<juce::uint32> colours;
    for (int y = 0; y < shot.getHeight(); y += 2)
        for (int x = 0; x < shot.getWidth(); x += 2)
            colours.insert (shot.getPixelAt (x, y).getARGB());
    EXPECT_GT (colours.size(), 100u) << "the window looks unpainted";

    if (const auto target = fromEnvironment ("ORVANE_SCREENSHOT"); target != juce::File())
    {
        target.deleteFile();
        juce::FileOutputStream out (target);
        ASSERT_TRUE (out.openedOk()) << target.getFullPathName();
        EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (shot, out));
    }

    window->clearContentComponent();
    window.reset();
    editor.reset();
    instance->releaseResources();
}
