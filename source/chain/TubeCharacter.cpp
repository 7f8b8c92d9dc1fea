#include "chain/TubeCharacter.h"

#include "chain/FastMath.h"
#include "chain/Lanes.h"

#include <algorithm>
#include <cmath>

namespace zav::orvane
{
namespace
{
// Radi-Dizodi II leans harder on the colouring, III lighter (not the compressor's own scale).
double characterScale (std::int32_t architecture) noexcept
{
    if (architecture == 2)
        return 1.18;
    if (architecture == 3)
        return 0.82;
    return 1.0;
}
} // namespace

TubeCharacterCoeffs makeTubeCharacterCoeffs (const TubeCharacterParams& params, double sampleRate) noexcept
{
    const auto m = characterScale (params.architecture);
    const auto tubeE = std::clamp (params.tubeDna * m, 0.0, 1.0);
    const auto ironE = std::clamp (params.iron * m, 0.0, 1.0);

    TubeCharacterCoeffs c;
    c.cFast = 1.0 - fastExp (-1.0 / std::max (0.018 * sampleRate, 1.0));
    c.cSlow = 1.0 - fastExp (-1.0 / std::max (0.24 * sampleRate, 1.0));
    c.motionE = std::clamp (params.motion * m, 0.0, 1.0);
    c.baseAmt = 0.0025 + 0.01 * tubeE + 0.005 * ironE;
    c.odd = 0.35 + 0.3 * ironE;
    c.thd = std::clamp (params.thdMix, 0.0, 1.0);
    return c;
}

namespace
{
constexpr double evenSpread = 0.025; // left and right tubes are not a matched pair
constexpr double outputLimit = 1.05;

// What the compressor's state makes of one pair's colouring.
struct Drive
{
    double s, even, harmonic, motionAmt;
};

inline Drive driveOf (const TubeCharacterCoeffs& c, double compStateGainDb, double programMemory,
                      double grMemory) noexcept
{
    constexpr double maxAmt = 0.024;

    const auto grN = std::min (std::abs (compStateGainDb) * (1.0 / 12.0), 1.0);
    const auto mem = std::clamp (programMemory, 0.0, 1.0);
    const auto sag = std::max (grMemory, 0.0);

    const auto grMotion = grN * c.motionE;
    const auto amt = std::clamp (c.baseAmt + 0.006 * grMotion, 0.0, maxAmt);
    return { 1.0 - 0.006 * std::min (sag, 1.0), 0.58 + 0.18 * mem, c.thd * amt, amt * 0.35 * grMotion };
}
} // namespace

void applyVariMotionTubeCharacter (TubeCharacterState& state, const TubeCharacterCoeffs& c, double compStateGainDb,
                                   double programMemory, double grMemory, double& left, double& right) noexcept
{
    const auto d = driveOf (c, compStateGainDb, programMemory, grMemory);
    const auto s = d.s, even = d.even, harmonic = d.harmonic, motionAmt = d.motionAmt;

    auto shape = [&] (double x, double& power, double& low, double evenWeight) noexcept
    {
        power += (x * x - power) * c.cSlow;
        low += (x - low) * c.cFast;
        const auto y = s * (x + harmonic * (evenWeight * (x * x - power) - c.odd * x * x * x) + motionAmt * (x - low));
        return std::clamp (y, -outputLimit, outputLimit);
    };

    left = shape (left, state.powerL, state.lowL, even - evenSpread);
    right = shape (right, state.powerR, state.lowR, even + evenSpread);
}

void applyVariMotionTubeCharacter (TubeCharacterState& state, const TubeCharacterParams& params, double compStateGainDb,
                                   double programMemory, double grMemory, double sampleRate, double& left,
                                   double& right) noexcept
{
    applyVariMotionTubeCharacter (state, makeTubeCharacterCoeffs (params, sampleRate), compStateGainDb, programMemory,
                                  grMemory, left, right);
}

void applyVariMotionTubeCharacterBlock (TubeCharacterState& state, const TubeCharacterCoeffs& c,
                                        const double* compStateGainDb, const double* programMemory,
                                        const double* grMemory, double* left, double* right, int n) noexcept
{
    using lanes::splat;

    Lanes power{ state.powerL, state.powerR }, low{ state.lowL, state.lowR };
    for (int k = 0; k < n; ++k)
    {
        const auto d = driveOf (c, compStateGainDb[k], programMemory[k], grMemory[k]);
        const Lanes evenWeight{ d.even - evenSpread, d.even + evenSpread };
        const Lanes x{ left[k], right[k] };

        power += (x * x - power) * splat (c.cSlow);
        low += (x - low) * splat (c.cFast);
        const Lanes y = splat (d.s) * (x + splat (d.harmonic) * (evenWeight * (x * x - power) - splat (c.odd) * x * x * x) +
                                       splat (d.motionAmt) * (x - low));
        lanes::store (lanes::clamp (y, splat (-outputLimit), splat (outputLimit)), left, right, k);
    }
    state.powerL = power[0];
    state.powerR = power[1];
    state.lowL = low[0];
    state.lowR = low[1];
}
} // namespace zav::orvane
