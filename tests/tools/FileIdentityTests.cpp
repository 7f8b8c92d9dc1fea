#include "ScratchDirectory.h"
#include "common/FileIdentity.h"

#include <gtest/gtest.h>

namespace orvane::test
{
namespace
{
namespace fs = std::filesystem;

TEST (FileIdentity, OneFileUnderAnyNameIsTheSameAndNothingElseIs)
{
    ScratchDirectory scratch;
    const auto input = scratch.write ("in.wav", "RIFF");
    const auto twin = scratch.write ("twin.wav", "RIFF"); // same bytes, another file
    fs::create_directory (scratch / "sub");
    fs::create_symlink (input, scratch / "link.wav");
    fs::create_hard_link (input, scratch / "hard.wav");

    const struct
    {
        fs::path other;
        bool same;
    } cases[] = {
        { input, true },
        { scratch / "sub" / ".." / "in.wav", true },
        { fs::relative (input, fs::current_path()), true },
        { scratch / "link.wav", true },
        { scratch / "hard.wav", true },
        { twin, false },
        { scratch / "missing.wav", false },
        { scratch / "sub", false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.other.string());
        EXPECT_EQ (tools::isSameFile (input, c.other), c.same);
        EXPECT_EQ (tools::isSameFile (c.other, input), c.same);
    }
    EXPECT_FALSE (tools::isSameFile (scratch / "missing.wav", scratch / "missing.wav"))
        << "a path that leads nowhere is not a file the output could overwrite";
}
} // namespace
} // namespace orvane::test
