#include "ScratchDirectory.h"
#include "common/ResidentMemory.h"

#include <gtest/gtest.h>

#include <vector>

namespace orvane::test
{
namespace
{
constexpr double mib = 1024.0 * 1024.0;

// Touching a known amount of fresh memory must show up as that much more resident memory: a
// figure in pages, in the wrong unit or a constant would not.
TEST (ResidentMemory, MeasuresThisProcessAndFollowsWhatItTouches)
{
    const auto before = tools::residentMemory();
    ASSERT_TRUE (before.bytes.has_value()) << before.error;
    EXPECT_GT (*before.bytes, 1024u * 1024u);

    constexpr std::size_t touched = 64 * 1024 * 1024;
    std::vector<char> block (touched, 1);
    const auto after = tools::residentMemory();
    ASSERT_TRUE (after.bytes.has_value()) << after.error;
    const double grownMiB = (static_cast<double> (*after.bytes) - static_cast<double> (*before.bytes)) / mib;
    EXPECT_GT (grownMiB, 56.0);
    EXPECT_LT (grownMiB, 80.0);
    EXPECT_EQ (block[touched / 2], 1);
}

TEST (ResidentMemory, AStatmFileThatSaysNothingIsAnErrorNotZero)
{
    ScratchDirectory scratch;
    const struct
    {
        const char* contents;
        std::uint64_t pageSize;
        std::uint64_t bytes; // 0: no figure expected
    } cases[] = {
        { "5120 1234 300 2 0 900 0\n", 4096, 1234u * 4096u },
        { "5120 1234 300 2 0 900 0\n", 16384, 1234u * 16384u },
        { "", 4096, 0 },
        { "5120\n", 4096, 0 },
        { "size resident\n", 4096, 0 },
        { "5120 0 0 0 0 0 0\n", 4096, 0 },
        { "5120 -3 0 0 0 0 0\n", 4096, 0 },
        { "5120 1234 300 2 0 900 0\n", 0, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string ("'") + c.contents + "' with pages of " + std::to_string (c.pageSize));
        const auto path = scratch.write ("statm", c.contents).string();
        const auto read = tools::residentMemoryFromStatm (path, c.pageSize);
        if (c.bytes == 0)
        {
            EXPECT_FALSE (read.bytes.has_value());
            EXPECT_FALSE (read.error.empty());
        }
        else
        {
            ASSERT_TRUE (read.bytes.has_value()) << read.error;
            EXPECT_EQ (*read.bytes, c.bytes);
        }
    }

    const auto missing = tools::residentMemoryFromStatm ((scratch / "nothing").string(), 4096);
    EXPECT_FALSE (missing.bytes.has_value());
    EXPECT_NE (missing.error.find ("cannot open"), std::string::npos) << missing.error;
}
} // namespace
} // namespace orvane::test
