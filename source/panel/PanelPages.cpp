#include "panel/MfdChannelPanel.h"

#include "controls/Mfd.h"
#include "processor/PluginProcessor.h"
#include "processor/PluginProcessorParameters.h"

#include <cmath>

// Page and sub-page switching: the panel builds each page's row from the definition tables.
namespace
{
const juce::String architectureId{ "zav-comp-architecture" };
} // namespace

std::vector<LcdDef> MfdChannelPanel::currentLcdDefs() const
{
    auto defs = panel::lcdDefsFor (page, subPage);
    for (auto& d : defs)
        if (d.paramId == architectureId)
            if (auto* choice = dynamic_cast<ChoiceParameter*> (apvts.getParameter (architectureId)))
                d.choices = choice->choices;
    return defs;
}

std::vector<std::pair<juce::String, juce::String>> MfdChannelPanel::currentExtraToggleDefs() const
{
    return panel::extraToggleDefsFor (page);
}

int MfdChannelPanel::subPageCount() const { return panel::subPageCountFor (page); }

void MfdChannelPanel::rebuildLcdRow()
{
    lcdRow.clear();
    for (const auto& d : currentLcdDefs())
    {
        auto box = std::make_unique<LcdStepper> (apvts, d.paramId, d.label, d.colour);
        box->displayScale = d.displayScale;
        box->decimals = d.decimals;
        if (d.stepSize > 0.0)
            box->stepSize = d.stepSize;
        if (!d.choices.isEmpty())
            box->choices = d.choices;
        if (d.tooltip.isNotEmpty())
            box->setTooltip (d.tooltip);
        if (d.paramId == architectureId)
            box->onChange = [this] { updateCompLabel(); };
        addAndMakeVisible (*box);
        lcdRow.push_back (std::move (box));
    }

    extraToggles.clear();
    for (const auto& [paramId, caption] : currentExtraToggleDefs())
    {
        auto key = std::make_unique<ToggleKey> (apvts, paramId, caption);
        key->offText = {};
        key->onText = {};
        key->useStateText = false;
        if (auto tip = panel::moduleKeyTooltip (paramId); tip.isNotEmpty())
            key->setTooltip (tip);
        addAndMakeVisible (*key);
        extraToggles.push_back (std::move (key));
    }
}

void MfdChannelPanel::setPage (Page p)
{
    page = p;
    subPage = 0;
    for (int i = 0; i < panel::numPages; ++i)
    {
        softKeys[(size_t)i]->active = (p == i);
        softKeys[(size_t)i]->repaint();
    }
    softKeys[0]->text = p == Rider ? "Classic" : "Modern";
    softKeys[0]->repaint();

    showPageContent();
    rebuildLcdRow();
    layout();
    repaint();
}

void MfdChannelPanel::changeSubPage (int delta)
{
    const int n = subPageCount();
    subPage = ((subPage + delta) % n + n) % n;
    showPageContent();
    rebuildLcdRow();
    layout();
    repaint();
}

juce::String MfdChannelPanel::architectureName() const
{
    auto* choice = dynamic_cast<ChoiceParameter*> (apvts.getParameter (architectureId));
    return choice != nullptr ? choice->getCurrentChoiceName() : juce::String();
}

juce::String MfdChannelPanel::pageTitle() const
{
    if (page == Comp)
        return juce::String::fromUTF8 ("Cmp \xc2\xb7 ") + architectureName();
    if (page == Rider)
        return juce::String::fromUTF8 ("Rider \xc2\xb7 Live");

    const auto defs = currentLcdDefs();
    if (defs.empty())
        return "Panel";

    const auto& first = defs.front();
    double shown = 0.0;
    if (auto* raw = apvts.getRawParameterValue (first.paramId))
        shown = (double)raw->load() * first.displayScale;
    if (first.decimals == 0)
        return first.label + " " + mfd::fmt (std::round (shown), 0);
    return first.label + " " + mfd::fmt (shown, first.decimals);
}

void MfdChannelPanel::updateCompLabel()
{
    auto& key = *softKeys[(size_t)Comp];
    const auto caption = juce::String::fromUTF8 ("Cmp\xc2\xb7") + architectureName();
    if (key.text != caption)
    {
        key.text = caption;
        key.repaint();
    }
}
