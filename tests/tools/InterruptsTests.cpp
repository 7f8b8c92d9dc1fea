#include "common/Interrupts.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace orvane::test
{
namespace
{
// Each signal goes to a child of its own: the flag is one-way, and a signal without a handler ends
// the child, which the parent sees.
TEST (Interrupts, EachStopSignalSetsTheFlagInsteadOfEndingTheProcess)
{
    for (const int signal : { SIGINT, SIGTERM, SIGHUP })
    {
        SCOPED_TRACE (strsignal (signal));
        const pid_t child = fork();
        ASSERT_GE (child, 0);
        if (child == 0)
        {
            const bool before = tools::interruptFlag().load();
            tools::installInterruptHandlers();
            raise (signal);
            _exit (! before && tools::interruptFlag().load() ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ (waitpid (child, &status, 0), child);
        ASSERT_TRUE (WIFEXITED (status)) << "ended by signal " << (WIFSIGNALED (status) ? WTERMSIG (status) : 0);
        EXPECT_EQ (WEXITSTATUS (status), 0) << "the flag was not set";
    }
}
} // namespace
} // namespace orvane::test
