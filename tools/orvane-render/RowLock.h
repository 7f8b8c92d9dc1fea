#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace orvane::render
{
/** Keeps a second run of the same shard (a scheduler's retry while the first still runs) off a row
    that is being rendered: an advisory lock on a hidden file beside the output (".NAME.orvane-lock"),
    which the system releases when the process ends however it ends, so a killed run never blocks the
    next one. Removed when the row is done. Without such locks (Windows here) it always succeeds. */
class RowLock
{
public:
    /** nullptr when another process holds the row. */
    static std::unique_ptr<RowLock> acquire (const juce::File& output);
    ~RowLock();

    static juce::File lockFile (const juce::File& output);

private:
    RowLock (juce::File f, int d) : file (std::move (f)), descriptor (d) {}
    juce::File file;
    int descriptor = -1;

    JUCE_DECLARE_NON_COPYABLE (RowLock)
};
} // namespace orvane::render
