#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

namespace orvane::render
{
/** The sample frames a file really holds, at most what its header declares: for WAV, RF64 and AIFF
    counted from where the audio data starts to the end of the file, for FLAC by decoding it. A file
    cut short (a copy that did not finish, a recorder that crashed) declares more than it holds; the
    framework's readers would pad the missing part with silence. -1 for a file this cannot follow. */
juce::int64 framesPresentInFile (const juce::File& file, juce::int64 declaredFrames);

/** True when both names lead to one file on disk (another path, a symbolic or a hard link). */
bool isSameFile (const juce::File& a, const juce::File& b);

/** Ctrl-C (and SIGTERM, SIGHUP where the system has them) set a flag instead of killing the
    process, so a render stops at the next block and every temporary output is removed on the way
    out. */
void installInterruptHandlers();
const std::atomic<bool>& interruptFlag();
bool interruptRequested();
constexpr int exitInterrupted = 130; // 128 + SIGINT, as shells report it
} // namespace orvane::render
