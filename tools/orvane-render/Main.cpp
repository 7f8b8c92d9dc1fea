// orvane-render: plays audio files through the built VST3 bundle offline, the way a DAW bounces a
// track, and reports peak, true peak and loudness before and after.

#include "Album.h"
#include "AudioFiles.h"
#include "DemoMix.h"
#include "FileSafety.h"
#include "HostedPlugin.h"
#include "Presets.h"
#include "Render.h"
#include "common/Terminal.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <cstdio>
#include <iostream>

namespace orvane::render
{
namespace
{
constexpr const char* toolName = "orvane-render";
constexpr int exitFailure = 1; // the render could not be done
constexpr int exitUsage = 2;   // the command line is wrong
constexpr int maximumBlockSize = 65536;
constexpr int maximumJobs = 64;
constexpr double progressAfterSeconds = 5.0;

const char* const usageText =
    "usage: orvane-render IN OUT [options]     master IN (WAV, AIFF or FLAC) into OUT\n"
    "       orvane-render --album OUTDIR IN... master every IN with the same settings into OUTDIR\n"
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
    "  --target-lufs L     find the limiter drive that brings the integrated loudness to L\n"
    "                      (one drive for a whole album; exit status 3 when out of reach)\n"
    "  --max-true-peak DB  true-peak limit for --target-lufs (default: the ceiling in force)\n"
    "  --jobs N            files rendered at once in album mode (default: the number of cores)\n"
    "  --accept-truncated  master what a truncated input holds instead of refusing it\n"
    "  --in-place          allow OUT to be the input file itself (replaced once complete)\n"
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
    juce::String stateFile, saveStateFile, pluginPath, bits, albumFolder, presetName;
    int blockSize = 512, jobs = 0;
    std::optional<double> targetLufs, maxTruePeakDb;
    bool acceptTruncated = false, inPlace = false;
    bool demo = false, listParams = false, listPresets = false, latencyCompensation = true, quiet = false, json = false,
         help = false;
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

double numberIn (const juce::String& option, const juce::String& text, double lowest, double highest, const char* unit)
{
    double number = 0.0;
    if (! parseNumber (text, number) || number < lowest || number > highest)
        throw Failure { option + " takes " + juce::String (lowest) + " to " + juce::String (highest) + " " + unit + ", not '"
                            + text + "'",
                        exitUsage };
    return number;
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
        else if (arg == "--album")
            options.albumFolder = value();
        else if (arg == "--target-lufs")
            options.targetLufs = numberIn (arg, value(), -70.0, 0.0, "LUFS");
        else if (arg == "--max-true-peak")
            options.maxTruePeakDb = numberIn (arg, value(), -6.0, 0.0, "dBTP");
        else if (arg == "--jobs")
        {
            const auto text = value();
            double number = 0.0;
            if (! parseNumber (text, number) || number != std::floor (number) || number < 1 || number > maximumJobs)
                throw Failure { "--jobs takes a whole number from 1 to " + juce::String (maximumJobs) + ", not '" + text + "'",
                                exitUsage };
            options.jobs = static_cast<int> (number);
        }
        else if (arg == "--accept-truncated")
            options.acceptTruncated = flag();
        else if (arg == "--in-place")
            options.inPlace = flag();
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

    if (options.maxTruePeakDb && ! options.targetLufs)
        throw Failure { "--max-true-peak goes with --target-lufs", exitUsage };

    if (options.presetName.isNotEmpty() && options.stateFile.isNotEmpty())
        throw Failure { "--preset and --state both choose the starting state; give one", exitUsage };

    if (options.listPresets)
    {
        if (! options.positional.isEmpty() || options.demo || options.albumFolder.isNotEmpty())
            throw Failure { "--list-presets takes no files", exitUsage };
    }
    else if (options.listParams)
    {
        if (! options.positional.isEmpty() || options.demo || options.albumFolder.isNotEmpty())
            throw Failure { "--list-params takes no files", exitUsage };
    }
    else if (options.albumFolder.isNotEmpty())
    {
        if (options.demo)
            throw Failure { "--album and --demo do not go together", exitUsage };
        if (options.positional.isEmpty())
            throw Failure { "--album needs the input files after the folder (see --help)", exitUsage };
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

std::unique_ptr<HostedPlugin> loadPlugin (const Options& options, double sampleRate, bool warn = true)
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
        if (result.clamped && warn)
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
    juce::int64 declaredSamples = 0; // what the input's header promised
    int latency = 0, blockSize = 0;
    bool latencyCompensated = true;
    double renderSeconds = 0.0;
    const MasterOutcome* outcome = nullptr;
};

juce::String dbText (double value, const char* unit)
{
    if (std::isnan (value))
        return "-";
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

juce::String pluginLine (const juce::PluginDescription& plugin, const juce::File& bundle)
{
    return plugin.name + " " + plugin.version + " (" + plugin.manufacturerName + "), " + bundle.getFullPathName();
}

juce::String pluginJson (const juce::PluginDescription& plugin, const juce::File& bundle)
{
    return "{ \"name\": " + jsonString (plugin.name) + ", \"vendor\": " + jsonString (plugin.manufacturerName)
           + ", \"version\": " + jsonString (plugin.version) + ", \"path\": " + jsonString (bundle.getFullPathName()) + " }";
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
    std::cout << pluginLine (s.plugin, s.bundle) << "\n";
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
    row ("loud. range", in.levels.loudnessRangeLu, out.levels.loudnessRangeLu, "LU");
    if (const auto ceiling = describeCeiling (*s.outcome, out.levels.truePeakDb); ceiling.isNotEmpty())
        std::cout << ceiling << "\n";
    std::cout << describeTarget (*s.outcome);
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
               + ", \"integratedLufs\": " + jsonNumber (f.levels.integratedLufs, 2)
               + ", \"loudnessRangeLu\": " + jsonNumber (f.levels.loudnessRangeLu, 2) + " }";
    };

    std::cout << "{\n"
              << "  \"plugin\": " << pluginJson (s.plugin, s.bundle) << ",\n"
              << "  \"input\": " << file (s.input) << ",\n"
              << "  \"inputDeclaredSamples\": " << s.declaredSamples << ",\n"
              << "  \"output\": " << file (s.output) << ",\n"
              << "  " << ceilingJson (*s.outcome, s.output.levels.truePeakDb) << ",\n"
              << "  \"target\": " << targetJson (*s.outcome, "  ") << ",\n"
              << "  \"latencySamples\": " << s.latency << ",\n"
              << "  \"latencyCompensated\": " << (s.latencyCompensated ? "true" : "false") << ",\n"
              << "  \"blockSize\": " << s.blockSize << ",\n"
              << "  \"renderSeconds\": " << jsonNumber (s.renderSeconds, 3) << ",\n"
              << "  \"realTimeFactor\": " << jsonNumber (realTimeFactor (s), 1) << "\n"
              << "}\n";
}

PlanOptions planOptions (const Options& options)
{
    return { options.bits, options.acceptTruncated, options.inPlace };
}

MasterRequest makeRequest (const Options& options)
{
    MasterRequest request;
    request.render.blockSize = options.blockSize;
    request.render.compensateLatency = options.latencyCompensation;
    request.jobs = options.jobs > 0 ? options.jobs : juce::SystemStats::getNumCpus();
    request.targetLufs = options.targetLufs;
    request.maxTruePeakDb = options.maxTruePeakDb;
    request.printPasses = ! options.json;
    // Every track and pass gets a fresh instance; a clamped setting is worth one warning.
    request.makePlugin = [&options, warn = true] (double sampleRate) mutable
    {
        auto plugin = loadPlugin (options, sampleRate, warn);
        warn = false;
        return plugin;
    };
    return request;
}

juce::File bundleInUse (const Options& options)
{
    return options.pluginPath.isNotEmpty() ? resolvePath (options.pluginPath) : defaultBundle();
}

int targetOutcome (const MasterOutcome& outcome, const juce::String& where)
{
    if (outcome.reached)
        return 0;
    printError ("target " + formatDb (*outcome.targetLufs) + " LUFS not reached: " + outcome.search->describeStop()
                + "; the closest render is in " + where);
    return exitTargetMissed;
}

int renderFile (const Options& options, const juce::File& inFile, const juce::File& outFile)
{
    auto request = makeRequest (options);
    request.tracks.push_back (planTrack (inFile, outFile, planOptions (options)));
    const auto& plan = request.tracks.front();
    request.showProgress = ! options.quiet && tools::isTerminal (stderr)
                           && static_cast<double> (plan.frames) > progressAfterSeconds * plan.sampleRate;

    const auto outcome = master (request);
    if (options.saveStateFile.isNotEmpty())
        saveState (*outcome.settings, options.saveStateFile);

    Summary summary;
    summary.plugin = outcome.settings->getDescription();
    summary.bundle = bundleInUse (options);
    summary.blockSize = options.blockSize;
    summary.latencyCompensated = options.latencyCompensation;
    summary.input = { inFile, plan.sampleRate, plan.channels, plan.bits, plan.isFloat, plan.frames, outcome.tracks[0].input };
    summary.output = { outFile, plan.sampleRate, 2, plan.outBits, plan.outBits == 32, plan.frames, outcome.tracks[0].output };
    summary.declaredSamples = plan.declaredFrames;
    summary.latency = outcome.tracks[0].latencySamples;
    summary.renderSeconds = outcome.renderSeconds;
    summary.outcome = &outcome;
    if (options.json)
        printJson (summary);
    else
        printSummary (summary);

    return targetOutcome (outcome, "'" + outFile.getFullPathName() + "'");
}

int renderAlbum (const Options& options)
{
    const auto folder = resolvePath (options.albumFolder);
    if (folder.existsAsFile())
        throw Failure { "--album takes a folder; '" + folder.getFullPathName() + "' is a file", exitUsage };
    if (! folder.createDirectory())
        throw Failure { "cannot create folder '" + folder.getFullPathName() + "'" };

    auto request = makeRequest (options);
    juce::StringArray outputs;
    for (const auto& name : options.positional)
    {
        const auto in = resolvePath (name);
        const auto out = folder.getChildFile (in.getFileName());
        if (outputs.contains (out.getFullPathName()))
            throw Failure { "two inputs would both be written to '" + out.getFullPathName() + "'", exitUsage };
        outputs.add (out.getFullPathName());
        request.tracks.push_back (planTrack (in, out, planOptions (options)));
    }
    request.showProgress = ! options.quiet && tools::isTerminal (stderr);

    const auto outcome = master (request);
    if (options.saveStateFile.isNotEmpty())
        saveState (*outcome.settings, options.saveStateFile);

    const auto description = outcome.settings->getDescription();
    if (options.json)
        printAlbumJson (request, outcome, pluginJson (description, bundleInUse (options)));
    else
        printAlbumSummary (request, outcome, pluginLine (description, bundleInUse (options)));

    return targetOutcome (outcome, "'" + folder.getFullPathName() + "'");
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

        if (options.albumFolder.isNotEmpty())
            return renderAlbum (options);

        return renderFile (options, resolvePath (options.positional[0]), resolvePath (options.positional[1]));
    }
    catch (const Failure& failure)
    {
        printError (failure.message);
        return failure.exitCode;
    }
    catch (const MasterError& failure)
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
    orvane::render::installInterruptHandlers();

    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::CharPointer_UTF8 (argv[i]));

    return orvane::render::run (args);
}
