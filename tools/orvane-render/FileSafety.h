#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

namespace orvane::render
{
/** The sample frames a PCM file (WAV, RF64, AIFF) really holds, counted from where its audio data
    starts to the end of the file, at most what its header declares. A file cut short (a copy that
    did not finish, a recorder that crashed) declares more than it holds; the framework's readers
    would pad the missing part with silence. -1 for formats that do not tell (FLAC) or a header
    this cannot follow. */
juce::int64 framesPresentInFile (const juce::File& file, juce::int64 declaredFrames);

/** True when both names lead to one file on disk (another path, a symbolic or a hard link). */
bool isSameFile (const juce::File& a, const juce::File& b);

/** Ctrl-C (and SIGTERM, SIGHUP) set a flag instead of killing the process, so a render stops at
    the next block and every temporary output is removed on the way out. */
void installInterruptHandlers();
const std::atomic<bool>& interruptFlag();
bool interruptRequested();
constexpr int exitInterrupted = 130; // 128 + SIGINT, as shells report it
} // namespace orvane::render
