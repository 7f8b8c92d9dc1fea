#pragma once

#include "analysis/MixAnalyser.h"
#include "analysis/Proposal.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

// The mastering assistant inside the plug-in. It listens to the mix as it comes in while the host
// plays, proposes a complete setting for an intent, applies it as one step the host can undo and
// takes it back on request.
//
// The audio thread only copies its input into a lock-free queue (hear); a worker thread feeds the
// analyser from it and, when listening stops, works out the proposal. Everything else runs on the
// message thread.
class MixAssistant : private juce::Thread
{
public:
    enum class Phase
    {
        idle,      // nothing heard yet
        listening, // collecting while the host plays
        proposing, // listening stopped; the worker is at the proposal
        ready,     // a proposal is there
        failed     // listening gave nothing to propose from: see message()
    };

    explicit MixAssistant (juce::AudioProcessor& processor);
    ~MixAssistant() override;

    // Prepare thread, audio stopped. A new rate ends a listening that started at another.
    void prepare (double sampleRate);

    // Audio thread: the host-rate input before any processing. No allocation, no lock.
    void hear (const float* left, const float* right, int n) noexcept;

    //==============================================================================================
    // Message thread.
    void startListening();
    // The worker works out the proposal; the phase turns ready or failed shortly after.
    void stopListening();

    // Choosing another intent proposes again from what was heard.
    void setIntent (zav::orvane::AssistIntent intent);
    zav::orvane::AssistIntent getIntent() const noexcept { return intent.load(); }

    Phase getPhase() const noexcept { return phase.load(); }
    // Changes whenever the proposal, the message or the applied state may have: a display rebuilds
    // its texts only then.
    std::uint32_t revision() const noexcept { return revisionCounter.load(); }
    double secondsHeard() const noexcept;
    juce::String message() const;
    std::optional<zav::orvane::Proposal> proposal() const;
    std::optional<zav::orvane::MixAnalysis> analysis() const;

    // Every parameter to the proposal's setting (the rest to its default), each change inside a
    // change gesture, all gestures open together so a host can keep them as one step. False when
    // there is no proposal.
    bool apply();
    // Every parameter back to the value it had before the last apply. False when nothing to revert.
    bool revert();
    bool canRevert() const noexcept { return ! previousValues.empty(); }
    bool isApplied() const noexcept { return applied; }

    // The explanation a musician reads: intent and target, each move with its reason and the
    // figures before and after, the notes. Empty when there is no proposal.
    juce::StringArray explanation() const;

    // Changes the parameters to normalised `values` (one per parameter, in the host's order) inside
    // gestures; returns how many changed.
    int setParameters (const std::vector<float>& values);

    static constexpr double maxSeconds = 600.0;      // listening stops by itself after this
    // Another limit for the next listening (message thread, not while listening), within 1 s to
    // maxSeconds: tests use a short one.
    void setListeningCap (double seconds) noexcept { capSeconds = std::clamp (seconds, 1.0, maxSeconds); }
    static constexpr double queueSeconds = 2.0;      // the worker drains every few ms: ample
    static constexpr int minQueueFrames = 1 << 15;

private:
    void run() override;
    void drainQueue();
    void finish();
    void propose (const zav::orvane::MixAnalysis& heard);
    std::vector<float> currentValues() const;

    juce::AudioProcessor& processor;

    std::atomic<Phase> phase { Phase::idle };
    std::atomic<std::uint32_t> revisionCounter { 0 };
    std::atomic<zav::orvane::AssistIntent> intent { zav::orvane::AssistIntent::streaming };

    // Shared with the audio thread: the queue and the switch that opens it. The queue is allocated
    // once, by the first listening, and lives as long as the assistant.
    std::atomic<bool> listening { false };
    juce::AbstractFifo queue { 1 };
    std::vector<float> queueLeft, queueRight;
    std::atomic<std::int64_t> droppedFrames { 0 };

    // Prepare thread and worker.
    std::atomic<double> preparedRate { 0.0 };
    std::atomic<bool> rateChanged { false };

    // Worker (and the message thread while it is not running).
    std::unique_ptr<zav::orvane::MixAnalyser> analyser;
    double listeningRate = 48000.0;
    std::atomic<std::int64_t> framesHeard { 0 };
    std::atomic<bool> stopRequested { false };
    double capSeconds = maxSeconds;

    // Worker and message thread.
    mutable juce::CriticalSection lock;
    std::optional<zav::orvane::MixAnalysis> heardAnalysis;
    std::optional<zav::orvane::Proposal> currentProposal;
    juce::String currentMessage;

    // Message thread.
    std::vector<float> previousValues;
    bool applied = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MixAssistant)
};
