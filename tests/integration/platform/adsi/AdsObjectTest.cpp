/*
 * Opens directory objects over LDAP through ADsOpenObject and checks how they report attributes,
 * paths, errors and children. OpenPath binds with the administrator's account, Text reads one
 * attribute, and ChildNames drains an enumerator; the tests combine the three. Results are
 * HRESULTs, where S_FALSE marks the end of an enumeration and still counts as success. The
 * expected names rely on the objects set up in the test domain.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/adsi/AdsErrors.h"
#include "platform/adsi/AdsObject.h"
#include "support/PeerEnv.h"

namespace
{
std::string S(const wxString& text)
{
    return text.utf8_string();
}

wxString Peer(const char* name)
{
    return wxString::FromUTF8(PeerValue(name).c_str());
}

// Hands the HRESULT back unchecked, because some tests expect the open to fail.
HRESULT OpenPath(const wxString& path, unsigned flags, std::unique_ptr<AdsObject>& object)
{
    return ADsOpenObject(path, Peer("TQB_ADMIN_USER"), Peer("TQB_ADMIN_PASSWORD"), flags, object);
}

// The name goes into the path as it is, so a slash inside it must already be escaped by the
// caller, as in OU=Sales\/East.
wxString Dc1Path(const wxString& dn)
{
    return "LDAP://" + Peer("TQB_DC1") + "/" + dn;
}

// Gives the first value only. A failed Get is reported and yields an empty string, so the caller
// goes on without front() being called on an empty list.
std::string Text(AdsObject& object, const wxString& attribute)
{
    AdsValues values;
    const HRESULT hr = object.Get(attribute, values);
    EXPECT_EQ(hr, S_OK) << S(attribute);
    return SUCCEEDED(hr) ? S(values.front().m_strText) : std::string();
}

/// The names of a container's children as the enumerator gives them.
std::vector<std::string> ChildNames(AdsObject& container)
{
    std::vector<std::string> names;
    std::unique_ptr<AdsEnumerator> children;
    EXPECT_EQ(container.BuildEnumerator(children), S_OK);
    if (!children)
        return names;
    std::unique_ptr<AdsObject> child;
    HRESULT hr;
    // Compared with S_OK and not tested with SUCCEEDED: S_FALSE is a success code too, and the
    // loop would run past the last child.
    while ((hr = children->Next(child)) == S_OK)
        names.push_back(Text(*child, "name"));
    // Tells a normal end from an error that stopped the loop early.
    EXPECT_EQ(hr, S_FALSE);
    // A directory promises no order of children, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    return names;
}
}

TEST(AdsObject, RootObjectGivesTheNamingContextsInAnyLetterCase)
{
    TQB_REQUIRE_PEER("TQB_ADMIN_PASSWORD");
    std::unique_ptr<AdsObject> root;
    ASSERT_EQ(OpenPath(Dc1Path("rootDSE"), ADS_SECURE_AUTHENTICATION, root), S_OK);
    AdsValues values;
    ASSERT_EQ(root->Get("defaultNamingContext", values), S_OK);
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values.front().m_type, AdsType::DNString);
    EXPECT_EQ(S(values.front().m_strText), PeerValue("TQB_DOMAIN_BASE_DN"));
    EXPECT_EQ(Text(*root, "ConfigurationNamingContext"), "CN=Configuration," + PeerValue("TQB_DOMAIN_BASE_DN"));
    EXPECT_EQ(Text(*root, "DefaultNamingContext"), PeerValue("TQB_DOMAIN_BASE_DN"));
    // The list still holds the value of the earlier Get; a failed one must empty it and not leave
    // old data behind.
    EXPECT_EQ(root->Get("noSuchAttribute", values), E_ADS_PROPERTY_NOT_FOUND);
    EXPECT_TRUE(values.empty());
}

// With no name after the server, the object stands for the domain's base: DistinguishedName is
// filled in, while ADsPath stays as it was given.
TEST(AdsObject, ServerAloneNamesItsDefaultNamingContext)
{
    TQB_REQUIRE_PEER("TQB_ADMIN_PASSWORD");
    std::unique_ptr<AdsObject> domain;
    ASSERT_EQ(OpenPath("LDAP://" + Peer("TQB_DC2"), ADS_SECURE_AUTHENTICATION | ADS_READONLY_SERVER, domain), S_OK);
    EXPECT_EQ(S(domain->DistinguishedName()), PeerValue("TQB_DOMAIN_BASE_DN"));
    EXPECT_EQ(S(domain->ADsPath()), "LDAP://" + PeerValue("TQB_DC2"));
    EXPECT_EQ(Text(*domain, "name"), "quellbrook");
}

TEST(AdsObject, BindProvesTheObjectExistsUnlessFast)
{
    TQB_REQUIRE_PEER("TQB_ADMIN_PASSWORD");
    const wxString path = Dc1Path("CN=Nobody,CN=Users," + Peer("TQB_DOMAIN_BASE_DN"));
    std::unique_ptr<AdsObject> object;
    // 0x80072030 is the HRESULT form of ERROR_DS_NO_SUCH_OBJECT, whose own code is 0x2030 (8240).
    // The cast avoids comparing a signed HRESULT with an unsigned constant.
    EXPECT_EQ(static_cast<DWORD>(OpenPath(path, ADS_SECURE_AUTHENTICATION, object)), 0x80072030u);
    EXPECT_FALSE(object);
    DWORD n = 0;
    wxString text, provider;
    // Asked right after the failed open, before another call can replace the error; it gives the
    // plain code without the HRESULT part.
    ADsGetLastError(n, text, provider);
    EXPECT_EQ(n, ERROR_DS_NO_SUCH_OBJECT);
    EXPECT_FALSE(text.empty());

    // A fast bind does not read the object, so the same missing path opens and the error first
    // appears at Get.
    ASSERT_EQ(OpenPath(path, ADS_SECURE_AUTHENTICATION | ADS_FAST_BIND, object), S_OK);
    AdsValues values;
    EXPECT_EQ(static_cast<DWORD>(object->Get("name", values)), 0x80072030u);
}

// The slash is escaped in ADsPath and Parent, where it would otherwise separate path parts, but
// comes plain in the distinguishedName attribute.
TEST(AdsObject, PathParentAndNameOfAnObjectInAUnitWithASlash)
{
    TQB_REQUIRE_PEER("TQB_ADMIN_PASSWORD");
    const wxString base = Peer("TQB_DOMAIN_BASE_DN");
    const wxString path = Dc1Path("CN=Grace Green,OU=Sales\\/East," + base);
    std::unique_ptr<AdsObject> grace;
    ASSERT_EQ(OpenPath(path, ADS_SECURE_AUTHENTICATION, grace), S_OK);
    EXPECT_EQ(S(grace->ADsPath()), S(path));
    EXPECT_EQ(S(grace->Name()), "CN=Grace Green");
    EXPECT_EQ(S(grace->Parent()), S(Dc1Path("OU=Sales\\/East," + base)));
    EXPECT_EQ(Text(*grace, "distinguishedName"), "CN=Grace Green,OU=Sales/East," + PeerValue("TQB_DOMAIN_BASE_DN"));
    AdsValues values;
    ASSERT_EQ(grace->Get("userAccountControl", values), S_OK);
    EXPECT_EQ(values.front().m_type, AdsType::Integer);
    EXPECT_EQ(values.front().m_nNumber, 0x200);
}

TEST(AdsObject, EnumerationListsChildrenOfTheFilteredClassesOnly)
{
    TQB_REQUIRE_PEER("TQB_ADMIN_PASSWORD");
    std::unique_ptr<AdsObject> staff;
    ASSERT_EQ(OpenPath(Dc1Path("OU=Staff," + Peer("TQB_DOMAIN_BASE_DN")), ADS_SECURE_AUTHENTICATION, staff), S_OK);
    EXPECT_EQ(ChildNames(*staff), (std::vector<std::string>{"Dave Dunn", "Engineering"}));
    staff->SetFilter({"organizationalUnit", "domain", "organization", "container"});
    EXPECT_EQ(ChildNames(*staff), std::vector<std::string>{"Engineering"});
    // A new filter replaces the old one. If the classes were added up, "Engineering" would still
    // be listed.
    staff->SetFilter({"computer"});
    EXPECT_TRUE(ChildNames(*staff).empty());

    std::unique_ptr<AdsObject> archive;
    // An empty container still gives an enumerator; its first Next returns S_FALSE.
    ASSERT_EQ(OpenPath(Dc1Path("OU=Archive," + Peer("TQB_DOMAIN_BASE_DN")), ADS_SECURE_AUTHENTICATION, archive), S_OK);
    EXPECT_TRUE(ChildNames(*archive).empty());
}

TEST(AdsObject, EnumeratedChildrenCarryTheirPathsAndCanBeEnumeratedInTurn)
{
    TQB_REQUIRE_PEER("TQB_ADMIN_PASSWORD");
    const wxString base = Peer("TQB_DOMAIN_BASE_DN");
    std::unique_ptr<AdsObject> domain;
    ASSERT_EQ(OpenPath(Dc1Path(base), ADS_SECURE_AUTHENTICATION, domain), S_OK);
    domain->SetFilter({"organizationalUnit"});
    std::unique_ptr<AdsEnumerator> children;
    ASSERT_EQ(domain->BuildEnumerator(children), S_OK);
    std::unique_ptr<AdsObject> child;
    // These show that the loop met both units; without them the checks inside the branches could
    // be passed over unnoticed.
    bool bSawSales = false, bSawStaff = false;
    while (children->Next(child) == S_OK)
    {
        const std::string dn = Text(*child, "distinguishedName");
        // Without a slash the path is simply the server prefix and the name; the unit with a slash
        // is checked by itself below.
        if (dn.find('/') == std::string::npos)
        {
            EXPECT_EQ(S(child->ADsPath()), S(Dc1Path(wxString::FromUTF8(dn.c_str()))));
        }
        if (dn == "OU=Sales/East," + S(base))
        {
            bSawSales = true;
            EXPECT_EQ(S(child->ADsPath()), S(Dc1Path("OU=Sales\\/East," + base)));
        }
        if (dn == "OU=Staff," + S(base))
        {
            bSawStaff = true;
            // A child's own enumeration, while its parent's is still open on the same connection.
            child->SetFilter({"organizationalUnit"});
            EXPECT_EQ(ChildNames(*child), std::vector<std::string>{"Engineering"});
        }
    }
    EXPECT_TRUE(bSawSales);
    EXPECT_TRUE(bSawStaff);
}
