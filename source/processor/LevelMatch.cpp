#include "processor/LevelMatch.h"

#include "chain/ChainMath.h"

#include <algorithm>
#include <cmath>

namespace zav::orvane
{
namespace
{
constexpr double glideSeconds = 0.25;
constexpr double fadeSeconds = 0.03;
constexpr double matchFloorLufs = -70.0; // the loudness meters' absolute gate

// Summed K-weighted squares of both channels over n samples.
double filteredEnergy (const LevelMatchState& s, LevelMatchFollower& f, const float* left, const float* right,
                       int n) noexcept
{
    const auto& sh = s.shelf;
    const auto& hp = s.highPass;
    double sum = 0.0;
    for (size_t c = 0; c < 2; ++c)
    {
        const float* x = c == 0 ? left : right;
        double z1 = f.shelfZ1[c], z2 = f.shelfZ2[c], q1 = f.passZ1[c], q2 = f.passZ2[c];
        for (int i = 0; i < n; ++i)
        {
            const double in = x[i];
            const double y = sh.b0 * in + z1;
            z1 = sh.b1 * in - sh.a1 * y + z2;
            z2 = sh.b2 * in - sh.a2 * y;
            const double w = y + q1;
            q1 = -2.0 * y - hp.a1 * w + q2;
            q2 = y - hp.a2 * w;
            sum += w * w;
        }
        f.shelfZ1[c] = z1;
        f.shelfZ2[c] = z2;
        f.passZ1[c] = q1;
        f.passZ2[c] = q2;
    }
    return sum;
}

double windowEnergy (const LevelMatchFollower& f) noexcept
{
    double sum = f.stepSum;
    for (double e : f.steps)
        sum += e;
    return sum;
}

// Both streams over the same stretch of time, so the window's length cancels out of the ratio.
void measure (LevelMatchState& s, const float* pL, const float* pR, const float* dL, const float* dR, int n) noexcept
{
    constexpr int ring = LoudnessState::stepsPerShortTerm;
    for (int done = 0; done < n;)
    {
        const int take = std::min (n - done, s.stepLength - s.stepFill);
        s.processed.stepSum += filteredEnergy (s, s.processed, pL + done, pR + done, take);
        s.dry.stepSum += filteredEnergy (s, s.dry, dL + done, dR + done, take);
        s.stepFill += take;
        done += take;
        if (s.stepFill == s.stepLength)
        {
            for (auto* f : { &s.processed, &s.dry })
            {
                f->steps[static_cast<size_t> (s.stepPos)] = f->stepSum;
                f->stepSum = 0.0;
            }
            s.stepPos = (s.stepPos + 1) % ring;
            s.stepFill = 0;
            ++s.stepsSeen;
        }
    }
}

std::int64_t windowSamples (const LevelMatchState& s) noexcept
{
    return std::min<std::int64_t> (s.stepsSeen, LoudnessState::stepsPerShortTerm) * s.stepLength + s.stepFill;
}
} // namespace

void prepareLevelMatch (LevelMatchState& s, double hostSampleRate)
{
    const double rate = hostSampleRate > 0.0 ? hostSampleRate : 48000.0;
    LoudnessState meter; // the same K-weighting as the loudness meter, designed for this rate
    prepareLoudness (meter, rate);
    s.shelf = meter.shelf;
    s.highPass = meter.highPass;
    s.stepLength = meter.stepLength;
    s.floorEnergy = fastExp ((matchFloorLufs + 0.691) * 0.1 * 2.302585092994046);
    s.gainCoeff = 1.0 - fastExp (-1.0 / (glideSeconds * rate));
    s.fadeStep = 1.0 / (fadeSeconds * rate);
    s.fade = 0.0;
    resetLevelMatch (s);
}

void resetLevelMatch (LevelMatchState& s) noexcept
{
    s.processed = {};
    s.dry = {};
    s.stepFill = 0;
    s.stepPos = 0;
    s.stepsSeen = 0;
    s.gain = 1.0;
    s.started = false;
}

bool levelMatchAudible (const LevelMatchState& s, bool comparing) noexcept { return comparing || s.fade > 0.0; }

void processLevelMatch (LevelMatchState& s, float* pL, float* pR, const float* dL, const float* dR, int n,
                        bool comparing) noexcept
{
    if (n <= 0)
        return;
    measure (s, pL, pR, dL, dR, n);

    const double processedEnergy = windowEnergy (s.processed);
    const double dryEnergy = windowEnergy (s.dry);
    const auto samples = static_cast<double> (std::max<std::int64_t> (windowSamples (s), 1));
    double target = s.gain;
    const bool measurable = std::isfinite (processedEnergy) && std::isfinite (dryEnergy)
                            && dryEnergy / samples > s.floorEnergy;
    if (measurable)
    {
        const double db = std::clamp (0.5 * decibels (processedEnergy / dryEnergy), -levelMatchLimitDb, levelMatchLimitDb);
        target = decibelsToGain (db);
    }
    else if (! std::isfinite (processedEnergy) || ! std::isfinite (dryEnergy))
    {
        resetLevelMatch (s);
        target = 1.0;
    }
    if (! s.started && measurable)
    {
        s.gain = target; // the first reading: no glide from unity
        s.started = true;
    }

    for (int i = 0; i < n; ++i)
    {
        s.gain += (target - s.gain) * s.gainCoeff;
        s.fade = comparing ? std::min (1.0, s.fade + s.fadeStep) : std::max (0.0, s.fade - s.fadeStep);
        const double dryWeight = s.fade * s.gain;
        const double processedWeight = 1.0 - s.fade;
        pL[i] = static_cast<float> (processedWeight * pL[i] + dryWeight * dL[i]);
        pR[i] = static_cast<float> (processedWeight * pR[i] + dryWeight * dR[i]);
    }
}

double levelMatchGainDb (const LevelMatchState& s) noexcept { return decibels (s.gain); }
} // namespace zav::orvane
