#include "RowLock.h"

#if ! JUCE_WINDOWS
    #include <fcntl.h>
    #include <sys/file.h>
    #include <unistd.h>
#endif

namespace orvane::render
{
juce::File RowLock::lockFile (const juce::File& output)
{
    return output.getSiblingFile ("." + output.getFileName() + ".orvane-lock");
}

std::unique_ptr<RowLock> RowLock::acquire (const juce::File& output)
{
    const auto file = lockFile (output);
#if JUCE_WINDOWS
    return std::unique_ptr<RowLock> (new RowLock (file, -1));
#else
    const int descriptor = ::open (file.getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (descriptor < 0)
        return std::unique_ptr<RowLock> (new RowLock ({}, -1)); // an unwritable folder fails the row later, with its reason
    if (::flock (descriptor, LOCK_EX | LOCK_NB) != 0)
    {
        ::close (descriptor);
        return nullptr;
    }
    return std::unique_ptr<RowLock> (new RowLock (file, descriptor));
#endif
}

RowLock::~RowLock()
{
#if ! JUCE_WINDOWS
    if (descriptor >= 0)
    {
        // Removed while still held: a run that opened it before now finds it held and leaves the row.
        file.deleteFile();
        ::close (descriptor);
    }
#endif
}
} // namespace orvane::render
