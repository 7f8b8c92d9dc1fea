#pragma once

#include <juce_core/juce_core.h>

/** Who makes the plug-in and where it lives: the project an LV2 host shows as its author. */
struct Lv2Project
{
    juce::String uri;            // also its home page
    juce::String name;
    juce::String summary;
    juce::String licence;        // a licence URI
    juce::String version;
    juce::String vendor;
    juce::String vendorWebsite;
    juce::String vendorEmail;    // a plain address; written as a mailto: URI
};

/** The framework's dsp.ttl with what the LV2 vocabularies do not allow taken out: port properties
    on parameters (lv2:portProperty applies to ports only), and the maintainer and release on the
    plug-in (DOAP allows them on a project only; they move to an lv2:project described here).
    Text already tidied comes back unchanged. */
juce::String tidyPluginTurtle (const juce::String& dsp, const juce::String& pluginUri, const Lv2Project& project);

/** The framework's ui.ttl with its features and extension data each in their own list:
    ui:noUserResize is a host feature, not extension data, and opts:interface is extension data,
    not a feature. */
juce::String tidyUiTurtle (const juce::String& ui);

/** Applies both to BUNDLE/dsp.ttl and BUNDLE/ui.ttl (the latter only when present). */
bool tidyLv2Bundle (const juce::File& bundle, const juce::String& pluginUri, const Lv2Project& project);
