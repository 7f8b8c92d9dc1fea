#pragma once

#include "Album.h"
#include "analysis/MixAnalyser.h"
#include "analysis/Proposal.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace orvane::render
{
/** The assistant's side of the command line: --analyse, --assist, --reference and --compare. */
struct AssistOptions
{
    juce::String analyse;   // --analyse IN
    std::optional<juce::String> assist; // --assist [INTENT]; empty text: the default intent
    juce::String reference; // --reference REF
    juce::String compare;   // --compare DIR

    bool proposes() const { return assist.has_value() || reference.isNotEmpty(); }
};

/** Bare "--assist" takes no value, but "--assist loud" does: spells both out as "--assist=..." so
    the parser never takes a file name for an intent. */
std::vector<std::string> spellOutAssistIntent (std::vector<std::string> args);

/** Checks how the assistant's options go with the rest; throws MasterError (exit status 2). */
struct OtherOptions
{
    int positionalCount = 0;
    bool album = false, demo = false, startingState = false; // startingState: --preset or --state
};
void checkAssistOptions (const AssistOptions& options, const OtherOptions& others);

/** What the assistant needs from the rest of the tool. */
struct AssistCommand
{
    AssistOptions options;
    juce::File reference, compareFolder;
    bool json = false, quiet = false;
    juce::StringArray userSettingIds; // --set IDs: the user's word beats the proposal's
    juce::File bundle;
    std::function<void (HostedPlugin&)> saveState; // null without --save-state
};

/** The intent asked for (streaming by default; the reference intent with --reference). Throws
    MasterError for an unknown name. */
zav::orvane::AssistIntent intentOf (const AssistOptions& options);

/** --analyse IN: prints the analysis (and, with --assist or --reference, the proposal). */
int analyseCommand (const AssistCommand& command, const juce::File& input);

/** IN OUT --assist, or --album with --assist: analyses the inputs, proposes, renders through the
    loudness target search with the proposal's target and ceiling, analyses the outputs, prints.
    The request is the tool's usual one, its tracks planned. */
int assistCommand (const AssistCommand& command, MasterRequest& request, bool album);

//==============================================================================
// Shared by the command and its report.

/** Every track's audio fed to one analyser, in order (mono into both sides); a progress line for
    long work. Throws MasterError when the tracks' rates differ or a file cannot be read. */
zav::orvane::MixAnalysis analyseFiles (const std::vector<juce::File>& files, const juce::String& what, bool showProgress);

/** The curve a mix is measured against: the reference's balance, or the intent's target. */
struct ToneYardstick
{
    const zav::orvane::MixAnalysis* reference = nullptr;
    zav::orvane::ToneTarget target = zav::orvane::ToneTarget::modern;

    zav::orvane::ToneComparison compare (const zav::orvane::MixAnalysis& mix) const;
    const char* name() const;
};

ToneYardstick yardstickFor (zav::orvane::AssistIntent intent, const zav::orvane::MixAnalysis* reference);

struct CompareExcerpts
{
    juce::File before, after;
    double startSeconds = 0.0, lengthSeconds = 0.0;
    double matchedLufs = 0.0; // both excerpts' integrated loudness
    double beforeGainDb = 0.0, afterGainDb = 0.0;
};

/** Writes before.wav and after.wav into folder: the input's loudest 30 s and the same stretch of
    the output, gain-matched to the quieter one's integrated loudness. */
CompareExcerpts writeCompareExcerpts (const TrackPlan& plan, int outputOffset, const juce::File& folder);

// The report (AssistReport.cpp).
juce::String describeAnalysis (const zav::orvane::MixAnalysis& analysis, const ToneYardstick& yardstick);
juce::var analysisJson (const zav::orvane::MixAnalysis& analysis, const ToneYardstick& yardstick);
juce::String describeProposal (const zav::orvane::Proposal& proposal, const HostedPlugin* names);
juce::var proposalJson (const zav::orvane::Proposal& proposal);
/** A 64-bit digest of every bit of the proposal, to compare proposals across runs and platforms. */
juce::String proposalDigest (const zav::orvane::Proposal& proposal);
juce::String describeBeforeAfter (const zav::orvane::MixAnalysis& before, const zav::orvane::MixAnalysis& after,
                                  const ToneYardstick& yardstick);
juce::var beforeAfterJson (const zav::orvane::MixAnalysis& before, const zav::orvane::MixAnalysis& after,
                           const ToneYardstick& yardstick);
juce::String describeCompare (const CompareExcerpts& excerpts);
juce::var compareJson (const CompareExcerpts& excerpts);
} // namespace orvane::render
