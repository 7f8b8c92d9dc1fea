// orvane-render: plays audio files through the built VST3 bundle offline, the way a DAW bounces a
// track, and reports peak, true peak and loudness before and after.

#include "AudioFiles.h"
#include "DemoMix.h"
#include "HostedPlugin.h"
#include "Presets.h"
#include "Render.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <iostream>
#include <unistd.h>

namespace orvane::render
{
namespace
{
constexpr const char* toolName = "orvane-render";
constexpr int exitFailure = 1; // the render could not be done
constexpr int exitUsage = 2;   // the command line is wrong
constexpr int maximumBlockSize = 65536;
constexpr double lowestSampleRate = 8000.0;
constexpr double highestSampleRate = 384000.0;
constexpr double progressAfterSeconds = 5.0;

const char* const usageText =
    "usage: orvane-render IN OUT [options]     master IN (WAV, AIFF or FLAC) into OUT\n"
    "       orvane-render --demo [DIR]         render a built-in demo mix into DIR\n"
    "       orvane-render --list-params        list the parameters\n"
    "       orvane-render --list-presets       list the factory presets\n"
    "\n"
    "options:\n"
    "  --set ID=VALUE      set a parameter in its own units, e.g. --set zav-comp-ratio=4\n"
    "                      (switches take 0 or 1, choices their index; repeatable)\n"
    "  --preset NAME       start from a factory preset (see --list-presets)\n"
    "  --state FILE        start from a saved state (.vstpreset)\n"
    "  --save-state FILE   save the final state (.vstpreset)\n"
    "  --bits 16|24|32f    output sample format (default: the input's)\n"
    "  --block N           host block size in samples (default 512)\n"
    "  --no-latency-comp   keep the plug-in's delay in the output\n"
    "  --plugin PATH       the VST3 bundle to load (default: the one built with this tool)\n"
    "  --json              print the summary as JSON\n"
    "  --quiet             no progress bar\n"
    "  --help              this text\n"
    "\n"
    "OUT gets its format from its extension (.wav, .aif, .aiff, .flac) and the input's sample\n"
    "rate. A mono input is played into both channels; the output is stereo.\n";

struct Failure
{
    juce::String message;
    int exitCode = exitFailure;
};

struct Options
{
    juce::StringArray positional;
    juce::StringArray settings; // "ID=VALUE", in the order given
    juce::String stateFile, saveStateFile, pluginPath, bits, presetName;
    int blockSize = 512;
    bool demo = false, listParams = false, listPresets = false, latencyCompensation = true, quiet = false, json = false, help = false;
};

void printError (const juce::String& message)
{
    std::cerr << toolName << ": error: " << message << std::endl;
}

void printWarning (const juce::String& message)
{
    std::cerr << toolName << ": warning: " << message << std::endl;
}

juce::File resolvePath (const juce::String& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

Options parseArguments (const juce::StringArray& args)
{
    Options options;
    for (int i = 0; i < args.size(); ++i)
    {
        auto arg = args[i];
        if (! arg.startsWith ("--") || arg == "--")
        {
            options.positional.add (arg);
            continue;
        }

        juce::String inlineValue;
        const bool hasInlineValue = arg.contains ("=");
        if (hasInlineValue)
        {
            inlineValue = arg.fromFirstOccurrenceOf ("=", false, false);
            arg = arg.upToFirstOccurrenceOf ("=", false, false);
        }

        auto value = [&]() -> juce::String
        {
            if (hasInlineValue)
                return inlineValue;
            if (i + 1 >= args.size())
                throw Failure { arg + " needs a value", exitUsage };
            return args[++i];
        };
        auto flag = [&]
        {
            if (hasInlineValue)
                throw Failure { arg + " takes no value", exitUsage };
            return true;
        };

        if (arg == "--set")
            options.settings.add (value());
        else if (arg == "--state")
            options.stateFile = value();
        else if (arg == "--preset")
        {
            options.presetName = value();
            if (! factoryPresetExists (options.presetName))
                throw Failure { "no factory preset '" + options.presetName + "' (see --list-presets)", exitUsage };
        }
        else if (arg == "--list-presets")
            options.listPresets = flag();
        else if (arg == "--save-state")
            options.saveStateFile = value();
        else if (arg == "--plugin")
            options.pluginPath = value();
        else if (arg == "--bits")
        {
            options.bits = value();
            if (options.bits != "16" && options.bits != "24" && options.bits != "32f")
                throw Failure { "--bits takes 16, 24 or 32f, not '" + options.bits + "'", exitUsage };
        }
        else if (arg == "--block")
        {
            const auto text = value();
            double number = 0.0;
            if (! parseNumber (text, number) || number != std::floor (number) || number < 1 || number > maximumBlockSize)
                throw Failure { "--block takes a whole number of samples from 1 to " + juce::String (maximumBlockSize)
                                    + ", not '" + text + "'",
                                exitUsage };
            options.blockSize = static_cast<int> (number);
        }
        else if (arg == "--demo")
            options.demo = flag();
        else if (arg == "--list-params")
            options.listParams = flag();
        else if (arg == "--no-latency-comp")
            options.latencyCompensation = ! flag();
        else if (arg == "--quiet")
            options.quiet = flag();
        else if (arg == "--json")
            options.json = flag();
        else if (arg == "--help")
            options.help = flag();
        else
            throw Failure { "unknown option '" + arg + "' (see --help)", exitUsage };
    }

    if (options.help)
        return options;

    if (options.presetName.isNotEmpty() && options.stateFile.isNotEmpty())
        throw Failure { "--preset and --state both choose the starting state; give one", exitUsage };

    if (options.listPresets)
    {
        if (! options.positional.isEmpty() || options.demo)
            throw Failure { "--list-presets takes no files", exitUsage };
    }
    else if (options.listParams)
    {
        if (! options.positional.isEmpty() || options.demo)
            throw Failure { "--list-params takes no files", exitUsage };
    }
    else if (options.demo)
    {
        if (options.positional.size() > 1)
            throw Failure { "--demo takes at most one folder", exitUsage };
    }
    else if (options.positional.size() != 2)
    {
        throw Failure { options.positional.isEmpty() ? juce::String ("no input and output files given (see --help)")
                                                     : juce::String ("expected two file names, IN and OUT (see --help)"),
                        exitUsage };
    }

    for (const auto& setting : options.settings)
    {
        if (! setting.contains ("=") || setting.startsWith ("="))
            throw Failure { "--set takes ID=VALUE, not '" + setting + "'", exitUsage };
        double number = 0.0;
        if (! parseNumber (setting.fromFirstOccurrenceOf ("=", false, false), number))
            throw Failure { "--set " + setting + ": '" + setting.fromFirstOccurrenceOf ("=", false, false)
                                + "' is not a number",
                            exitUsage };
    }

    return options;
}

juce::File defaultBundle()
{
#ifdef ORVANE_DEFAULT_VST3
    const juce::File built (ORVANE_DEFAULT_VST3);
    if (built.exists())
        return built;
#endif
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".vst3/Orvane.vst3");
}

std::unique_ptr<HostedPlugin> loadPlugin (const Options& options, double sampleRate)
{
    const auto bundle = options.pluginPath.isNotEmpty() ? resolvePath (options.pluginPath) : defaultBundle();
    juce::String error;
    auto plugin = HostedPlugin::load (bundle, sampleRate, options.blockSize, error);
    if (plugin == nullptr)
        throw Failure { error };

    if (options.stateFile.isNotEmpty())
    {
        const auto file = resolvePath (options.stateFile);
        juce::MemoryBlock preset;
        if (! file.existsAsFile() || ! file.loadFileAsData (preset))
            throw Failure { "cannot read state file '" + file.getFullPathName() + "'" };
        if (! plugin->loadPreset (preset, error))
            throw Failure { "state file '" + file.getFullPathName() + "': " + error };
    }

    if (options.presetName.isNotEmpty() && ! loadFactoryPreset (*plugin, options.presetName, error))
        throw Failure { error };

    for (const auto& setting : options.settings)
    {
        const auto id = setting.upToFirstOccurrenceOf ("=", false, false).trim();
        double value = 0.0;
        parseNumber (setting.fromFirstOccurrenceOf ("=", false, false), value);

        const auto* parameter = plugin->findParameter (id);
        if (parameter == nullptr)
            throw Failure { "unknown parameter '" + id + "' (see --list-params)", exitUsage };

        const auto result = plugin->setPlainValue (*parameter, value);
        if (result.clamped)
            printWarning (id + "=" + juce::String (value) + " is outside " + juce::String (parameter->minimum) + " to "
                          + juce::String (parameter->maximum) + "; using " + juce::String (result.applied));
    }

    return plugin;
}

void saveState (HostedPlugin& plugin, const juce::String& path)
{
    const auto file = resolvePath (path);
    const auto preset = plugin.savePreset();
    juce::TemporaryFile temp (file, juce::TemporaryFile::useHiddenFile);
    if (preset.isEmpty() || ! temp.getFile().replaceWithData (preset.getData(), preset.getSize())
        || ! temp.overwriteTargetFileWithTemporary())
        throw Failure { "cannot write state file '" + file.getFullPathName() + "'" };
}

void listParameters (HostedPlugin& plugin)
{
    const auto& parameters = plugin.getParameters();
    int idWidth = 2, nameWidth = 4, currentWidth = 7, defaultWidth = 7;
    struct Row
    {
        juce::String id, name, current, defaultText, range;
    };
    std::vector<Row> rows;
    for (const auto& p : parameters)
    {
        Row row { p.id, p.parameter->getName (64), HostedPlugin::getValueText (p, p.parameter->getValue()),
                  HostedPlugin::getValueText (p, p.parameter->getDefaultValue()), {} };
        switch (p.kind)
        {
            case HostedParameter::Kind::toggle:
                row.range = "0|1";
                break;
            case HostedParameter::Kind::choice:
                row.range = "0.." + juce::String (static_cast<int> (p.maximum));
                break;
            case HostedParameter::Kind::continuous:
                row.range = juce::String (p.minimum) + ".." + juce::String (p.maximum);
                break;
        }
        idWidth = std::max (idWidth, row.id.length());
        nameWidth = std::max (nameWidth, row.name.length());
        currentWidth = std::max (currentWidth, row.current.length());
        defaultWidth = std::max (defaultWidth, row.defaultText.length());
        rows.push_back (row);
    }

    auto pad = [] (const juce::String& s, int width) { return s.paddedRight (' ', width); };
    std::cout << pad ("ID", idWidth) << "  " << pad ("Name", nameWidth) << "  " << pad ("Current", currentWidth) << "  "
              << pad ("Default", defaultWidth) << "  Range\n";
    for (const auto& row : rows)
        std::cout << pad (row.id, idWidth) << "  " << pad (row.name, nameWidth) << "  " << pad (row.current, currentWidth)
                  << "  " << pad (row.defaultText, defaultWidth) << "  " << row.range << "\n";
}

class ProgressBar
{
public:
    ProgressBar (bool shouldShow, double sampleRateToUse) : show (shouldShow), sampleRate (sampleRateToUse) {}

    void update (juce::int64 done, juce::int64 total)
    {
        const auto now = juce::Time::getMillisecondCounterHiRes();
        if (! show || total <= 0 || (done < total && now - lastDraw < 100.0))
            return;

        lastDraw = now;
        constexpr int width = 30;
        const double fraction = static_cast<double> (done) / static_cast<double> (total);
        const int filled = static_cast<int> (fraction * width);
        const double elapsed = (now - start) / 1000.0;
        const double speed = elapsed > 0.0 ? static_cast<double> (done) / sampleRate / elapsed : 0.0;
        std::cerr << "\r  [" << juce::String::repeatedString ("#", filled) << juce::String::repeatedString ("-", width - filled)
                  << "] " << juce::String (juce::roundToInt (fraction * 100.0)).paddedLeft (' ', 3) << " %  "
                  << juce::String (speed, 1) << "x real time   " << std::flush;
        drawn = true;
    }

    void finish()
    {
        if (drawn)
            std::cerr << "\r" << juce::String::repeatedString (" ", 72) << "\r" << std::flush;
        drawn = false;
    }

private:
    bool show;
    double sampleRate;
    double start = juce::Time::getMillisecondCounterHiRes();
    double lastDraw = 0.0;
    bool drawn = false;
};

struct FileInfo
{
    juce::File file;
    double sampleRate = 0.0;
    int channels = 0, bits = 0;
    bool isFloat = false;
    juce::int64 samples = 0;
    LevelSummary levels;
};

struct Summary
{
    juce::PluginDescription plugin;
    juce::File bundle;
    FileInfo input, output;
    int latency = 0, blockSize = 0;
    bool latencyCompensated = true;
    double renderSeconds = 0.0;
};

juce::String dbText (double value, const char* unit)
{
    return std::isfinite (value) ? juce::String (value, 2) + " " + unit : juce::String ("-inf ") + unit;
}

juce::String jsonNumber (double value, int decimals)
{
    return std::isfinite (value) ? juce::String (value, decimals) : juce::String ("null");
}

juce::String jsonString (const juce::String& text)
{
    return "\"" + juce::JSON::escapeString (text) + "\"";
}

double realTimeFactor (const Summary& s)
{
    const double seconds = static_cast<double> (s.input.samples) / s.input.sampleRate;
    return s.renderSeconds > 0.0 ? seconds / s.renderSeconds : 0.0;
}

void printSummary (const Summary& s)
{
    const auto& in = s.input;
    const auto& out = s.output;
    const double seconds = static_cast<double> (in.samples) / in.sampleRate;
    std::cout << s.plugin.name << " " << s.plugin.version << " (" << s.plugin.manufacturerName << "), "
              << s.bundle.getFullPathName() << "\n";
    std::cout << "in   " << in.file.getFullPathName() << "\n     " << juce::String (in.sampleRate, 0) << " Hz, "
              << describeBits (in.bits, in.isFloat) << ", " << (in.channels == 1 ? "mono (played into both channels)" : "stereo")
              << ", " << juce::String (seconds, 3) << " s\n";
    std::cout << "out  " << out.file.getFullPathName() << "\n     " << describeBits (out.bits, out.isFloat) << ", stereo, latency "
              << s.latency << " samples" << (s.latencyCompensated ? " (compensated)" : " (kept)") << "\n";
    auto row = [] (const char* label, double a, double b, const char* unit)
    {
        std::cout << juce::String (label).paddedRight (' ', 13) << dbText (a, unit).paddedLeft (' ', 12)
                  << dbText (b, unit).paddedLeft (' ', 13) << "\n";
    };
    std::cout << juce::String().paddedRight (' ', 13) << juce::String ("input").paddedLeft (' ', 12)
              << juce::String ("output").paddedLeft (' ', 13) << "\n";
    row ("sample peak", in.levels.samplePeakDb, out.levels.samplePeakDb, "dBFS");
    row ("true peak", in.levels.truePeakDb, out.levels.truePeakDb, "dBTP");
    row ("loudness", in.levels.integratedLufs, out.levels.integratedLufs, "LUFS");
    std::cout << "rendered " << juce::String (seconds, 1) << " s in " << juce::String (s.renderSeconds, 2) << " s ("
              << juce::String (realTimeFactor (s), 1) << "x real time)\n";
}

void printJson (const Summary& s)
{
    auto file = [] (const FileInfo& f)
    {
        return juce::String ("{ \"file\": ") + jsonString (f.file.getFullPathName())
               + ", \"sampleRate\": " + juce::String (f.sampleRate, 0) + ", \"channels\": " + juce::String (f.channels)
               + ", \"bitsPerSample\": " + juce::String (f.bits) + ", \"float\": " + (f.isFloat ? "true" : "false")
               + ", \"samples\": " + juce::String (f.samples) + ", \"seconds\": " + jsonNumber (static_cast<double> (f.samples) / f.sampleRate, 6)
               + ", \"samplePeakDbfs\": " + jsonNumber (f.levels.samplePeakDb, 2)
               + ", \"truePeakDbtp\": " + jsonNumber (f.levels.truePeakDb, 2)
               + ", \"integratedLufs\": " + jsonNumber (f.levels.integratedLufs, 2) + " }";
    };

    std::cout << "{\n"
              << "  \"plugin\": { \"name\": " << jsonString (s.plugin.name) << ", \"vendor\": " << jsonString (s.plugin.manufacturerName)
              << ", \"version\": " << jsonString (s.plugin.version) << ", \"path\": " << jsonString (s.bundle.getFullPathName()) << " },\n"
              << "  \"input\": " << file (s.input) << ",\n"
              << "  \"output\": " << file (s.output) << ",\n"
              << "  \"latencySamples\": " << s.latency << ",\n"
              << "  \"latencyCompensated\": " << (s.latencyCompensated ? "true" : "false") << ",\n"
              << "  \"blockSize\": " << s.blockSize << ",\n"
              << "  \"renderSeconds\": " << jsonNumber (s.renderSeconds, 3) << ",\n"
              << "  \"realTimeFactor\": " << jsonNumber (realTimeFactor (s), 1) << "\n"
              << "}\n";
}

int renderFile (const Options& options, const juce::File& inFile, const juce::File& outFile)
{
    AudioFiles files;
    juce::String error, warning;

    auto reader = files.openReader (inFile, error);
    if (reader == nullptr)
        throw Failure { error };

    const auto inName = "'" + inFile.getFullPathName() + "'";
    if (reader->numChannels < 1 || reader->numChannels > 2)
        throw Failure { inName + " has " + juce::String (reader->numChannels)
                        + " channels; only mono and stereo files can be rendered" };
    if (! (reader->sampleRate >= lowestSampleRate && reader->sampleRate <= highestSampleRate))
        throw Failure { inName + " has a sample rate of " + juce::String (reader->sampleRate) + " Hz; 8 kHz to 384 kHz can be rendered" };

    if (outFile.isDirectory())
        throw Failure { "cannot write '" + outFile.getFullPathName() + "': it is a folder" };
    auto* outFormat = files.formatForOutput (outFile);
    if (outFormat == nullptr)
        throw Failure { "cannot write '" + outFile.getFullPathName() + "': the name must end in .wav, .aif, .aiff or .flac",
                        exitUsage };
    if (! outFile.getParentDirectory().isDirectory())
        throw Failure { "cannot write '" + outFile.getFullPathName() + "': no such folder" };

    int outBits = 0;
    if (! chooseOutputBits (*outFormat, static_cast<int> (reader->bitsPerSample), reader->usesFloatingPointData,
                            options.bits, outBits, error, warning))
        throw Failure { error, exitUsage };
    if (warning.isNotEmpty())
        printWarning (warning);

    auto plugin = loadPlugin (options, reader->sampleRate);

    // The output grows beside its target and replaces it only once the render is complete.
    juce::TemporaryFile temp (outFile, juce::TemporaryFile::useHiddenFile);
    std::unique_ptr<juce::AudioFormatWriter> writer;
    {
        auto stream = temp.getFile().createOutputStream();
        if (stream == nullptr || stream->failedToOpen())
            throw Failure { "cannot write in '" + outFile.getParentDirectory().getFullPathName() + "'" };

        // Metadata (broadcast extension, markers) travels when the container stays the same.
        const bool sameFormat = outFormat->getFormatName() == reader->getFormatName();
        writer.reset (outFormat->createWriterFor (stream.get(), reader->sampleRate, 2, outBits,
                                                  sameFormat ? reader->metadataValues : juce::StringPairArray(), 5));
        if (writer == nullptr)
            throw Failure { "cannot write " + describeBits (outBits, false) + " " + outFormat->getFormatName() + " at "
                            + juce::String (reader->sampleRate) + " Hz" };
        stream.release(); // the writer owns it now
    }

    Summary summary;
    summary.plugin = plugin->getDescription();
    summary.bundle = options.pluginPath.isNotEmpty() ? resolvePath (options.pluginPath) : defaultBundle();
    summary.blockSize = options.blockSize;
    summary.latencyCompensated = options.latencyCompensation;
    summary.input = { inFile, reader->sampleRate, static_cast<int> (reader->numChannels), static_cast<int> (reader->bitsPerSample),
                      reader->usesFloatingPointData, reader->lengthInSamples, {} };
    summary.output = { outFile, reader->sampleRate, 2, outBits, outBits == 32, reader->lengthInSamples, {} };

    const bool showProgress = ! options.quiet && isatty (STDERR_FILENO) != 0
                              && static_cast<double> (reader->lengthInSamples) > progressAfterSeconds * reader->sampleRate;
    ProgressBar progress (showProgress, reader->sampleRate);

    juce::int64 readPosition = 0;
    RenderIo io;
    io.read = [&] (juce::AudioBuffer<float>& block, int n)
    {
        const bool ok = reader->read (&block, 0, n, readPosition, true, true);
        readPosition += n;
        return ok;
    };
    io.write = [&] (const juce::AudioBuffer<float>& block, int start, int n)
    { return writer->writeFromAudioSampleBuffer (block, start, n); };
    io.progress = [&] (juce::int64 done, juce::int64 total) { progress.update (done, total); };

    RenderSettings settings;
    settings.blockSize = options.blockSize;
    settings.compensateLatency = options.latencyCompensation;

    const auto started = juce::Time::getMillisecondCounterHiRes();
    const auto result = renderThrough (*plugin, reader->sampleRate, reader->lengthInSamples, settings, io);
    writer.reset(); // completes the file's header
    summary.renderSeconds = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;
    progress.finish();

    if (! result.ok)
        throw Failure { "render of " + inName + " failed: " + result.error };

    reader.reset(); // OUT may be IN
    if (! temp.overwriteTargetFileWithTemporary())
        throw Failure { "cannot replace '" + outFile.getFullPathName() + "'" };

    if (options.saveStateFile.isNotEmpty())
        saveState (*plugin, options.saveStateFile);

    summary.latency = result.latencySamples;
    summary.input.levels = result.input;
    summary.output.levels = result.output;
    if (options.json)
        printJson (summary);
    else
        printSummary (summary);

    return 0;
}

int renderDemo (const Options& options)
{
    const auto folder = options.positional.isEmpty() ? juce::File::getCurrentWorkingDirectory() : resolvePath (options.positional[0]);
    if (! folder.createDirectory())
        throw Failure { "cannot create folder '" + folder.getFullPathName() + "'" };

    constexpr double demoRate = 48000.0;
    const auto mix = makeDemoMix (demoRate);
    const auto inFile = folder.getChildFile ("orvane-demo-input.wav");
    {
        juce::TemporaryFile temp (inFile, juce::TemporaryFile::useHiddenFile);
        auto stream = temp.getFile().createOutputStream();
        if (stream == nullptr || stream->failedToOpen())
            throw Failure { "cannot write in '" + folder.getFullPathName() + "'" };
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), demoRate, 2, 24, {}, 0));
        if (writer == nullptr)
            throw Failure { "cannot write '" + inFile.getFullPathName() + "'" };
        stream.release();
        const bool written = writer->writeFromAudioSampleBuffer (mix, 0, mix.getNumSamples());
        writer.reset();
        if (! written || ! temp.overwriteTargetFileWithTemporary())
            throw Failure { "cannot write '" + inFile.getFullPathName() + "'" };
    }

    return renderFile (options, inFile, folder.getChildFile ("orvane-demo-output.wav"));
}

int run (const juce::StringArray& args)
{
    try
    {
        if (args.isEmpty())
        {
            std::cerr << usageText;
            return exitUsage;
        }

        const auto options = parseArguments (args);
        if (options.help)
        {
            std::cout << usageText;
            return 0;
        }

        if (options.listPresets)
        {
            std::cout << describeFactoryPresets();
            return 0;
        }

        if (options.listParams)
        {
            auto plugin = loadPlugin (options, 48000.0);
            listParameters (*plugin);
            if (options.saveStateFile.isNotEmpty())
                saveState (*plugin, options.saveStateFile);
            return 0;
        }

        if (options.demo)
            return renderDemo (options);

        return renderFile (options, resolvePath (options.positional[0]), resolvePath (options.positional[1]));
    }
    catch (const Failure& failure)
    {
        printError (failure.message);
        return failure.exitCode;
    }
}
} // namespace
} // namespace orvane::render

int main (int argc, char* argv[])
{
    // Hosting needs the framework's message thread; this thread is it, as in a DAW.
    juce::ScopedJuceInitialiser_GUI framework;

    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::CharPointer_UTF8 (argv[i]));

    return orvane::render::run (args);
}
