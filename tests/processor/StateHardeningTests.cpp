#include "ProcessorHarness.h"
#include "support/StateExercise.h"

#include <functional>

namespace
{
juce::MemoryBlock blobOf (const juce::XmlElement& xml)
{
    juce::MemoryBlock blob;
    juce::AudioProcessor::copyXmlToBinary (xml, blob);
    return blob;
}

std::unique_ptr<juce::XmlElement> defaultStateXml()
{
    OrvaneProcessor p;
    return p.apvts.copyState().createXml();
}

void setValueOf (juce::XmlElement& root, const juce::String& id, const juce::String& value)
{
    for (auto* child : root.getChildIterator())
        if (child->getStringAttribute ("id") == id)
            child->setAttribute ("value", value);
}

std::string check (const juce::MemoryBlock& blob)
{
    return orvane::test::exerciseStateBlob (static_cast<const std::uint8_t*> (blob.getData()), blob.getSize());
}
} // namespace

TEST (StateHardening, WellFormedButWrongStatesEndFiniteAndInRange)
{
    struct Case
    {
        const char* name;
        std::function<void (juce::XmlElement&)> mutate;
    };
    const Case cases[] = {
        { "values far out of range", [] (auto& x) { for (auto* c : x.getChildIterator()) c->setAttribute ("value", "1e30"); } },
        { "negative values", [] (auto& x) { for (auto* c : x.getChildIterator()) c->setAttribute ("value", "-1e30"); } },
        { "nan", [] (auto& x) { for (auto* c : x.getChildIterator()) c->setAttribute ("value", "nan"); } },
        { "infinity", [] (auto& x) { setValueOf (x, "zav-lim-input-db", "inf"); setValueOf (x, "zav-comp-ratio", "-inf"); } },
        { "text", [] (auto& x) { for (auto* c : x.getChildIterator()) c->setAttribute ("value", "loud"); } },
        { "empty values", [] (auto& x) { for (auto* c : x.getChildIterator()) c->setAttribute ("value", ""); } },
        { "missing parameters", [] (auto& x) { x.deleteAllChildElements(); } },
        { "duplicate ids", [] (auto& x) {
              auto* dup = new juce::XmlElement (*x.getFirstChildElement());
              dup->setAttribute ("value", "0.75");
              x.addChildElement (dup);
          } },
        { "unknown root tag", [] (auto& x) { x.setTagName ("something-else"); } },
        { "1 MB lastSeenVersion", [] (auto& x) { x.setAttribute ("lastSeenVersion", juce::String::repeatedString ("9", 1 << 20)); } },
        { "negative uiScalePercent", [] (auto& x) { x.setAttribute ("uiScalePercent", -40); } },
        { "huge uiScalePercent", [] (auto& x) { x.setAttribute ("uiScalePercent", "99999999999999999999"); } },
        { "choice indices out of range", [] (auto& x) { setValueOf (x, "zav-comp-architecture", "17"); setValueOf (x, "zav-comp-tone", "-3"); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto xml = defaultStateXml();
        c.mutate (*xml);
        EXPECT_EQ (check (blobOf (*xml)), "");
    }
}

TEST (StateHardening, SeedAndRegressionBlobsStayHarmless)
{
    // The fuzzer's seeds, and inputs it once found troublesome, kept here for good.
    const auto fuzz = juce::File (ORVANE_SOURCE_DIR).getChildFile ("fuzz");
    auto files = fuzz.getChildFile ("seeds").findChildFiles (juce::File::findFiles, false);
    files.addArray (fuzz.getChildFile ("regressions").findChildFiles (juce::File::findFiles, false));
    EXPECT_GE (files.size(), 4);
    for (const auto& file : files)
    {
        SCOPED_TRACE (file.getFileName());
        juce::MemoryBlock blob;
        ASSERT_TRUE (file.loadFileAsData (blob));
        EXPECT_EQ (check (blob), "");
    }
}
