#pragma once
// What the report search tests against the Samba domain share: a domain folder of the test's own
// with the administrator's connection, the searches' rows as texts, and DC2 taken away and back.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/directory/AccountQuery.h"
#include "core/reports/AccountReportSearch.h"
#include "core/settings/ConnectionFile.h"
#include "support/DomainFixture.h"
#include "support/PeerEnv.h"
#include "support/ReportRows.h"
#include "support/ScopedMachineKey.h"
#include "support/ScopedTimeZone.h"
#include "support/TempFolder.h"
#include "support/WithoutDc2.h"

namespace reportsearch
{
inline wxString Peer(const char* name)
{
    return wxString::FromUTF8(PeerValue(name).c_str());
}

inline DomainAccount Administrator()
{
    return {Peer("TQB_DC1"), Peer("TQB_ADMIN_USER"), Peer("TQB_ADMIN_PASSWORD")};
}

/// The accounts dated for the period cases ("idle..."), with the latest logon of both
/// controllers; the test is failed when the query fails or some controller did not answer.
inline void CollectIdleCases(CSelDomainUsersList& cases)
{
    AccountQueryContext context;
    std::vector<wxString> unavailable;
    ASSERT_TRUE(CollectDomainAccounts(context, unavailable, Peer("TQB_DOMAIN_DNS"), Administrator()));
    ASSERT_TRUE(unavailable.empty());
    for (const CSelDomainUsersInfo& record : context.m_accounts)
        if (record.sAMAccountName.Lower().StartsWith("idle"))
            cases.push_back(record);
    ASSERT_EQ(cases.size(), 8u);
}

/// The day the period cases are dated from, taken as today.
inline CDateTime ReferenceDay()
{
    const int* d = DomainFixture::kInactiveReferenceDay;
    return CDateTime(d[0], d[1], d[2], d[3], d[4], d[5]);
}
} // namespace reportsearch

/// A search as a page runs it: from a domain folder of the test's own, its progress calls and the
/// rows they hand over kept.
class ReportSearchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TQB_REQUIRE_PEER("TQB_ADMIN_PASSWORD");
        m_key = std::make_unique<ScopedMachineKey>(m_temp.Path("machine.key"));
        std::filesystem::create_directories(m_temp.Path("QUELLBROOK/AdsSetting"));
        WriteConnection(reportsearch::Administrator());
    }
    void WriteConnection(const DomainAccount& account)
    {
        const FileResult connectionWritten = WriteConnectionFile(Folder(), "quellbrook", account);
        ASSERT_TRUE(connectionWritten) << connectionWritten.m_strError;
    }
    wxString Folder() const { return wxString::FromUTF8(m_temp.Path("QUELLBROOK")); }

    AccountSearchInputs WholeDomain(int nAccountType = 0) const
    {
        AccountSearchInputs inputs;
        inputs.m_strDomainName = "QUELLBROOK";
        inputs.m_strDomainFolder = Folder();
        inputs.m_strUnitText = ALL_UNITS_TEXT;
        inputs.m_nAccountType = nAccountType;
        return inputs;
    }

    /// The hooks a page gives, keeping the counts shown and the rows handed over.
    AccountSearchHooks Hooks(StopToken stop = {})
    {
        AccountSearchHooks hooks;
        hooks.m_stop = stop;
        hooks.m_onProgress = [this](const wxString& strCount, std::vector<CReportRow>& rows) {
            m_counts.push_back(strCount.utf8_string());
            for (CReportRow& row : rows)
                m_rows.push_back(std::move(row));
            rows.clear();
        };
        return hooks;
    }

    /// Every row of the result, by its first cell.
    static std::map<std::string, std::vector<std::string>> ByName(const std::vector<CReportRow>& rows)
    {
        std::map<std::string, std::vector<std::string>> byName;
        for (const CReportRow& row : rows)
            byName[row.at(0).GetDisplayText().utf8_string()] = RowTexts(row);
        return byName;
    }

    ScopedTimeZone m_utc{"UTC"};
    TempFolder m_temp;
    std::unique_ptr<ScopedMachineKey> m_key;
    std::vector<std::string> m_counts;
    std::vector<CReportRow> m_rows;
};
