#pragma once
// Where the tests' proxy ends one of the account query's searches as a controller that enforces a
// limit does, and with which result: each search at its first entry, after some, and on a later
// page (the page size set low).
#include "support/FaultingLdapProxy.h"

/// The query's search a cut ends.
enum class CutSearch
{
    FirstSearch,    ///< the first account search, on DC1
    ControllerList, ///< the listing of the domain's controllers, on DC1
    LastLogonPass,  ///< DC2's last-logon search
};

struct CutPlace
{
    const char* name;
    CutSearch search;
    int nPageSize; ///< 0: the client's own
    int nRequest;  ///< the request of that search cut: 2 is its second page
    int nEntries;  ///< entries passed on before the cut

    /// The cut with that result, for the proxy in front of the controller the search goes to.
    LdapCut Cut(int nResultCode) const
    {
        const char* asksFor = search == CutSearch::FirstSearch      ? "sAMAccountName"
                              : search == CutSearch::ControllerList ? "dNSHostName"
                                                                    : "lastLogon";
        return {asksFor, nRequest, nEntries, nResultCode};
    }
};

constexpr CutPlace kCutPlaces[] = {
    {"the first account search at its first entry", CutSearch::FirstSearch, 0, 1, 0},
    {"the first account search after 3 entries", CutSearch::FirstSearch, 0, 1, 3},
    {"the first account search on its second page of 4, after 2 entries", CutSearch::FirstSearch, 4, 2, 2},
    {"the controller list at its first entry", CutSearch::ControllerList, 0, 1, 0},
    {"the controller list after one controller", CutSearch::ControllerList, 0, 1, 1},
    {"the controller list on its second page of 1, before its entry", CutSearch::ControllerList, 1, 2, 0},
    {"DC2's last-logon search at its first entry", CutSearch::LastLogonPass, 0, 1, 0},
    {"DC2's last-logon search after 3 entries", CutSearch::LastLogonPass, 0, 1, 3},
    {"DC2's last-logon search on its second page of 4, after 2 entries", CutSearch::LastLogonPass, 4, 2, 2},
};

/// A result a controller ends a search with, and the text the query gives for it.
struct LimitCode
{
    int nCode;
    const char* text;
    const char* hex; ///< the query's code for it, in hexadecimal
};

constexpr LimitCode kLimitCodes[] = {
    {3, "The time limit for this request was exceeded.", "80072022"},
    {4, "The size limit for this request was exceeded.", "80072023"},
    {11, "The administrative limit for this request was exceeded.", "80072024"},
    {51, "The directory service is busy.", "8007200E"},
};

/// What the query's error says after the result's text: the proxy's diagnostic, as the directory's.
constexpr const char* kCutExtendedError = "  -- Extended Error --- LDAP Provider : cut by the test's proxy";

/// The controllers behind the proxies, the place's search cut with that result.
inline std::unique_ptr<ProxiedControllers> CutControllers(const CutPlace& place, const LimitCode& code)
{
    const LdapCut cut = place.Cut(code.nCode);
    const bool bDc2 = place.search == CutSearch::LastLogonPass;
    return std::make_unique<ProxiedControllers>(bDc2 ? LdapCut{} : cut, bDc2 ? cut : LdapCut{}, place.nPageSize);
}
