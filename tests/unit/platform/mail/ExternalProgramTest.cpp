/*
 * Runs small shell scripts through RunExternalProgram to check what it hands on and what it
 * reports. Arguments must arrive unchanged, standard output and standard error end up in one text,
 * and a program that was killed is told apart from one that never started.
 */
#include <thread>

#include <gtest/gtest.h>

#include "platform/mail/ExternalProgram.h"

namespace
{
// After -c and the script, the shell takes the next argument as $0. The "sh" fills that place, so
// that args begin at $1 and appear in "$@".
ExternalProgramRun RunShell(const wxString& strScript, std::vector<wxString> args = {})
{
    args.insert(args.begin(), {"-c", strScript, "sh"});
    return RunExternalProgram("/bin/sh", args);
}

TEST(ExternalProgramTest, ArgumentsArriveAsGivenAndTheEndIsReported)
{
    // Run from a worker thread, as the report pages send their mails.
    ExternalProgramRun run;
    std::thread worker([&run] {
        run = RunShell("printf '%s|' \"$@\"; echo ' on stderr' >&2; exit 3",
                       {"two words", "\"quoted\"", "$HOME;rm", wxString::FromUTF8("Grüße")});
    });
    worker.join();
    EXPECT_TRUE(run.m_bStarted);
    EXPECT_EQ(run.m_nExitCode, 3);
    EXPECT_EQ(run.m_strOutput, wxString::FromUTF8("two words|\"quoted\"|$HOME;rm|Grüße| on stderr"));
}

TEST(ExternalProgramTest, ProgramsThatDoNotEndNormallyAreTold)
{
    // $$ is the shell's own process id. A process ended by a signal has no exit code, which is
    // reported as -1 although it did start.
    const ExternalProgramRun killed = RunShell("kill -9 $$");
    EXPECT_TRUE(killed.m_bStarted);
    EXPECT_EQ(killed.m_nExitCode, -1);

    const ExternalProgramRun missing = RunExternalProgram("/nonexistent/QBK_MailSender", {"MAIN", "body"});
    EXPECT_FALSE(missing.m_bStarted);
    EXPECT_NE(missing.m_strOutput.Find("/nonexistent/QBK_MailSender"), wxNOT_FOUND) << missing.m_strOutput;
}
}
