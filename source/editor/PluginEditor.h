#pragma once

#include "editor/AssistantCard.h"
#include "editor/PluginEditorHelp.h"
#include "editor/PluginEditorOverlays.h"
#include "panel/MfdChannelPanel.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_opengl/juce_opengl.h>

#include <functional>

class OrvaneProcessor;

// The interface size in percent with a step down and a step up; it lives outside the scaled
// interface so it keeps one physical size at every scale.
class ScaleStepper : public juce::Component
{
public:
    ScaleStepper();

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;

    // One step of 10 %, clamped to 50..150; reports only a real change.
    void step (int direction);

    static constexpr int minPercent = 50;
    static constexpr int maxPercent = 150;
    static constexpr int stepPercent = 10;

    std::function<void (int)> onChange;
    int percent = 100;
    SimpleButton downButton;
    SimpleButton upButton;
    juce::Rectangle<int> textArea;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScaleStepper)
};

// Watches every OpenGL context the editor is given. A software rasteriser (Mesa's llvmpipe or
// softpipe, for instance) draws the console several times slower than the framework's own
// renderer, because it composites the whole window on every frame: it is reported so the editor
// can draw without it.
class OpenGLRendererProbe : public juce::OpenGLRenderer,
                            private juce::AsyncUpdater
{
public:
    ~OpenGLRendererProbe() override;

    // Called on the message thread once a context turns out to be a software rasteriser.
    std::function<void()> onSoftwareRasteriser;

    // True for the renderer strings of the rasterisers that run on the CPU.
    static bool isSoftwareRasteriser (const juce::String& rendererName);

    void newOpenGLContextCreated() override;
    void renderOpenGL() override {}
    void openGLContextClosing() override {}

private:
    void handleAsyncUpdate() override;
};

// The plug-in window: the console and its cards in a 1000 x 1000 logical space under one scale
// transform, the first-open card, the 60 Hz refresh and the interface scale kept in the state.
class OrvaneEditor : public juce::AudioProcessorEditor,
                     private juce::Timer
{
public:
    explicit OrvaneEditor (OrvaneProcessor& processor);
    ~OrvaneEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    void applyScale (int percent);

    static constexpr int logicalSize = 1000;
    static constexpr int refreshHz = 60;
    static constexpr int tooltipDelayMs = 700;

    // Window side in pixels for a scale in percent (single precision, as the size is stored).
    static int sideForScale (int percent);

    int scalePercent = 100;
    OrvaneProcessor& orvaneProcessor; // "processor" is the base class's plain AudioProcessor&
    MfdChannelPanel channelPanel;
    ShortcutsModal shortcutsModal;
    HelpModal helpModal;
    WhatsNewModal whatsNewModal;
    WelcomeModal welcomeModal;
    AssistantCard assistantCard { orvaneProcessor };
    ScaleStepper scaleStepper;
    juce::TooltipWindow tooltipWindow;
    OpenGLRendererProbe openGLProbe;
    juce::OpenGLContext openGLContext;

private:
    void timerCallback() override;
    void showOverlay (juce::Component& overlay);
    void applyFirstOpenRule();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvaneEditor)
};
