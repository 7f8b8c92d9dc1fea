#pragma once

#include <juce_graphics/juce_graphics.h>

#include <utility>
#include <vector>

// One value box of a page's row: which parameter it edits and how it shows it.
struct LcdDef
{
    juce::String paramId;
    juce::String label;
    juce::Colour colour;
    double displayScale = 1.0; // shown value = real value x displayScale (100 for 0..1 shown in percent)
    int decimals = 1;          // 0 rounds to an integer before printing
    juce::StringArray choices; // names shown instead of a number when not empty
    double stepSize = -1.0;    // real units per arrow press; <= 0 lets the box derive one
    juce::String tooltip;
};

// The console's vocabulary, as data: every page's row of value boxes and its module key. The panel
// reads these tables; they know nothing of the panel.
namespace panel
{
enum PageIndex
{
    riderPage,
    preampPage,
    eqPage,
    compPage,
    limiterPage,
    meterPage,
    numPages
};

// Soft-key captions, index = page.
extern const char* const pageLabels[numPages];

// Sub-pages of a page (1 for every page but EQ, compressor and limiter).
int subPageCountFor (int page);

// The definitions of one page and sub-page, in display order, without choice names (the panel
// fills those from the parameter tree). Empty for the rider and meter pages and unknown pages.
std::vector<LcdDef> lcdDefsFor (int page, int subPage);

// (parameter ID, caption) of the module key of a page; empty for the rider and meter pages.
std::vector<std::pair<juce::String, juce::String>> extraToggleDefsFor (int page);

// Tooltip of a module key by its parameter ID; empty for any other ID.
juce::String moduleKeyTooltip (const juce::String& paramId);
} // namespace panel
