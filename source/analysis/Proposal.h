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
};

// Proposes a complete setting for a mix and an intent. With AssistIntent::reference, the reference
// track's own figures are the target (required then, ignored otherwise). Deterministic: the same
// analysis gives the same proposal, to the bit, on every platform.
Proposal proposeMaster (const MixAnalysis& mix, AssistIntent intent, const MixAnalysis* reference = nullptr);
} // namespace zav::orvane
