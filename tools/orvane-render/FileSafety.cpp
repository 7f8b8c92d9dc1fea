#include "FileSafety.h"

#include "common/FileIdentity.h"
#include "common/Interrupts.h"

#include <FLAC/stream_decoder.h>

namespace orvane::render
{
namespace
{
bool readTag (juce::InputStream& in, char (&tag)[5])
{
    tag[4] = 0;
    return in.read (tag, 4) == 4;
}

juce::int64 framesIn (juce::int64 dataStart, juce::int64 fileSize, juce::int64 bytesPerFrame, juce::int64 declaredFrames)
{
    if (bytesPerFrame <= 0 || dataStart < 0 || dataStart > fileSize)
        return -1;
    return std::min (declaredFrames, (fileSize - dataStart) / bytesPerFrame);
}

// RIFF and RF64 WAV: little-endian chunks after "WAVE"; the frame size is the format chunk's
// block alignment, which also covers samples in wider containers.
juce::int64 wavFrames (juce::InputStream& in, juce::int64 fileSize, juce::int64 declaredFrames)
{
    juce::int64 blockAlign = 0;
    for (;;)
    {
        char tag[5];
        if (! readTag (in, tag))
            return -1;
        const auto size = static_cast<juce::int64> (static_cast<juce::uint32> (in.readInt()));
        const auto payload = in.getPosition();
        if (std::strcmp (tag, "fmt ") == 0 && size >= 14)
        {
            in.skipNextBytes (12);
            blockAlign = static_cast<juce::uint16> (in.readShort());
        }
        else if (std::strcmp (tag, "data") == 0)
        {
            return framesIn (payload, fileSize, blockAlign, declaredFrames);
        }
        if (! in.setPosition (payload + size + (size & 1)) || in.getPosition() >= fileSize)
            return -1;
    }
}

// AIFF and AIFC: big-endian chunks after the form type; the sound data starts after the SSND
// chunk's offset and block-size words plus its offset.
juce::int64 aiffFrames (juce::InputStream& in, juce::int64 fileSize, juce::int64 declaredFrames)
{
    juce::int64 bytesPerFrame = 0;
    for (;;)
    {
        char tag[5];
        if (! readTag (in, tag))
            return -1;
        const auto size = static_cast<juce::int64> (static_cast<juce::uint32> (in.readIntBigEndian()));
        const auto payload = in.getPosition();
        if (std::strcmp (tag, "COMM") == 0 && size >= 8)
        {
            const int channels = in.readShortBigEndian();
            in.skipNextBytes (4);
            const int bits = in.readShortBigEndian();
            bytesPerFrame = static_cast<juce::int64> (channels) * ((bits + 7) / 8);
        }
        else if (std::strcmp (tag, "SSND") == 0 && size >= 8)
        {
            const auto offset = static_cast<juce::int64> (static_cast<juce::uint32> (in.readIntBigEndian()));
            return framesIn (payload + 8 + offset, fileSize, bytesPerFrame, declaredFrames);
        }
        if (! in.setPosition (payload + size + (size & 1)) || in.getPosition() >= fileSize)
            return -1;
    }
}
// FLAC says nothing about its length that a cut could contradict but the stream itself: decode
// it (quickly, without the checksum) and count the frames that come out whole.
struct FlacCount
{
    juce::int64 frames = 0;
};

FLAC__StreamDecoderWriteStatus countFlacFrame (const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                               const FLAC__int32* const*, void* data)
{
    static_cast<FlacCount*> (data)->frames += frame->header.blocksize;
    return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

void ignoreFlacMetadata (const FLAC__StreamDecoder*, const FLAC__StreamMetadata*, void*) {}
void ignoreFlacError (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void*) {}

juce::int64 flacFrames (const juce::File& file, juce::int64 declaredFrames)
{
    auto* decoder = FLAC__stream_decoder_new();
    if (decoder == nullptr)
        return -1;
    FlacCount count;
    juce::int64 frames = -1;
    if (FLAC__stream_decoder_init_file (decoder, file.getFullPathName().toRawUTF8(), countFlacFrame, ignoreFlacMetadata,
                                        ignoreFlacError, &count)
        == FLAC__STREAM_DECODER_INIT_STATUS_OK)
    {
        FLAC__stream_decoder_process_until_end_of_stream (decoder);
        frames = std::min (declaredFrames, count.frames);
        FLAC__stream_decoder_finish (decoder);
    }
    FLAC__stream_decoder_delete (decoder);
    return frames;
}
} // namespace

juce::int64 framesPresentInFile (const juce::File& file, juce::int64 declaredFrames)
{
    juce::FileInputStream in (file);
    if (! in.openedOk())
        return -1;

    const auto fileSize = in.getTotalLength();
    char form[5], type[5];
    if (! readTag (in, form))
        return -1;
    if (std::strcmp (form, "fLaC") == 0)
        return flacFrames (file, declaredFrames);
    in.skipNextBytes (4);
    if (! readTag (in, type))
        return -1;

    if ((std::strcmp (form, "RIFF") == 0 || std::strcmp (form, "RF64") == 0) && std::strcmp (type, "WAVE") == 0)
        return wavFrames (in, fileSize, declaredFrames);
    if (std::strcmp (form, "FORM") == 0 && (std::strcmp (type, "AIFF") == 0 || std::strcmp (type, "AIFC") == 0))
        return aiffFrames (in, fileSize, declaredFrames);
    return -1;
}

bool isSameFile (const juce::File& a, const juce::File& b)
{
    const auto path = [] (const juce::File& f) { return std::filesystem::u8path (f.getFullPathName().toRawUTF8()); };
    return tools::isSameFile (path (a), path (b));
}

void installInterruptHandlers()
{
    tools::installInterruptHandlers();
}

const std::atomic<bool>& interruptFlag()
{
    return tools::interruptFlag();
}

bool interruptRequested()
{
    return tools::interruptFlag().load();
}
} // namespace orvane::render
