#include "editor/PluginEditor.h"

#include "processor/PluginProcessor.h"
#include "controls/Mfd.h"

#include <cmath>

namespace
{
const juce::Colour editorBackground { 0xff05070a };
const juce::Colour accent { 0xff8fd8ff };

constexpr int stepperWidth = 90;
constexpr int stepperHeight = 26;
constexpr int stepperRightMargin = 6;
constexpr int stepperBottomMargin = 8;
constexpr int stepperButtonWidth = 22;

int clampScale (int percent)
{
    return juce::jlimit (ScaleStepper::minPercent, ScaleStepper::maxPercent, percent);
}
} // namespace

//==============================================================================
ScaleStepper::ScaleStepper()
    : downButton (juce::CharPointer_UTF8 ("\xe2\x96\xbc"), accent.withAlpha (0.3f), accent),
      upButton (juce::CharPointer_UTF8 ("\xe2\x96\xb2"), accent.withAlpha (0.3f), accent)
{
    // The console's face has no triangle glyphs and the platform offers no fallback here: the
    // buttons keep their texts but the triangles are drawn as shapes over them.
    downButton.textColour = juce::Colours::transparentBlack;
    upButton.textColour = juce::Colours::transparentBlack;
    downButton.onClick = [this] { step (-1); };
    upButton.onClick = [this] { step (+1); };
    addAndMakeVisible (downButton);
    addAndMakeVisible (upButton);
}

void ScaleStepper::step (int direction)
{
    const auto next = clampScale (percent + direction * stepPercent);
    if (next == percent)
        return;
    percent = next;
    repaint();
    if (onChange)
        onChange (next);
}

void ScaleStepper::resized()
{
    auto area = getLocalBounds();
    downButton.setBounds (area.removeFromLeft (juce::jmin (area.getWidth(), stepperButtonWidth)));
    upButton.setBounds (area.removeFromRight (juce::jmin (area.getWidth(), stepperButtonWidth)));
    textArea = area;
}

void ScaleStepper::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    g.setColour (juce::Colour (0xff050c14));
    g.fillRoundedRectangle (bounds, 5.0f);
    g.setColour (accent.withAlpha (0.22f));
    g.drawRoundedRectangle (bounds.translated (0.5f, 0.5f)
                                .withSize (juce::jmax (bounds.getWidth() - 1.0f, 0.0f),
                                           juce::jmax (bounds.getHeight() - 1.0f, 0.0f)),
                            5.0f, 1.0f);
    g.setColour (juce::Colour (0xff4f7f9e));
    g.setFont (mfd::monoFont (11.0f, true));
    g.drawText (juce::String (percent) + "%", textArea, juce::Justification::centred, false);
}

void ScaleStepper::paintOverChildren (juce::Graphics& g)
{
    auto triangle = [&g] (juce::Rectangle<int> button, bool pointsUp)
    {
        const auto c = button.toFloat().getCentre();
        constexpr float halfWidth = 4.0f, halfHeight = 3.0f;
        juce::Path p;
        if (pointsUp)
            p.addTriangle (c.x - halfWidth, c.y + halfHeight, c.x + halfWidth, c.y + halfHeight, c.x, c.y - halfHeight);
        else
            p.addTriangle (c.x - halfWidth, c.y - halfHeight, c.x + halfWidth, c.y - halfHeight, c.x, c.y + halfHeight);
        g.fillPath (p);
    };
    g.setColour (accent);
    triangle (downButton.getBounds(), false);
    triangle (upButton.getBounds(), true);
}

//==============================================================================
OpenGLRendererProbe::~OpenGLRendererProbe()
{
    cancelPendingUpdate();
}

bool OpenGLRendererProbe::isSoftwareRasteriser (const juce::String& rendererName)
{
    for (const auto* name : { "llvmpipe", "softpipe", "swrast", "software rasterizer", "gdi generic",
                              "basic render driver" })
        if (rendererName.containsIgnoreCase (name))
            return true;
    return false;
}

void OpenGLRendererProbe::newOpenGLContextCreated()
{
    using namespace juce::gl;
    const auto* name = reinterpret_cast<const char*> (glGetString (GL_RENDERER));
    if (name != nullptr && isSoftwareRasteriser (juce::String::fromUTF8 (name)))
        triggerAsyncUpdate();
}

void OpenGLRendererProbe::handleAsyncUpdate()
{
    if (onSoftwareRasteriser)
        onSoftwareRasteriser();
}

//==============================================================================
OrvaneEditor::OrvaneEditor (OrvaneProcessor& p)
    : juce::AudioProcessorEditor (p),
      orvaneProcessor (p),
      channelPanel (p),
      tooltipWindow (this, tooltipDelayMs)
{
    setSize (logicalSize, logicalSize);
    // paint() and the console cover every pixel: the host's wrapper then skips its own fill under
    // each area a frame repaints.
    setOpaque (true);

    addAndMakeVisible (channelPanel);
    addChildComponent (shortcutsModal);
    addChildComponent (helpModal);
    addChildComponent (whatsNewModal);
    addChildComponent (welcomeModal);
    addChildComponent (assistantCard);
    addAndMakeVisible (scaleStepper);

    channelPanel.onShowShortcuts = [this] { showOverlay (shortcutsModal); };
    channelPanel.onShowHelp = [this] { showOverlay (helpModal); };
    channelPanel.onShowHelpChapter = [this] (const juce::String& key)
    {
        showOverlay (helpModal);
        const auto index = HelpModal::findChapter (key);
        if (index >= 0)
            helpModal.selectChapter (index);
    };
    shortcutsModal.onClose = [this] { shortcutsModal.setVisible (false); };
    helpModal.onClose = [this] { helpModal.setVisible (false); };
    whatsNewModal.onClose = [this] { whatsNewModal.setVisible (false); };
    welcomeModal.onClose = [this] { welcomeModal.setVisible (false); };
    channelPanel.onShowAssistant = [this]
    {
        assistantCard.refresh();
        showOverlay (assistantCard);
    };
    assistantCard.onClose = [this] { assistantCard.setVisible (false); };
    scaleStepper.onChange = [this] (int percent) { applyScale (percent); };

    applyFirstOpenRule();

    // Repair an out-of-range stored scale at once, so the project saves what is shown.
    applyScale (orvaneProcessor.getUiScalePercent());

    tooltipWindow.toFront (false);

    // Drawing through OpenGL unless the context is only a software rasteriser: the framework's own
    // renderer then repaints just the areas a frame changed, where the context would composite
    // the whole window every frame.
    openGLProbe.onSoftwareRasteriser = [this]
    {
        openGLContext.detach();
        repaint();
    };
    openGLContext.setRenderer (&openGLProbe);
    openGLContext.attachTo (*this);
    startTimerHz (refreshHz);
}

OrvaneEditor::~OrvaneEditor()
{
    // The GL thread paints this component: stop it before anything it draws goes away.
    openGLContext.detach();
    stopTimer();
}

void OrvaneEditor::applyFirstOpenRule()
{
    const auto lastSeen = orvaneProcessor.getLastSeenVersion();
    const juce::String current (OrvaneProcessor::versionString);
    if (lastSeen == current)
        return;

    // Recorded when the card is shown, not when it is closed: a host that closes the window
    // without the card being dismissed must not show it again.
    showOverlay (lastSeen.isEmpty() ? static_cast<juce::Component&> (welcomeModal) : whatsNewModal);
    orvaneProcessor.setLastSeenVersion (current);
}

void OrvaneEditor::showOverlay (juce::Component& overlay)
{
    overlay.setVisible (true);
    overlay.toFront (false);
}

int OrvaneEditor::sideForScale (int percent)
{
    return juce::roundToInt (static_cast<float> (percent) * static_cast<float> (logicalSize) / 100.0f);
}

void OrvaneEditor::applyScale (int percent)
{
    scalePercent = clampScale (percent);
    orvaneProcessor.setUiScalePercent (scalePercent);
    scaleStepper.percent = clampScale (scalePercent);
    scaleStepper.repaint();
    const auto side = sideForScale (scalePercent);
    setSize (side, side);
    resized();
}

void OrvaneEditor::paint (juce::Graphics& g)
{
    // The console paints every pixel of its square but its rounded corners. It is scaled, so the
    // framework does not skip what it covers: without this, each area a frame repaints would be
    // filled here first and then painted over.
    if (channelPanel.isVisible())
    {
        const auto console = channelPanel.getBoundsInParent();
        const int corner = (int) std::ceil (MfdChannelPanel::bezelCornerRadius * (float) scalePercent / 100.0f) + 1;
        g.excludeClipRegion (console.reduced (corner, 0));
        g.excludeClipRegion (console.reduced (0, corner));
    }
    g.fillAll (editorBackground);
}

void OrvaneEditor::resized()
{
    const auto scale = static_cast<float> (scalePercent) / 100.0f;
    const auto transform = juce::AffineTransform::scale (scale);
    for (auto* child : std::initializer_list<juce::Component*> { &channelPanel, &shortcutsModal, &helpModal,
                                                                  &whatsNewModal, &welcomeModal, &assistantCard })
    {
        child->setTransform (transform);
        child->setBounds (0, 0, logicalSize, logicalSize);
    }

    scaleStepper.setBounds (getWidth() - stepperWidth - stepperRightMargin,
                            getHeight() - stepperHeight - stepperBottomMargin, stepperWidth, stepperHeight);
}

void OrvaneEditor::timerCallback()
{
    channelPanel.tick();
    if (assistantCard.isVisible())
        assistantCard.refresh();
}

// Defined here so that the processor's unit includes nothing of the editor's.
juce::AudioProcessorEditor* OrvaneProcessor::createEditor()
{
    return new OrvaneEditor (*this);
}
