/*
 * Runs a program through RunProcess and reduces the result to a started flag, an exit code and one
 * text, either the program's merged output or the reason it did not start.
 */
#include "platform/mail/ExternalProgram.h"

#include <cstring>

#include "platform/process/ProcessRunner.h"

ExternalProgramRun RunExternalProgram(const wxString& strProgram, const std::vector<wxString>& args)
{
    // The program's own path goes first, as argv[0].
    std::vector<wxString> argv{strProgram};
    argv.insert(argv.end(), args.begin(), args.end());
    const ProcessRun process = RunProcess(argv, ProgramLookup::AsGiven, ProcessOutput::Merged);
    ExternalProgramRun run;
    run.m_bStarted = process.m_bStarted;
    run.m_nExitCode = process.m_nExitCode;
    if (!process.m_bStarted)
    {
        run.m_strOutput = wxString::Format("Cannot run \"%s\": %s", strProgram,
                                           wxString::FromUTF8(std::strerror(process.m_nErrno)));
        return run;
    }
    run.m_strOutput = process.m_strOutput;
    run.m_strOutput.Trim(true).Trim(false);
    return run;
}
