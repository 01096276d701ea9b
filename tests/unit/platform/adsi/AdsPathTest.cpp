#include <gtest/gtest.h>

#include "platform/adsi/AdsPath.h"

namespace
{
struct PathCase
{
    const char* path;
    const char* host;
    int port;
    bool rootDSE;
    const char* dn;
};

// Without a port 389 is used. rootDSE is recognised in either letter case and leaves the name
// empty; a path with only a server also has an empty name, but its flag is false.
const PathCase kGoodPaths[] = {
    {"LDAP://dc1.quellbrook.test/rootDSE", "dc1.quellbrook.test", 389, true, ""},
    {"LDAP://dc1/RootDSE", "dc1", 389, true, ""},
    {"LDAP://quellbrook.test", "quellbrook.test", 389, false, ""},
    {"LDAP://dc1:636/DC=quellbrook,DC=test", "dc1", 636, false, "DC=quellbrook,DC=test"},
    {"LDAP://127.0.0.2:3269/DC=x", "127.0.0.2", 3269, false, "DC=x"},
    {"LDAP://dc1/OU=Sales\\/East,DC=x", "dc1", 389, false, "OU=Sales/East,DC=x"},
    {"LDAP://dc1/CN=Smith\\, John,DC=x", "dc1", 389, false, "CN=Smith\\, John,DC=x"},
    {"LDAP://my_dc-2/CN=a", "my_dc-2", 389, false, "CN=a"},
};

const char* const kBadPaths[] = {
    "",
    "ldap://dc1/rootDSE",            // the provider name is written in capitals
    "LDAP:/dc1/rootDSE",
    "LDAP:///rootDSE",               // no server: what an empty connection file gives
    "LDAP://",
    "LDAP://DC=quellbrook,DC=test",  // a path without a server is not supported
    "LDAP://dc1:/x",
    "LDAP://dc1:0/x",
    "LDAP://dc1:65536/x",
    "LDAP://dc1:38a/x",
    "LDAP://dc1 dc2/x",
    "LDAP://dc1?x=1/x",              // nothing in the host may reach the URI libldap parses
    "LDAP://dc1%2f/x",
    "LDAP://user@dc1/x",
};
}

TEST(AdsPath, ServerPortAndObjectAreTakenApart)
{
    for (const PathCase& c : kGoodPaths)
    {
        AdsPath path;
        ASSERT_EQ(ParseAdsPath(c.path, path), S_OK) << c.path;
        EXPECT_EQ(path.m_strHost, c.host) << c.path;
        EXPECT_EQ(path.m_nPort, c.port) << c.path;
        EXPECT_EQ(path.m_bRootDSE, c.rootDSE) << c.path;
        EXPECT_EQ(path.m_strDN, c.dn) << c.path;
    }
}

TEST(AdsPath, MalformedPathsAreBadPathnames)
{
    for (const char* p : kBadPaths)
    {
        AdsPath path;
        EXPECT_EQ(ParseAdsPath(p, path), E_ADS_BAD_PATHNAME) << p;
    }
}

TEST(AdsPath, OnlyTheLdapsPortsStartWithTls)
{
    // One object is parsed into three times, so each parse must replace the port left by the one
    // before.
    AdsPath path;
    ASSERT_EQ(ParseAdsPath("LDAP://dc1:636/DC=x", path), S_OK);
    EXPECT_TRUE(path.UsesLdaps());
    ASSERT_EQ(ParseAdsPath("LDAP://dc1/DC=x", path), S_OK);
    EXPECT_FALSE(path.UsesLdaps());
    ASSERT_EQ(ParseAdsPath("LDAP://dc1:3268/DC=x", path), S_OK);
    EXPECT_FALSE(path.UsesLdaps());
}

TEST(AdsPath, SlashInANameIsEscapedInThePathAndComesBack)
{
    // Only the slash in R/D gains a backslash; the escaped comma in a\,b passes through untouched.
    const wxString dn = "OU=R/D,OU=a\\,b,DC=x";
    const wxString built = BuildAdsPath("dc1:389", dn);
    EXPECT_EQ(built, "LDAP://dc1:389/OU=R\\/D,OU=a\\,b,DC=x");
    AdsPath path;
    ASSERT_EQ(ParseAdsPath(built, path), S_OK);
    EXPECT_EQ(path.m_strDN, dn);
    // A name already written with the path's escape is not escaped twice.
    EXPECT_EQ(BuildAdsPath("dc1", "OU=R\\/D,DC=x"), "LDAP://dc1/OU=R\\/D,DC=x");
}

// A comma splits only when it is neither escaped nor inside quotes. In the last case the two
// backslashes are one escaped backslash, so the comma after them does separate. Without a
// separator the whole name is the first part and the parent is empty.
TEST(AdsPath, SplitTakesTheFirstUnescapedComma)
{
    struct
    {
        const char* dn;
        const char* rdn;
        const char* parent;
    } cases[] = {
        {"CN=Smith\\, John,OU=Staff,DC=x", "CN=Smith\\, John", "OU=Staff,DC=x"},
        {"CN=\"a,b\",DC=x", "CN=\"a,b\"", "DC=x"},
        {"DC=test", "DC=test", ""},
        {"CN=trailing\\\\,DC=x", "CN=trailing\\\\", "DC=x"},
    };
    for (const auto& c : cases)
    {
        wxString rdn, parent;
        SplitDN(c.dn, rdn, parent);
        EXPECT_EQ(rdn, c.rdn) << c.dn;
        EXPECT_EQ(parent, c.parent) << c.dn;
    }
}
