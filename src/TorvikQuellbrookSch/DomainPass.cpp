/*
 * Holds the steps of a pass that do not depend on its kind: the test bind, the reading of a
 * folder's connection, the guard around work that may throw, and the reporting of a bind's
 * outcome. RunCaught turns an exception into text, which FailedText makes a sentence of and
 * RunSayingFailure prints.
 */
#include "TorvikQuellbrookSch/DomainPass.h"

#include <exception>
#include <iostream>

#include "core/directory/DomainConnection.h"
#include "platform/adsi/AdsErrors.h"
#include "platform/adsi/AdsSession.h"

bool BindDomainOfPass(const DomainAccount& account, const StopToken& stop, wxString& strError)
{
    AdsSession session(account.m_strServer, account.m_strUser, account.m_strPassword, stop);
    const bool bBound = TestDomainBind(session, strError);
    if (!bBound)
        strError = WithCutStep(strError);
    return bBound;
}

bool ReadConnectionOfPass(CSchedulerNotes& notes, const wxString& strFolder, const wxString& strNotRun,
                          ConnectionSettings& connection)
{
    SettingsRead<ConnectionSettings> read = ReadConnectionFile(strFolder);
    if (!read)
    {
        if (!read.IsMissing())
            NoteUnusableFile(notes, strFolder, ConnectionFilePath(strFolder), read.m_strReason, strNotRun);
        return false;
    }
    connection = read.m_value;
    // Only the copy left in read is wiped; connection still holds the password, which is the
    // caller's to wipe.
    WipeSecret(read.m_value.m_account.m_strPassword);
    return true;
}

std::optional<wxString> RunCaught(const std::function<void()>& work)
{
    try
    {
        work();
    }
    catch (const std::exception& e)
    {
        return wxString::FromUTF8(e.what());
    }
    catch (...)
    {
        return wxString();
    }
    return std::nullopt;
}

wxString FailedText(const wxString& strWhat, const wxString& strThrown)
{
    return strWhat + (strThrown.empty() ? wxString(" failed.") : " failed: " + strThrown);
}

void RunSayingFailure(const wxString& strWhat, const std::function<void()>& work)
{
    // The optional is tested, not its text: an exception without text gives an empty string and is
    // still reported.
    if (const std::optional<wxString> thrown = RunCaught(work))
        std::cerr << ("TorvikQuellbrookSch: " + FailedText(strWhat, *thrown)).utf8_string() << std::endl;
}

void SayBindOutcome(CSchedulerNotes& notes, const DomainFolderRef& folder, const BindOutcome& bind,
                    SchedulerBind passBind, const wxString& strFailureLine)
{
    // A bind still Waiting changes nothing in the notes. IsNewBindFailure is asked last, so a
    // failure with an empty line never reaches it.
    if (bind.m_state == BindState::Bound)
        notes.BindWorked(folder.m_strName, passBind);
    else if (bind.m_state == BindState::Failed && !strFailureLine.empty() &&
             notes.IsNewBindFailure(folder.m_strName, passBind))
        AppendDomainErrorLine(folder.m_strPath, strFailureLine);
}
