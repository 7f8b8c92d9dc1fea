#include "processor/Assistant.h"

#include "processor/PluginProcessorParameterText.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int workerWaitMs = 10;
constexpr int stopTimeoutMs = 4000;

juce::String secondsText (double seconds)
{
    const auto tenths = static_cast<juce::int64> (std::floor (std::max (seconds, 0.0) * 10.0 + 0.5));
    return juce::String (tenths / 600) + ":" + juce::String ((tenths / 10) % 60).paddedLeft ('0', 2) + "."
           + juce::String (tenths % 10);
}

juce::String signedFixed (double value, int decimals)
{
    return (value > 0.0 ? "+" : "") + juce::String (value, decimals);
}
} // namespace

MixAssistant::MixAssistant (juce::AudioProcessor& p)
    : juce::Thread ("Orvane assistant"),
      processor (p)
{
}

MixAssistant::~MixAssistant()
{
    listening.store (false);
    signalThreadShouldExit();
    stopThread (stopTimeoutMs);
}

void MixAssistant::prepare (double sampleRate)
{
    const double before = preparedRate.exchange (sampleRate);
    if (listening.load() && before != sampleRate)
        rateChanged.store (true);
}

void MixAssistant::hear (const float* left, const float* right, int n) noexcept
{
    if (! listening.load (std::memory_order_acquire))
        return;

    int start1, size1, start2, size2;
    queue.prepareToWrite (n, start1, size1, start2, size2);
    if (size1 + size2 < n)
        droppedFrames.fetch_add (n - size1 - size2, std::memory_order_relaxed);
    std::copy (left, left + size1, queueLeft.data() + start1);
    std::copy (right, right + size1, queueRight.data() + start1);
    std::copy (left + size1, left + size1 + size2, queueLeft.data() + start2);
    std::copy (right + size1, right + size1 + size2, queueRight.data() + start2);
    queue.finishedWrite (size1 + size2);
}

void MixAssistant::startListening()
{
    if (phase.load() == Phase::listening || phase.load() == Phase::proposing)
        return;
    stopThread (stopTimeoutMs); // the last proposal's worker, long finished

    listeningRate = preparedRate.load() > 0.0 ? preparedRate.load() : processor.getSampleRate();
    if (! (listeningRate > 0.0))
        listeningRate = 48000.0;

    // Sized once, never again: the audio thread may still be writing an earlier session's tail.
    // The worker drains it every few milliseconds, so even at 384 kHz a fraction of it is used.
    if (queueLeft.empty())
    {
        const int frames = std::max (minQueueFrames, static_cast<int> (listeningRate * queueSeconds));
        queueLeft.assign (static_cast<size_t> (frames), 0.0f);
        queueRight.assign (static_cast<size_t> (frames), 0.0f);
        queue.setTotalSize (frames);
    }

    analyser = std::make_unique<zav::orvane::MixAnalyser>();
    zav::orvane::prepareMixAnalyser (*analyser, listeningRate);
    framesHeard.store (0);
    droppedFrames.store (0);
    rateChanged.store (false);
    stopRequested.store (false);
    {
        const juce::ScopedLock sl (lock);
        heardAnalysis.reset();
        currentProposal.reset();
        currentMessage.clear();
    }

    // What an earlier session left in the queue belongs to another listening.
    queue.finishedRead (queue.getNumReady());

    phase.store (Phase::listening);
    ++revisionCounter;
    listening.store (true, std::memory_order_release);
    startThread();
}

void MixAssistant::stopListening()
{
    // The worker may be finishing on its own at the cap: whoever moves the phase on first wins.
    auto expected = Phase::listening;
    if (! phase.compare_exchange_strong (expected, Phase::proposing))
        return;
    stopRequested.store (true);
    notify();
}

double MixAssistant::secondsHeard() const noexcept
{
    return listeningRate > 0.0 ? static_cast<double> (framesHeard.load()) / listeningRate : 0.0;
}

void MixAssistant::run()
{
    while (! threadShouldExit())
    {
        drainQueue();
        if (stopRequested.load() || rateChanged.load() || secondsHeard() >= capSeconds)
            break;
        wait (workerWaitMs);
    }
    listening.store (false);
    if (threadShouldExit() && ! stopRequested.load())
        return; // the assistant is going away
    auto expected = Phase::listening;
    phase.compare_exchange_strong (expected, Phase::proposing);
    drainQueue();
    finish();
    ++revisionCounter;
}

void MixAssistant::drainQueue()
{
    if (analyser == nullptr)
        return;
    const double cap = capSeconds * listeningRate;
    for (;;)
    {
        const int ready = queue.getNumReady();
        if (ready <= 0)
            return;
        int start1, size1, start2, size2;
        queue.prepareToRead (ready, start1, size1, start2, size2);
        // Nothing past the cap: a proposal for a long session is for its first ten minutes.
        const auto room = static_cast<int> (std::max (0.0, cap - static_cast<double> (framesHeard.load())));
        const int take1 = std::min (size1, room);
        const int take2 = std::min (size2, room - take1);
        if (take1 > 0)
            zav::orvane::analyseMixBlock (*analyser, queueLeft.data() + start1, queueRight.data() + start1, take1);
        if (take2 > 0)
            zav::orvane::analyseMixBlock (*analyser, queueLeft.data() + start2, queueRight.data() + start2, take2);
        framesHeard.fetch_add (take1 + take2);
        queue.finishedRead (size1 + size2);
    }
}

void MixAssistant::finish()
{
    const bool capped = secondsHeard() >= capSeconds;
    if (rateChanged.load())
    {
        const juce::ScopedLock sl (lock);
        currentMessage = "The host changed the sample rate while listening: listen again.";
        phase.store (Phase::failed);
        return;
    }
    if (framesHeard.load() == 0)
    {
        const juce::ScopedLock sl (lock);
        currentMessage = "Nothing was heard: start playback in the host while listening.";
        phase.store (Phase::failed);
        return;
    }

    auto heard = zav::orvane::finishMixAnalysis (*analyser);
    {
        const juce::ScopedLock sl (lock);
        heardAnalysis = heard;
    }
    if (heard.problem != zav::orvane::AnalysisProblem::ok)
    {
        const juce::ScopedLock sl (lock);
        currentMessage = juce::String (zav::orvane::describeProblem (heard.problem));
        if (currentMessage.isEmpty())
            currentMessage = "The mix cannot be analysed.";
        phase.store (Phase::failed);
        return;
    }

    propose (heard);
    if (capped)
    {
        const juce::ScopedLock sl (lock);
        currentMessage = "Listening stopped by itself after " + secondsText (capSeconds) + ".";
    }
    if (droppedFrames.load() > 0)
    {
        const juce::ScopedLock sl (lock);
        currentMessage << (currentMessage.isEmpty() ? "" : " ") << "Some audio was missed while listening ("
                       << juce::String (static_cast<double> (droppedFrames.load()) / listeningRate, 2) << " s).";
    }
}

void MixAssistant::propose (const zav::orvane::MixAnalysis& heard)
{
    auto proposal = zav::orvane::proposeMaster (heard, intent.load());
    const juce::ScopedLock sl (lock);
    currentProposal = std::move (proposal);
    phase.store (Phase::ready);
    ++revisionCounter;
}

void MixAssistant::setIntent (zav::orvane::AssistIntent newIntent)
{
    if (newIntent == zav::orvane::AssistIntent::reference)
        return; // needs a reference track, which the plug-in has none of
    intent.store (newIntent);
    if (phase.load() != Phase::ready)
        return;
    std::optional<zav::orvane::MixAnalysis> heard;
    {
        const juce::ScopedLock sl (lock);
        heard = heardAnalysis;
    }
    if (heard)
        propose (*heard);
}

juce::String MixAssistant::message() const
{
    const juce::ScopedLock sl (lock);
    return currentMessage;
}

std::optional<zav::orvane::Proposal> MixAssistant::proposal() const
{
    if (phase.load() != Phase::ready)
        return std::nullopt;
    const juce::ScopedLock sl (lock);
    return currentProposal;
}

std::optional<zav::orvane::MixAnalysis> MixAssistant::analysis() const
{
    const juce::ScopedLock sl (lock);
    return heardAnalysis;
}

std::vector<float> MixAssistant::currentValues() const
{
    std::vector<float> values;
    for (auto* p : processor.getParameters())
        values.push_back (p != nullptr ? p->getValue() : 0.0f);
    return values;
}

int MixAssistant::setParameters (const std::vector<float>& values)
{
    const auto& parameters = processor.getParameters();
    std::vector<juce::AudioProcessorParameter*> changed;
    for (int i = 0; i < parameters.size() && i < static_cast<int> (values.size()); ++i)
        if (auto* p = parameters[i]; p != nullptr && p->getValue() != values[static_cast<size_t> (i)])
            changed.push_back (p);

    for (auto* p : changed)
        p->beginChangeGesture();
    for (auto* p : changed)
        p->setValueNotifyingHost (values[static_cast<size_t> (p->getParameterIndex())]);
    for (auto* p : changed)
        p->endChangeGesture();
    return static_cast<int> (changed.size());
}

bool MixAssistant::apply()
{
    const auto p = proposal();
    if (! p)
        return false;

    // A proposal is a complete setting: whatever it does not name goes back to its default.
    std::vector<float> target;
    for (auto* parameter : processor.getParameters())
        target.push_back (parameter != nullptr ? parameter->getDefaultValue() : 0.0f);
    for (const auto& setting : p->settings)
        for (auto* parameter : processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
                ranged != nullptr && ranged->getParameterID() == juce::String (setting.id))
            {
                const auto& range = ranged->getNormalisableRange();
                const auto plain = std::clamp (static_cast<float> (setting.value), range.start, range.end);
                target[static_cast<size_t> (ranged->getParameterIndex())] = ranged->convertTo0to1 (plain);
            }

    const auto before = currentValues();
    if (before == target && applied)
        return true; // applying the same proposal again keeps what revert goes back to
    if (before != target)
        previousValues = before;
    setParameters (target);
    applied = true;
    ++revisionCounter;
    return true;
}

bool MixAssistant::revert()
{
    if (previousValues.empty())
        return false;
    setParameters (previousValues);
    previousValues.clear();
    applied = false;
    ++revisionCounter;
    return true;
}

juce::StringArray MixAssistant::explanation() const
{
    juce::StringArray lines;
    const auto p = proposal();
    if (! p)
        return lines;

    lines.add (juce::String ("Intent: ") + zav::orvane::intentName (p->intent) + " -- target "
               + juce::String (p->targetLufs, 1) + " LUFS, true peak at most " + juce::String (p->ceilingDb, 1)
               + " dBTP");
    if (const auto heard = analysis())
    {
        lines.add ("Heard: " + secondsText (heard->seconds > 0.0 ? heard->seconds : secondsHeard()) + " of the mix, "
                   + (std::isfinite (heard->loudness.integratedLufs) && heard->loudness.integratedLufs > -90.0
                          ? juce::String (heard->loudness.integratedLufs, 1) + " LUFS, true peak "
                                + signedFixed (heard->loudness.truePeakDb, 1) + " dBTP"
                          : juce::String ("no loudness reading")));
    }
    lines.add ("Limiter drive for the target: " + signedFixed (p->driveDb, 1) + " dB (an estimate; the render tool"
               " refines it)");
    if (p->lightTouch)
        lines.add ("The mix is already close to the target: a light touch, few or no moves.");

    auto textFor = [this] (const std::string& id, double value) -> juce::String
    {
        for (auto* parameter : processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
                ranged != nullptr && ranged->getParameterID() == juce::String (id))
            {
                const auto& range = ranged->getNormalisableRange();
                const auto normalised = ranged->convertTo0to1 (std::clamp (static_cast<float> (value), range.start,
                                                                           range.end));
                return parameterText::withLabel (ranged->getText (normalised, 32), ranged->getLabel());
            }
        return juce::String (value, 2);
    };
    auto nameOf = [this] (const std::string& id) -> juce::String
    {
        for (auto* parameter : processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
                ranged != nullptr && ranged->getParameterID() == juce::String (id))
                return ranged->getName (64);
        return juce::String (id);
    };

    lines.add ("");
    if (p->moves.empty())
        lines.add ("Moves: none.");
    else
    {
        lines.add ("Moves:");
        for (const auto& move : p->moves)
        {
            lines.add ("- " + juce::String (juce::CharPointer_UTF8 (move.why.c_str())));
            lines.add ("    " + nameOf (move.id) + ": " + textFor (move.id, move.from) + " -> "
                       + textFor (move.id, move.to));
        }
    }
    if (! p->notes.empty())
    {
        lines.add ("");
        lines.add ("Notes:");
        for (const auto& note : p->notes)
            lines.add ("- " + juce::String (juce::CharPointer_UTF8 (note.c_str())));
    }
    return lines;
}
