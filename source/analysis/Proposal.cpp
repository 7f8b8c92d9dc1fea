#include "Proposal.h"

namespace zav::orvane
{
const char* intentName (AssistIntent intent) noexcept
{
    switch (intent)
    {
        case AssistIntent::streaming: return "streaming";
        case AssistIntent::loud: return "loud";
        case AssistIntent::dynamic: return "dynamic";
        case AssistIntent::reference: return "reference";
    }
    return "streaming";
}

std::optional<AssistIntent> intentFromName (std::string_view name) noexcept
{
    for (auto i : { AssistIntent::streaming, AssistIntent::loud, AssistIntent::dynamic, AssistIntent::reference })
        if (name == intentName (i))
            return i;
    return std::nullopt;
}

Proposal proposeMaster (const MixAnalysis&, AssistIntent intent, const MixAnalysis*)
{
    Proposal p;
    p.intent = intent;
    return p;
}
} // namespace zav::orvane
