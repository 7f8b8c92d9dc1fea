#include "common/Terminal.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <sys/ioctl.h>
#include <unistd.h>

namespace orvane::test
{
namespace
{
struct CloseFile
{
    void operator() (std::FILE* f) const { std::fclose (f); }
};
using FilePtr = std::unique_ptr<std::FILE, CloseFile>;

TEST (Terminal, AFileIsNoTerminalAndGetsTheFallbackWidth)
{
    FilePtr file (std::tmpfile());
    ASSERT_NE (file, nullptr);
    EXPECT_FALSE (tools::isTerminal (file.get()));
    EXPECT_FALSE (tools::terminalColumns (file.get()).has_value());
    EXPECT_EQ (tools::redrawnLineWidth (file.get()), 79);
    EXPECT_EQ (tools::redrawnLineWidth (file.get(), 50), 50);
}

// A pseudo-terminal stands in for the user's window, with whatever size it is given.
TEST (Terminal, TheLineFitsTheTerminalUnlessItsWidthIsImplausible)
{
    const int master = posix_openpt (O_RDWR | O_NOCTTY);
    ASSERT_GE (master, 0);
    ASSERT_EQ (grantpt (master), 0);
    ASSERT_EQ (unlockpt (master), 0);
    FilePtr terminal (std::fopen (ptsname (master), "w"));
    ASSERT_NE (terminal, nullptr);
    EXPECT_TRUE (tools::isTerminal (terminal.get()));

    const struct
    {
        unsigned short columns;
        int width;
    } cases[] = {
        { 0, 79 },   // a terminal that does not know its size
        { 20, 79 },  // too narrow to be believed
        { 21, 20 },
        { 80, 79 },
        { 300, 299 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.columns);
        winsize size {};
        size.ws_col = c.columns;
        size.ws_row = 24;
        ASSERT_EQ (ioctl (master, TIOCSWINSZ, &size), 0);
        EXPECT_EQ (tools::redrawnLineWidth (terminal.get()), c.width);
    }
    terminal.reset();
    close (master);
}
} // namespace
} // namespace orvane::test
