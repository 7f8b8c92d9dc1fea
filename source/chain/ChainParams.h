#pragma once

#include <cstdint>

// Per-block snapshot of every parameter the chain reads. Plain values only: the processor fills
// one at the top of each block and every stage runs the whole block against it.
namespace zav::orvane
{
struct PreampParams
{
    bool enabled = false;
    double driveDb = 0.0;
    double outputDb = 0.0;
    double mix = 1.0;
};

struct EqParams
{
    bool enabled = false;
    double hpfHz = 0.0;
    double lowGainDb = 0.0;
    double lowFreqHz = 300.0;
    double midGainDb = 0.0;
    double midFreqHz = 4000.0;
    double midQ = 1.2;
    double highGainDb = 0.0;
    double highFreqHz = 10000.0;
    double driveDb = 0.0;
};

struct DetectorParams
{
    double scHpfHz = 100.0;
    bool msMode = false;
    bool msLinked = true;
    bool focusSide = false;
    double compAverageMs = 50.0;
};

struct RiderParams
{
    bool adaptive = true;
    double targetDb = -18.0;
    double speed = 0.5;
    double weightDb = -16.0;
    double range = 1.5;
    double attackMs = 80.0;
    double releaseDelayMs = 120.0;
    double releaseFastMs = 180.0;
    double averageMs = 350.0;
    double releaseSlowMs = 1200.0;
};

struct CompParams
{
    std::int32_t architecture = 1; // 0 Clean, 1..3 Radi-Dizodi I..III
    double motion = 0.62;
    double tubeDna = 0.34;
    double iron = 0.22;
    double thresholdDb = -18.0;
    double ratio = 2.0;
    double attackMs = 8.0;
    double releaseDelayMs = 0.4;
    double releaseFastMs = 10.0;
    double averageMs = 50.0;
    double releaseSlowMs = 250.0;
    double kneeDb = 6.0;
    double parallelMix = 1.0;
    std::int32_t tone = 1; // 0 Tone A, 1 Tone B, 2 Tone C
    bool autoMakeup = true;
    bool expander = false;
};

struct DynamicsChainParams
{
    DetectorParams detector;
    RiderParams rider;
    CompParams comp;
    bool autoMakeup = true;
    double outputDb = 0.0;
};

struct TubeCharacterParams
{
    std::int32_t architecture = 1;
    double tubeDna = 0.34;
    double iron = 0.22;
    double motion = 0.62;
    double thdMix = 1.0;
};

struct PhaseGuardParams
{
    bool enabled = true;
};

struct AdvLimiterParams
{
    double inputDb = 0.0;
    double ceilingDb = -0.95;
    double stage1OffsetDb = 4.0;
    double stage2OffsetDb = 2.0;
    double stage1AttackMs = 12.0;
    double stage2AttackMs = 4.0;
    double stage3AttackMs = 0.35;
    double releaseMs = 120.0;
    double kneeDb = 4.0;
    bool linkAdaptive = true;
    double linkTimeMs = 15.0;
    bool hardCeilingEnabled = true;
    double hardCeilingDb = -0.1;
    bool truePeak = true;
    bool autoMakeupEnabled = true;
    double autoMakeupAmount = 0.6;
    double autoMakeupTimeMs = 300.0;
    double autoMakeupDuckMs = 3.0;
    double autoMakeupMaxDb = 6.0;
    bool freqWeighted = true;
    double detectorLowHz = 150.0;
    double detectorLowSens = 0.5;
    double detectorWeightTimeMs = 50.0;
    double detectorHoldMs = 1.0;
    bool releaseAdaptEnabled = true;
    double releaseAdaptRangeDb = 12.0;
    double releaseAdaptMaxMult = 2.5;
    double autoMakeupSeverityRangeDb = 15.0;
    double autoMakeupDerateAmount = 0.7;
    bool lookaheadEnabled = true;
    double lookaheadMs = 2.0;
    double compLinkAmount = 0.0;
};

struct ChainParams
{
    PreampParams preamp;
    EqParams eq;
    DynamicsChainParams dynamics;
    TubeCharacterParams tube;
    PhaseGuardParams phaseGuard;
    AdvLimiterParams limiter;
    bool preampPostComp = false;
    bool eqPostComp = false;
};
} // namespace zav::orvane
