#pragma once

#include "MixFigures.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zav::orvane
{
// What the master is for. Each intent has a loudness target and a true-peak ceiling.
enum class AssistIntent
{
    streaming, // -14 LUFS, -1 dBTP
    loud,      // club and radio
    dynamic,   // acoustic and classical
    reference  // a reference track's balance and loudness
};

const char* intentName (AssistIntent intent) noexcept;
std::optional<AssistIntent> intentFromName (std::string_view name) noexcept;

struct ProposedSetting
{
    std::string id; // parameter ID
    double value = 0.0; // in the parameter's own units (a switch 0 or 1, a choice its index)
};

// One changed parameter and the measurement that moved it, in a musician's words.
struct ProposalMove
{
    std::string id;
    double from = 0.0; // the default
    double to = 0.0;
    std::string why;   // "low end 3.5 dB above the target from 60 to 120 Hz: low shelf -3 dB at 110 Hz"
};

struct Proposal
{
    AssistIntent intent = AssistIntent::streaming;
    double targetLufs = -14.0;
    double ceilingDb = -1.0;             // true-peak ceiling
    std::vector<ProposedSetting> settings; // every parameter the proposal sets; the rest stay at their defaults
    std::vector<ProposalMove> moves;       // the changes worth a sentence, in console order
    std::vector<std::string> notes;        // findings without a move, and faults only the mix can fix
    bool lightTouch = false;               // the mix was already on target: little or nothing changed
    ToneCurve eqResponseDb {};             // the proposed equaliser's response per band
    double driveDb = 0.0;                  // estimated limiter drive for the target (a render refines it)
    double eqLoudnessDb = 0.0;             // what the equaliser does to the loudness, roughly
};

// What a render of an earlier proposal showed, so a second proposal can allow for it: limiting
// takes the drums down and tilts a master's balance, which no analysis of the mix alone predicts.
struct RenderFeedback
{
    ToneCurve chainTiltDb {}; // what the chain besides the equaliser did to the balance, dB (level taken out)
    double driveDb = 0.0;     // the drive that met the loudness target
    double eqLoudnessDb = 0.0; // the earlier proposal's equaliser loudness change
};

// The feedback of one render: the mix and its master analysed, and the proposal and drive they
// were rendered with.
RenderFeedback renderFeedback (const MixAnalysis& mix, const MixAnalysis& master, const Proposal& rendered,
                               double driveDb, const MixAnalysis* reference = nullptr);

// Proposes a complete setting for a mix and an intent. With AssistIntent::reference, the reference
// track's own figures are the target (required then, ignored otherwise). Deterministic: the same
// analysis gives the same proposal, to the bit, on every platform.
// With feedback from a render of a first proposal, the equaliser also makes up for the rest of the
// chain's tilt, and the drive starts from the one that render found.
Proposal proposeMaster (const MixAnalysis& mix, AssistIntent intent, const MixAnalysis* reference = nullptr,
                        const RenderFeedback* feedback = nullptr);
} // namespace zav::orvane
