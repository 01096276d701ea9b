/*
 * Sorts accounts into protected, alerted and ready for an action, working on plain records and
 * keeping no state. AgesOf turns an account's dates into day counts for the run's day, and
 * IsAlerted and MeetsThreshold then judge those counts without seeing the account itself.
 */
#include "TorvikQuellbrookSch/AlertActionRules.h"

#include "core/directory/ExclusionList.h"
#include "core/reports/AccountReportSearch.h"
#include "platform/datetime/DaysBeforeToday.h"

bool IsProtectedAccount(const CSelDomainUsersInfo& account)
{
    if (account.isCriticalSystemObject)
        return true;
    if (account.objectSidRid >= kFirstBuiltInRid && account.objectSidRid <= kLastBuiltInRid)
        return true;
    if (account.userAccountControl & (kServerTrustAccountBit | kPartialSecretsAccountBit))
        return true;
    return account.name.CmpNoCase(PROTECTED_ACCOUNT_NAME) == 0;
}

AccountTypeChoice ReadAccountTypeChoice(const wxString& strAccountType)
{
    switch (FindAccountType(strAccountType, false))
    {
    case kUserAccounts:
        return AccountTypeChoice::UsersOnly;
    case kComputerAccounts:
        return AccountTypeChoice::ComputersOnly;
    // Text that is not recognised widens the choice to both kinds rather than refusing it.
    default:
        return AccountTypeChoice::Both;
    }
}

AccountAges AgesOf(const CSelDomainUsersInfo& account, const CDateTime& today)
{
    AccountAges ages;
    ages.m_bNeverLoggedOn = HasNoLastLogon(account);
    // The count stays 0 for an account that never logged on, so the flag must be asked before it.
    if (!ages.m_bNeverLoggedOn)
        ages.m_nInactiveDays = DaysBeforeToday(account.lastLogonTime, today);
    // Without a usable creation date the age stays -1, which both threshold tests refuse.
    if (account.whenCreatedTime.IsValid() && !account.whenCreatedTime.IsZero())
        ages.m_nAgeDays = DaysBeforeToday(account.whenCreatedTime, today);
    return ages;
}

bool IsAlerted(const AccountAges& ages, int nDays)
{
    // Age comes first: with 30 days, an account made 10 days ago stays out even if it never logged
    // on.
    if (ages.m_nAgeDays < 0 || ages.m_nAgeDays < nDays)
        return false;
    if (ages.m_bNeverLoggedOn)
        return true;
    // Not the same as >= 0, which would let in an account that logged on today.
    if (nDays == 0)
        return ages.m_nInactiveDays != 0;
    return ages.m_nInactiveDays >= nDays;
}

bool MeetsThreshold(const AccountAges& ages, int nDays)
{
    if (ages.m_nAgeDays < 0 || ages.m_nAgeDays < nDays)
        return false;
    // Unlike IsAlerted, a threshold of 0 takes an account that logged on today, since 0 >= 0.
    return ages.m_bNeverLoggedOn || ages.m_nInactiveDays >= nDays;
}

std::vector<wxString> ReadExclusions(const wxString& strExcluded)
{
    std::vector<wxString> names;
    for (const wxString& strRead : SplitExclusionText(strExcluded))
    {
        const wxString strName = TrimWhiteSpace(strRead);
        if (!strName.empty())
            names.push_back(strName);
    }
    return names;
}

wxString DeleteClassOf(const CSelDomainUsersInfo& account)
{
    return account.objectClass.CmpNoCase("inetOrgPerson") == 0 ? account.objectClass : account.accountType;
}
