// Parameters as a DAW or a validating tool drives them through the built bundle: switches and
// choices between their steps, state restores after random values, and the host's own bypass.

#include "HostTestSupport.h"
#include "support/ExpectedParameters.h"
#include "MessageLoop.h"

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmessage.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <dlfcn.h>
#include <iostream>
#include <map>
#include <set>

namespace orvane::test
{
namespace
{
using Kind = render::HostedParameter::Kind;

// The host finds the plug-in's parameters by the hash of their string IDs.
Steinberg::Vst::ParamID vst3Id (const juce::String& id)
{
    return static_cast<Steinberg::Vst::ParamID> (id.hashCode()) & 0x7fffffffu;
}

Steinberg::Vst::IComponent* componentOf (render::HostedPlugin& plugin)
{
    struct Visitor : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
        Steinberg::Vst::IComponent* component = nullptr;
    } visitor;
    plugin.getInstance().getExtensions (visitor);
    return visitor.component;
}

/** The parameter list as the plug-in's VST3 controller describes it, flags included (the
    framework's host keeps those to itself): a second controller made by the bundle's factory and
    joined to the hosted component, as a split host would join them. */
std::vector<Steinberg::Vst::ParameterInfo> controllerParameterInfos (render::HostedPlugin& plugin)
{
    using namespace Steinberg;
    std::vector<Vst::ParameterInfo> infos;

    const auto binary = render::vst3ModuleBinary (builtBundle());
    auto* module = dlopen (binary.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr)
    {
        ADD_FAILURE() << "cannot open " << binary.getFullPathName();
        return infos;
    }

    using FactoryFunction = IPluginFactory* (PLUGIN_API*) ();
    auto* getFactory = reinterpret_cast<FactoryFunction> (dlsym (module, "GetPluginFactory"));
    auto* factory = getFactory != nullptr ? getFactory() : nullptr;
    auto* component = componentOf (plugin);
    TUID controllerClass {};
    Vst::IEditController* controller = nullptr;
    if (factory != nullptr && component != nullptr && component->getControllerClassId (controllerClass) == kResultOk
        && factory->createInstance (controllerClass, Vst::IEditController::iid, reinterpret_cast<void**> (&controller)) == kResultOk
        && controller != nullptr)
    {
        controller->initialize (nullptr);
        Vst::IConnectionPoint* componentPoint = nullptr;
        Vst::IConnectionPoint* controllerPoint = nullptr;
        component->queryInterface (Vst::IConnectionPoint::iid, reinterpret_cast<void**> (&componentPoint));
        controller->queryInterface (Vst::IConnectionPoint::iid, reinterpret_cast<void**> (&controllerPoint));
        if (componentPoint != nullptr && controllerPoint != nullptr)
        {
            controllerPoint->connect (componentPoint);
            for (int32 i = 0; i < controller->getParameterCount(); ++i)
            {
                Vst::ParameterInfo info {};
                if (controller->getParameterInfo (i, info) == kResultOk)
                    infos.push_back (info);
            }
            controllerPoint->disconnect (componentPoint);
        }
        if (componentPoint != nullptr)
            componentPoint->release();
        if (controllerPoint != nullptr)
            controllerPoint->release();
        controller->terminate();
        controller->release();
    }
    else
    {
        ADD_FAILURE() << "the bundle's factory made no controller";
    }

    if (factory != nullptr)
        factory->release();
    dlclose (module);
    return infos;
}

juce::String titleOf (const Steinberg::Vst::ParameterInfo& info)
{
    return juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (info.title)));
}

// VST3's reading of a value on a parameter of n steps, step = min (n, floor (v * (n + 1))), worked
// out here from the host's side: the value on that step a host would send for it.
float onItsStep (const render::HostedParameter& p, float value)
{
    const auto steps = p.kind == Kind::toggle ? 1.0 : p.maximum;
    const auto step = std::min (steps, std::floor (static_cast<double> (value) * (steps + 1.0)));
    return static_cast<float> (step / steps);
}

/** Counts what the host hears from the plug-in on any of its parameters: edits (values) and the
    gestures around them. The host's own setValue calls are not heard. */
class EditCounter : private juce::AudioProcessorParameter::Listener
{
public:
    explicit EditCounter (render::HostedPlugin& plugin)
    {
        for (const auto& p : plugin.getParameters())
        {
            p.parameter->addListener (this);
            watched.push_back (p.parameter);
        }
    }

    ~EditCounter() override
    {
        for (auto* p : watched)
            p->removeListener (this);
    }

    std::atomic<int> values { 0 }, gestures { 0 };

private:
    void parameterValueChanged (int, float) override { ++values; }
    void parameterGestureChanged (int, bool) override { ++gestures; }

    std::vector<juce::AudioProcessorParameter*> watched;
};

std::vector<float> hostValues (render::HostedPlugin& plugin)
{
    std::vector<float> values;
    for (const auto& p : plugin.getParameters())
        values.push_back (p.parameter->getValue());
    return values;
}

juce::MemoryBlock hostState (render::HostedPlugin& plugin)
{
    juce::MemoryBlock state;
    plugin.getInstance().getStateInformation (state);
    return state;
}

void restore (render::HostedPlugin& plugin, const juce::MemoryBlock& state)
{
    plugin.getInstance().setStateInformation (state.getData(), static_cast<int> (state.getSize()));
}

// The plug-in's own stored values (in the tree's units), from the state it gives the host.
std::map<juce::String, double> storedValues (render::HostedPlugin& plugin)
{
    std::map<juce::String, double> values;
    juce::MemoryBlock component;
    const auto state = hostState (plugin);
    if (auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), static_cast<int> (state.getSize())))
        if (auto* element = xml->getChildByName ("IComponent"))
            component.fromBase64Encoding (element->getAllSubText());
    if (auto xml = juce::AudioProcessor::getXmlFromBinary (component.getData(), static_cast<int> (component.getSize())))
        for (auto* child : xml->getChildIterator())
            values[child->getStringAttribute ("id")] = child->getDoubleAttribute ("value", -1.0);
    return values;
}

double storedValue (render::HostedPlugin& plugin, const juce::String& id)
{
    const auto values = storedValues (plugin);
    const auto found = values.find (id);
    return found != values.end() ? found->second : -1.0;
}

// Host blocks of stereo noise, the same for every instance given the same seed.
std::vector<float> play (juce::AudioPluginInstance& instance, int blocks, std::uint32_t seed = 7)
{
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    std::vector<float> out;
    juce::Random random (seed);
    for (int b = 0; b < blocks; ++b)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (c, i, 0.7f * (2.0f * random.nextFloat() - 1.0f));
        instance.processBlock (buffer, midi);
        for (int c = 0; c < 2; ++c)
            out.insert (out.end(), buffer.getReadPointer (c), buffer.getReadPointer (c) + buffer.getNumSamples());
    }
    return out;
}

// Values between the steps, taken in turn: several exactly halfway (on, so the preamp and the
// equaliser play) and some a hair below (off).
const float betweenSteps[] = { 0.37f, 0.5f, 0.71f, 0.5f, 0.13f, 0.4999f, 0.87f, 0.61f, 0.29f, 0.93f };

// Every switch and choice of the plug-in set between its steps; "zav-bypass" stays off so the chain plays.
std::vector<std::pair<const render::HostedParameter*, float>> setSwitchesAndChoicesBetweenSteps (render::HostedPlugin& plugin)
{
    std::vector<std::pair<const render::HostedParameter*, float>> sent;
    size_t k = 0;
    for (const auto& p : plugin.getParameters())
    {
        if (p.kind == Kind::continuous)
            continue;
        float value = betweenSteps[k++ % std::size (betweenSteps)];
        if (p.id == "zav-bypass")
            value = 0.37f;
        else if (p.id == "zav-comp-architecture")
            value = 0.2f; // floor (0.8): Clean; rounding would pick Radi-Dizodi I
        else if (p.id == "zav-comp-tone")
            value = 0.3f; // floor (0.9): Tone A; rounding would pick Tone B
        p.parameter->setValue (value);
        sent.emplace_back (&p, value);
    }
    return sent;
}

TEST (HostParameters, OneBypassFlaggedAsTheBypassAndNoTwoTitlesAlike)
{
    auto plugin = loadHosted();
    ASSERT_NE (plugin, nullptr);
    auto& instance = plugin->getInstance();

    // No bypass of the VST3 client's own beside "zav-bypass".
    EXPECT_EQ (instance.getParameters().size(), static_cast<int> (expectedParameterCount));
    ASSERT_EQ (plugin->getParameters().size(), expectedParameterCount);
    const auto* bypass = plugin->findParameter ("zav-bypass");
    ASSERT_NE (bypass, nullptr);
    EXPECT_EQ (instance.getBypassParameter(), bypass->parameter);

    const auto infos = controllerParameterInfos (*plugin);
    ASSERT_EQ (infos.size(), expectedParameterCount);
    std::set<juce::String> titles;
    int flagged = 0;
    for (const auto& info : infos)
    {
        const auto title = titleOf (info);
        EXPECT_TRUE (titles.insert (title).second) << "two parameters called \"" << title << "\"";
        if ((info.flags & Steinberg::Vst::ParameterInfo::kIsBypass) != 0)
        {
            ++flagged;
            EXPECT_EQ (info.id, vst3Id ("zav-bypass"));
            EXPECT_EQ (title, "Bypass");
            EXPECT_EQ (info.stepCount, 1);
            EXPECT_NE (info.flags & Steinberg::Vst::ParameterInfo::kCanAutomate, 0);
        }
    }
    EXPECT_EQ (flagged, 1);

    // Hosts draw switches and choices as stepped (VST3's step count), although the plug-in keeps
    // whatever value between the steps a host sends them.
    for (size_t i = 0; i < infos.size(); ++i)
    {
        const auto& row = expectedParameters[i];
        const auto steps = row.kind == ParameterKind::Switch ? 1 : row.kind == ParameterKind::Choice ? static_cast<int> (row.maximum) : 0;
        EXPECT_EQ (infos[i].stepCount, steps) << row.id;
    }
}

TEST (HostParameters, TheHostsBypassIsTheConsolesBypassSwitch)
{
    auto plugin = loadHosted();
    ASSERT_NE (plugin, nullptr);
    auto& instance = plugin->getInstance();
    auto* hostBypass = instance.getBypassParameter();
    ASSERT_NE (hostBypass, nullptr);

    // Engaging the host's bypass moves the switch the console shows, and releasing it too.
    hostBypass->setValue (1.0f);
    EXPECT_EQ (storedValue (*plugin, "zav-bypass"), 1.0);
    hostBypass->setValue (0.0f);
    EXPECT_EQ (storedValue (*plugin, "zav-bypass"), 0.0);

    // A host that bypasses by calling processBlockBypassed goes through the same switch.
    instance.prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    buffer.clear();
    juce::MidiBuffer midi;
    instance.processBlockBypassed (buffer, midi);
    EXPECT_EQ (storedValue (*plugin, "zav-bypass"), 1.0);
    instance.processBlock (buffer, midi);
    EXPECT_EQ (storedValue (*plugin, "zav-bypass"), 0.0);
    instance.releaseResources();
}

TEST (HostParameters, SwitchesAndChoicesKeepWhatTheHostSendsAndTheHostHearsNothingBack)
{
    // Drawn automation, MIDI-learned knobs, modulators and "randomise" put any value on a switch or
    // a choice. The plug-in keeps it; it never answers with an edit of its own (VST3 forbids passing
    // a value the host set back through the component handler), not while playing, not later.
    auto plugin = loadHosted();
    ASSERT_NE (plugin, nullptr);
    auto& instance = plugin->getInstance();
    instance.prepareToPlay (48000.0, 512);
    EditCounter heard (*plugin);

    const auto sent = setSwitchesAndChoicesBetweenSteps (*plugin);
    ASSERT_EQ (sent.size(), 22u);

    // A second of audio, then a second for the plug-in's message thread.
    const auto deadline = juce::Time::getMillisecondCounter() + 1000;
    for (int block = 0; block < 94; ++block)
    {
        play (instance, 1, static_cast<std::uint32_t> (block));
        orvane::hosting::runMessageLoop (2);
    }
    while (juce::Time::getMillisecondCounter() < deadline + 1000)
        orvane::hosting::runMessageLoop (20);

    EXPECT_EQ (heard.values.load(), 0) << "edits the host did not make";
    EXPECT_EQ (heard.gestures.load(), 0) << "gestures the user did not make";
    std::cout << "[ report   ] host heard " << heard.values.load() << " edits and " << heard.gestures.load()
              << " gestures after setting " << sent.size() << " switches and choices between their steps" << std::endl;

    const auto stored = storedValues (*plugin);
    for (const auto& [p, value] : sent)
    {
        // The host reads back what it set, and the plug-in's state holds it (a choice in its numbers).
        EXPECT_EQ (p->parameter->getValue(), value) << p->id;
        const auto expected = p->kind == Kind::toggle ? value : value * static_cast<float> (p->maximum);
        EXPECT_NEAR (stored.at (p->id), expected, 1e-6) << p->id;
    }
    EXPECT_EQ (heard.values.load(), 0) << "saving the state made the plug-in edit";
    instance.releaseResources();
}

TEST (HostParameters, TheSoundFollowsTheStepEachSwitchAndChoiceReads)
{
    // One instance with every switch and choice between its steps, one with each on the step VST3
    // reads there (on at 0.5 and above; floor (v * (n + 1)) for a choice), one at the defaults: the
    // first two play the same bits, the third does not.
    auto between = loadHosted();
    auto onSteps = loadHosted();
    auto defaults = loadHosted();
    ASSERT_TRUE (between != nullptr && onSteps != nullptr && defaults != nullptr);

    for (const auto& [p, value] : setSwitchesAndChoicesBetweenSteps (*between))
    {
        const auto* twin = onSteps->findParameter (p->id);
        ASSERT_NE (twin, nullptr);
        twin->parameter->setValue (onItsStep (*p, value));
    }
    EXPECT_EQ (onSteps->getPlainValue (*onSteps->findParameter ("zav-comp-architecture")), 0.0);
    EXPECT_EQ (onSteps->getPlainValue (*onSteps->findParameter ("zav-preamp-enabled")), 1.0) << "0.5 is on";

    std::vector<std::vector<float>> outputs;
    for (auto* plugin : { between.get(), onSteps.get(), defaults.get() })
    {
        plugin->getInstance().prepareToPlay (48000.0, 512);
        outputs.push_back (play (plugin->getInstance(), 200));
        plugin->getInstance().releaseResources();
    }
    EXPECT_TRUE (outputs[0] == outputs[1]) << "the values between the steps sound as the steps they read as";
    EXPECT_FALSE (outputs[0] == outputs[2]) << "the settings must change the sound";
}

TEST (HostParameters, RandomValuesReadBackAtOnceAfterAStateRestore)
{
    // What a validating host does at its strictest: random values on every parameter in random
    // order, the state saved, other random values, the state restored, and every value read back
    // straight away. Twenty rounds; nothing may race.
    auto plugin = loadHosted();
    ASSERT_NE (plugin, nullptr);
    const auto& parameters = plugin->getParameters();
    ASSERT_EQ (parameters.size(), expectedParameterCount);

    std::vector<size_t> order (parameters.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;

    juce::Random random (15);
    auto setRandomValues = [&]
    {
        for (size_t i = order.size(); i > 1; --i)
            std::swap (order[i - 1], order[static_cast<size_t> (random.nextInt (static_cast<int> (i)))]);
        for (const auto i : order)
            parameters[i].parameter->setValue (random.nextFloat());
    };

    int passed = 0;
    for (int round = 0; round < 20; ++round)
    {
        SCOPED_TRACE (testing::Message() << "round " << round);
        setRandomValues();
        const auto had = hostValues (*plugin);
        const auto saved = hostState (*plugin);

        setRandomValues();
        restore (*plugin, saved);
        const auto readBack = hostValues (*plugin);

        bool same = true;
        for (size_t i = 0; i < parameters.size(); ++i)
        {
            // The state holds plain values as floats: the normalised value comes back within a
            // float step or two; a switch's value exactly.
            const auto tolerance = parameters[i].kind == Kind::toggle ? 0.0f : 1e-6f;
            EXPECT_NEAR (readBack[i], had[i], tolerance) << parameters[i].id;
            same = same && std::abs (readBack[i] - had[i]) <= tolerance;
        }
        passed += same ? 1 : 0;
    }
    std::cout << "[ report   ] state restores read back whole: " << passed << " of 20" << std::endl;
}
} // namespace
} // namespace orvane::test
