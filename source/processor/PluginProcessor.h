#pragma once

#include "chain/Chain.h"
#include "chain/ChainParams.h"
#include "chain/Loudness.h"
#include "chain/Oversampler.h"
#include "chain/TruePeakGuard.h"
#include "processor/Assistant.h"
#include "processor/LevelMatch.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <limits>
#include <vector>

class OrvaneProcessor : public juce::AudioProcessor
{
public:
    OrvaneProcessor();
    ~OrvaneProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;
    /** "zav-bypass": hosts show it as their bypass, so theirs and the console's are one switch
        (except in LV2, where the host's bypass stays its own). */
    juce::AudioProcessorParameter* getBypassParameter() const override;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createLayout();
    zav::orvane::ChainParams buildChainParams() const;

    int getUiScalePercent() const;
    void setUiScalePercent (int percent);
    juce::String getLastSeenVersion() const;
    void setLastSeenVersion (const juce::String& version);

    /** The 4x resampler's half-band filters: the framework's equiripple designs at maximum quality. */
    static std::array<std::vector<float>, 4> oversamplerTaps();

    /** Lookahead delay in oversampled samples (after prepareToPlay). */
    int getRingDelay() const noexcept { return ringDelay; }
    /** The limiter's lookahead length in oversampled samples for these settings at the prepared rate. */
    int limiterLookaheadSamples (const zav::orvane::ChainParams& params) const noexcept;

    juce::AudioProcessorValueTreeState apvts;

    std::atomic<float> meterRiderGainDb { 0.0f };
    std::atomic<float> meterCompGainDb { 0.0f };
    std::atomic<float> meterLimiterGainDb { 0.0f };
    std::atomic<float> meterOutputDb { -90.0f };
    std::atomic<float> meterOutputLeftDb { -90.0f };
    std::atomic<float> meterOutputRightDb { -90.0f };
    std::atomic<float> meterInputDb { -90.0f };
    std::atomic<float> meterCorrelation { 1.0f };
    std::atomic<float> meterCompProgramMemory { 0.0f };
    std::atomic<float> meterCompGrMemory { 0.0f };
    std::atomic<float> meterCompCrest { 0.0f };

    // Loudness of what leaves the plug-in (BS.1770-4, EBU R128), refreshed every block; -infinity
    // (zav::orvane::loudnessNone) where there is no reading: silence, or nothing gated yet.
    std::atomic<float> meterMomentaryLufs { -std::numeric_limits<float>::infinity() };
    std::atomic<float> meterShortTermLufs { -std::numeric_limits<float>::infinity() };
    std::atomic<float> meterIntegratedLufs { -std::numeric_limits<float>::infinity() };
    std::atomic<float> meterLoudnessRangeLu { -std::numeric_limits<float>::infinity() };
    std::atomic<float> meterTruePeakMaxDb { -std::numeric_limits<float>::infinity() };
    std::atomic<float> meterLoudnessSeconds { 0.0f };          // measured since the last restart
    std::atomic<std::int64_t> meterLoudnessSkippedBlocks { 0 }; // non-finite blocks left out

    /** Starts integrated loudness, range and true-peak maximum again at the next block (any thread).
        The audio thread also does this when the host's transport starts playing. */
    void restartLoudness() noexcept { loudnessRestartRequested.store (true); }

    // All memory of the signal chain; audio thread only (and prepareToPlay).
    zav::orvane::ChainState chainState;

    // Listens to the input, proposes a setting, applies and reverts it (see Assistant.h).
    MixAssistant assistant { *this };

    /** Level-matched compare (any thread): the output becomes the unprocessed input, aligned with
        the processed path and at its short-term loudness, while the chain keeps running. */
    void setLevelMatchedCompare (bool on) noexcept { compareRequested.store (on); }
    bool isLevelMatchedCompare() const noexcept { return compareRequested.load(); }
    // The gain the comparison gives the unprocessed input, dB.
    std::atomic<float> meterCompareGainDb { 0.0f };

    static constexpr const char* versionString = "0.8.2";
    static constexpr int numParameters = 83;
    /** Highest host rate the lookahead reservations are sized for. */
    static constexpr double maxSupportedHostRate = 384000.0;

private:
    // Per-call sums; a host block larger than announced is processed in chunks that share them.
    struct BlockAccumulators
    {
        float inputPeak = 0.0f;
        double sumLL = 0.0, sumRR = 0.0, sumLR = 0.0;
        double outputPeak = 0.0; // what leaves the output guard
        float leftPeak = 0.0f, rightPeak = 0.0f;
        double guardMinGain = 1.0;
        bool chainRan = false;
        double lastRiderGainDb = 0.0, lastCompGainDb = 0.0;
    };

    void processAudio (juce::AudioBuffer<float>& buffer, bool forceBypass) noexcept;
    void processChunk (float* left, float* right, int numSamples, const zav::orvane::ChainParams& params,
                       const zav::orvane::TruePeakGuardCoeffs& guardCoeffs, bool bypassed,
                       BlockAccumulators& acc) noexcept;
    void publishMeters (const BlockAccumulators& acc) noexcept;
    void publishLoudness() noexcept;
    void followTransportForLoudness() noexcept;

    // The chain runs over runs of consecutive pairs; this holds one run until it is processed.
    struct PendingPairs
    {
        static constexpr int capacity = 1024;
        std::array<double, capacity> left{}, right{};
        int count = 0;
        int firstIndex = 0; // position of the first pair in the oversampled block
        std::int64_t lookEnd = 0, lookPos = 0;
    };

    void runPendingPairs (float* upL, float* upR, const zav::orvane::ChainParams& params,
                          const zav::orvane::ChainBlockCoeffs& coeffs, BlockAccumulators& acc) noexcept;
    bool ringMovesOnNextWrite() const noexcept;
    bool ringCompactionDue() const noexcept;

    void resizeRingBuffer();
    void compactRingBufferIfNeeded() noexcept;
    void updateReportedLatency (const zav::orvane::ChainParams& params);
    void writeRingPair (float left, float right);
    void cacheParameterPointers();

    double hostSampleRate = 44100.0;
    zav::orvane::Oversampler oversampler;
    std::vector<float> ringLeft, ringRight;
    std::int64_t ringWriteCount = 0;
    std::int64_t ringBase = 0;
    std::int32_t ringDelay = 0;
    std::int32_t reportedLatency = 0;

    // Bypass must line up with the processed path, which the limiter delays by its lookahead on top
    // of the ring: bypassed pairs pass through this line, always fed so bypass can engage at once.
    std::vector<float> bypassLeft, bypassRight;
    int bypassWrite = 0;

    PendingPairs pending;

    // The level-matched compare: the bypass path's pairs, down-sampled by their own resampler.
    std::atomic<bool> compareRequested { false };
    bool compareWasAudible = false;
    zav::orvane::Oversampler compareDown;
    zav::orvane::LevelMatchState levelMatch;
    std::vector<float> compareDryLeft, compareDryRight;

    // Holds the host-rate output under the hard ceiling; both the processed and the bypassed path
    // run through its delay, so they stay aligned.
    zav::orvane::TruePeakGuardState outputGuard;

    // What leaves the plug-in, measured after the output guard.
    zav::orvane::LoudnessState loudness;
    std::atomic<bool> loudnessRestartRequested { false };
    bool transportWasPlaying = false;

    int preparedBlockSize = 0;

    struct ParameterPointers;
    std::unique_ptr<ParameterPointers> parameters;
    std::atomic<float>* bypassParameter = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvaneProcessor)
};
