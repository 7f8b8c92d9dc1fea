// The assistant's explanation in the session report: its own section once there is a proposal,
// nothing at all before.

#include "PanelTestSupport.h"

#include "panel/ReportSnapshot.h"
#include "panel/SessionReport.h"
#include "support/AssistantMix.h"

using namespace orvane::test;

TEST (SessionReport, AssistantSectionHoldsTheWholeExplanationOnceThereIsAProposal)
{
    OrvaneProcessor processor;
    processor.setPlayConfigDetails (2, 2, 48000.0, 512);
    processor.prepareToPlay (48000.0, 512);

    EXPECT_FALSE (buildSessionReportText (collectSessionReportInputs (processor)).contains ("ASSISTANT"))
        << "no proposal, no section";

    ASSERT_EQ (listenToAssistantMix (processor, 6.0), MixAssistant::Phase::ready) << processor.assistant.message();
    processor.assistant.apply();
    const auto text = buildSessionReportText (collectSessionReportInputs (processor));
    const auto section = text.fromFirstOccurrenceOf (" ASSISTANT\n", false, false);
    ASSERT_TRUE (section.isNotEmpty()) << text;
    EXPECT_TRUE (text.fromLastOccurrenceOf (" LIMITER\n", false, false).contains (" ASSISTANT\n"))
        << "after the parameters";

    const auto proposal = processor.assistant.proposal();
    ASSERT_TRUE (proposal);
    EXPECT_TRUE (section.contains ("Intent: streaming")) << section;
    EXPECT_TRUE (section.contains ("-14.0 LUFS")) << section;
    for (const auto& move : proposal->moves)
        EXPECT_TRUE (section.contains (juce::String::fromUTF8 (move.why.c_str()))) << move.why;
    for (const auto& note : proposal->notes)
        EXPECT_TRUE (section.contains (juce::String::fromUTF8 (note.c_str()))) << note;
    EXPECT_TRUE (section.contains ("The proposal is applied.")) << section;
}
