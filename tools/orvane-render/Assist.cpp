#include "Assist.h"

#include "AudioFiles.h"
#include "FileSafety.h"
#include "Json.h"
#include "Mastering.h"
#include "ProgressLine.h"
#include "chain/ChainMath.h"
#include "common/Terminal.h"

#include <iostream>

namespace orvane::render
{
namespace orv = zav::orvane;

namespace
{
constexpr const char* defaultIntentText = "default"; // what a bare --assist becomes
constexpr int readChunk = 16384;
constexpr double progressAfterSeconds = 5.0;
constexpr double compareSeconds = 30.0;
constexpr double hopSeconds = 0.1; // the loudness meter's block step

void warn (const juce::String& message)
{
    std::cerr << "orvane-render: warning: " << message << std::endl;
}

void throwIfInterrupted()
{
    if (interruptRequested())
        throw MasterError { "interrupted", exitInterrupted };
}

/** A file the assistant cannot work from stops everything before anything is rendered. */
void refuseProblem (const orv::MixAnalysis& analysis, const juce::String& what, bool rendering = true)
{
    if (analysis.problem != orv::AnalysisProblem::ok)
        throw MasterError { what + ": " + orv::describeProblem (analysis.problem) + (rendering ? "; nothing was rendered" : "") };
}

struct OpenedFile
{
    std::unique_ptr<juce::AudioFormatReader> reader;
    juce::int64 frames = 0;
};

OpenedFile openForAnalysis (AudioFiles& files, const juce::File& file)
{
    juce::String error;
    OpenedFile opened;
    opened.reader = files.openReader (file, error);
    if (opened.reader == nullptr)
        throw MasterError { error };
    if (opened.reader->numChannels < 1 || opened.reader->numChannels > 2)
        throw MasterError { quoted (file) + " has " + juce::String (opened.reader->numChannels)
                            + " channels; only mono and stereo files can be analysed" };
    opened.frames = opened.reader->lengthInSamples;
    // The framework pads a file cut short with silence, which would count as quiet music.
    if (const auto present = framesPresentInFile (file, opened.frames); present >= 0 && present < opened.frames)
    {
        warn (quoted (file) + " is truncated: analysing the " + juce::String (present) + " frames it holds of the "
              + juce::String (opened.frames) + " its header promises");
        opened.frames = present;
    }
    return opened;
}

// BS.1770 K-weighting (its two filters designed for any rate from the analogue prototypes), for
// finding the loudest stretch of a file.
struct KWeighting
{
    struct Stage
    {
        double b0, b1, b2, a1, a2;
        std::array<double, 2> z1 {}, z2 {};

        double run (double x, size_t ch) noexcept
        {
            const double y = b0 * x + z1[ch];
            z1[ch] = b1 * x - a1 * y + z2[ch];
            z2[ch] = b2 * x - a2 * y;
            return y;
        }
    };

    Stage shelf {}, highPass {};

    explicit KWeighting (double rate)
    {
        const auto tangent = [rate] (double hz)
        {
            const auto w = orv::fastSinCos (orv::pi * hz / rate);
            return w.sin / w.cos;
        };
        {
            constexpr double hz = 1681.974450955533, gainDb = 3.999843853973347, q = 0.7071752369554196;
            const double k = tangent (hz);
            const double vh = orv::decibelsToGain (gainDb);
            const double vb = orv::fastExp (0.4996667741545416 * orv::fastLog (vh));
            const double a0 = 1.0 + k / q + k * k;
            shelf = { (vh + vb * k / q + k * k) / a0, 2.0 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
                      2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0 };
        }
        {
            constexpr double hz = 38.13547087602444, q = 0.5003270373238773;
            const double k = tangent (hz);
            const double a0 = 1.0 + k / q + k * k;
            highPass = { 1.0, -2.0, 1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0 };
        }
    }

    double run (double x, size_t ch) noexcept { return highPass.run (shelf.run (x, ch), ch); }
};

juce::AudioBuffer<float> readStretch (AudioFiles& files, const juce::File& file, juce::int64 start, int length)
{
    auto opened = openForAnalysis (files, file);
    juce::AudioBuffer<float> audio (2, std::max (0, length));
    audio.clear();
    const auto available = std::max<juce::int64> (0, std::min<juce::int64> (length, opened.frames - start));
    if (available > 0)
        opened.reader->read (&audio, 0, static_cast<int> (available), start, true, true);
    return audio;
}

double integratedLufs (const juce::AudioBuffer<float>& audio, double rate)
{
    auto analyser = std::make_unique<orv::MixAnalyser>();
    orv::prepareMixAnalyser (*analyser, rate);
    orv::analyseMixBlock (*analyser, audio.getReadPointer (0), audio.getReadPointer (1), audio.getNumSamples());
    return orv::finishMixAnalysis (*analyser).loudness.integratedLufs;
}

void writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double rate, int bits)
{
    juce::TemporaryFile temp (file, juce::TemporaryFile::useHiddenFile);
    auto stream = temp.getFile().createOutputStream();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        stream != nullptr && ! stream->failedToOpen() ? wav.createWriterFor (stream.get(), rate, 2, bits, {}, 0) : nullptr);
    if (writer == nullptr)
        throw MasterError { "cannot write " + quoted (file) };
    stream.release();
    const bool written = writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    writer.reset();
    if (! written || ! temp.overwriteTargetFileWithTemporary())
        throw MasterError { "cannot write " + quoted (file) };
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

juce::var levelsJson (const LevelSummary& s)
{
    return json::object ({ { "integratedLufs", json::fixed (s.integratedLufs, 2) },
                           { "loudnessRangeLu", json::fixed (s.loudnessRangeLu, 2) },
                           { "truePeakDbtp", json::fixed (s.truePeakDb, 2) },
                           { "samplePeakDbfs", json::fixed (s.samplePeakDb, 2) } });
}

/** Sets what the proposal sets, except what the user gave with --set (already applied). */
void applyProposal (HostedPlugin& plugin, const orv::Proposal& proposal, const juce::StringArray& userIds)
{
    bool setsDrive = false;
    for (const auto& setting : proposal.settings)
    {
        const juce::String id (setting.id);
        setsDrive = setsDrive || id == DriveControls::limiterInputId;
        if (userIds.contains (id))
            continue;
        const auto* parameter = plugin.findParameter (id);
        if (parameter == nullptr)
            throw MasterError { "the plug-in has no parameter '" + id + "', which the proposal sets (is --plugin an older build?)" };
        plugin.setPlainValue (*parameter, setting.value);
    }
    // The loudness search starts from the proposal's estimate of the drive.
    if (! setsDrive && ! userIds.contains (DriveControls::limiterInputId))
        if (const auto* p = plugin.findParameter (DriveControls::limiterInputId))
            plugin.setPlainValue (*p, juce::jlimit (-DriveControls::limiterDriveLimitDb, DriveControls::limiterDriveLimitDb,
                                                    proposal.driveDb));
}

juce::String fileWhat (const juce::File& f)
{
    return quoted (f);
}
} // namespace

//==============================================================================
std::vector<std::string> spellOutAssistIntent (std::vector<std::string> args)
{
    std::vector<std::string> result;
    for (size_t i = 0; i < args.size(); ++i)
    {
        if (args[i] != "--assist")
        {
            result.push_back (args[i]);
            continue;
        }
        // A word that cannot be a file (no extension, no folder, nothing by that name) is a
        // mistyped intent, worth its own message rather than "three file names".
        const auto looksLikeIntent = [] (const std::string& a)
        {
            return orv::intentFromName (a).has_value()
                   || (! a.empty() && a[0] != '-' && a.find_first_of ("./\\") == std::string::npos
                       && ! juce::File::getCurrentWorkingDirectory().getChildFile (a).exists());
        };
        if (i + 1 < args.size() && looksLikeIntent (args[i + 1]))
            result.push_back ("--assist=" + args[++i]);
        else
            result.push_back (std::string ("--assist=") + defaultIntentText);
    }
    return result;
}

orv::AssistIntent intentOf (const AssistOptions& options)
{
    const juce::String name = options.assist.value_or (defaultIntentText);
    if (options.reference.isNotEmpty())
    {
        if (name != defaultIntentText && name != "reference")
            throw MasterError { "--reference matches the reference's balance and loudness; it does not go with --assist " + name, 2 };
        return orv::AssistIntent::reference;
    }
    if (name == defaultIntentText)
        return orv::AssistIntent::streaming;
    const auto intent = orv::intentFromName (name.toStdString());
    if (! intent)
        throw MasterError { "--assist takes streaming, loud or dynamic, not '" + name + "'", 2 };
    if (*intent == orv::AssistIntent::reference)
        throw MasterError { "the reference intent needs the reference: give --reference REF", 2 };
    return *intent;
}

void checkAssistOptions (const AssistOptions& options, const OtherOptions& others)
{
    if (options.analyse.isEmpty() && ! options.proposes())
    {
        if (options.compare.isNotEmpty())
            throw MasterError { "--compare goes with --assist or --reference", 2 };
        return;
    }
    intentOf (options);
    if (options.analyse.isNotEmpty())
    {
        if (others.positionalCount > 0 || others.album || others.demo)
            throw MasterError { "--analyse takes one file and renders nothing (see --help)", 2 };
        if (options.compare.isNotEmpty())
            throw MasterError { "--compare goes with a render, not with --analyse", 2 };
        return;
    }
    if (others.startingState)
        throw MasterError { "the assistant proposes a complete setting; it does not start from --preset or --state "
                            "(--set still overrides single parameters)",
                            2 };
    if (options.compare.isNotEmpty() && others.album)
        throw MasterError { "--compare works on one file, not on an album", 2 };
}

//==============================================================================
orv::MixAnalysis analyseFiles (const std::vector<juce::File>& files, const juce::String& what, bool showProgress)
{
    AudioFiles formats;
    std::vector<OpenedFile> opened;
    juce::int64 totalFrames = 0;
    double rate = 0.0;
    for (const auto& f : files)
    {
        opened.push_back (openForAnalysis (formats, f));
        const double r = opened.back().reader->sampleRate;
        if (rate > 0.0 && r != rate)
            throw MasterError { "the assistant hears an album as one programme, so its tracks need one sample rate: "
                                + quoted (files.front()) + " has " + juce::String (rate) + " Hz, " + quoted (f) + " "
                                + juce::String (r) + " Hz" };
        rate = r;
        totalFrames += opened.back().frames;
    }

    auto analyser = std::make_unique<orv::MixAnalyser>();
    orv::prepareMixAnalyser (*analyser, rate);
    ProgressLine line (showProgress && tools::isTerminal (stderr)
                       && static_cast<double> (totalFrames) > progressAfterSeconds * rate);
    juce::AudioBuffer<float> buffer (2, readChunk);
    juce::int64 done = 0;
    for (auto& file : opened)
    {
        const bool mono = file.reader->numChannels == 1;
        for (juce::int64 pos = 0; pos < file.frames; pos += readChunk)
        {
            throwIfInterrupted();
            const int n = static_cast<int> (std::min<juce::int64> (readChunk, file.frames - pos));
            if (! file.reader->read (&buffer, 0, n, pos, true, ! mono))
                throw MasterError { "reading " + what + " failed" };
            orv::analyseMixBlock (*analyser, buffer.getReadPointer (0), buffer.getReadPointer (mono ? 0 : 1), n);
            done += n;
            if (line.due())
                line.draw ("  analysing " + what + ": "
                           + juce::String (juce::roundToInt (100.0 * static_cast<double> (done) / static_cast<double> (totalFrames)))
                           + " %");
        }
    }
    line.clear();
    return orv::finishMixAnalysis (*analyser);
}

orv::ToneComparison ToneYardstick::compare (const orv::MixAnalysis& mix) const
{
    return reference != nullptr ? orv::compareTone (mix.tone, reference->tone)
                                : orv::compareTone (mix.tone, orv::toneTargetCurve (target));
}

const char* ToneYardstick::name() const
{
    if (reference != nullptr)
        return "the reference";
    return target == orv::ToneTarget::acoustic ? "the acoustic target" : "the modern target";
}

ToneYardstick yardstickFor (orv::AssistIntent intent, const orv::MixAnalysis* reference)
{
    ToneYardstick y;
    y.reference = intent == orv::AssistIntent::reference ? reference : nullptr;
    y.target = intent == orv::AssistIntent::dynamic ? orv::ToneTarget::acoustic : orv::ToneTarget::modern;
    return y;
}

//==============================================================================
CompareExcerpts writeCompareExcerpts (const TrackPlan& plan, int outputOffset, const juce::File& folder)
{
    if (folder.existsAsFile())
        throw MasterError { "--compare takes a folder; " + quoted (folder) + " is a file", 2 };
    if (! folder.createDirectory())
        throw MasterError { "cannot create folder " + quoted (folder) };

    // The K-weighted energy of every 100 ms of the input, then the 30 s with the most of it.
    AudioFiles files;
    auto input = openForAnalysis (files, plan.input);
    const double rate = plan.sampleRate;
    const auto hop = std::max<juce::int64> (1, static_cast<juce::int64> (hopSeconds * rate + 0.5));
    std::vector<double> hops;
    {
        KWeighting weighting (rate);
        juce::AudioBuffer<float> buffer (2, readChunk);
        double sum = 0.0;
        juce::int64 inHop = 0;
        for (juce::int64 pos = 0; pos < input.frames; pos += readChunk)
        {
            throwIfInterrupted();
            const int n = static_cast<int> (std::min<juce::int64> (readChunk, input.frames - pos));
            input.reader->read (&buffer, 0, n, pos, true, true);
            for (int i = 0; i < n; ++i)
            {
                for (size_t ch = 0; ch < 2; ++ch)
                {
                    const double y = weighting.run (buffer.getSample (static_cast<int> (ch), i), ch);
                    sum += y * y;
                }
                if (++inHop == hop)
                {
                    hops.push_back (sum);
                    sum = 0.0;
                    inHop = 0;
                }
            }
        }
    }

    const auto windowHops = static_cast<size_t> (compareSeconds / hopSeconds + 0.5);
    size_t best = 0;
    if (hops.size() > windowHops)
    {
        double running = 0.0;
        for (size_t i = 0; i < windowHops; ++i)
            running += hops[i];
        double highest = running;
        for (size_t start = 1; start + windowHops <= hops.size(); ++start)
        {
            running += hops[start + windowHops - 1] - hops[start - 1];
            if (running > highest)
            {
                highest = running;
                best = start;
            }
        }
    }

    CompareExcerpts excerpts;
    const auto start = static_cast<juce::int64> (best) * hop;
    const auto length = static_cast<int> (std::min<juce::int64> (static_cast<juce::int64> (compareSeconds * rate + 0.5), input.frames - start));
    excerpts.startSeconds = static_cast<double> (start) / rate;
    excerpts.lengthSeconds = length / rate;

    auto before = readStretch (files, plan.input, start, length);
    auto after = readStretch (files, plan.output, start + outputOffset, length);
    const double beforeLufs = integratedLufs (before, rate), afterLufs = integratedLufs (after, rate);
    constexpr double silenceLufs = -89.0;
    if (beforeLufs > silenceLufs && afterLufs > silenceLufs)
    {
        // Down to the quieter one: nothing is raised, so nothing clips that did not already.
        excerpts.matchedLufs = std::min (beforeLufs, afterLufs);
        excerpts.beforeGainDb = excerpts.matchedLufs - beforeLufs;
        excerpts.afterGainDb = excerpts.matchedLufs - afterLufs;
        before.applyGain (static_cast<float> (orv::decibelsToGain (excerpts.beforeGainDb)));
        after.applyGain (static_cast<float> (orv::decibelsToGain (excerpts.afterGainDb)));
    }
    else
        excerpts.matchedLufs = std::max (beforeLufs, afterLufs);

    const int bits = plan.isFloat ? 32 : 24;
    excerpts.before = folder.getChildFile ("before.wav");
    excerpts.after = folder.getChildFile ("after.wav");
    writeWav (excerpts.before, before, rate, bits);
    writeWav (excerpts.after, after, rate, bits);
    return excerpts;
}

//==============================================================================
int analyseCommand (const AssistCommand& command, const juce::File& input)
{
    const auto intent = intentOf (command.options);
    const auto analysis = analyseFiles ({ input }, fileWhat (input), ! command.quiet);
    refuseProblem (analysis, quoted (input), false);
    std::optional<orv::MixAnalysis> reference;
    if (command.reference != juce::File())
    {
        reference = analyseFiles ({ command.reference }, "the reference " + fileWhat (command.reference), ! command.quiet);
        refuseProblem (*reference, "the reference " + quoted (command.reference), false);
    }
    const auto yardstick = yardstickFor (intent, reference ? &*reference : nullptr);

    std::optional<orv::Proposal> proposal;
    if (command.options.proposes())
        proposal = orv::proposeMaster (analysis, intent, reference ? &*reference : nullptr);

    if (command.json)
    {
        std::cout << json::toText (json::object (
            { { "file", input.getFullPathName() },
              { "analysis", analysisJson (analysis, yardstick) },
              { "reference", reference ? json::object ({ { "file", command.reference.getFullPathName() },
                                                         { "analysis", analysisJson (*reference, ToneYardstick {}) } })
                                       : juce::var() },
              { "proposal", proposal ? proposalJson (*proposal) : juce::var() } }));
        return 0;
    }

    std::cout << "analysis of " << quoted (input) << "\n" << describeAnalysis (analysis, yardstick);
    if (reference)
        std::cout << "\nreference " << quoted (command.reference) << ": " << formatDb (reference->loudness.integratedLufs)
                  << " LUFS, true peak " << formatDb (reference->loudness.truePeakDb) << " dBTP, PLR "
                  << formatDb (reference->loudness.plrDb, 1) << " dB\n";
    if (proposal)
        std::cout << "\n" << describeProposal (*proposal, nullptr);
    return 0;
}

int assistCommand (const AssistCommand& command, MasterRequest& request, bool album)
{
    const auto intent = intentOf (command.options);
    std::vector<juce::File> inputs, outputs;
    for (const auto& t : request.tracks)
    {
        inputs.push_back (t.input);
        outputs.push_back (t.output);
    }
    const auto inputsWhat = album ? juce::String ("the album") : fileWhat (inputs.front());
    auto before = analyseFiles (inputs, inputsWhat, ! command.quiet);
    before.tracks = static_cast<int> (inputs.size());
    refuseProblem (before, album ? juce::String ("the album (its tracks heard as one)") : quoted (inputs.front()));
    std::optional<orv::MixAnalysis> reference;
    if (command.reference != juce::File())
    {
        reference = analyseFiles ({ command.reference }, "the reference " + fileWhat (command.reference), ! command.quiet);
        refuseProblem (*reference, "the reference " + quoted (command.reference));
    }
    const auto* referenceAnalysis = reference ? &*reference : nullptr;
    auto proposal = orv::proposeMaster (before, intent, referenceAnalysis);
    const auto yardstick = yardstickFor (intent, referenceAnalysis);

    // The proposal is a complete setting on a fresh instance; the user's --set stays on top.
    // The first instance of the round that is kept explains the proposal, in the plug-in's own
    // parameter names, ahead of its passes.
    if (! request.targetLufs)
        request.targetLufs = proposal.targetLufs;
    if (! request.maxTruePeakDb)
        request.maxTruePeakDb = proposal.ceilingDb;
    bool explain = false;
    auto explainNow = [&proposal, &command] (const HostedPlugin* plugin) {
        if (! command.json)
            std::cout << "assistant  " << orv::intentName (proposal.intent) << ": " << formatDb (proposal.targetLufs)
                      << " LUFS, true peak at most " << formatDb (proposal.ceilingDb) << " dBTP\n"
                      << describeProposal (proposal, plugin) << std::endl;
    };
    request.makePlugin = [base = request.makePlugin, &proposal, &command, &explain, &explainNow] (double rate) mutable
    {
        auto plugin = base (rate);
        applyProposal (*plugin, proposal, command.userSettingIds);
        if (explain)
            explainNow (plugin.get());
        explain = false;
        return plugin;
    };

    // Limiting to the target takes the drums down and tilts the master's balance, which the mix
    // alone does not show: a first round measures the tilt, and the proposal allows for it once.
    if (! command.json && ! command.quiet)
        std::cout << "first round: hearing what mastering to " << formatDb (proposal.targetLufs)
                  << " LUFS does to the balance" << std::endl;
    auto outcome = master (request);
    auto after = analyseFiles (outputs, album ? juce::String ("the masters") : fileWhat (outputs.front()), ! command.quiet);
    if (after.problem == orv::AnalysisProblem::ok)
    {
        const auto feedback = orv::renderFeedback (before, after, proposal, outcome.totalDrive, referenceAnalysis);
        auto refined = orv::proposeMaster (before, intent, referenceAnalysis, &feedback);
        auto eqOf = [] (const orv::Proposal& p) {
            std::vector<std::pair<std::string, double>> eq;
            for (const auto& setting : p.settings)
                if (setting.id.rfind ("zav-eq-", 0) == 0)
                    eq.emplace_back (setting.id, setting.value);
            return eq;
        };
        if (eqOf (refined) != eqOf (proposal))
        {
            proposal = std::move (refined);
            explain = true;
            if (! command.json && ! command.quiet)
                std::cout << "second round: the EQ allows for it" << std::endl;
            outcome = master (request);
            after = analyseFiles (outputs, album ? juce::String ("the masters") : fileWhat (outputs.front()), ! command.quiet);
        }
        else
            explainNow (outcome.settings.get());
    }
    else
        explainNow (outcome.settings.get());

    std::optional<CompareExcerpts> excerpts;
    if (command.compareFolder != juce::File())
        excerpts = writeCompareExcerpts (request.tracks.front(),
                                         request.render.compensateLatency ? 0 : outcome.tracks.front().latencySamples,
                                         command.compareFolder);
    if (command.saveState)
        command.saveState (*outcome.settings);

    const auto description = outcome.settings->getDescription();
    const auto& outputLevels = album ? outcome.albumOutput : outcome.tracks.front().output;
    if (command.json)
    {
        juce::Array<juce::var> tracks;
        for (size_t i = 0; i < request.tracks.size(); ++i)
            tracks.add (json::object ({ { "input", request.tracks[i].input.getFullPathName() },
                                        { "output", request.tracks[i].output.getFullPathName() },
                                        { "sampleRate", json::fixed (request.tracks[i].sampleRate, 0) },
                                        { "channels", request.tracks[i].channels },
                                        { "samples", request.tracks[i].frames },
                                        { "inputLevels", levelsJson (outcome.tracks[i].input) },
                                        { "outputLevels", levelsJson (outcome.tracks[i].output) } }));
        const auto ceiling = ceilingJson (outcome, outputLevels.truePeakDb);
        std::cout << json::toText (json::object (
            { { "plugin", pluginJson (description, command.bundle) },
              { "intent", orv::intentName (intent) },
              { "album", album },
              { "tracks", tracks },
              { "reference", reference ? json::object ({ { "file", command.reference.getFullPathName() },
                                                         { "analysis", analysisJson (*reference, ToneYardstick {}) } })
                                       : juce::var() },
              { "proposal", proposalJson (proposal) },
              { "before", analysisJson (before, yardstick) },
              { "after", analysisJson (after, yardstick) },
              { "beforeAfter", beforeAfterJson (before, after, yardstick) },
              { "ceilingDbtp", ceiling.ceilingDbtp },
              { "truePeakHeld", ceiling.truePeakHeld },
              { "target", targetJson (outcome) },
              { "compare", excerpts ? compareJson (*excerpts) : juce::var() },
              { "renderSeconds", json::fixed (outcome.renderSeconds, 3) } }));
    }
    else
    {
        if (album)
            printAlbumSummary (request, outcome, pluginLine (description, command.bundle));
        else
        {
            const auto& plan = request.tracks.front();
            std::cout << pluginLine (description, command.bundle) << "\n"
                      << "in   " << plan.input.getFullPathName() << "\n     " << juce::String (plan.sampleRate, 0) << " Hz, "
                      << describeBits (plan.bits, plan.isFloat) << ", " << (plan.channels == 1 ? "mono (played into both channels)" : "stereo")
                      << ", " << juce::String (static_cast<double> (plan.frames) / plan.sampleRate, 3) << " s\n"
                      << "out  " << plan.output.getFullPathName() << "\n     " << describeBits (plan.outBits, plan.outBits == 32)
                      << ", stereo, latency " << outcome.tracks.front().latencySamples << " samples"
                      << (request.render.compensateLatency ? " (compensated)" : " (kept)") << "\n";
            if (const auto ceiling = describeCeiling (outcome, outputLevels.truePeakDb); ceiling.isNotEmpty())
                std::cout << ceiling << "\n";
            std::cout << describeTarget (outcome);
        }
        std::cout << "\n" << describeBeforeAfter (before, after, yardstick);
        if (excerpts)
            std::cout << describeCompare (*excerpts);
        if (! album)
            std::cout << "rendered in " << juce::String (outcome.renderSeconds, 2) << " s (" << outcome.passCount
                      << (outcome.passCount == 1 ? " pass" : " passes") << ")\n";
        std::cout << std::flush;
    }

    if (outcome.reached)
        return 0;
    std::cerr << "orvane-render: error: target " << formatDb (*outcome.targetLufs) << " LUFS not reached: "
              << outcome.search->describeStop() << "; the closest render is in "
              << (album ? quoted (outputs.front().getParentDirectory()) : quoted (outputs.front())) << std::endl;
    return exitTargetMissed;
}
} // namespace orvane::render
