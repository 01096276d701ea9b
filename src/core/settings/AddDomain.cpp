/*
 * Both entry points climb the same steps: check the entries, ask the directory for the domain's
 * NetBIOS name, then work on the disk, returning at the first step that fails. Failures are built
 * by Refused, which leaves the domain, folder and account of the outcome at their defaults; a
 * success fills those three and keeps the default result. After the entry check, the values it
 * hands back are used instead of the typed parameters. AddDomain learns the domain name and the
 * server from the lookup, while EditDomain brings both along and requires the directory to agree.
 */
#include "core/settings/AddDomain.h"

#include "core/directory/DomainConnection.h"
#include "core/settings/ConnectionFile.h"
#include "core/settings/DomainEntryCheck.h"
#include "core/settings/DomainFolder.h"
#include "core/settings/NewDomainFolder.h"

namespace
{
// Calls that name no focus leave it where it is: an unsafe NetBIOS name, a file failure, and every
// refusal of EditDomain.
DomainSetupOutcome Refused(DomainSetupResult result, const wxString& strMessage, DomainFocus focus = DomainFocus::Unchanged)
{
    DomainSetupOutcome outcome;
    outcome.m_result = result;
    outcome.m_focus = focus;
    outcome.m_strMessage = strMessage;
    return outcome;
}

// The page sends the user back to the user name for its format; its other checks leave the
// focus on Configure. The dialog keeps the focus where it was.
DomainFocus EntryFocus(const DomainEntryCheck& check, AddDomainForm form)
{
    if (form == AddDomainForm::Dialog)
        return DomainFocus::Unchanged;
    return check.m_failed == DomainEntryField::UserFormat ? DomainFocus::UserName : DomainFocus::ActionButton;
}

DomainFocus LookupFocus(const DomainLookup& lookup, AddDomainForm form)
{
    // A refused credential is tested before the form, so it sends both the page and the dialog to
    // the user name.
    if (lookup.CredentialRefused())
        return DomainFocus::UserName;
    return form == AddDomainForm::Page ? DomainFocus::DomainName : DomainFocus::Unchanged;
}

wxString Quoted(const wxString& strText)
{
    return "\"" + strText + "\"";
}
}

DomainSetupOutcome AddDomain(const wxString& strTypedName, const wxString& strUser, const wxString& strPassword,
                             AddDomainForm form)
{
    const DomainEntryCheck check = CheckDomainEntries(strTypedName, strUser, strPassword, wxString(), false,
                                                      form == AddDomainForm::Dialog ? " " : "");
    if (!check)
        return Refused(DomainSetupResult::EntryRefused, check.m_strMessage, EntryFocus(check, form));

    // The typed domain name stands where EditDomain passes a server, because the server is not
    // known yet and comes back with the lookup.
    const DomainLookup lookup = GetDomainNameFromPartitions({check.m_strDomain, check.m_strUser, check.m_strPassword});
    if (!lookup)
        return Refused(DomainSetupResult::DirectoryRefused, Quoted(check.m_strDomain) + lookup.m_strError,
                       LookupFocus(lookup, form));
    // The name from the directory becomes a folder name in the next step, so it is checked before
    // it can reach a path.
    if (!lookup.m_strNetBIOSName.empty() && !IsSafeDomainFolderName(lookup.m_strNetBIOSName))
        return Refused(DomainSetupResult::DirectoryRefused, Quoted(check.m_strDomain) + kUnsafeNetBIOSNameText);

    const DomainAccount account{lookup.m_strServer, check.m_strUser, check.m_strPassword};
    const DomainFolderResult folder = CreateDomainFolder(lookup.m_strNetBIOSName, account);
    if (folder.m_outcome != DomainFolderOutcome::Created)
        return Refused(DomainSetupResult::FilesRefused, folder.m_strMessage);

    DomainSetupOutcome outcome;
    outcome.m_strDomain = lookup.m_strNetBIOSName.Upper();
    outcome.m_strFolder = folder.m_strFolder;
    outcome.m_account = account;
    return outcome;
}

DomainSetupOutcome EditDomain(const wxString& strDomain, const wxString& strUser, const wxString& strPassword,
                              const wxString& strServer)
{
    const DomainEntryCheck check = CheckDomainEntries(strDomain, strUser, strPassword, strServer, true, " ");
    if (!check)
        return Refused(DomainSetupResult::EntryRefused, check.m_strMessage);

    // The same account is used for the lookup and for the file, so what gets stored is what the
    // directory has just accepted.
    const DomainAccount account{check.m_strServer, check.m_strUser, check.m_strPassword};
    const DomainLookup lookup = GetDomainNameFromPartitions(account);
    if (!lookup)
        return Refused(DomainSetupResult::DirectoryRefused, Quoted(check.m_strDomain) + lookup.m_strError);
    if (!lookup.m_strNetBIOSName.empty() && !IsSafeDomainFolderName(lookup.m_strNetBIOSName))
        return Refused(DomainSetupResult::DirectoryRefused, Quoted(check.m_strDomain) + kUnsafeNetBIOSNameText);
    // This keeps one domain's file from receiving the server of another. With "corp" entered, an
    // answer of "CORP" compares as 0 and passes, while "SALES" is refused.
    if (lookup.m_strNetBIOSName.CmpNoCase(check.m_strDomain) != 0)
        return Refused(DomainSetupResult::DirectoryRefused,
                       "Your Domain Name : " + Quoted(check.m_strDomain) + " are not match retrieve Domain Name: " +
                           Quoted(lookup.m_strNetBIOSName));

    // An edit rewrites a file in a folder that must resolve first. Without one there is no path to
    // report, so the message puts it together from the info folder and the domain name.
    const wxString strFolder = ResolveDomainFolder(check.m_strDomain);
    if (strFolder.empty())
        return Refused(DomainSetupResult::FilesRefused, CONNECTION_NOT_WRITTEN_TEXT + GetInfoFolder() + check.m_strDomain);
    if (const FileResult written = WriteConnectionFile(strFolder, check.m_strDomain, account); !written)
        return Refused(DomainSetupResult::FilesRefused, written.m_strError);

    DomainSetupOutcome outcome;
    outcome.m_strDomain = check.m_strDomain.Upper();
    outcome.m_strFolder = strFolder;
    outcome.m_account = account;
    return outcome;
}
