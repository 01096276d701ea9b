#pragma once
// Tests that change the test domain: a unit of the suite's own, "OU=" + Derived::kUnitPrefix + the
// process id directly under the domain, with a unit "OU=Target" in it, made before the suite's
// first test and removed with everything in it after its last; and for each test a fresh disabled
// user account directly under the suite's unit. Derived also names Derived::kUserPrefix, the start
// of the accounts' sAMAccountNames.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "support/LdapAdmin.h"
#include "support/PeerEnv.h"

template <class Derived> class DirectoryWriteFixture : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        if (PeerValue("TQB_ADMIN_PASSWORD").empty())
            return;
        s_unit = "OU=" + std::string(Derived::kUnitPrefix) + std::to_string(getpid()) + "," + DomainBaseDN();
        LdapAdmin admin(PeerValue("TQB_DC1"));
        ASSERT_TRUE(admin.IsOpen()) << admin.LastError();
        admin.DeleteTree(s_unit);
        ASSERT_TRUE(admin.Add(s_unit, {{"objectClass", {"organizationalUnit"}}})) << admin.LastError();
        ASSERT_TRUE(admin.Add(TargetUnit(), {{"objectClass", {"organizationalUnit"}}})) << admin.LastError();
    }
    static void TearDownTestSuite()
    {
        if (s_unit.empty())
            return;
        LdapAdmin admin(PeerValue("TQB_DC1"));
        EXPECT_TRUE(admin.DeleteTree(s_unit)) << admin.LastError();
    }

    void SetUp() override
    {
        if (PeerValue("TQB_ADMIN_PASSWORD").empty())
            return;
        m_dn = AddUser(m_sam);
        ASSERT_FALSE(m_dn.empty());
    }

    static std::string TargetUnit() { return "OU=Target," + s_unit; }

    /// A new disabled user account directly under the suite's unit; its DN, or empty (with the
    /// failure recorded) when the directory refused it.
    std::string AddUser(std::string& sam)
    {
        static int s_nUser = 0;
        sam = std::string(Derived::kUserPrefix) + std::to_string(getpid()) + "x" + std::to_string(++s_nUser);
        const std::string dn = "CN=" + sam + "," + s_unit;
        LdapAdmin admin(PeerValue("TQB_DC1"));
        if (admin.Add(dn, {{"objectClass", {"user"}},
                           {"sAMAccountName", {sam}},
                           {"userPrincipalName", {sam + "@" + PeerValue("TQB_DOMAIN_DNS")}},
                           {"userAccountControl", {"514"}}}))
            return dn;
        ADD_FAILURE() << admin.LastError();
        return std::string();
    }

    static inline std::string s_unit;
    std::string m_sam;
    std::string m_dn;
};
