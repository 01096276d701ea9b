#pragma once
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <wx/string.h>

#include "platform/adsi/AdsTypes.h"
#include "platform/process/StopToken.h"

class LdapConnection;
struct LdapEntry;
class AdsEnumerator;
class AdsSearch;

/// A bound directory object: what ADsOpenObject gives, with the calls of IADs (Get, Put, SetInfo,
/// ADsPath, Parent, Name), IADsContainer (filter, enumeration, MoveHere, Delete), IADsUser
/// (SetPassword) and IDirectorySearch (preferences and ExecuteSearch). It holds the connection it
/// was bound with; the connection closes when the object and everything taken from it are gone.
/// One object belongs to one thread at a time.
class AdsObject
{
public:
    ~AdsObject();
    AdsObject(const AdsObject&) = delete;
    AdsObject& operator=(const AdsObject&) = delete;

    /// The values of one attribute (name in any letter case), read from the directory the first
    /// time; an attribute the object does not have is E_ADS_PROPERTY_NOT_FOUND.
    HRESULT Get(const wxString& strAttribute, AdsValues& values);
    /// Reads only these attributes (which proves the object exists), for Get to give without
    /// reading the whole entry; one the object does not have is then E_ADS_PROPERTY_NOT_FOUND.
    HRESULT GetInfoEx(const std::vector<wxString>& attributes);

    /// "LDAP://server/dn" ("/" in the name escaped as "\/").
    wxString ADsPath() const;
    /// The path of the parent object.
    wxString Parent() const;
    /// The relative name, as "CN=name".
    wxString Name() const;
    const wxString& DistinguishedName() const { return m_strDN; }

    /// Replaces the values of an attribute when SetInfo writes the object.
    HRESULT Put(const wxString& strAttribute, const AdsValues& values);
    /// Writes what Put changed, in one modification; nothing to write is success.
    HRESULT SetInfo();
    /// Sets the account's password (an administrator's reset, not a change).
    HRESULT SetPassword(const wxString& strPassword);

    /// The classes enumeration lists (objects of any of them); empty lists every child.
    void SetFilter(const std::vector<wxString>& classes) { m_filterClasses = classes; }
    /// An enumerator over the children, one at a time.
    HRESULT BuildEnumerator(std::unique_ptr<AdsEnumerator>& enumerator);
    /// Moves the object at a path (on this object's server) under this container, keeping its
    /// relative name, or taking strNewName ("CN=x") when one is given.
    HRESULT MoveHere(const wxString& strSourcePath, const wxString& strNewName);
    /// Deletes a child leaf by its relative name ("CN=x") when the class named is the child's own
    /// (its most specific class, any letter case); another class is E_ADS_BAD_PARAMETER and deletes
    /// nothing. The class is read first: one more request per delete.
    HRESULT Delete(const wxString& strClass, const wxString& strRelativeName);

    /// Search preferences for the searches this object executes.
    HRESULT SetSearchPreference(const std::vector<AdsSearchPref>& prefs);
    /// Starts a search below this object: the filter and the attributes in the order the rows are
    /// to give them (empty: every attribute).
    HRESULT ExecuteSearch(const wxString& strFilter, const std::vector<wxString>& attributes,
                          std::unique_ptr<AdsSearch>& search);

private:
    friend HRESULT ADsOpenObject(const wxString&, const wxString&, const wxString&, unsigned,
                                 std::unique_ptr<AdsObject>&, StopToken);
    friend class AdsEnumerator;
    friend class AdsSession;

    AdsObject(std::shared_ptr<LdapConnection> connection, wxString strDN, bool bRootDSE);
    void TakeAttributes(LdapEntry&& entry);
    /// The values kept for that attribute, or none when it was never read.
    const std::vector<std::string>* Cached(const std::string& strName) const;

    std::shared_ptr<LdapConnection> m_connection;
    wxString m_strDN;
    bool m_bRootDSE;
    wxString m_strPathAsOpened; ///< the path given to ADsOpenObject; empty for an enumerated child
    bool m_bAttributesRead = false;
    std::vector<std::pair<std::string, std::vector<std::string>>> m_attributes;
    std::vector<std::pair<wxString, AdsValues>> m_pending;
    std::vector<wxString> m_filterClasses;
    int m_nScope = 2;
    int m_nPageSize = 0;
    bool m_bTombstone = false;
};

/// Binds the object at an "LDAP://server[:port]/dn" path with a user name (DOMAIN\user or
/// user@domain) and a password. Without ADS_FAST_BIND the object is read once, which proves it
/// exists. stop is asked while the connection waits for the server, for this bind and for
/// everything done with the object: a stop ends the wait with E_ABORT.
HRESULT ADsOpenObject(const wxString& strPath, const wxString& strUser, const wxString& strPassword, unsigned nFlags,
                      std::unique_ptr<AdsObject>& object, StopToken stop = {});

/// The children of a container, fetched from the directory a page at a time.
class AdsEnumerator
{
public:
    ~AdsEnumerator();
    AdsEnumerator(const AdsEnumerator&) = delete;
    AdsEnumerator& operator=(const AdsEnumerator&) = delete;

    /// The next child: S_OK with the child, S_FALSE after the last, or the failure.
    HRESULT Next(std::unique_ptr<AdsObject>& child);

private:
    friend class AdsObject;
    AdsEnumerator(std::shared_ptr<LdapConnection> connection, std::unique_ptr<class LdapSearch> search);

    std::shared_ptr<LdapConnection> m_connection;
    std::unique_ptr<class LdapSearch> m_search;
};
