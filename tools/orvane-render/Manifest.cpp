#include "Manifest.h"

#include "HostedPlugin.h"
#include "analysis/Proposal.h"

#include <map>
#include <string>
#include <tuple>

namespace orvane::render
{
const char* const manifestColumns[7] = { "input", "output", "preset", "state", "set", "target_lufs", "assist" };

namespace
{
// Bounds that keep a damaged or hostile file from costing more than a clean catalogue would.
constexpr juce::int64 largestManifestBytes = 64 * 1024 * 1024;
constexpr size_t longestCellBytes = 4096;
constexpr size_t mostRows = 1000000;
constexpr double lowestTargetLufs = -70.0, highestTargetLufs = 0.0;

struct Record
{
    int line = 0;
    std::vector<std::string> cells;
    std::string error; // the record could not be read as CSV
};

bool isBlank (char c) noexcept { return c == ' ' || c == '\t'; }

class CsvReader
{
public:
    explicit CsvReader (const std::string& t) : text (t) {}

    bool atEnd() const noexcept { return pos >= text.size(); }

    Record next()
    {
        Record record;
        record.line = line;
        for (;;)
        {
            std::string cell;
            readCell (cell, record);
            record.cells.push_back (std::move (cell));
            if (! record.error.empty())
            {
                skipLine();
                return record;
            }
            if (pos < text.size() && text[pos] == ',')
            {
                ++pos;
                continue;
            }
            endLine();
            return record;
        }
    }

private:
    void readCell (std::string& cell, Record& record)
    {
        while (pos < text.size() && isBlank (text[pos]))
            ++pos;
        if (pos < text.size() && text[pos] == '"')
        {
            ++pos;
            for (;;)
            {
                if (pos >= text.size())
                {
                    record.error = "a quoted cell is not closed before the end of the file";
                    return;
                }
                const char c = text[pos++];
                if (c == '"')
                {
                    if (pos < text.size() && text[pos] == '"')
                    {
                        cell += '"';
                        ++pos;
                        continue;
                    }
                    break;
                }
                if (c == '\n')
                    ++line;
                cell += c;
            }
            while (pos < text.size() && isBlank (text[pos]))
                ++pos;
            if (pos < text.size() && text[pos] != ',' && text[pos] != '\n' && text[pos] != '\r')
                record.error = "text after a quoted cell's closing quote";
        }
        else
        {
            while (pos < text.size() && text[pos] != ',' && text[pos] != '\n' && text[pos] != '\r')
            {
                if (text[pos] == '"')
                {
                    record.error = "a quote inside an unquoted cell (quote the whole cell and double the quote)";
                    return;
                }
                cell += text[pos++];
            }
            while (! cell.empty() && isBlank (cell.back()))
                cell.pop_back();
        }
        if (cell.size() > longestCellBytes && record.error.empty())
            record.error = "a cell longer than " + std::to_string (longestCellBytes) + " bytes";
    }

    void endLine()
    {
        if (pos < text.size() && text[pos] == '\r')
            ++pos;
        if (pos < text.size() && text[pos] == '\n')
        {
            ++pos;
            ++line;
        }
    }

    void skipLine()
    {
        while (pos < text.size() && text[pos] != '\n')
            ++pos;
        endLine();
    }

    const std::string& text;
    size_t pos = 0;
    int line = 1;
};

bool isBlankRecord (const Record& r) { return r.error.empty() && r.cells.size() == 1 && r.cells[0].empty(); }

// A path cell is a path and nothing else: no control characters, no home-folder shorthand that
// would quietly point somewhere the manifest does not show.
juce::String checkPath (const juce::String& cell, const char* column)
{
    for (auto p = cell.getCharPointer(); ! p.isEmpty(); ++p)
        if (*p < 0x20 || *p == 0x7f)
            return juce::String (column) + ": a control character in the path";
    if (cell.startsWithChar ('~'))
        return juce::String (column) + ": '" + cell + "' starts with '~', which is not expanded; write the full path";
    return {};
}

bool isParameterId (const juce::String& id)
{
    return id.isNotEmpty() && id.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_.");
}
} // namespace

std::optional<Shard> parseShard (const juce::String& text)
{
    const auto index = text.upToFirstOccurrenceOf ("/", false, false).trim();
    const auto count = text.fromFirstOccurrenceOf ("/", false, false).trim();
    constexpr int mostShards = 1000000;
    if (! text.contains ("/") || ! index.containsOnly ("0123456789") || ! count.containsOnly ("0123456789") ||
        index.isEmpty() || count.isEmpty() || index.length() > 7 || count.length() > 7)
        return std::nullopt;
    Shard shard { index.getIntValue(), count.getIntValue() };
    if (shard.count < 1 || shard.count > mostShards || shard.index >= shard.count)
        return std::nullopt;
    return shard;
}

Manifest parseManifest (const juce::String& source, const juce::File& folder)
{
    Manifest manifest;
    auto fail = [&manifest] (int line, const juce::String& message) { manifest.errors.push_back ({ line, message }); };

    // A byte-order mark is no part of the first column's name.
    const auto text = (source.startsWithChar (0xfeff) ? source.substring (1) : source).toStdString();
    CsvReader reader (text);

    Record header;
    while (! reader.atEnd())
    {
        header = reader.next();
        if (! isBlankRecord (header))
            break;
    }
    if (header.cells.empty() || isBlankRecord (header))
    {
        fail (1, "the manifest is empty; its first line names the columns (input,output,...)");
        return manifest;
    }
    if (! header.error.empty())
    {
        fail (header.line, header.error);
        return manifest;
    }

    // Where each known column sits, -1 when absent.
    std::map<juce::String, int> column;
    for (size_t i = 0; i < header.cells.size(); ++i)
    {
        const auto name = juce::String (header.cells[i]).trim().toLowerCase();
        bool known = false;
        for (const auto* c : manifestColumns)
            known = known || name == c;
        if (! known)
            fail (header.line,
                  "unknown column '" + name + "' (columns: input, output, preset, state, set, target_lufs, assist)");
        else if (column.count (name) > 0)
            fail (header.line, "column '" + name + "' named twice");
        else
            column[name] = static_cast<int> (i);
    }
    for (const auto* required : { "input", "output" })
        if (column.count (required) == 0)
            fail (header.line, juce::String ("no '") + required + "' column");
    if (! manifest.errors.empty())
        return manifest;

    auto cellOf = [&column] (const Record& r, const char* name) -> juce::String
    {
        const auto found = column.find (name);
        return found == column.end() ? juce::String()
                                     : juce::String::fromUTF8 (r.cells[static_cast<size_t> (found->second)].c_str());
    };

    while (! reader.atEnd())
    {
        const auto record = reader.next();
        if (isBlankRecord (record))
            continue;
        if (manifest.rows.size() >= mostRows)
        {
            fail (record.line, "more than " + juce::String (static_cast<int> (mostRows)) + " rows; split the manifest");
            break;
        }
        if (! record.error.empty())
        {
            fail (record.line, record.error);
            continue;
        }
        if (record.cells.size() != header.cells.size())
        {
            fail (record.line, juce::String (static_cast<int> (record.cells.size())) +
                                   " cells where the header names " +
                                   juce::String (static_cast<int> (header.cells.size())));
            continue;
        }

        ManifestRow row;
        row.line = record.line;
        row.index = static_cast<int> (manifest.rows.size());
        juce::StringArray problems;

        const auto input = cellOf (record, "input"), output = cellOf (record, "output");
        for (const auto& [cell, name, file] :
             { std::tuple { input, "input", &row.input }, std::tuple { output, "output", &row.output } })
        {
            if (cell.isEmpty())
                problems.add (juce::String ("no ") + name);
            else if (const auto bad = checkPath (cell, name); bad.isNotEmpty())
                problems.add (bad);
            else
                *file = folder.getChildFile (cell);
        }

        row.preset = cellOf (record, "preset");
        if (const auto state = cellOf (record, "state"); state.isNotEmpty())
        {
            if (const auto bad = checkPath (state, "state"); bad.isNotEmpty())
                problems.add (bad);
            else
                row.state = folder.getChildFile (state);
        }
        if (row.preset.isNotEmpty() && cellOf (record, "state").isNotEmpty())
            problems.add ("preset and state both choose the starting state; give one");

        for (const auto& setting : juce::StringArray::fromTokens (cellOf (record, "set"), " \t\r\n", ""))
        {
            if (setting.isEmpty())
                continue;
            const auto id = setting.upToFirstOccurrenceOf ("=", false, false);
            const auto value = setting.fromFirstOccurrenceOf ("=", false, false);
            double number = 0.0;
            if (! setting.contains ("=") || ! isParameterId (id))
                problems.add ("set: '" + setting + "' is not ID=VALUE");
            else if (! parseNumber (value, number))
                problems.add ("set: " + setting + ": '" + value + "' is not a number");
            else
                row.settings.add (setting);
        }

        if (const auto target = cellOf (record, "target_lufs"); target.isNotEmpty())
        {
            double lufs = 0.0;
            if (! parseNumber (target, lufs) || lufs < lowestTargetLufs || lufs > highestTargetLufs)
                problems.add ("target_lufs: '" + target + "' is not a loudness from -70 to 0 LUFS");
            else
                row.targetLufs = lufs;
        }

        if (const auto assist = cellOf (record, "assist").toLowerCase(); assist.isNotEmpty())
        {
            const auto intent = zav::orvane::intentFromName (assist.toStdString());
            if (! intent)
                problems.add ("assist: no intent '" + assist + "' (streaming, loud or dynamic)");
            else if (*intent == zav::orvane::AssistIntent::reference)
                problems.add ("assist: 'reference' needs a reference track, which a manifest row cannot name");
            else
                row.assist = assist;
        }

        for (const auto& p : problems)
            fail (record.line, p);
        manifest.rows.push_back (row);
    }

    if (manifest.rows.empty() && manifest.errors.empty())
        fail (header.line, "no rows after the header");
    std::stable_sort (manifest.errors.begin(), manifest.errors.end(),
                      [] (const ManifestError& a, const ManifestError& b) { return a.line < b.line; });
    return manifest;
}

Manifest readManifest (const juce::File& file)
{
    Manifest manifest;
    if (! file.existsAsFile())
    {
        manifest.file = file;
        manifest.errors.push_back ({ 0, "no such file" });
        return manifest;
    }
    if (file.getSize() > largestManifestBytes)
    {
        manifest.file = file;
        manifest.errors.push_back (
            { 0, "larger than " + juce::String (largestManifestBytes / (1024 * 1024)) + " MB; split it" });
        return manifest;
    }
    juce::MemoryBlock bytes;
    if (! file.loadFileAsData (bytes))
    {
        manifest.file = file;
        manifest.errors.push_back ({ 0, "cannot be read" });
        return manifest;
    }
    auto* data = static_cast<const char*> (bytes.getData());
    auto size = bytes.getSize();
    if (size >= 3 && std::memcmp (data, "\xef\xbb\xbf", 3) == 0)
    {
        data += 3;
        size -= 3;
    }
    if (! juce::CharPointer_UTF8::isValidString (data, static_cast<int> (size)) ||
        std::memchr (data, 0, size) != nullptr)
    {
        manifest.file = file;
        manifest.errors.push_back ({ 0, "not UTF-8 text" });
        return manifest;
    }
    manifest = parseManifest (juce::String::fromUTF8 (data, static_cast<int> (size)), file.getParentDirectory());
    manifest.file = file;
    return manifest;
}
} // namespace orvane::render
