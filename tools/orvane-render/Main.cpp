// orvane-render: plays audio files through the built VST3 bundle offline, the way a DAW bounces a
// track, and reports peak, true peak and loudness before and after.

#include "Album.h"
#include "Assist.h"
#include "AudioFiles.h"
#include "Catalogue.h"
#include "DemoMix.h"
#include "FileSafety.h"
#include "HostedPlugin.h"
#include "Json.h"
#include "Presets.h"
#include "Render.h"
#include "TestMixes.h"
#include "common/Terminal.h"

#include <CLI/CLI.hpp>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>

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

const char* const usageLines =
    "usage: orvane-render IN OUT [options]     master IN (WAV, AIFF or FLAC) into OUT\n"
    "       orvane-render --album OUTDIR IN... master every IN with the same settings into OUTDIR\n"
    "       orvane-render IN OUT --assist [streaming|loud|dynamic]   listen, propose, master and explain\n"
    "       orvane-render IN OUT --reference REF                     ... to match a reference track\n"
    "       orvane-render --analyse IN         print what the assistant hears in IN\n"
    "       orvane-render --manifest FILE [--shard I/N] [--force]   master every row of a CSV manifest\n"
    "       orvane-render --manifest FILE --collect                 report the whole catalogue\n"
    "       orvane-render --demo [DIR]         render a built-in demo mix into DIR\n"
    "       orvane-render --list-params        list the parameters\n"
    "       orvane-render --list-presets       list the factory presets\n";

const char* const helpFooter =
    "OUT gets its format from its extension (.wav, .aif, .aiff, .flac) and the input's sample\n"
    "rate. A mono input is played into both channels; the output is stereo.\n"
    "A manifest has a header row naming its columns: input, output and optionally preset, state,\n"
    "set (ID=VALUE ...), target_lufs, assist; relative paths are taken from its folder, and a\n"
    "row's cells override the options given here. Each output gets a sidecar (.NAME.orvane.json);\n"
    "a row whose output and sidecar are current is skipped.\n"
    "Exit status: 0 done, 1 failure, 2 usage error, 3 loudness target not reached, 4 some\n"
    "manifest rows failed (listed), 5 manifest invalid (nothing rendered), 130 interrupted.";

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
    juce::String manifest, shard; // --manifest FILE, --shard I/N
    bool force = false, collect = false;
    AssistOptions assistant;
    juce::String makeTestMixes;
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

int wholeNumberIn (const juce::String& text, int highest, const juce::String& failure)
{
    double number = 0.0;
    if (! parseNumber (text, number) || number != std::floor (number) || number < 1 || number > highest)
        throw Failure { failure + ", not '" + text + "'", exitUsage };
    return static_cast<int> (number);
}

void checkManifestOptions (const Options& options)
{
    if (! options.positional.isEmpty() || options.demo || options.albumFolder.isNotEmpty())
        throw Failure { "--manifest takes no files, --album or --demo: the manifest names the files", exitUsage };
    if (options.saveStateFile.isNotEmpty())
        throw Failure { "--save-state does not go with --manifest (each row has its own settings)", exitUsage };
    if (options.inPlace)
        throw Failure { "--in-place does not go with --manifest: a second run would master the master", exitUsage };
    if (options.shard.isNotEmpty() && ! parseShard (options.shard))
        throw Failure { "--shard takes I/N with 0 <= I < N, e.g. --shard 0/4, not '" + options.shard + "'", exitUsage };
}

/** The usage lines stand in for the parser's one-line synopsis. */
class HelpFormatter : public CLI::Formatter
{
public:
    HelpFormatter()
    {
        column_width (24);
    }

    std::string make_usage (const CLI::App*, std::string) const override { return usageLines; }
};

/** The command line as the parser reads it: texts only; what they mean is checked afterwards, with
    messages that name the option. */
struct CommandLine
{
    std::vector<std::string> positional, settings;
    std::string stateFile, saveStateFile, pluginPath, bits, albumFolder, presetName, block, jobs, targetLufs,
        maxTruePeak, analyse, assist, reference, compare, makeTestMixes;
    bool acceptTruncated = false, inPlace = false, demo = false, listParams = false, listPresets = false,
         noLatencyCompensation = false, quiet = false, json = false;
    std::string manifest, shard;
    bool force = false, collect = false;

    /** Every option, with its help line. */
    void define (CLI::App& app)
    {
        app.formatter (std::make_shared<HelpFormatter>());
        app.footer (helpFooter);
        app.set_help_flag ("--help", "this text");
        app.allow_extras(); // reported as unknown options below, with the tool's own message
        // A repeated option takes its last value, as it always has.
        app.option_defaults()->multi_option_policy (CLI::MultiOptionPolicy::TakeLast);

        app.add_option ("--set", settings,
                        "set a parameter in its own units, e.g. --set zav-comp-ratio=4\n"
                        "(switches take 0 or 1, choices their index; repeatable)")
            ->type_name ("ID=VALUE")
            ->allow_extra_args (false)
            ->multi_option_policy (CLI::MultiOptionPolicy::TakeAll);
        app.add_option ("--preset", presetName, "start from a factory preset (see --list-presets)")->type_name ("NAME");
        app.add_option ("--state", stateFile, "start from a saved state (.vstpreset)")->type_name ("FILE");
        app.add_option ("--save-state", saveStateFile, "save the final state (.vstpreset)")->type_name ("FILE");
        app.add_option ("--bits", bits, "output sample format (default: the input's)")->type_name ("16|24|32f");
        app.add_option ("--block", block, "host block size in samples (default 512)")->type_name ("N");
        app.add_flag ("--no-latency-comp", noLatencyCompensation, "keep the plug-in's delay in the output");
        app.add_option ("--target-lufs", targetLufs,
                        "find the limiter drive that brings the integrated loudness to L\n"
                        "(one drive for a whole album; exit status 3 when out of reach)")
            ->type_name ("L");
        app.add_option ("--max-true-peak", maxTruePeak, "true-peak limit for --target-lufs (default: the ceiling in force)")
            ->type_name ("DB");
        app.add_option ("--album", albumFolder, "master every IN after OUTDIR with the same settings into OUTDIR")
            ->type_name ("OUTDIR");
        app.add_option ("--jobs", jobs, "files rendered at once in album mode (default: the number of cores)")
            ->type_name ("N");
        app.add_flag ("--accept-truncated", acceptTruncated, "master what a truncated input holds instead of refusing it");
        app.add_flag ("--in-place", inPlace, "allow OUT to be the input file itself (replaced once complete)");
        app.add_option ("--plugin", pluginPath, "the VST3 bundle to load (default: the one built with this tool)")
            ->type_name ("PATH");
        app.add_option ("--analyse", analyse, "print the analysis of IN: loudness, tonal balance, low end, dynamics, faults")
            ->type_name ("IN");
        app.add_option ("--assist", assist,
                        "propose a complete setting for IN, master with it to the intent's loudness and\n"
                        "ceiling, and explain every move (default: streaming); --set still overrides single\n"
                        "parameters, --target-lufs and --max-true-peak the intent's figures")
            ->type_name ("[INTENT]");
        app.add_option ("--reference", reference, "as --assist, matching the balance and loudness of REF")->type_name ("REF");
        app.add_option ("--compare", compare, "with --assist: write the loudest 30 s before and after, at equal loudness,\n"
                                              "into DIR (before.wav, after.wav)")
            ->type_name ("DIR");
        app.add_option ("--make-test-mixes", makeTestMixes)->group ("");
        app.add_option ("--manifest", manifest, "master every row of a CSV manifest (see below)")->type_name ("FILE");
        app.add_option ("--shard", shard, "with --manifest: take rows I, I+N, I+2N... (0 <= I < N)")->type_name ("I/N");
        app.add_flag ("--force", force, "with --manifest: render rows that are already done as well");
        app.add_flag ("--collect", collect, "with --manifest: report every row from the sidecars, render nothing");
        app.add_flag ("--demo", demo, "render a built-in demo mix into DIR (default: the current folder)");
        app.add_flag ("--list-params", listParams, "list the parameters");
        app.add_flag ("--list-presets", listPresets, "list the factory presets");
        app.add_flag ("--json", json, "print the summary as JSON");
        app.add_flag ("--quiet", quiet, "no progress bar");
        app.add_option ("files", positional, "IN OUT, the album's inputs, or the demo's folder")
            ->type_name ("")
            ->multi_option_policy (CLI::MultiOptionPolicy::TakeAll);
    }
};

std::string helpText()
{
    CommandLine line;
    CLI::App app;
    line.define (app);
    return app.help ("orvane-render");
}

bool isFlag (const CLI::App& app, const std::string& name)
{
    const auto* option = app.get_option_no_throw (name);
    return option != nullptr && option->get_expected_max() == 0;
}

Options parseArguments (const juce::StringArray& args)
{
    CommandLine line;
    CLI::App app;
    line.define (app);

    std::vector<std::string> argv;
    for (const auto& a : args)
        argv.push_back (a.toStdString());
    argv = spellOutAssistIntent (argv);
    // The parser would read "--json=1" as a switch turned on; a value there is a mistake.
    for (const auto& a : argv)
        if (const auto equals = a.find ('='); a.rfind ("--", 0) == 0 && equals != std::string::npos
                                             && isFlag (app, a.substr (0, equals)))
            throw Failure { a.substr (0, equals) + " takes no value", exitUsage };

    std::reverse (argv.begin(), argv.end()); // the parser takes its arguments last first
    Options options;
    try
    {
        app.parse (argv);
    }
    catch (const CLI::CallForHelp&)
    {
        options.help = true;
        return options;
    }
    catch (const CLI::ArgumentMismatch& e)
    {
        const juce::String what (e.what());
        throw Failure { what.upToFirstOccurrenceOf (":", false, false) + " needs a value", exitUsage };
    }
    catch (const CLI::ParseError& e)
    {
        throw Failure { e.what(), exitUsage };
    }

    for (const auto& extra : app.remaining())
        if (extra != "--")
        {
            const juce::String text (extra);
            throw Failure { "unknown option '" + text.upToFirstOccurrenceOf ("=", false, false) + "' (see --help)", exitUsage };
        }

    for (const auto& p : line.positional)
        options.positional.add (p);
    for (const auto& s : line.settings)
        options.settings.add (s);
    options.stateFile = line.stateFile;
    options.saveStateFile = line.saveStateFile;
    options.pluginPath = line.pluginPath;
    options.albumFolder = line.albumFolder;
    options.acceptTruncated = line.acceptTruncated;
    options.inPlace = line.inPlace;
    options.demo = line.demo;
    options.listParams = line.listParams;
    options.listPresets = line.listPresets;
    options.latencyCompensation = ! line.noLatencyCompensation;
    options.quiet = line.quiet;
    options.json = line.json;
    options.manifest = line.manifest;
    options.shard = line.shard;
    options.force = line.force;
    options.collect = line.collect;
    options.assistant.analyse = line.analyse;
    if (app.count ("--assist") > 0)
        options.assistant.assist = juce::String (line.assist);
    options.assistant.reference = line.reference;
    options.assistant.compare = line.compare;
    options.makeTestMixes = line.makeTestMixes;

    if (app.count ("--preset") > 0)
    {
        options.presetName = line.presetName;
        if (! factoryPresetExists (options.presetName))
            throw Failure { "no factory preset '" + options.presetName + "' (see --list-presets)", exitUsage };
    }
    if (app.count ("--bits") > 0)
    {
        options.bits = line.bits;
        if (options.bits != "16" && options.bits != "24" && options.bits != "32f")
            throw Failure { "--bits takes 16, 24 or 32f, not '" + options.bits + "'", exitUsage };
    }
    if (app.count ("--block") > 0)
        options.blockSize = wholeNumberIn (line.block, maximumBlockSize,
                                           "--block takes a whole number of samples from 1 to " + juce::String (maximumBlockSize));
    if (app.count ("--target-lufs") > 0)
        options.targetLufs = numberIn ("--target-lufs", line.targetLufs, -70.0, 0.0, "LUFS");
    if (app.count ("--max-true-peak") > 0)
        options.maxTruePeakDb = numberIn ("--max-true-peak", line.maxTruePeak, -6.0, 0.0, "dBTP");
    if (app.count ("--jobs") > 0)
        options.jobs = wholeNumberIn (line.jobs, maximumJobs, "--jobs takes a whole number from 1 to " + juce::String (maximumJobs));

    if (options.maxTruePeakDb && ! options.targetLufs && ! options.assistant.proposes())
        throw Failure { "--max-true-peak goes with --target-lufs", exitUsage };

    if (options.presetName.isNotEmpty() && options.stateFile.isNotEmpty())
        throw Failure { "--preset and --state both choose the starting state; give one", exitUsage };

    if (options.manifest.isEmpty() && (options.shard.isNotEmpty() || options.force || options.collect))
        throw Failure { "--shard, --force and --collect go with --manifest", exitUsage };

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
    else if (options.assistant.analyse.isNotEmpty() || options.makeTestMixes.isNotEmpty())
    {
    }
    else if (options.manifest.isNotEmpty())
    {
        checkManifestOptions (options);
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

    checkAssistOptions (options.assistant, { options.positional.size(), options.albumFolder.isNotEmpty(), options.demo,
                                             options.presetName.isNotEmpty() || options.stateFile.isNotEmpty() });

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

juce::String pluginLine (const juce::PluginDescription& plugin, const juce::File& bundle)
{
    return plugin.name + " " + plugin.version + " (" + plugin.manufacturerName + "), " + bundle.getFullPathName();
}

juce::var pluginJson (const juce::PluginDescription& plugin, const juce::File& bundle)
{
    return json::object ({ { "name", plugin.name },
                           { "vendor", plugin.manufacturerName },
                           { "version", plugin.version },
                           { "path", bundle.getFullPathName() } });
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
        return json::object ({ { "file", f.file.getFullPathName() },
                               { "sampleRate", json::fixed (f.sampleRate, 0) },
                               { "channels", f.channels },
                               { "bitsPerSample", f.bits },
                               { "float", f.isFloat },
                               { "samples", f.samples },
                               { "seconds", json::fixed (static_cast<double> (f.samples) / f.sampleRate, 6) },
                               { "samplePeakDbfs", json::fixed (f.levels.samplePeakDb, 2) },
                               { "truePeakDbtp", json::fixed (f.levels.truePeakDb, 2) },
                               { "integratedLufs", json::fixed (f.levels.integratedLufs, 2) },
                               { "loudnessRangeLu", json::fixed (f.levels.loudnessRangeLu, 2) } });
    };

    const auto ceiling = ceilingJson (*s.outcome, s.output.levels.truePeakDb);
    std::cout << json::toText (json::object ({ { "plugin", pluginJson (s.plugin, s.bundle) },
                                               { "input", file (s.input) },
                                               { "inputDeclaredSamples", s.declaredSamples },
                                               { "output", file (s.output) },
                                               { "ceilingDbtp", ceiling.ceilingDbtp },
                                               { "truePeakHeld", ceiling.truePeakHeld },
                                               { "target", targetJson (*s.outcome) },
                                               { "latencySamples", s.latency },
                                               { "latencyCompensated", s.latencyCompensated },
                                               { "blockSize", s.blockSize },
                                               { "renderSeconds", json::fixed (s.renderSeconds, 3) },
                                               { "realTimeFactor", json::fixed (realTimeFactor (s), 1) } }));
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

AssistCommand assistCommandFor (const Options& options)
{
    AssistCommand command;
    command.options = options.assistant;
    if (options.assistant.reference.isNotEmpty())
        command.reference = resolvePath (options.assistant.reference);
    if (options.assistant.compare.isNotEmpty())
        command.compareFolder = resolvePath (options.assistant.compare);
    command.json = options.json;
    command.quiet = options.quiet;
    for (const auto& setting : options.settings)
        command.userSettingIds.add (setting.upToFirstOccurrenceOf ("=", false, false).trim());
    command.bundle = bundleInUse (options);
    if (options.saveStateFile.isNotEmpty())
        command.saveState = [path = options.saveStateFile] (HostedPlugin& plugin) { saveState (plugin, path); };
    return command;
}

int renderManifest (const Options& options)
{
    CatalogueOptions catalogue;
    catalogue.manifest = resolvePath (options.manifest);
    catalogue.bundle = bundleInUse (options);
    catalogue.presetName = options.presetName;
    if (options.stateFile.isNotEmpty())
        catalogue.stateFile = resolvePath (options.stateFile);
    catalogue.settings = options.settings;
    catalogue.bits = options.bits;
    catalogue.blockSize = options.blockSize;
    catalogue.latencyCompensation = options.latencyCompensation;
    catalogue.targetLufs = options.targetLufs;
    catalogue.maxTruePeakDb = options.maxTruePeakDb;
    catalogue.acceptTruncated = options.acceptTruncated;
    catalogue.jobs = options.jobs > 0 ? options.jobs : juce::SystemStats::getNumCpus();
    if (options.shard.isNotEmpty())
        catalogue.shard = *parseShard (options.shard);
    catalogue.force = options.force;
    catalogue.json = options.json;
    return options.collect ? collectManifest (catalogue) : runManifest (catalogue);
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
    if (options.assistant.proposes())
        return assistCommand (assistCommandFor (options), request, false);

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
    if (options.assistant.proposes())
        return assistCommand (assistCommandFor (options), request, true);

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
            std::cerr << helpText();
            return exitUsage;
        }

        const auto options = parseArguments (args);
        if (options.help)
        {
            std::cout << helpText();
            return 0;
        }

        if (options.makeTestMixes.isNotEmpty())
            return writeTestMixes (resolvePath (options.makeTestMixes));
        if (options.assistant.analyse.isNotEmpty())
            return analyseCommand (assistCommandFor (options), resolvePath (options.assistant.analyse));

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

        if (options.manifest.isNotEmpty())
            return renderManifest (options);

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
