/*
 * Runs real shell scripts and checks what RunProcess and StartQuietProcess make of them.
 * RunProcess returns once the program is done, with its exit code and its output, separate or
 * merged. StartQuietProcess only hands back a process id, which the test then passes to
 * ReapIfEnded or EndChild. A start that fails is told by an errno value in both. The scripts live
 * in a temporary folder made by each test that needs them.
 */
#include <cerrno>
#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <filesystem>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/process/ProcessRunner.h"
#include "support/ScopedEnvironment.h"
#include "support/TempFolder.h"

namespace
{
void WriteScript(const std::string& path, const std::string& text)
{
    WriteAllBytes(path, "#!/bin/sh\n" + text + "\n");
    // A failed ASSERT here leaves only this helper; the calling test goes on.
    ASSERT_EQ(0, ::chmod(path.c_str(), 0755));
}

TEST(ProcessRunner, SeparateStreamsAreKeptApartAndAFullErrorStreamDoesNotBlockTheOutput)
{
    // Far more on standard error than a pipe holds, written before the output line.
    const ProcessRun run = RunProcess(
        {"/bin/sh", "-c", "head -c 300000 /dev/zero | tr '\\000' e >&2; echo out; echo ' tail ' >&2; exit 4"},
        ProgramLookup::AsGiven, ProcessOutput::Separate);
    ASSERT_TRUE(run.m_bStarted) << run.m_nErrno;
    EXPECT_EQ(4, run.m_nExitCode);
    EXPECT_EQ("out\n", run.m_strOutput);
    // Of the 300000 bytes written only the first 65536 are kept. The rest is still read, or the
    // child would block before its echo; " tail " falls beyond the limit.
    EXPECT_EQ(64u * 1024u, run.m_strError.length());
    EXPECT_EQ(wxString(64 * 1024, 'e'), run.m_strError);

    // Merged output keeps the order of writing across both streams, and the error text stays
    // empty.
    const ProcessRun merged =
        RunProcess({"/bin/sh", "-c", "echo one; echo two >&2; echo three"}, ProgramLookup::AsGiven, ProcessOutput::Merged);
    EXPECT_EQ("one\ntwo\nthree\n", merged.m_strOutput);
    EXPECT_EQ("", merged.m_strError);
}

TEST(ProcessRunner, APathLookupUsesOnlyAbsoluteFoldersOfThePath)
{
    TempFolder temp;
    ASSERT_TRUE(temp.IsMade());
    ASSERT_EQ(0, ::mkdir(temp.Path("abs").c_str(), 0700));
    ASSERT_EQ(0, ::mkdir(temp.Path("rel").c_str(), 0700));
    WriteScript(temp.Path("abs/tqb-probe"), "echo absolute");
    WriteScript(temp.Path("rel/tqb-probe"), "echo relative");
    WriteScript(temp.Path("rel/tqb-only-relative"), "echo relative");
    WriteAllBytes(temp.Path("abs/tqb-not-executable"), "#!/bin/sh\n");
    ASSERT_EQ(0, ::chmod(temp.Path("abs/tqb-not-executable").c_str(), 0644));

    char cwd[4096];
    ASSERT_NE(nullptr, ::getcwd(cwd, sizeof cwd));
    // From this folder "rel" does lead to the scripts, and it stands first in PATH, so a lookup
    // that honoured it would print "relative".
    ASSERT_EQ(0, ::chdir(temp.Path("").c_str()));
    ScopedEnvironment env;
    env.Set("PATH", "rel:" + temp.Path("abs") + ":/bin");

    const ProcessRun found = RunProcess({"tqb-probe"}, ProgramLookup::SearchPath, ProcessOutput::Separate);
    const ProcessRun relative = RunProcess({"tqb-only-relative"}, ProgramLookup::SearchPath, ProcessOutput::Separate);
    const ProcessRun denied = RunProcess({"tqb-not-executable"}, ProgramLookup::SearchPath, ProcessOutput::Separate);
    const ProcessRun asGiven = RunProcess({"tqb-probe"}, ProgramLookup::AsGiven, ProcessOutput::Separate);
    // Goes back before the checks, since a failed ASSERT would return with the whole test program
    // still in the temporary folder.
    ASSERT_EQ(0, ::chdir(cwd));

    ASSERT_TRUE(found.m_bStarted);
    EXPECT_EQ("absolute\n", found.m_strOutput);
    EXPECT_FALSE(relative.m_bStarted);
    EXPECT_EQ(ENOENT, relative.m_nErrno);
    EXPECT_FALSE(denied.m_bStarted);
    // A file found but not executable gives EACCES, apart from the ENOENT of a name found nowhere.
    EXPECT_EQ(EACCES, denied.m_nErrno);
    // As given, a bare name is no path: nothing is looked up.
    EXPECT_FALSE(asGiven.m_bStarted);
    EXPECT_EQ(ENOENT, asGiven.m_nErrno);
    EXPECT_FALSE(RunProcess({}, ProgramLookup::SearchPath, ProcessOutput::Separate).m_bStarted);
}

// A started child is this program's until it is reaped, so ending it by its id reaches nobody else.
TEST(ProcessRunner, AQuietChildGetsItsArgumentsWholeAndIsEndedOrReapedByItsId)
{
    TempFolder temp;
    ASSERT_TRUE(temp.IsMade());
    // Writes its arguments one a line, then waits; the second ignores the request to stop.
    WriteScript(temp.Path("waits"), "printf '%s\\n' \"$@\" > \"$1\"; echo chatter; echo chatter >&2; exec sleep 60");
    // The file is written after the trap is set, so once it exists the script surely ignores TERM.
    WriteScript(temp.Path("stubborn"), "trap '' TERM; : > \"$1\"; while :; do sleep 1; done");
    WriteScript(temp.Path("quick"), "exit 3");
    // Polls every 10 ms for up to 10 seconds; the condition is tried before the time, so it runs
    // at least once.
    const auto waitFor = [](auto done) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (;;)
        {
            if (done())
                return true;
            if (std::chrono::steady_clock::now() >= until)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    };

    int nPid = 0;
    ASSERT_EQ(0, StartQuietProcess({temp.Path("waits"), temp.Path("args"), "-c 100", "/a b/Help- x.chm"},
                                   ProgramLookup::AsGiven, &nPid));
    ASSERT_GT(nPid, 0);
    // The file exists before it is fully written, so the wait is for the end of the last argument.
    EXPECT_TRUE(waitFor([&] { return wxString(ReadAllBytes(temp.Path("args"))).EndsWith("x.chm\n"); }));
    EXPECT_EQ(temp.Path("args") + "\n-c 100\n/a b/Help- x.chm\n", ReadAllBytes(temp.Path("args")));
    // The script's exec keeps its process id, so this id is now the sleep itself, still running.
    EXPECT_FALSE(ReapIfEnded(nPid));
    EndChild(nPid);
    // Signal 0 only asks whether the id exists. An ended but unreaped child would still answer 0,
    // so ESRCH proves it was reaped.
    EXPECT_EQ(-1, ::kill(nPid, 0));
    EXPECT_EQ(ESRCH, errno);

    // One that does not stop when asked is killed.
    ASSERT_EQ(0, StartQuietProcess({temp.Path("stubborn"), temp.Path("started")}, ProgramLookup::AsGiven, &nPid));
    ASSERT_TRUE(waitFor([&] { return std::filesystem::exists(temp.Path("started")); }));
    EndChild(nPid);
    EXPECT_EQ(-1, ::kill(nPid, 0));

    // One that ended by itself is reaped once.
    ASSERT_EQ(0, StartQuietProcess({temp.Path("quick")}, ProgramLookup::AsGiven, &nPid));
    // The call that returns true also reaps, so the polling must stop there: the next call returns
    // false.
    EXPECT_TRUE(waitFor([&] { return ReapIfEnded(nPid); }));
    EXPECT_EQ(-1, ::kill(nPid, 0));
    EXPECT_FALSE(ReapIfEnded(nPid));
    // Its id is no child any more: ending it again neither waits nor signals.
    const auto before = std::chrono::steady_clock::now();
    EndChild(nPid);
    // This program is not its own child; a signal sent here would end the test run.
    EndChild(::getpid());
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(1));

    // The 7 shows that a failed start leaves the caller's id as it was.
    int nUntouched = 7;
    EXPECT_EQ(ENOENT, StartQuietProcess({"tqb-no-such-viewer"}, ProgramLookup::SearchPath, &nUntouched));
    EXPECT_EQ(7, nUntouched);
    EXPECT_EQ(EINVAL, StartQuietProcess({}, ProgramLookup::SearchPath, &nUntouched));
}
}
