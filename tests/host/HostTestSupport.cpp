#include "HostTestSupport.h"

#include "AudioFiles.h"
#include "MessageLoop.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <thread>
#include <unistd.h>

namespace orvane::test
{
namespace
{
// On Linux a framework plug-in with no editor open runs its own message thread and calls the host's
// restartComponent from there (every latency report does); the framework's host asserts on the
// thread in debug builds although it copes, forwarding the request to its own message thread.
// This one line is hidden from the suite's output; everything else passes through unchanged.
const juce::String knownHostAssertion ("JUCE Assertion failure in juce_VST3PluginFormat.cpp:3635");

class KnownAssertionFilter : public ::testing::Environment
{
public:
    void SetUp() override
    {
        int fds[2];
        if (pipe (fds) != 0)
            return;

        std::fflush (stderr);
        savedStderr = dup (STDERR_FILENO);
        dup2 (fds[1], STDERR_FILENO);
        close (fds[1]);
        const int readEnd = fds[0];
        const int target = savedStderr;
        forwarder = std::thread ([readEnd, target] { forward (readEnd, target); });
    }

    void TearDown() override
    {
        if (savedStderr < 0)
            return;

        std::fflush (stderr);
        dup2 (savedStderr, STDERR_FILENO); // closes the pipe's last write end: the forwarder sees its end
        forwarder.join();
        close (savedStderr);
        savedStderr = -1;
    }

private:
    static void forward (int readEnd, int target)
    {
        std::string pending;
        char chunk[4096];
        for (;;)
        {
            const auto n = read (readEnd, chunk, sizeof (chunk));
            if (n <= 0)
                break;
            pending.append (chunk, static_cast<size_t> (n));

            for (auto end = pending.find ('\n'); end != std::string::npos; end = pending.find ('\n'))
            {
                const auto line = pending.substr (0, end + 1);
                pending.erase (0, end + 1);
                if (juce::String (line).trimEnd() != knownHostAssertion)
                    writeAll (target, line);
            }
        }
        writeAll (target, pending);
        close (readEnd);
    }

    static void writeAll (int fd, const std::string& text)
    {
        size_t done = 0;
        while (done < text.size())
        {
            const auto n = write (fd, text.data() + done, text.size() - done);
            if (n <= 0)
                return;
            done += static_cast<size_t> (n);
        }
    }

    int savedStderr = -1;
    std::thread forwarder;
};

// Registered before the test main adds the framework's environment, so it is set up first and torn
// down last.
[[maybe_unused]] const auto* filterEnvironment = ::testing::AddGlobalTestEnvironment (new KnownAssertionFilter());

// ctest names the build's files; run by hand, the suite finds them from its own place in the build.
juce::File buildFolder()
{
    if (const char* value = std::getenv ("ORVANE_BINARY_DIR"); value != nullptr && *value != 0)
        return juce::File (juce::CharPointer_UTF8 (value));
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory().getParentDirectory();
}
} // namespace

juce::File builtBundle()
{
    if (const char* value = std::getenv ("ORVANE_VST3"); value != nullptr && *value != 0)
        return juce::File (juce::CharPointer_UTF8 (value));
    for (const auto* config : { "Debug", "Release" })
    {
        const auto bundle = buildFolder().getChildFile ("Orvane_artefacts").getChildFile (config).getChildFile ("VST3/Orvane.vst3");
        if (bundle.isDirectory())
            return bundle;
    }
    return {};
}

juce::File renderTool()
{
    return buildFolder().getChildFile ("orvane-render");
}

std::unique_ptr<render::HostedPlugin> loadHosted (double sampleRate, int blockSize)
{
    const auto bundle = builtBundle();
    if (bundle == juce::File())
    {
        ADD_FAILURE() << "no built bundle found; build Orvane_VST3 or set ORVANE_VST3";
        return {};
    }

    juce::String error;
    auto plugin = render::HostedPlugin::load (bundle, sampleRate, blockSize, error);
    if (plugin == nullptr)
        ADD_FAILURE() << "cannot host the built bundle: " << error;
    return plugin;
}

int waitForHostLatency (juce::AudioPluginInstance& instance, int expected, int timeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMs);
    while (instance.getLatencySamples() != expected && juce::Time::getMillisecondCounter() < deadline)
        orvane::hosting::runMessageLoop (10);
    return instance.getLatencySamples();
}

ScratchFolder::ScratchFolder()
    : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                  .getNonexistentChildFile ("orvane-host-tests", "", false))
{
    folder.createDirectory();
}

ScratchFolder::~ScratchFolder()
{
    folder.deleteRecursively();
}

juce::StringArray ToolRun::lines() const
{
    juce::StringArray result;
    for (const auto& line : juce::StringArray::fromLines (output))
        if (line.trim().isNotEmpty() && ! line.startsWith ("JUCE v") && line.trimEnd() != knownHostAssertion)
            result.add (line);
    return result;
}

ToolRun runTool (const juce::StringArray& args)
{
    ToolRun run;
    const auto tool = renderTool();
    if (! tool.existsAsFile())
    {
        ADD_FAILURE() << "no render tool at '" << tool.getFullPathName() << "'";
        return run;
    }

    juce::StringArray command (tool.getFullPathName());
    command.addArray (args);
    juce::ChildProcess process;
    if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
    {
        ADD_FAILURE() << "cannot start '" << tool.getFullPathName() << "'";
        return run;
    }

    run.output = process.readAllProcessOutput();
    process.waitForProcessToFinish (600000);
    run.exitCode = static_cast<int> (process.getExitCode());
    return run;
}

void writeAudioFile (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate, int bits)
{
    render::AudioFiles files;
    auto* format = files.formatForOutput (file);
    ASSERT_NE (format, nullptr) << file.getFullPathName();
    file.deleteFile();
    auto stream = file.createOutputStream();
    ASSERT_NE (stream, nullptr);
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format->createWriterFor (stream.get(), sampleRate, static_cast<unsigned int> (audio.getNumChannels()), bits, {}, 0));
    ASSERT_NE (writer, nullptr) << file.getFullPathName() << " at " << bits << " bits";
    stream.release();
    ASSERT_TRUE (writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()));
}

AudioFileContents readAudioFile (const juce::File& file)
{
    AudioFileContents contents;
    render::AudioFiles files;
    juce::String error;
    auto reader = files.openReader (file, error);
    if (reader == nullptr)
    {
        ADD_FAILURE() << error;
        return contents;
    }

    contents.sampleRate = reader->sampleRate;
    contents.bits = static_cast<int> (reader->bitsPerSample);
    contents.isFloat = reader->usesFloatingPointData;
    contents.format = reader->getFormatName();
    contents.audio.setSize (static_cast<int> (reader->numChannels), static_cast<int> (reader->lengthInSamples));
    reader->read (&contents.audio, 0, contents.audio.getNumSamples(), 0, true, true);
    return contents;
}
} // namespace orvane::test
