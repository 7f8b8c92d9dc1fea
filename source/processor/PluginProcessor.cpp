#include "processor/PluginProcessor.h"
#include "processor/PluginProcessorParameters.h"
#include "processor/TestHooks.h"
#include "chain/ChainMath.h"
#include "chain/OversamplerTaps.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int oversamplingFactor = 4;
constexpr double ringLookaheadMs = 72.0;
constexpr int ringExtraSamples = 2048;
constexpr int bypassLineSize = 32768; // > 20 ms at 4 x 384 kHz, a power of two for masking
constexpr float silenceDb = -90.0f;
constexpr float outputClamp = 1.02f;

float levelDb (double x) noexcept
{
    return x > 1.0e-6 ? static_cast<float> (zav::orvane::decibels (x)) : silenceDb;
}

float finiteOrZero (float x) noexcept { return std::isfinite (x) ? x : 0.0f; }
} // namespace

OrvaneProcessor::OrvaneProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, "zav-orvane-state", createLayout())
{
    parameters = std::make_unique<ParameterPointers> (apvts);
    // Sized properly by prepareToPlay; its latency is known from the start.
    zav::orvane::prepareOversampler (oversampler, oversamplerTaps(), 1);
    bypassParameter = apvts.getRawParameterValue ("zav-bypass");
    orvane::hooks::processorCreated (*this);
}

OrvaneProcessor::~OrvaneProcessor() { orvane::hooks::processorDestroyed (*this); }

const juce::String OrvaneProcessor::getName() const { return "Orvane"; }

void OrvaneProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    hostSampleRate = sampleRate;
    chainState.reset();
    // Delay lines sized for the longest lookahead at the highest rate: changing the lookahead
    // time while playing never allocates.
    chainState.reserve (oversamplingFactor * std::max (sampleRate, maxSupportedHostRate));

    preparedBlockSize = std::max (maximumExpectedSamplesPerBlock, 1);
    zav::orvane::prepareOversampler (oversampler, oversamplerTaps(), preparedBlockSize);
    zav::orvane::prepareOversampler (compareDown, oversamplerTaps(), preparedBlockSize);
    zav::orvane::prepareLevelMatch (levelMatch, sampleRate);
    compareDryLeft.assign (static_cast<size_t> (preparedBlockSize), 0.0f);
    compareDryRight.assign (static_cast<size_t> (preparedBlockSize), 0.0f);
    compareWasAudible = false;
    assistant.prepare (sampleRate);

    ringDelay = static_cast<std::int32_t> (sampleRate * oversamplingFactor * ringLookaheadMs / 1000.0) + ringExtraSamples;
    resizeRingBuffer();

    zav::orvane::prepareTruePeakGuard (outputGuard, sampleRate);

    zav::orvane::prepareLoudness (loudness, sampleRate);
    loudnessRestartRequested.store (false);
    publishLoudness();

    bypassLeft.assign (bypassLineSize, 0.0f);
    bypassRight.assign (bypassLineSize, 0.0f);
    bypassWrite = 0;

    reportedLatency = -1;
    updateReportedLatency (buildChainParams());
}

void OrvaneProcessor::releaseResources() {}

std::array<std::vector<float>, 4> OrvaneProcessor::oversamplerTaps() { return zav::orvane::oversamplerTaps(); }

int OrvaneProcessor::limiterLookaheadSamples (const zav::orvane::ChainParams& params) const noexcept
{
    if (! params.limiter.lookaheadEnabled)
        return 0;
    const double ms = std::clamp (params.limiter.lookaheadMs, 0.0, 20.0);
    return static_cast<int> (std::round (hostSampleRate * oversamplingFactor * ms / 1000.0));
}

void OrvaneProcessor::updateReportedLatency (const zav::orvane::ChainParams& params)
{
    const double delayed = static_cast<double> (limiterLookaheadSamples (params) + ringDelay) / oversamplingFactor;
    const auto latency = static_cast<std::int32_t> (std::round (delayed))
                         + static_cast<std::int32_t> (std::round (zav::orvane::oversamplerLatency (oversampler)))
                         + zav::orvane::truePeakGuardLatency (hostSampleRate);
    if (latency != reportedLatency)
    {
        reportedLatency = latency;
        setLatencySamples (latency);
    }
}

void OrvaneProcessor::resizeRingBuffer()
{
    const auto size = static_cast<size_t> (3 * ringDelay + 8192);
    ringLeft.assign (size, 0.0f);
    ringRight.assign (size, 0.0f);
    ringWriteCount = 0;
    ringBase = 0;
}

bool OrvaneProcessor::ringCompactionDue() const noexcept
{
    return ringWriteCount - ringBase > 2 * static_cast<std::int64_t> (ringLeft.size()) / 3;
}

void OrvaneProcessor::compactRingBufferIfNeeded() noexcept
{
    if (! ringCompactionDue())
        return;

    const auto newBase = std::max (ringBase, ringWriteCount - ringDelay - 1024);
    if (newBase <= ringBase)
        return;

    const auto keep = static_cast<size_t> (ringWriteCount - newBase);
    const auto from = static_cast<size_t> (newBase - ringBase);
    std::memmove (ringLeft.data(), ringLeft.data() + from, keep * sizeof (float));
    std::memmove (ringRight.data(), ringRight.data() + from, keep * sizeof (float));
    ringBase = newBase;
}

void OrvaneProcessor::writeRingPair (float left, float right)
{
    compactRingBufferIfNeeded();
    auto used = ringWriteCount - ringBase;
    if (used >= static_cast<std::int64_t> (ringLeft.size()))
    {
        resizeRingBuffer();
        used = 0;
    }
    ringLeft[static_cast<size_t> (used)] = left;
    ringRight[static_cast<size_t> (used)] = right;
    ++ringWriteCount;
}

void OrvaneProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    processAudio (buffer, false);
}

void OrvaneProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // The host's own bypass must keep the reported timing, exactly like "zav-bypass".
    processAudio (buffer, true);
}

void OrvaneProcessor::processAudio (juce::AudioBuffer<float>& buffer, bool forceBypass) noexcept
{
    juce::ScopedNoDenormals noDenormals;

    const int numSamples = buffer.getNumSamples();
    if (buffer.getNumChannels() < 2 || numSamples == 0)
        return;

    if (preparedBlockSize == 0) // a host that never prepared us: size everything now, once
        prepareToPlay (getSampleRate() > 0.0 ? getSampleRate() : hostSampleRate, numSamples);

    followTransportForLoudness();

    const auto params = buildChainParams();
    updateReportedLatency (params);
    const bool bypassed = forceBypass || parameterSteps::isOn (bypassParameter->load (std::memory_order_relaxed));

    float* left = buffer.getWritePointer (0);
    float* right = buffer.getWritePointer (1);
    BlockAccumulators acc;
    const auto guardCoeffs = zav::orvane::makeTruePeakGuardCoeffs (params.limiter.hardCeilingDb, params.limiter.truePeak,
                                                                   hostSampleRate);

    // The oversampler is sized for the announced block; anything larger goes through in pieces.
    for (int start = 0; start < numSamples; start += preparedBlockSize)
    {
        const int n = std::min (preparedBlockSize, numSamples - start);
        processChunk (left + start, right + start, n, params, guardCoeffs, bypassed, acc);
    }

    publishMeters (acc);
}

void OrvaneProcessor::processChunk (float* left, float* right, int numSamples,
                                    const zav::orvane::ChainParams& params,
                                    const zav::orvane::TruePeakGuardCoeffs& guardCoeffs, bool bypassed,
                                    BlockAccumulators& acc) noexcept
{
    // A NaN or infinity must not reach the filters: it would stay in their memories for good.
    for (int i = 0; i < numSamples; ++i)
    {
        left[i] = finiteOrZero (left[i]);
        right[i] = finiteOrZero (right[i]);
    }
    // The mix as it comes in, also while bypassed.
    assistant.hear (left, right, numSamples);

    zav::orvane::oversampleUp (oversampler, left, right, numSamples);
    float* upL = oversampler.fourTimes[0].data();
    float* upR = oversampler.fourTimes[1].data();
    const int n = oversamplingFactor * numSamples;

    // Also while bypassed, so the equaliser keeps gliding toward its settings.
    const double fs = oversamplingFactor * hostSampleRate;
    const auto coeffs = zav::orvane::makeChainBlockCoeffs (chainState, params, fs);

    const int lookahead = limiterLookaheadSamples (params);
    const int bypassDelay = oversamplingFactor
                                * static_cast<int> (std::round (static_cast<double> (ringDelay + lookahead) / oversamplingFactor));
    const int bypassRingDelay = std::min (bypassDelay, static_cast<int> (ringDelay));
    const int bypassLineDelay = bypassDelay - bypassRingDelay;
    constexpr int mask = bypassLineSize - 1;

    // The pair the bypass path lets out now; call after writing the ring and the bypass line.
    const auto bypassPair = [&] (std::int64_t w, double& bL, double& bR)
    {
        bL = bR = 0.0;
        if (bypassLineDelay > 0)
        {
            const int at = (bypassWrite - 1 - bypassLineDelay) & mask;
            bL = bypassLeft[static_cast<size_t> (at)];
            bR = bypassRight[static_cast<size_t> (at)];
        }
        else if (const auto abs = w - bypassRingDelay; abs >= ringBase)
        {
            bL = ringLeft[static_cast<size_t> (abs - ringBase)];
            bR = ringRight[static_cast<size_t> (abs - ringBase)];
        }
    };

    const bool comparing = compareRequested.load (std::memory_order_relaxed);
    const bool matching = ! bypassed && zav::orvane::levelMatchAudible (levelMatch, comparing);
    if (matching && ! compareWasAudible)
    {
        zav::orvane::resetOversampler (compareDown);
        zav::orvane::resetLevelMatch (levelMatch);
    }
    compareWasAudible = matching;
    float* dryUpL = compareDown.fourTimes[0].data();
    float* dryUpR = compareDown.fourTimes[1].data();

    for (int k = 0; k < n; ++k)
    {
        const float inL = finiteOrZero (upL[k]);
        const float inR = finiteOrZero (upR[k]);
        acc.inputPeak = std::max ({ acc.inputPeak, std::abs (inL), std::abs (inR) });

        // Pairs waiting for the chain read the ring where they are now.
        if (pending.count > 0 && ringMovesOnNextWrite())
            runPendingPairs (upL, upR, params, coeffs, acc);

        const auto w = ringWriteCount;
        writeRingPair (inL, inR);

        const auto readAbs = w - ringDelay;
        double dL = 0.0, dR = 0.0;
        std::int64_t p = -1;
        if (readAbs >= 0 && readAbs >= ringBase)
        {
            p = readAbs - ringBase;
            dL = ringLeft[static_cast<size_t> (p)];
            dR = ringRight[static_cast<size_t> (p)];
        }
        bypassLeft[static_cast<size_t> (bypassWrite)] = static_cast<float> (dL);
        bypassRight[static_cast<size_t> (bypassWrite)] = static_cast<float> (dR);
        bypassWrite = (bypassWrite + 1) & mask;

        if (matching)
        {
            double bL, bR;
            bypassPair (w, bL, bR);
            dryUpL[k] = static_cast<float> (bL);
            dryUpR[k] = static_cast<float> (bR);
        }

        if (p < 0)
        {
            upL[k] = 0.0f;
            upR[k] = 0.0f;
            continue;
        }

        if (bypassed)
        {
            double bL, bR;
            bypassPair (w, bL, bR);
            upL[k] = static_cast<float> (bL);
            upR[k] = static_cast<float> (bR);
            acc.sumLL += bL * bL;
            acc.sumRR += bR * bR;
            acc.sumLR += bL * bR;
            continue;
        }

        if (pending.count == 0)
        {
            pending.firstIndex = k;
            pending.lookEnd = ringWriteCount - ringBase;
            pending.lookPos = p;
        }
        pending.left[static_cast<size_t> (pending.count)] = dL;
        pending.right[static_cast<size_t> (pending.count)] = dR;
        if (++pending.count == PendingPairs::capacity)
            runPendingPairs (upL, upR, params, coeffs, acc);
    }
    runPendingPairs (upL, upR, params, coeffs, acc);

    zav::orvane::oversampleDown (oversampler, left, right, numSamples);

    if (matching)
    {
        zav::orvane::oversampleDown (compareDown, compareDryLeft.data(), compareDryRight.data(), numSamples);
        zav::orvane::processLevelMatch (levelMatch, left, right, compareDryLeft.data(), compareDryRight.data(),
                                        numSamples, comparing);
        meterCompareGainDb.store (static_cast<float> (zav::orvane::levelMatchGainDb (levelMatch)),
                                  std::memory_order_relaxed);
    }

    // The decimation filter rings on the limiter's fast gain moves; the guard takes the host-rate
    // stream back under the ceiling. A bypassed block only passes through its delay.
    const auto guard = zav::orvane::processTruePeakGuard (outputGuard, guardCoeffs, left, right, numSamples, ! bypassed);
    if (! bypassed)
    {
        acc.outputPeak = std::max ({ acc.outputPeak, guard.peakL, guard.peakR });
        acc.leftPeak = std::max (acc.leftPeak, static_cast<float> (guard.peakL));
        acc.rightPeak = std::max (acc.rightPeak, static_cast<float> (guard.peakR));
        acc.guardMinGain = std::min (acc.guardMinGain, guard.minGain);

        // Last resort only: the guard's output is finite and under the ceiling, so this never
        // engages on finite input.
        juce::FloatVectorOperations::clip (left, left, -outputClamp, outputClamp, numSamples);
        juce::FloatVectorOperations::clip (right, right, -outputClamp, outputClamp, numSamples);
    }

    zav::orvane::measureLoudness (loudness, left, right, numSamples);
}

bool OrvaneProcessor::ringMovesOnNextWrite() const noexcept
{
    // The two things writeRingPair may do before writing: compact, or start a new ring when full.
    return ringCompactionDue() || ringWriteCount - ringBase >= static_cast<std::int64_t> (ringLeft.size());
}

void OrvaneProcessor::runPendingPairs (float* upL, float* upR, const zav::orvane::ChainParams& params,
                                       const zav::orvane::ChainBlockCoeffs& coeffs, BlockAccumulators& acc) noexcept
{
    const int n = pending.count;
    if (n == 0)
        return;
    pending.count = 0;

    const auto last = zav::orvane::processChainBlock (chainState, params, coeffs, pending.left.data(),
                                                      pending.right.data(), n, ringLeft.data(), ringRight.data(),
                                                      pending.lookEnd, pending.lookPos);
    for (int j = 0; j < n; ++j)
    {
        const double l = pending.left[static_cast<size_t> (j)];
        const double r = pending.right[static_cast<size_t> (j)];
        upL[pending.firstIndex + j] = static_cast<float> (l);
        upR[pending.firstIndex + j] = static_cast<float> (r);
        acc.sumLL += l * l;
        acc.sumRR += r * r;
        acc.sumLR += l * r;
    }
    acc.lastRiderGainDb = last.riderGainDb;
    acc.lastCompGainDb = last.compGainDb;
    acc.chainRan = true;
}

void OrvaneProcessor::followTransportForLoudness() noexcept
{
    bool restart = loudnessRestartRequested.exchange (false);
    // A loudness meter in a DAW measures from where playback starts, as the host's own ones do.
    if (auto* host = getPlayHead())
        if (const auto position = host->getPosition())
        {
            const bool playing = position->getIsPlaying();
            restart = restart || (playing && ! transportWasPlaying);
            transportWasPlaying = playing;
        }
    if (restart)
        zav::orvane::restartLoudness (loudness);
}

void OrvaneProcessor::publishLoudness() noexcept
{
    const auto& r = loudness.readings;
    meterMomentaryLufs.store (static_cast<float> (r.momentaryLufs), std::memory_order_relaxed);
    meterShortTermLufs.store (static_cast<float> (r.shortTermLufs), std::memory_order_relaxed);
    meterIntegratedLufs.store (static_cast<float> (r.integratedLufs), std::memory_order_relaxed);
    meterLoudnessRangeLu.store (static_cast<float> (r.rangeLu), std::memory_order_relaxed);
    meterTruePeakMaxDb.store (static_cast<float> (r.truePeakDb), std::memory_order_relaxed);
    meterLoudnessSeconds.store (static_cast<float> (r.seconds), std::memory_order_relaxed);
    meterLoudnessSkippedBlocks.store (r.skippedBlocks, std::memory_order_relaxed);
}

void OrvaneProcessor::publishMeters (const BlockAccumulators& acc) noexcept
{
    publishLoudness();

    meterInputDb.store (levelDb (acc.inputPeak), std::memory_order_relaxed);
    const double correlation = acc.sumLR / std::sqrt (std::max (acc.sumLL * acc.sumRR, 1.0e-12));
    meterCorrelation.store (static_cast<float> (std::clamp (correlation, -1.0, 1.0)), std::memory_order_relaxed);

    if (! acc.chainRan)
        return;
    meterRiderGainDb.store (static_cast<float> (acc.lastRiderGainDb), std::memory_order_relaxed);
    meterCompGainDb.store (static_cast<float> (acc.lastCompGainDb), std::memory_order_relaxed);
    meterOutputDb.store (levelDb (acc.outputPeak), std::memory_order_relaxed);
    meterOutputLeftDb.store (levelDb (acc.leftPeak), std::memory_order_relaxed);
    meterOutputRightDb.store (levelDb (acc.rightPeak), std::memory_order_relaxed);
    // The guard's reduction counts as the limiter's: together they are what the output lost.
    const double guardDb = zav::orvane::decibelsPerNeper * zav::orvane::fastLog (std::max (acc.guardMinGain, 1.0e-6));
    meterLimiterGainDb.store (static_cast<float> (chainState.limiter.grDb + guardDb), std::memory_order_relaxed);
    const auto& comp = chainState.dynamics.comp;
    meterCompProgramMemory.store (static_cast<float> (comp.programMemory), std::memory_order_relaxed);
    meterCompGrMemory.store (static_cast<float> (comp.grMemory), std::memory_order_relaxed);
    meterCompCrest.store (static_cast<float> (comp.crest), std::memory_order_relaxed);
}

double OrvaneProcessor::getTailLengthSeconds() const { return 0.0; }
bool OrvaneProcessor::acceptsMidi() const { return false; }
bool OrvaneProcessor::producesMidi() const { return false; }
bool OrvaneProcessor::isMidiEffect() const { return false; }

bool OrvaneProcessor::hasEditor() const { return true; }

int OrvaneProcessor::getNumPrograms() { return 1; }
int OrvaneProcessor::getCurrentProgram() { return 0; }
void OrvaneProcessor::setCurrentProgram (int) {}
// Hosts and validators reject a program without a name.
const juce::String OrvaneProcessor::getProgramName (int) { return "Default"; }
void OrvaneProcessor::changeProgramName (int, const juce::String&) {}

bool OrvaneProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    return layouts.getMainInputChannelSet() == juce::AudioChannelSet::stereo()
           && layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new OrvaneProcessor();
}
