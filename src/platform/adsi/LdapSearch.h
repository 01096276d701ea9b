#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/adsi/AdsTypes.h"
#include "platform/adsi/LdapConnection.h"
#include "platform/adsi/LdapMessages.h"

typedef struct ldapcontrol LDAPControl;

// The layer's inside: a search on an open connection. Not for the system's code, which uses
// AdsObject and AdsSearch.

/// A running search, read one entry at a time as the server sends them, page after page when a
/// page size is set. Search references are skipped. Abandoned on the server when destroyed early.
class LdapSearch
{
public:
    LdapSearch(std::shared_ptr<LdapConnection> connection, std::string strBase, int nScope, std::string strFilter,
               std::vector<std::string> attributes, int nPageSize, bool bTombstone);
    ~LdapSearch();
    LdapSearch(const LdapSearch&) = delete;
    LdapSearch& operator=(const LdapSearch&) = delete;

    /// Sends the request for the first page.
    HRESULT Start();
    /// The next entry: S_OK, S_ADS_NOMORE_ROWS after the last when the server ended the search
    /// with success, or the search's failure (a limit code too, whatever rows came before).
    HRESULT Next(LdapEntry& entry);
    /// Pages whose end the server has sent so far.
    int PagesReceived() const { return m_nPages; }

private:
    HRESULT SendRequest();
    bool AskedNextPage(LDAPMessage* msg, HRESULT& hr);
    int PageCookie(LDAPControl** serverControls, std::string& cookie) const;

    std::shared_ptr<LdapConnection> m_connection;
    std::string m_strBase;
    int m_nScope;
    std::string m_strFilter;
    std::vector<std::string> m_attributes;
    int m_nPageSize;
    bool m_bTombstone;
    std::string m_cookie;
    int m_nMsgId = -1;
    bool m_bDone = false;
    int m_nPages = 0;
    bool m_bStopped = false; ///< the connection's stop check ended the search
};

/// A filter's assertion value with the characters a filter gives meaning to escaped.
std::string EscapeFilterValue(const std::string& strValue);
