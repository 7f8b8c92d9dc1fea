#pragma once

#include "chain/ChainParams.h"

// The settings the chain suites run their material through, shared by the tests that compare the
// block path with the pair-by-pair path.
namespace zav::orvane::test
{
// Settings that take every path through the chain.
struct Configuration
{
    const char* name;
    void (*apply) (ChainParams&);
};
inline const Configuration chainConfigurations[] = {
    { "defaults", [] (ChainParams&) {} },
    { "tone stages before the compressor",
      [] (ChainParams& p)
      {
          p.preamp.enabled = p.eq.enabled = true;
          p.preamp.driveDb = 12.0;
          p.eq.lowGainDb = 6.0;
          p.eq.hpfHz = 60.0;
      } },
    { "tone stages after the compressor",
      [] (ChainParams& p)
      {
          p.preamp.enabled = p.eq.enabled = true;
          p.preamp.driveDb = 12.0;
          p.eq.midGainDb = -6.0;
          p.eq.driveDb = 6.0;
          p.preampPostComp = p.eqPostComp = true;
      } },
    { "only the preamp after", [] (ChainParams& p) { p.preamp.enabled = p.eq.enabled = p.preampPostComp = true; } },
    { "only the EQ after", [] (ChainParams& p) { p.preamp.enabled = p.eq.enabled = p.eqPostComp = true; } },
    { "Radi-Dizodi II, heavy",
      [] (ChainParams& p)
      {
          p.dynamics.comp.architecture = p.tube.architecture = 2;
          p.dynamics.comp.thresholdDb = -30.0;
          p.dynamics.comp.ratio = 8.0;
      } },
    { "Clean", [] (ChainParams& p) { p.dynamics.comp.architecture = p.tube.architecture = 0; } },
    { "comp link 0.5 into a hot limiter",
      [] (ChainParams& p)
      {
          p.limiter.compLinkAmount = 0.5;
          p.limiter.inputDb = 6.0;
          p.dynamics.comp.thresholdDb = -32.0;
      } },
    { "expander, lookahead off",
      [] (ChainParams& p)
      {
          p.dynamics.comp.expander = true;
          p.limiter.lookaheadEnabled = false;
      } },
    { "guard off, lookahead 20 ms",
      [] (ChainParams& p)
      {
          p.phaseGuard.enabled = false;
          p.limiter.lookaheadMs = 20.0;
      } },
    { "mid/side detection", [] (ChainParams& p) { p.dynamics.detector.msMode = true; } },
    { "side-focused detection, wide side-chain filter",
      [] (ChainParams& p)
      {
          p.dynamics.detector.msMode = p.dynamics.detector.focusSide = true;
          p.dynamics.detector.msLinked = false;
          p.dynamics.detector.scHpfHz = 250.0;
      } },
    { "limiter plain: fixed link, flat detector, no hold, adaptation or make-up, no true peak",
      [] (ChainParams& p)
      {
          auto& l = p.limiter;
          l.linkAdaptive = l.freqWeighted = l.releaseAdaptEnabled = l.autoMakeupEnabled = l.truePeak = false;
          l.detectorHoldMs = 0.0;
          l.inputDb = 9.0;
      } },
    { "limiter hard knee, 12 dB into -3 dB",
      [] (ChainParams& p)
      {
          p.limiter.kneeDb = 0.0;
          p.limiter.inputDb = 12.0;
          p.limiter.ceilingDb = -3.0;
          p.limiter.lookaheadMs = 0.3;
      } },
};

// The golden material's settings: programme level and out-of-phase share with each.
struct GoldenSetting
{
    const char* name;
    void (*apply) (ChainParams&);
    double level;
    double side;
};

inline const GoldenSetting goldenSettings[] = {
    { "defaults", [] (ChainParams&) {}, 0.5, 0.0 },
    { "preamp and EQ before the compressor, Clean",
      [] (ChainParams& p)
      {
          p.preamp.enabled = p.eq.enabled = true;
          p.preamp.driveDb = 9.0;
          p.eq.hpfHz = 40.0;
          p.eq.lowGainDb = 4.0;
          p.eq.midGainDb = -3.0;
          p.eq.highGainDb = 3.0;
          p.eq.driveDb = 6.0;
          p.dynamics.comp.architecture = p.tube.architecture = 0;
      },
      0.5, 0.0 },
    { "preamp and EQ after the compressor, Radi-Dizodi II",
      [] (ChainParams& p)
      {
          p.preamp.enabled = p.eq.enabled = p.preampPostComp = p.eqPostComp = true;
          p.preamp.driveDb = -6.0;
          p.eq.highGainDb = -4.0;
          p.dynamics.comp.architecture = p.tube.architecture = 2;
          p.dynamics.comp.thresholdDb = -30.0;
          p.dynamics.comp.ratio = 4.0;
      },
      0.5, 0.0 },
    { "Radi-Dizodi III with the expander, Phase Guard on wide material",
      [] (ChainParams& p)
      {
          p.dynamics.comp.architecture = p.tube.architecture = 3;
          p.dynamics.comp.expander = true;
      },
      0.3, 0.8 },
    { "limiter driven 12 dB into -1 dB, lookahead off",
      [] (ChainParams& p)
      {
          p.limiter.inputDb = 12.0;
          p.limiter.ceilingDb = -1.0;
          p.limiter.lookaheadEnabled = false;
      },
      0.7, 0.0 },
};
} // namespace zav::orvane::test
