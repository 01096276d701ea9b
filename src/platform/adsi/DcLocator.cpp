/*
 * Finds a domain's primary controller through a DNS query for SRV records. DsGetPdcName checks the
 * domain's name, asks with a resolver state of its own, then walks the answer and keeps the best
 * usable target. Unusable records are skipped one by one, while a lookup that yields no target
 * ends in ERROR_NO_SUCH_DOMAIN with strDcName empty.
 */
#include "platform/adsi/DcLocator.h"

#include <arpa/nameser.h>
#include <netinet/in.h>
#include <resolv.h>

#include <cstring>
#include <vector>

#include "platform/adsi/DirectoryThread.h"

namespace
{
bool IsHostName(const wxString& strName)
{
    if (strName.empty() || strName.length() > 253)
        return false;
    for (const wxUniChar c : strName)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
              c == '_'))
            return false;
    return true;
}
}

DWORD DsGetPdcName(const wxString& strDomain, wxString& strDcName)
{
    CheckDirectoryCallAllowed("looking up the domain's primary controller");
    strDcName.clear();
    if (!IsHostName(strDomain))
        return ERROR_NO_SUCH_DOMAIN;
    const std::string strQuery = std::string("_ldap._tcp.pdc._msdcs.") + strDomain.ToStdString();

    struct __res_state state;
    std::memset(&state, 0, sizeof state);
    if (res_ninit(&state) != 0)
        return ERROR_NO_SUCH_DOMAIN;
    // Set after res_ninit, which fills in the system's defaults.
    state.retrans = kLocatorTimeoutSeconds;
    state.retry = kLocatorAttempts;
    std::vector<unsigned char> answer(NS_MAXMSG);
    const int nLen = res_nquery(&state, strQuery.c_str(), ns_c_in, ns_t_srv, answer.data(),
                                static_cast<int>(answer.size()));
    // Closed before the length is looked at, so that a failed query releases the state too.
    res_nclose(&state);
    if (nLen <= 0)
        return ERROR_NO_SUCH_DOMAIN;

    ns_msg msg;
    if (ns_initparse(answer.data(), nLen, &msg) != 0)
        return ERROR_NO_SUCH_DOMAIN;
    int nBestPriority = -1;
    int nBestWeight = -1;
    wxString strBest;
    for (int i = 0; i < ns_msg_count(msg, ns_s_an); ++i)
    {
        ns_rr rr;
        // Priority, weight and port take two bytes each and the target at least one: 7 in all.
        if (ns_parserr(&msg, ns_s_an, i, &rr) != 0 || ns_rr_type(rr) != ns_t_srv || ns_rr_rdlen(rr) < 7)
            continue;
        const unsigned char* rdata = ns_rr_rdata(rr);
        const int nPriority = ns_get16(rdata);
        const int nWeight = ns_get16(rdata + 2);
        char target[NS_MAXDNAME];
        if (dn_expand(ns_msg_base(msg), ns_msg_end(msg), rdata + 6, target, sizeof target) < 0)
            continue;
        const wxString strTarget = wxString::FromUTF8(target);
        if (!IsHostName(strTarget))
            continue;
        // With priority and weight (10, 50), (0, 10), (0, 60), each record replaces the one before
        // and the third is kept. On a full tie the earlier one stays.
        if (nBestPriority < 0 || nPriority < nBestPriority || (nPriority == nBestPriority && nWeight > nBestWeight))
        {
            nBestPriority = nPriority;
            nBestWeight = nWeight;
            strBest = strTarget;
        }
    }
    if (strBest.empty())
        return ERROR_NO_SUCH_DOMAIN;
    strDcName = "\\\\" + strBest;
    return 0;
}
