#pragma once
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include <wx/string.h>

#include "platform/adsi/AdsTypes.h"
#include "platform/process/StopToken.h"

class AdsObject;
class LdapConnection;

/// One connection to one server, opened on first use and kept for every object bound through it, so
/// that work on many objects pays for the TLS handshake and the bind once. Objects are bound by
/// distinguished name without a read. Work that finds the connection dropped before it sent a
/// change opens it once more and runs again; a change that went out is never sent again. A failed
/// open that says the server cannot be reached is tried again on the next use; any other (a wrong
/// password) is kept and given back without binding again, so that a pass over many accounts does
/// not lock the account out. One session belongs to one thread at a time; stop is asked as by
/// ADsOpenObject.
class AdsSession
{
public:
    AdsSession(const wxString& strServer, const wxString& strUser, const wxString& strPassword,
               StopToken stop = {});
    ~AdsSession();
    AdsSession(const AdsSession&) = delete;
    AdsSession& operator=(const AdsSession&) = delete;

    /// Opens the connection unless it is open: S_OK, or why it could not be opened.
    HRESULT Open();
    /// The object of that distinguished name on the session's connection, opened when needed.
    /// Nothing is read: an object that does not exist fails at its first use.
    HRESULT Bind(const wxString& strDN, std::unique_ptr<AdsObject>& object);
    /// Closes the connection (an object taken from it keeps it until the object goes); the next
    /// use opens a new one.
    void Close() { m_connection.reset(); }
    /// The server's root object, as Bind gives objects.
    HRESULT BindRootDSE(std::unique_ptr<AdsObject>& object);
    /// Opens the connection when needed and runs work on it; when the work fails because a
    /// connection that had served before dropped, and no change of the work went out on it, the
    /// connection is opened once more and the work runs again, so its reads must do no harm run
    /// twice. After a change went out, the drop's failure is given back (the change's outcome is
    /// unknown, as after a time-out) and the next use opens a new connection.
    HRESULT Run(const std::function<HRESULT()>& work);
    /// Runs a change on the object of that name as Run does, on a new object the second time.
    HRESULT Change(const wxString& strDN, const std::function<HRESULT(AdsObject&)>& change);

    /// While it lives, the session's connection (and one opened meanwhile) also asks this stop
    /// while it waits: for a session kept longer than the work that uses it now. Made and ended on
    /// the thread that uses the session.
    class StopScope
    {
    public:
        StopScope(AdsSession& session, StopToken stop);
        ~StopScope();
        StopScope(const StopScope&) = delete;
        StopScope& operator=(const StopScope&) = delete;

    private:
        AdsSession& m_session;
        StopToken m_previous;
    };

    const wxString& Server() const { return m_strServer; }
    /// Connections opened so far.
    int OpenCount() const { return m_nOpened; }

private:
    wxString m_strServer;
    wxString m_strUser;
    wxString m_strPassword;
    /// The stops the connection asks: the session's own and the current scope's, which is shared
    /// with the connection, since it may outlive the session in an object taken from it.
    StopToken m_stop;
    std::shared_ptr<StopToken> m_pScoped = std::make_shared<StopToken>();
    std::shared_ptr<LdapConnection> m_connection;
    HRESULT m_hrKept = S_OK; ///< an open's failure that binding again would repeat
    int m_nOpened = 0;
};

/// Whether a failure means the server could not be reached or the connection dropped.
bool IsServerDown(HRESULT hr);

/// The sessions of one piece of work that talks to several servers with one account (an engine
/// pass: the server it was given and each other controller), one per server name (letter case
/// ignored), made at first use and kept to the end of the work. For may be called from several
/// threads; each session still belongs to one thread at a time.
class AdsSessions
{
public:
    AdsSessions(const wxString& strUser, const wxString& strPassword);
    ~AdsSessions();
    AdsSessions(const AdsSessions&) = delete;
    AdsSessions& operator=(const AdsSessions&) = delete;

    AdsSession& For(const wxString& strServer);
    /// Connections opened so far by all the sessions.
    int OpenCount() const;

private:
    wxString m_strUser;
    wxString m_strPassword;
    mutable std::mutex m_mutex;
    std::vector<std::unique_ptr<AdsSession>> m_sessions;
};
