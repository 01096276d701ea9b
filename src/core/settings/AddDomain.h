#pragma once
#include <wx/string.h>

#include "core/directory/DomainAccount.h"

// Adding a domain and changing a domain's account: the entry checks, the directory check and the
// files, decided here for the add-domain page and the add and edit dialogs, which show the outcome.

/// The window an add is made from; the two keep the focus differently.
enum class AddDomainForm
{
    Page,  ///< the add-domain page of the main view
    Dialog ///< the add-domain dialog of the domain settings
};

/// Where the keyboard focus goes after a failed attempt.
enum class DomainFocus
{
    Unchanged,
    DomainName,
    UserName,
    ActionButton ///< the button that was pressed
};

/// How far an attempt got.
enum class DomainSetupResult
{
    Done,
    EntryRefused,     ///< an entry check failed; nothing was asked or written
    DirectoryRefused, ///< the directory could not be bound or named another domain; nothing written
    FilesRefused      ///< the folder or its files could not be made; nothing kept
};

/// The end of AddDomain or EditDomain.
struct [[nodiscard]] DomainSetupOutcome
{
    DomainSetupResult m_result = DomainSetupResult::Done;
    DomainFocus m_focus = DomainFocus::Unchanged;
    wxString m_strMessage; ///< what to tell the user; empty when done
    wxString m_strDomain;  ///< done: the domain in upper case, as its tab and its file name it
    wxString m_strFolder;  ///< done: the domain's folder
    DomainAccount m_account; ///< done: the account as stored (trimmed; the server found)
    explicit operator bool() const { return m_result == DomainSetupResult::Done; }
};

/// Checks the entries (trimmed), binds the server the typed name leads to, reads the domain's
/// NetBIOS name and creates its folder and files. The password is protected once, when written.
DomainSetupOutcome AddDomain(const wxString& strTypedName, const wxString& strUser, const wxString& strPassword,
                             AddDomainForm form);

/// Checks the entries (the server too), binds the server, requires that it holds the domain
/// (letter case aside) and rewrites the domain's connection file.
DomainSetupOutcome EditDomain(const wxString& strDomain, const wxString& strUser, const wxString& strPassword,
                              const wxString& strServer);
