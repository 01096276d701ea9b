#pragma once
#include <cstdint>
#include <string_view>

/// What tests/peers/fixtures/ loads into the test domain, for tests that assert exact values.
/// LdapPeerSmokeTest checks every value here against both controllers. A test that changes the directory
/// works on accounts it makes itself and leaves these as they are. whenChanged is the start-up time.
namespace DomainFixture {

constexpr const char* kBaseDn = "DC=quellbrook,DC=test";
/// The controllers' `name`; a test that stops DC2 expects this name among the unavailable ones.
constexpr const char* kDc1Name = "DC1";
constexpr const char* kDc2Name = "DC2";

constexpr std::uint32_t kUserAccountType = 805306368;     // 0x30000000
constexpr std::uint32_t kComputerAccountType = 805306369; // 0x30000001
constexpr std::uint32_t kTrustAccountType = 805306370;    // 0x30000002
constexpr std::int64_t kNeverExpires = 9223372036854775807;

/// One controller's lastLogon (100 ns intervals since 1601-01-01 UTC; 0 means never).
struct LastLogon
{
    bool present; ///< false: the controller holds no lastLogon attribute for the account
    std::int64_t value;
};
constexpr LastLogon kAbsent{false, 0};
constexpr LastLogon kNever{true, 0};
constexpr LastLogon At(std::int64_t value) { return {true, value}; }

struct Account
{
    const char* samAccountName;
    const char* name;              ///< `name`, the relative name without "CN="
    const char* distinguishedName;
    std::uint32_t samAccountType;
    std::uint32_t userAccountControl;
    const char* mail;              ///< "" when the account has none
    const char* whenCreated;       ///< as the directory returns it
    std::int64_t accountExpires;
    LastLogon dc1;
    LastLogon dc2;
};

// Comments give the UTC times of the lastLogon values, DC1 then DC2.
constexpr Account kAccounts[] = {
    // 2026-03-01 09:00 / 2026-03-05 14:30: latest on DC2; the one account with a mail address
    {"alice.archer", "Alice Archer", "CN=Alice Archer,CN=Users,DC=quellbrook,DC=test", kUserAccountType, 0x200,
     "alice.archer@quellbrook.test", "20210203080000.0Z", kNeverExpires, At(134168292000000000),
     At(134171946000000000)},
    // 2026-04-10 08:15 / 2025-01-20 17:45: latest on DC1; accountExpires 0
    {"bob.baker", "Bob Baker", "CN=Bob Baker,CN=Users,DC=quellbrook,DC=test", kUserAccountType, 0x200, "",
     "20210510120000.0Z", 0, At(134202825000000000), At(133818687000000000)},
    // never on either; disabled
    {"carol.clark", "Carol Clark", "CN=Carol Clark,CN=Users,DC=quellbrook,DC=test", kUserAccountType, 0x202, "",
     "20201120093000.0Z", kNeverExpires, kNever, kNever},
    // never on DC1, 2025-09-12 07:30 on DC2
    {"dave.dunn", "Dave Dunn", "CN=Dave Dunn,OU=Staff,DC=quellbrook,DC=test", kUserAccountType, 0x200, "",
     "20220115100000.0Z", kNeverExpires, kNever, At(134021358000000000)},
    // no lastLogon attribute anywhere; created recently
    {"erin.ellis", "Erin Ellis", "CN=Erin Ellis,OU=Engineering,OU=Staff,DC=quellbrook,DC=test", kUserAccountType,
     0x200, "", "20261001120000.0Z", kNeverExpires, kAbsent, kAbsent},
    // 2024-02-29 11:11:11 on DC1, none on DC2; disabled, two units deep
    {"frank.foster", "Frank Foster", "CN=Frank Foster,OU=Platform,OU=Engineering,OU=Staff,DC=quellbrook,DC=test",
     kUserAccountType, 0x202, "", "20190808080808.0Z", kNeverExpires, At(133536786710000000), kAbsent},
    // none on DC1, 2026-11-30 16:00 on DC2; accountExpires 2027-06-30 00:00
    {"grace.green", "Grace Green", "CN=Grace Green,OU=Sales/East,DC=quellbrook,DC=test", kUserAccountType, 0x200,
     "", "20230307090500.0Z", 134587872000000000, kAbsent, At(134405280000000000)},
    // 2026-12-10 07:00 on DC1, never on DC2; in a unit that is only named System
    {"henry.hill", "Henry Hill", "CN=Henry Hill,OU=System,DC=quellbrook,DC=test", kUserAccountType, 0x10200, "",
     "20251201090000.0Z", kNeverExpires, At(134413596000000000), kNever},
    // 2025-12-24 18:00 / 2025-12-27 09:00; a name outside ASCII
    {"joerg.jaeger", "J\u00f6rg J\u00e4ger", "CN=J\u00f6rg J\u00e4ger,OU=Sales/East,DC=quellbrook,DC=test",
     kUserAccountType, 0x200, "", "20240909090909.0Z", kNeverExpires, At(134110728000000000),
     At(134112996000000000)},
    // 2019-01-10 12:00 / 2018-12-24 06:00; disabled
    {"WS-OLD01$", "WS-OLD01", "CN=WS-OLD01,CN=Computers,DC=quellbrook,DC=test", kComputerAccountType, 0x1002, "",
     "20180401000000.0Z", kNeverExpires, At(131915952000000000), At(131901048000000000)},
    // 2026-12-01 08:00 / 2026-11-20 08:00
    {"WS-NEW02$", "WS-NEW02", "CN=WS-NEW02,CN=Computers,DC=quellbrook,DC=test", kComputerAccountType, 0x1000, "",
     "20251001130000.0Z", kNeverExpires, At(134405856000000000), At(134396352000000000)},
    // 2025-06-30 18:00 / 2026-06-30 18:00
    {"WS-ENG03$", "WS-ENG03", "CN=WS-ENG03,OU=Workstations,DC=quellbrook,DC=test", kComputerAccountType, 0x1000,
     "", "20220704150000.0Z", kNeverExpires, At(133957800000000000), At(134273160000000000)},
    // never on either
    {"LAB-PC04$", "LAB-PC04", "CN=LAB-PC04,OU=Lab,OU=Workstations,DC=quellbrook,DC=test", kComputerAccountType,
     0x1000, "", "20240115100000.0Z", kNeverExpires, kNever, kNever},
    // 2024-05-05 05:05:05 on DC1, none on DC2; disabled
    {"SALES-PC05$", "SALES-PC05", "CN=SALES-PC05,OU=Sales/East,DC=quellbrook,DC=test", kComputerAccountType,
     0x1002, "", "20231111111111.0Z", kNeverExpires, At(133593591050000000), kAbsent},
    // An inter-domain trust account as the directory makes one: its type keeps it out of account searches.
    {"PARTNER$", "PARTNER", "CN=PARTNER,CN=Users,DC=quellbrook,DC=test", kTrustAccountType, 0x820, "",
     "20200101000000.0Z", kNeverExpires, kNever, kAbsent},
    // The trust bit on an account typed as a user: account searches return it, only the bit excludes it.
    // 2026-01-02 00:00 / 2026-01-05 00:00
    {"HARBOR$", "HARBOR", "CN=HARBOR,CN=Users,DC=quellbrook,DC=test", kUserAccountType, 0x820, "",
     "20200601000000.0Z", kNeverExpires, At(134117856000000000), At(134120448000000000)},
    // The inactive accounts report's cases, dated from kInactiveReferenceDay (UTC).
    // 10 days old, never logged on
    {"idle.young", "Idle Young", "CN=Idle Young,CN=Users,DC=quellbrook,DC=test", kUserAccountType, 0x200, "",
     "20260605120000.0Z", kNeverExpires, kNever, kAbsent},
    // 40 days old; 2026-05-15 12:00 (31 days) / 2026-06-10 12:00 (5 days)
    {"idle.split", "Idle Split", "CN=Idle Split,CN=Users,DC=quellbrook,DC=test", kUserAccountType, 0x200, "",
     "20260506120000.0Z", kNeverExpires, At(134233200000000000), At(134255664000000000)},
    // 40 days old, never on either
    {"idle.never", "Idle Never", "CN=Idle Never,CN=Users,DC=quellbrook,DC=test", kUserAccountType, 0x200, "",
     "20260506120000.0Z", kNeverExpires, kNever, kNever},
    // 40 days old; 2026-05-16 12:00 (30 days) on DC1, none on DC2
    {"idle.day30", "Idle Day30", "CN=Idle Day30,CN=Users,DC=quellbrook,DC=test", kUserAccountType, 0x200, "",
     "20260506120000.0Z", kNeverExpires, At(134234064000000000), kAbsent},
    // 40 days old; never on DC1, 2026-05-17 12:00 (29 days) on DC2
    {"idle.day29", "Idle Day29", "CN=Idle Day29,CN=Users,DC=quellbrook,DC=test", kUserAccountType, 0x200, "",
     "20260506120000.0Z", kNeverExpires, kNever, At(134234928000000000)},
    // 40 days old; 2026-06-15 08:00 (the reference day itself) on DC1, none on DC2
    {"idle.today", "Idle Today", "CN=Idle Today,CN=Users,DC=quellbrook,DC=test", kUserAccountType, 0x200, "",
     "20260506120000.0Z", kNeverExpires, At(134259840000000000), kAbsent},
    // created 16 days after the reference day
    {"idle.future", "Idle Future", "CN=Idle Future,CN=Users,DC=quellbrook,DC=test", kUserAccountType, 0x200, "",
     "20260701120000.0Z", kNeverExpires, kNever, kAbsent},
    // 40 days old, never on either
    {"IDLE-PC01$", "IDLE-PC01", "CN=IDLE-PC01,CN=Computers,DC=quellbrook,DC=test", kComputerAccountType, 0x1000,
     "", "20260506120000.0Z", kNeverExpires, kNever, kNever},
};

/// The day the inactive accounts cases are dated from (2026-06-15 12:00): their tests take it as today.
constexpr int kInactiveReferenceDay[] = {2026, 6, 15, 12, 0, 0};

/// Accounts the domain has of its own; their times are those of the start-up, and DC1 updates
/// Administrator's lastLogon whenever a test binds.
constexpr const char* kBuiltInAccounts[] = {"Administrator", "Guest", "krbtgt", "DC1$", "DC2$"};

/// A user deleted after creation: only its tombstone is left, under CN=Deleted Objects.
constexpr const char* kDeletedSamAccountName = "zoe.zimmer";
constexpr const char* kDeletedLastKnownParent = "OU=Staff,DC=quellbrook,DC=test";

/// The organizational units the fixture adds (besides the domain's own "Domain Controllers").
struct Unit
{
    const char* name;
    const char* distinguishedName;
};
constexpr Unit kUnits[] = {
    {"Staff", "OU=Staff,DC=quellbrook,DC=test"},
    {"Engineering", "OU=Engineering,OU=Staff,DC=quellbrook,DC=test"},
    {"Platform", "OU=Platform,OU=Engineering,OU=Staff,DC=quellbrook,DC=test"},
    {"Sales/East", "OU=Sales/East,DC=quellbrook,DC=test"},
    {"Workstations", "OU=Workstations,DC=quellbrook,DC=test"},
    {"Lab", "OU=Lab,OU=Workstations,DC=quellbrook,DC=test"},
    {"System", "OU=System,DC=quellbrook,DC=test"}, // not the CN=System container
    {"Archive", "OU=Archive,DC=quellbrook,DC=test"}, // holds nothing
};

/// The fixture account with that sAMAccountName, or nullptr.
inline const Account* FindAccount(std::string_view samAccountName)
{
    for (const Account& account : kAccounts)
        if (samAccountName == account.samAccountName)
            return &account;
    return nullptr;
}

} // namespace DomainFixture
