#include "platform/adsi/LdapSearch.h"

#include <ldap.h>

#include "platform/adsi/AdsErrors.h"
#include "platform/process/NetworkWaits.h"

namespace
{
// PageCookie's answer for a later page without its paging answer; no code the server sends.
constexpr int kPagingAnswerMissing = -1000;
constexpr const char* kPagingAnswerMissingText =
    "the server ended a page without the paged-results control after it had given a cookie";
}

// Apart from the connection: a search reads its answer a row at a time and asks for page after
// page, while the connection's own reads take one whole answer.

LdapSearch::LdapSearch(std::shared_ptr<LdapConnection> connection, std::string strBase, int nScope,
                       std::string strFilter, std::vector<std::string> attributes, int nPageSize, bool bTombstone)
    : m_connection(std::move(connection)), m_strBase(std::move(strBase)), m_nScope(nScope),
      m_strFilter(std::move(strFilter)), m_attributes(std::move(attributes)), m_nPageSize(nPageSize),
      m_bTombstone(bTombstone)
{
}

LdapSearch::~LdapSearch()
{
    if (m_nMsgId >= 0)
        ldap_abandon_ext(m_connection->Handle(), m_nMsgId, nullptr, nullptr);
}

HRESULT LdapSearch::Start()
{
    ADsSetLastError(0, wxString(), wxString());
    return SendRequest();
}

HRESULT LdapSearch::SendRequest()
{
    LDAP* ld = m_connection->Handle();
    LDAPControl* pageControl = nullptr;
    LDAPControl showDeleted{};
    std::vector<LDAPControl*> controls;
    if (m_nPageSize > 0)
    {
        berval cookie{static_cast<ber_len_t>(m_cookie.size()), m_cookie.empty() ? nullptr : &m_cookie[0]};
        const int rc = ldap_create_page_control(ld, m_nPageSize, &cookie, 0, &pageControl);
        if (rc != LDAP_SUCCESS)
        {
            m_bDone = true;
            return m_connection->Failure(rc);
        }
        controls.push_back(pageControl);
    }
    if (m_bTombstone)
    {
        // Not critical: a server without deleted objects to show still answers the search.
        showDeleted.ldctl_oid = const_cast<char*>(LDAP_CONTROL_X_SHOW_DELETED);
        showDeleted.ldctl_iscritical = 0;
        controls.push_back(&showDeleted);
    }
    controls.push_back(nullptr);

    std::vector<std::string> names = m_attributes;
    std::vector<char*> array = AttributeArray(names);
    timeval tv = LdapOperationTimeout();
    m_connection->BeginStep(NetworkWaitLimits().m_ldapOperation, "search");
    const int rc = ldap_search_ext(ld, m_strBase.c_str(), m_nScope, m_strFilter.c_str(),
                                   names.empty() ? nullptr : array.data(), 0, controls.data(), nullptr, &tv, 0,
                                   &m_nMsgId);
    if (pageControl)
        ldap_control_free(pageControl);
    if (rc != LDAP_SUCCESS)
    {
        m_nMsgId = -1;
        m_bDone = true;
        return m_connection->Failure(rc);
    }
    return S_OK;
}

// The end of a page. True when the server gave a cookie and the next page was asked for; false
// with the search's end (S_ADS_NOMORE_ROWS) or its failure in hr. Only success ends a search
// well: a limit the server enforced (size, time, administrative) leaves rows it never sent, so
// the rows so far are not the answer.
bool LdapSearch::AskedNextPage(LDAPMessage* msg, HRESULT& hr)
{
    LDAP* ld = m_connection->Handle();
    m_nMsgId = -1;
    ++m_nPages;
    int nResult = LDAP_SUCCESS;
    char* pszDiag = nullptr;
    LDAPControl** serverControls = nullptr;
    const int rc = ldap_parse_result(ld, msg, &nResult, nullptr, &pszDiag, nullptr, &serverControls, 1);
    if (rc != LDAP_SUCCESS)
        nResult = rc;
    std::string cookie;
    if (nResult == LDAP_SUCCESS && m_nPageSize > 0)
        nResult = PageCookie(serverControls, cookie);
    if (serverControls)
        ldap_controls_free(serverControls);

    if (nResult == kPagingAnswerMissing)
        hr = m_connection->Failure(LDAP_PROTOCOL_ERROR, kPagingAnswerMissingText);
    else
        hr = nResult == LDAP_SUCCESS ? S_ADS_NOMORE_ROWS : m_connection->Failure(nResult, pszDiag);
    if (pszDiag)
        ldap_memfree(pszDiag);
    if (hr != S_ADS_NOMORE_ROWS || cookie.empty())
    {
        m_bDone = true;
        return false;
    }
    m_cookie = std::move(cookie);
    hr = SendRequest();
    return !FAILED(hr);
}

// The cookie of the page's answer; empty when the server sent an empty cookie (the last page), or
// no paging answer to the first page (it ignored the control, so this page was the whole). A server
// that has given a cookie pages, and answers every page with the control: a later page without it
// may have left rows unsent (kPagingAnswerMissing). A paging answer that cannot be read leaves no
// way to ask for the next page: a decoding error, not the end.
int LdapSearch::PageCookie(LDAPControl** serverControls, std::string& cookie) const
{
    LDAPControl* page =
        serverControls ? ldap_control_find(LDAP_CONTROL_PAGEDRESULTS, serverControls, nullptr) : nullptr;
    if (!page)
        return m_cookie.empty() ? LDAP_SUCCESS : kPagingAnswerMissing;
    ber_int_t nEstimate = 0;
    berval bvCookie{};
    if (ldap_parse_pageresponse_control(m_connection->Handle(), page, &nEstimate, &bvCookie) != LDAP_SUCCESS)
        return LDAP_DECODING_ERROR;
    if (bvCookie.bv_val)
        cookie.assign(bvCookie.bv_val, bvCookie.bv_len);
    ber_memfree(bvCookie.bv_val);
    return LDAP_SUCCESS;
}

HRESULT LdapSearch::Next(LdapEntry& entry)
{
    LDAP* ld = m_connection->Handle();
    while (!m_bDone)
    {
        LDAPMessage* msg = nullptr;
        const int nType = m_connection->WaitForResult(m_nMsgId, LDAP_MSG_ONE, &msg, m_bStopped);
        if (m_bStopped)
        {
            ldap_abandon_ext(ld, m_nMsgId, nullptr, nullptr);
            m_nMsgId = -1;
            m_bDone = true;
            return E_ABORT;
        }
        if (nType <= 0)
        {
            const int rc = NoAnswerResult(ld, nType, msg);
            if (nType == 0)
                ldap_abandon_ext(ld, m_nMsgId, nullptr, nullptr);
            m_nMsgId = -1;
            m_bDone = true;
            return m_connection->Failure(rc);
        }
        if (nType == LDAP_RES_SEARCH_ENTRY)
        {
            CollectEntry(ld, msg, entry);
            ldap_msgfree(msg);
            return S_OK;
        }
        if (nType != LDAP_RES_SEARCH_RESULT)
        {
            ldap_msgfree(msg); // a search reference: referrals are not chased
            continue;
        }

        HRESULT hr = S_OK;
        if (!AskedNextPage(msg, hr))
            return hr;
    }
    return m_bStopped ? E_ABORT : S_ADS_NOMORE_ROWS;
}

std::string EscapeFilterValue(const std::string& strValue)
{
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    for (const unsigned char c : strValue)
    {
        if (c == '*' || c == '(' || c == ')' || c == '\\' || c == 0)
        {
            out += '\\';
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        }
        else
        {
            out += static_cast<char>(c);
        }
    }
    return out;
}
