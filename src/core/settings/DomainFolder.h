#pragma once
#include <map>
#include <vector>

#include <wx/string.h>

#include "platform/files/ProgramLayout.h"


// The domain folders under "info/" in the program folder: the rule for their names, finding a
// domain's folder, listing the domain folders and removing one. Every path to a domain's files is
// built by ResolveDomainFolder. The files in a domain folder are read and written by their own
// files (ConnectionFile.h and the others) on top of this; a new domain's folder is NewDomainFolder.h's.

constexpr const char* kUnsafeNetBIOSNameText = " The domain's NetBIOS name cannot be used as a folder name !";

/// The seven settings subfolders of a domain folder, in the order they are made.
inline const wxString DOMAIN_SUBFOLDERS[] = {kAdsSettingFolder,      kAlertSettingFolder,    kEmailSettingFolder,
                                             kEnableUserSettingFolder, kScheduleSettingFolder, kTemplateSettingFolder,
                                             kActionSettingFolder};

inline const wxString DEFAULT_EMAIL_TEMPLATE1 = "Default Email Template1";
inline const wxString DEFAULT_EMAIL_TEMPLATE2 = "Default Email Template2";
inline const wxString DEFAULT_ACTION_TEMPLATE = "Do not perform any Action";
inline const wxString DEFAULT_EMAIL_TEMPLATE1_COLUMNS =
    "<COLUMN NAMES><SAMAccountName;AccountType;DistinguishedName;Mail;LastLogon;AccountAge(days);AccountExpires;>";
inline const wxString DEFAULT_EMAIL_TEMPLATE2_COLUMNS =
    "<COLUMN NAMES><SAMAccountName;AccountType;DistinguishedName;Mail;LastLogon;InactivityTime(days);"
    "AccountAge(days);>";

inline const wxString FOLDER_NOT_REMOVED_TEXT = "The domain folder could not be removed completely:\n";

/// Whether a NetBIOS name may be a domain's folder name: 1 to 15 characters, none of
/// \ / : * ? " < > | or the grave accent, and not "." or "..".
bool IsSafeDomainFolderName(const wxString& strName);

/// The program folder + "info/".
wxString GetInfoFolder();

/// The folders directly under "info/" as one listing saw them: their names sorted ordinally
/// without regard to case (so that every run sees the same order), and a map by folded name
/// through which each domain is resolved without listing "info/" again. Symbolic links, files and
/// leftover temporary names are left out; a name that is not valid UTF-8 is kept apart, shown with
/// its odd bytes as \xNN, since no path of the system's text can name it.
class CDomainFolderListing
{
public:
    /// Lists "info/" once; empty when it cannot be listed.
    static CDomainFolderListing Take();

    const std::vector<wxString>& Names() const { return m_names; }
    const std::vector<wxString>& UnreadableNames() const { return m_unreadable; }

    /// As ResolveDomainFolder, through this listing.
    wxString Resolve(const wxString& strDomain) const;

private:
    std::vector<wxString> m_names;
    std::vector<wxString> m_unreadable;
    std::map<wxString, wxString> m_byFolded; ///< folded name -> the first listed name of that fold
};

/// How many times "info/" has been listed by this process: what a pass costs, for its tests.
size_t InfoFolderListings();

/// The names of the folders directly under "info/", as CDomainFolderListing gives them.
std::vector<wxString> ListDomainFolders();

/// The names of the regular files directly in a folder (links and leftover temporary names left
/// out), sorted as ListDomainFolders sorts; empty when the folder cannot be listed.
std::vector<wxString> ListFolderFiles(const wxString& strFolder);

/// A domain folder as it is passed on: its name under "info/" (what the journal, the reset list and
/// the runs know the domain by) and its path (no trailing "/"; where its files are). Kept together so
/// that the one is never taken for the other.
struct DomainFolderRef
{
    wxString m_strName;
    wxString m_strPath;
};

/// A listed domain folder and the name of the folder it resolves to.
struct ResolvedDomainFolder
{
    wxString m_strListed;
    wxString m_strResolved; ///< the name under "info/" that ResolveDomainFolder gives
};

/// The domain folders as ListDomainFolders gives them, each resolved; a folder that resolves to one
/// already in the list (a twin that differs only in case or surrounding blanks) goes to twins
/// instead, so that a domain runs once.
std::vector<wxString> ListDistinctDomainFolders(std::vector<ResolvedDomainFolder>& twins);

/// The same through a listing already taken.
std::vector<wxString> DistinctDomainFolders(const CDomainFolderListing& listing,
                                            std::vector<ResolvedDomainFolder>& twins);

/// The path (no trailing "/") of the domain's folder: the listed folder whose name equals the
/// domain without regard to case. Empty when there is none or the name could not be a folder name.
wxString ResolveDomainFolder(const wxString& strDomain);

/// Deletes a domain folder with everything in it, links removed and never followed. Refuses any
/// path that is not a folder directly under "info/". True when the folder is gone.
[[nodiscard]] bool RemoveDomainFolder(const wxString& strDomainFolder);
