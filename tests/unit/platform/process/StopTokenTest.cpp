// What a stop token says for each of what it can ask, with each of its stops set alone: the
// program's stop in a child process, since nothing clears it.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include <gtest/gtest.h>

#include "platform/process/StopToken.h"

TEST(StopToken, SaysStopForWhatItAsksAndNothingElse)
{
    ASSERT_FALSE(ProgramStopRequested());
    std::atomic<bool> caller{false};
    std::atomic<bool> own{false};
    struct Source : StopSource
    {
        bool StopRequested() const override { return m_bSays; }
        bool m_bSays = false;
    } source;
    // Whether it says stop with the caller's flag set, the own flag, the source, the program's stop.
    const struct
    {
        const char* name;
        StopToken token;
        bool bAsks, bCaller, bOwn, bSource, bProgram;
    } cases[] = {
        {"none", StopToken(), false, false, false, false, false},
        {"the caller's flag", StopToken(caller), true, true, false, false, false},
        {"the program", StopToken::Program(), true, false, false, false, true},
        {"the caller's flag and the program", StopToken(caller).AndProgram(), true, true, false, false, true},
        {"two flags", StopToken(caller).And(own), true, true, true, false, false},
        {"a second flag after the program", StopToken::Program().And(own), true, false, true, false, true},
        {"a source", StopToken(source), true, false, false, true, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.token.AsksAnything(), c.bAsks);
        EXPECT_FALSE(c.token.StopRequested());
        // A copy asks the same flags.
        const StopToken copy = c.token;
        caller = true;
        EXPECT_EQ(copy.StopRequested(), c.bCaller);
        caller = false;
        own = true;
        EXPECT_EQ(copy.StopRequested(), c.bOwn);
        own = false;
        source.m_bSays = true;
        EXPECT_EQ(copy.StopRequested(), c.bSource);
        source.m_bSays = false;
    }

    EXPECT_THROW((void)StopToken(caller).And(own).And(caller), std::logic_error);

    const auto wrongWithTheProgramStopped = [&] {
        RequestProgramStop();
        int nWrong = 0;
        for (const auto& c : cases)
            if (c.token.StopRequested() != c.bProgram)
            {
                std::fprintf(stderr, "wrong: %s\n", c.name);
                ++nWrong;
            }
        return nWrong;
    };
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(wrongWithTheProgramStopped()), ::testing::ExitedWithCode(0), "^$");
}
