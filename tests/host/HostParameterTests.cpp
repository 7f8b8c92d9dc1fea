// Parameters as a DAW or a validating tool drives them through the built bundle: switches between
// their steps, state restores after random values, and the host's own bypass.

#include "HostTestSupport.h"
#include "support/ExpectedParameters.h"
#include "MessageLoop.h"

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmessage.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <dlfcn.h>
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

    juce::File binary;
    for (const auto& arch : builtBundle().getChildFile ("Contents").findChildFiles (juce::File::findDirectories, false, "*-linux"))
        binary = arch.getChildFile (builtBundle().getFileNameWithoutExtension() + ".so");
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

bool onAStep (const render::HostedParameter& p, float value)
{
    switch (p.kind)
    {
        case Kind::toggle: return value == 0.0f || value == 1.0f;
        case Kind::choice:
        {
            const auto steps = static_cast<float> (p.maximum);
            return value == static_cast<float> (std::round (value * steps)) / steps;
        }
        case Kind::continuous: break;
    }
    return true;
}

/** The plug-in tells the host the step it holds from its own message thread, soon after; runs the
    host's loop until every switch and choice the host holds sits on a step. */
bool waitUntilHostHoldsSteps (render::HostedPlugin& plugin, int timeoutMs = 5000)
{
    const auto deadline = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMs);
    for (;;)
    {
        const auto& parameters = plugin.getParameters();
        if (std::all_of (parameters.begin(), parameters.end(),
                         [] (const auto& p) { return onAStep (p, p.parameter->getValue()); }))
            return true;
        if (juce::Time::getMillisecondCounter() > deadline)
            return false;
        orvane::hosting::runMessageLoop (10);
    }
}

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

// The plug-in's own stored value of one parameter, from the state it gives the host.
double storedValue (render::HostedPlugin& plugin, const juce::String& id)
{
    juce::MemoryBlock component;
    const auto state = hostState (plugin);
    if (auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), static_cast<int> (state.getSize())))
        if (auto* element = xml->getChildByName ("IComponent"))
            component.fromBase64Encoding (element->getAllSubText());
    if (auto xml = juce::AudioProcessor::getXmlFromBinary (component.getData(), static_cast<int> (component.getSize())))
        for (auto* child : xml->getChildIterator())
            if (child->getStringAttribute ("id") == id)
                return child->getDoubleAttribute ("value", -1.0);
    return -1.0;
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

TEST (HostParameters, SwitchesHoldOffOrOnWhateverTheHostSends)
{
    auto plugin = loadHosted();
    ASSERT_NE (plugin, nullptr);

    std::vector<const render::HostedParameter*> switches;
    for (const auto& p : plugin->getParameters())
        if (p.kind == Kind::toggle)
            switches.push_back (&p);
    ASSERT_EQ (switches.size(), 20u);

    for (const float sent : { 0.25f, 0.5f, 0.75f })
    {
        SCOPED_TRACE (testing::Message() << "sent " << sent);
        const float held = sent >= 0.5f ? 1.0f : 0.0f;
        for (const auto* p : switches)
            p->parameter->setValue (sent);
        ASSERT_TRUE (waitUntilHostHoldsSteps (*plugin)) << "the host still holds values between the steps";
        for (const auto* p : switches)
        {
            EXPECT_EQ (p->parameter->getValue(), held) << p->id;
            EXPECT_EQ (storedValue (*plugin, p->id), held) << p->id;
        }

        // Saved, sent another value on the same side, restored: the host reads the step back, not
        // what it sent last (the parameter tree skips a switch whose step did not change).
        const auto saved = hostState (*plugin);
        for (const auto* p : switches)
            p->parameter->setValue (sent + 0.11f);
        restore (*plugin, saved);
        for (const auto* p : switches)
            EXPECT_EQ (p->parameter->getValue(), held) << p->id;
    }
}

TEST (HostParameters, RandomValuesReadBackAfterAStateRestore)
{
    // What a validating host does at its strictest: random values set in random order, the state
    // saved, other random values, the state restored. The host must read back what it had.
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

    for (int round = 0; round < 8; ++round)
    {
        SCOPED_TRACE (testing::Message() << "round " << round);
        setRandomValues();
        ASSERT_TRUE (waitUntilHostHoldsSteps (*plugin));
        const auto had = hostValues (*plugin);
        const auto saved = hostState (*plugin);

        setRandomValues();
        restore (*plugin, saved);
        const auto readBack = hostValues (*plugin);

        for (size_t i = 0; i < parameters.size(); ++i)
        {
            if (parameters[i].kind != Kind::continuous)
            {
                EXPECT_EQ (readBack[i], had[i]) << parameters[i].id;
                continue;
            }
            // The state holds the plain value as a float: the normalised value comes back from it
            // within a float step or two.
            EXPECT_NEAR (readBack[i], had[i], 2.5e-7f) << parameters[i].id;
        }
    }
}
} // namespace
} // namespace orvane::test
