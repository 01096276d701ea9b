#pragma once
#include <functional>
#include <memory>

#include <wx/string.h>

#include "platform/adsi/AdsTypes.h"

class AdsObject;
class LdapConnection;

/// One connection to one server, opened on first use and kept for every object bound through it,
/// so that work on many objects pays for the TLS handshake and the bind once. Objects are bound by
/// distinguished name without a read. A change that finds the connection dropped opens it once
/// more and runs again. A failed open that says the server cannot be reached is tried again on
/// the next use; any other (a wrong password) is kept and given back without binding again, so
/// that a pass over many accounts does not lock the account out. One session belongs to one
/// thread at a time; stopRequested is asked as by ADsOpenObject.
class AdsSession
{
public:
    AdsSession(const wxString& strServer, const wxString& strUser, const wxString& strPassword,
               std::function<bool()> stopRequested = {});
    ~AdsSession();
    AdsSession(const AdsSession&) = delete;
    AdsSession& operator=(const AdsSession&) = delete;

    /// Opens the connection unless it is open: S_OK, or why it could not be opened.
    HRESULT Open();
    /// The object of that distinguished name on the session's connection, opened when needed.
    /// Nothing is read: an object that does not exist fails at its first use.
    HRESULT Bind(const wxString& strDN, std::unique_ptr<AdsObject>& object);
    /// Runs a change on the object of that name; when it fails because the connection dropped,
    /// the connection is opened once more and the change runs again on a new object.
    HRESULT Change(const wxString& strDN, const std::function<HRESULT(AdsObject&)>& change);

    const wxString& Server() const { return m_strServer; }
    /// Connections opened so far.
    int OpenCount() const { return m_nOpened; }

private:
    wxString m_strServer;
    wxString m_strUser;
    wxString m_strPassword;
    std::function<bool()> m_stopRequested;
    std::shared_ptr<LdapConnection> m_connection;
    HRESULT m_hrKept = S_OK; ///< an open's failure that binding again would repeat
    int m_nOpened = 0;
};

/// Whether a failure means the server could not be reached or the connection dropped.
bool IsServerDown(HRESULT hr);
