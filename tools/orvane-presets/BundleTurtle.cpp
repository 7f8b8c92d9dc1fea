/*
 * Rewrites the Turtle files the framework writes into an LV2 bundle so they fit the LV2
 * vocabularies. tidyPluginTurtle works on the dsp.ttl text with regular expressions and string
 * insertion. It drops enumeration port properties written one tab in. When it finds the plug-in
 * subject and no project link is present yet, it also removes the maintainer and release blocks,
 * links the plug-in to a project and appends a description of that project built by projectTurtle.
 * tidyUiTurtle takes one object out of each of two lists through removeListObject, and
 * tidyLv2Bundle loads each file, applies its transform and writes only when the text changed.
 */
#include "BundleTurtle.h"

#include <regex>

namespace
{
juce::String turtleString (const juce::String& text)
{
    return "\"" + text.replace ("\\", "\\\\").replace ("\"", "\\\"") + "\"";
}

// Takes OBJECT out of the object list of "\tPREDICATE\n\t\tA ,\n\t\tB ;\n", the layout the
// framework writes its lists in. A list of one is left alone: emptying it would break the statement.
juce::String removeListObject (const juce::String& text, const juce::String& predicate, const juce::String& object)
{
    // The trailing newline is dropped before splitting so that fromLines yields no empty last
    // line; it is put back on return.
    const auto endsWithNewLine = text.endsWith ("\n");
    auto lines = juce::StringArray::fromLines (endsWithNewLine ? text.dropLastCharacters (1) : text);
    // The predicate must stand alone on its line after one tab; any other layout leaves the text
    // untouched.
    const auto start = lines.indexOf ("\t" + predicate);
    if (start < 0)
        return text;

    juce::StringArray items;
    juce::String terminator;
    // Collects the two-tab lines after the predicate; the terminator test in the condition ends
    // the loop right after the line that ends in ';' or '.'.
    auto end = start + 1;
    while (end < lines.size() && lines[end].startsWith ("\t\t") && terminator.isEmpty())
    {
        auto item = lines[end++].trim();
        // A separator and the space before it are stripped, so "\t\tui:noUserResize ," gives the
        // item "ui:noUserResize"; a line with no separator is kept whole.
        const auto last = item.getLastCharacter();
        if (last == ';' || last == '.')
            terminator = juce::String::charToString (last);
        if (last == ',' || last == ';' || last == '.')
            item = item.dropLastCharacters (1).trimEnd();
        items.add (item);
    }
    // The text is returned unchanged when the two-tab lines ran out before a terminator, when the
    // list has one item, or when the object is not in it.
    if (terminator.isEmpty() || items.size() < 2 || ! items.contains (object))
        return text;

    // removeString drops every entry equal to the object, not just the first.
    items.removeString (object);
    // The old item lines are replaced by the remaining items. Each gets " ," except the last,
    // which takes the saved terminator: A , B , C ; without B becomes "\t\tA ," and "\t\tC ;".
    lines.removeRange (start + 1, end - start - 1);
    for (int i = 0; i < items.size(); ++i)
        lines.insert (start + 1 + i, "\t\t" + items[i] + " " + (i + 1 < items.size() ? juce::String (",") : terminator));
    return lines.joinIntoString ("\n") + (endsWithNewLine ? "\n" : "");
}

// Builds a separate statement for the project, whose URI doubles as its home page. Names go
// through turtleString, while URIs are written raw in angle brackets. The vendor's home page and
// mailbox lines are written only when they are not empty. The leading newline leaves a blank line
// before the prefixes once the text is appended.
juce::String projectTurtle (const Lv2Project& project)
{
    juce::String ttl;
    ttl << "\n@prefix doap:  <http://usefulinc.com/ns/doap#> .\n"
           "@prefix foaf:  <http://xmlns.com/foaf/0.1/> .\n\n"
        << "<" << project.uri << ">\n"
        << "\ta doap:Project ;\n"
        << "\tdoap:name " << turtleString (project.name) << " ;\n"
        << "\tdoap:shortdesc " << turtleString (project.summary) << " ;\n"
        << "\tdoap:homepage <" << project.uri << "> ;\n"
        << "\tdoap:license <" << project.licence << "> ;\n"
        << "\tdoap:maintainer [\n"
        << "\t\ta foaf:Organization ;\n"
        << "\t\tfoaf:name " << turtleString (project.vendor) << " ;\n";
    if (project.vendorWebsite.isNotEmpty())
        ttl << "\t\tfoaf:homepage <" << project.vendorWebsite << "> ;\n";
    if (project.vendorEmail.isNotEmpty())
        ttl << "\t\tfoaf:mbox <mailto:" << project.vendorEmail << "> ;\n";
    ttl << "\t] ;\n"
        << "\tdoap:release [\n"
        << "\t\ta doap:Version ;\n"
        << "\t\tdoap:revision " << turtleString (project.version) << " ;\n"
        << "\t] .\n";
    return ttl;
}
} // namespace

juce::String tidyPluginTurtle (const juce::String& dsp, const juce::String& pluginUri, const Lv2Project& project)
{
    // Works on a std::string so that std::regex can be used; the text is converted back from UTF-8
    // at the end.
    auto text = dsp.toStdString();

    // Parameters are written one statement each, their properties one tab in; ports sit deeper.
    text = std::regex_replace (text, std::regex ("\n\tlv2:portProperty lv2:enumeration[^\n]*"), "");

    // The project link is both the text inserted and the marker that the file was already tidied,
    // which is why a second run changes nothing here.
    const auto projectLink = "\tlv2:project <" + project.uri.toStdString() + "> ;\n";
    const auto subject = "<" + pluginUri.toStdString() + ">\n";
    const auto subjectAt = text.find (subject);
    // The subject must appear as "<uri>" followed directly by a newline; if it is not found, only
    // the port properties are removed.
    if (subjectAt != std::string::npos && text.find (projectLink) == std::string::npos)
    {
        // Each pattern match runs from "doap:maintainer [" or "doap:release [" up to the first
        // closing bracket and the " ;" line end.
        text = std::regex_replace (text, std::regex ("\tdoap:(maintainer|release) \\[[^\\]]*\\] ;\n"), "");
        // Inserted right after the subject line, so the project link and licence become the first
        // predicates of the plug-in statement.
        text.insert (subjectAt + subject.size(),
                     projectLink + "\tdoap:license <" + project.licence.toStdString() + "> ;\n");
        // Makes sure the appended project statement starts on a line of its own.
        if (text.back() != '\n')
            text += '\n';
        text += projectTurtle (project).toStdString();
    }
    return juce::String (juce::CharPointer_UTF8 (text.c_str()));
}

juce::String tidyUiTurtle (const juce::String& ui)
{
    // Two independent passes. Each returns its input unchanged when its list does not qualify, so
    // ui.ttl that is already tidy is not rewritten.
    return removeListObject (removeListObject (ui, "lv2:extensionData", "ui:noUserResize"),
                             "lv2:optionalFeature", "opts:interface");
}

bool tidyLv2Bundle (const juce::File& bundle, const juce::String& pluginUri, const Lv2Project& project)
{
    // Returns true without writing when the transform changed nothing. Otherwise the result of the
    // write decides, with lines ended by "\n".
    const auto tidy = [] (const juce::File& file, auto&& transform)
    {
        const auto before = file.loadFileAsString();
        const auto after = transform (before);
        return after == before || file.replaceWithText (after, false, false, "\n");
    };

    const auto dsp = bundle.getChildFile ("dsp.ttl");
    // A bundle without dsp.ttl counts as a failure, whereas ui.ttl is optional.
    if (! dsp.existsAsFile())
        return false;
    if (! tidy (dsp, [&] (const juce::String& text) { return tidyPluginTurtle (text, pluginUri, project); }))
        return false;

    const auto ui = bundle.getChildFile ("ui.ttl");
    return ! ui.existsAsFile() || tidy (ui, [] (const juce::String& text) { return tidyUiTurtle (text); });
}
