/*
 * Makes, reads, renames and deletes directory entries for the tests over one synchronous libldap
 * connection. The constructor connects and binds; if that fails the handle stays null, and the
 * methods that need it return their failure value. Existence, GUID and metadata versions are all
 * derived from Read, a search of a single entry. The free functions that take LDIF go round LDAP
 * instead, handing a temporary file to the peer script. The error text keeps the last failure
 * recorded; a later success does not clear it.
 */
#include "support/LdapAdmin.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include <ldap.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/PeerEnv.h"

namespace
{
// Without this control a server refuses to delete an entry that still has children.
constexpr const char* kTreeDeleteOid = "1.2.840.113556.1.4.805";
// How long one request may wait for the server, and a tree delete, which a thousand units make
// longer (more so while other tests use the server): both only guard against a hang.
const timeval kRequestTimeout{10, 0};
const timeval kTreeDeleteTimeout{120, 0};
}

std::string DomainBaseDN()
{
    return PeerValue("TQB_DOMAIN_BASE_DN");
}

LdapAdmin::LdapAdmin(const std::string& host)
{
    const std::string uri = "ldap://" + host;
    // This only parses the address and allocates the handle. An unreachable host shows up at
    // StartTLS below.
    if (ldap_initialize(&m_ld, uri.c_str()) != LDAP_SUCCESS)
    {
        m_ld = nullptr;
        m_strError = "not connected: " + uri + " is no LDAP address";
        return;
    }
    // StartTLS is an LDAPv3 extended operation, so the version has to be set before it.
    const int version = LDAP_VERSION3;
    ldap_set_option(m_ld, LDAP_OPT_PROTOCOL_VERSION, &version);
    ldap_set_option(m_ld, LDAP_OPT_NETWORK_TIMEOUT, &kRequestTimeout);
    ldap_set_option(m_ld, LDAP_OPT_TIMEOUT, &kRequestTimeout);
    const std::string user = PeerValue("TQB_ADMIN_UPN");
    std::string password = PeerValue("TQB_ADMIN_PASSWORD");
    berval cred{static_cast<ber_len_t>(password.size()), &password[0]};
    // TLS comes before the bind so that the password travels encrypted; when TLS fails, the bind
    // is skipped and no password is sent.
    int rc = ldap_start_tls_s(m_ld, nullptr, nullptr);
    if (rc == LDAP_SUCCESS)
        rc = ldap_sasl_bind_s(m_ld, user.c_str(), LDAP_SASL_SIMPLE, &cred, nullptr, nullptr, nullptr);
    if (rc != LDAP_SUCCESS)
    {
        m_strError = std::string("not connected: ") + ldap_err2string(rc);
        // The unbind frees the handle even though no bind succeeded; the null then keeps the
        // destructor from freeing it again.
        ldap_unbind_ext_s(m_ld, nullptr, nullptr);
        m_ld = nullptr;
    }
}

// Without a connection libldap would abort the whole test program on its own check: the test that
// asks fails instead, LastError() saying why the connection was not made.
bool LdapAdmin::Connected() const
{
    return m_ld != nullptr;
}

LdapAdmin::~LdapAdmin()
{
    if (m_ld)
        ldap_unbind_ext_s(m_ld, nullptr, nullptr);
}

// Builds the null-terminated arrays libldap expects without copying any text: they point into the
// map and the local vectors, which must all outlive the call.
bool LdapAdmin::Add(const std::string& dn, const std::map<std::string, std::vector<std::string>>& attributes)
{
    if (!Connected())
        return false;
    // Sized up front, so the addresses stored in the array stay valid while the loop fills the
    // elements.
    std::vector<LDAPMod> mods(attributes.size());
    std::vector<std::vector<berval>> values(attributes.size());
    std::vector<std::vector<berval*>> pointers(attributes.size());
    std::vector<LDAPMod*> array;
    size_t i = 0;
    for (const auto& a : attributes)
    {
        for (const std::string& v : a.second)
            values[i].push_back(berval{static_cast<ber_len_t>(v.size()), const_cast<char*>(v.data())});
        // Addresses are taken only once the values are complete, since a push_back may reallocate
        // and leave earlier pointers dangling.
        for (berval& bv : values[i])
            pointers[i].push_back(&bv);
        pointers[i].push_back(nullptr);
        // LDAP_MOD_BVALUES selects the length-counted values, which may contain zero bytes.
        mods[i].mod_op = LDAP_MOD_ADD | LDAP_MOD_BVALUES;
        mods[i].mod_type = const_cast<char*>(a.first.c_str());
        mods[i].mod_bvalues = pointers[i].data();
        array.push_back(&mods[i]);
        ++i;
    }
    array.push_back(nullptr);
    const int rc = ldap_add_ext_s(m_ld, dn.c_str(), array.data(), nullptr, nullptr);
    if (rc != LDAP_SUCCESS)
        m_strError = std::string(ldap_err2string(rc)) + " adding " + dn;
    return rc == LDAP_SUCCESS;
}

// An entry that is already gone counts as success, so a cleanup may run twice or after a test that
// never made its subtree.
bool LdapAdmin::DeleteTree(const std::string& dn)
{
    if (!Connected())
        return false;
    // The final 1 marks the control critical: a server that does not support it must refuse the
    // request rather than ignore the control.
    LDAPControl treeDelete{const_cast<char*>(kTreeDeleteOid), {0, nullptr}, 1};
    LDAPControl* controls[] = {&treeDelete, nullptr};
    // The timeout belongs to the handle, not to the call, so it is raised here and put back
    // straight after.
    ldap_set_option(m_ld, LDAP_OPT_TIMEOUT, &kTreeDeleteTimeout);
    const int rc = ldap_delete_ext_s(m_ld, dn.c_str(), controls, nullptr);
    ldap_set_option(m_ld, LDAP_OPT_TIMEOUT, &kRequestTimeout);
    if (rc != LDAP_SUCCESS && rc != LDAP_NO_SUCH_OBJECT)
        m_strError = std::string(ldap_err2string(rc)) + " deleting " + dn;
    return rc == LDAP_SUCCESS || rc == LDAP_NO_SUCH_OBJECT;
}

// An empty result may also mean that the search failed; LastError() is not updated here.
std::vector<std::string> LdapAdmin::Read(const std::string& dn, const std::string& attribute)
{
    if (!Connected())
        return {};
    std::vector<std::string> result;
    char* attrs[] = {const_cast<char*>(attribute.c_str()), nullptr};
    LDAPMessage* msg = nullptr;
    timeval timeout{10, 0};
    if (ldap_search_ext_s(m_ld, dn.c_str(), LDAP_SCOPE_BASE, "(objectClass=*)", attrs, 0, nullptr, nullptr, &timeout,
                          0, &msg) == LDAP_SUCCESS)
    {
        if (LDAPMessage* entry = ldap_first_entry(m_ld, msg))
        {
            // Read by length because values such as objectGUID are binary. The result is null when
            // the entry lacks the attribute.
            berval** vals = ldap_get_values_len(m_ld, entry, attribute.c_str());
            for (int i = 0; vals && vals[i]; ++i)
                result.emplace_back(vals[i]->bv_val, vals[i]->bv_len);
            ldap_value_free_len(vals);
        }
    }
    // Freed outside the success branch because a failed search can also leave a message behind.
    if (msg)
        ldap_msgfree(msg);
    return result;
}

// An attribute with two values gives two lines, and an absent one gives none. An entry with none
// of the attributes still gets a key with an empty text, so comparing two snapshots shows entries
// that came or went.
std::map<std::string, std::string> LdapAdmin::Snapshot(const std::string& base, const std::string& filter,
                                                       const std::vector<std::string>& attributes)
{
    if (!Connected())
        return {};
    std::map<std::string, std::string> entries;
    std::vector<char*> attrs;
    for (const std::string& attribute : attributes)
        attrs.push_back(const_cast<char*>(attribute.c_str()));
    attrs.push_back(nullptr);
    LDAPMessage* msg = nullptr;
    timeval timeout{30, 0};
    if (ldap_search_ext_s(m_ld, base.c_str(), LDAP_SCOPE_SUBTREE, filter.c_str(), attrs.data(), 0, nullptr, nullptr,
                          &timeout, 0, &msg) == LDAP_SUCCESS)
        for (LDAPMessage* entry = ldap_first_entry(m_ld, msg); entry; entry = ldap_next_entry(m_ld, entry))
        {
            char* dn = ldap_get_dn(m_ld, entry);
            std::string values;
            for (const std::string& attribute : attributes)
            {
                berval** vals = ldap_get_values_len(m_ld, entry, attribute.c_str());
                for (int i = 0; vals && vals[i]; ++i)
                    values += attribute + "=" + std::string(vals[i]->bv_val, vals[i]->bv_len) + "\n";
                ldap_value_free_len(vals);
            }
            entries[dn ? dn : ""] = values;
            // libldap allocated the name, so it is freed here, after the map has copied it.
            ldap_memfree(dn);
        }
    if (msg)
        ldap_msgfree(msg);
    return entries;
}

// Every entry has an objectClass, so no values means no entry, or a read that failed.
bool LdapAdmin::Exists(const std::string& dn)
{
    return !Read(dn, "objectClass").empty();
}

// The relative name is the text before the first comma: "OU=A,DC=x" gives "OU=A".
bool LdapAdmin::Move(const std::string& dn, const std::string& parent)
{
    return RenameEntry(dn, dn.substr(0, dn.find(',')), parent.c_str());
}

bool LdapAdmin::Rename(const std::string& dn, const std::string& newRdn)
{
    return RenameEntry(dn, newRdn, nullptr);
}

// No parent: the entry stays where it is.
bool LdapAdmin::RenameEntry(const std::string& dn, const std::string& rdn, const char* parent)
{
    if (!Connected())
        return false;
    // The 1 drops the old relative name's value from the entry instead of keeping it as an extra
    // value.
    const int rc = ldap_rename_s(m_ld, dn.c_str(), rdn.c_str(), parent, 1, nullptr, nullptr);
    if (rc != LDAP_SUCCESS)
        m_strError = std::string(ldap_err2string(rc)) + (parent ? " moving " : " renaming ") + dn;
    return rc == LDAP_SUCCESS;
}

int LdapAdmin::PasswordSets(const std::string& dn)
{
    return MetadataVersion(dn, 0x9005A);
}

int LdapAdmin::AccountControlWrites(const std::string& dn)
{
    return MetadataVersion(dn, 0x90008);
}

// Scans the records for the attribute's id and returns the version beside it: 0 when no record has
// the id, -1 when the blob is absent or shorter than its count requires.
int LdapAdmin::MetadataVersion(const std::string& dn, std::uint32_t nAttributeId)
{
    // The blob: version, reserved, count, reserved (4 bytes each), then 48 bytes per attribute:
    // its id, its version, the originating time, invocation id and USNs.
    const std::vector<std::string> values = Read(dn, "replPropertyMetaData");
    if (values.size() != 1 || values[0].size() < 16)
        return -1;
    const std::string& blob = values[0];
    // Little-endian: the bytes 5A 00 09 00 give 0x0009005A. The unsigned cast stops bytes from
    // 0x80 up from being sign-extended.
    const auto u32 = [&](size_t at) {
        std::uint32_t n = 0;
        for (int i = 3; i >= 0; --i)
            n = n << 8 | static_cast<unsigned char>(blob[at + static_cast<size_t>(i)]);
        return n;
    };
    const std::uint32_t nCount = u32(8);
    // Two records need 16 + 2 * 48 = 112 bytes. This check keeps the reads below inside the blob.
    if (blob.size() < 16 + size_t{nCount} * 48)
        return -1;
    // Record 1 starts at byte 64, with its id there and its version at 68.
    for (std::uint32_t i = 0; i < nCount; ++i)
        if (u32(16 + i * 48) == nAttributeId)
            return static_cast<int>(u32(16 + i * 48 + 4));
    return 0;
}

// The first three groups are stored little-endian, hence the swapped indexes: bytes 00 to 0F in
// order give {03020100-0504-0706-0809-0A0B0C0D0E0F}.
std::string LdapAdmin::Guid(const std::string& dn)
{
    const std::vector<std::string> values = Read(dn, "objectGUID");
    if (values.size() != 1 || values[0].size() != 16)
        return std::string();
    const unsigned char* b = reinterpret_cast<const unsigned char*>(values[0].data());
    // 32 digits, 4 hyphens and 2 braces, plus the terminating null.
    char text[39];
    std::snprintf(text, sizeof text, "{%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X}", b[3], b[2],
                  b[1], b[0], b[5], b[4], b[7], b[6], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
    return text;
}

namespace
{
/// Hands an LDIF file to the peer script's verb for DC1's database; false with the reason.
bool RunOnDc1(const char* szVerb, const std::string& ldif, std::string& strError)
{
    std::string path = ::testing::TempDir() + "tqb-ldif-XXXXXX";
    // mkstemp writes the chosen name into path and creates the file; only the name is needed
    // afterwards.
    const int fd = mkstemp(&path[0]);
    if (fd < 0)
    {
        strError = "no temporary file";
        return false;
    }
    ::close(fd);
    // The unnamed stream closes at the end of this statement, so the text is on file before the
    // script starts.
    std::ofstream(path) << ldif;
    const std::string command = "\"" + PeerValue("TQB_SAMBA_CTL") + "\" " + szVerb + " \"" + path + "\"";
    const int rc = std::system(command.c_str());
    std::remove(path.c_str());
    if (rc != 0)
        strError = command + " failed";
    return rc == 0;
}
} // namespace

bool AddUnitsToDc1(const std::vector<std::string>& dns, std::string& strError)
{
    std::string ldif;
    // The blank line ends each record. The units keep the caller's order, which must put parents
    // first.
    for (const std::string& dn : dns)
        ldif += "dn: " + dn + "\nobjectClass: organizationalUnit\n\n";
    return RunOnDc1("add-to-dc1", ldif, strError);
}

bool ModifyOnDc1(const std::string& ldif, std::string& strError)
{
    return RunOnDc1("modify-on-dc1", ldif, strError);
}

// Creates the users over LDAP, then redates them all with one LDIF. If an add fails, the users
// made before it remain, with their real creation date.
bool AddUsersUnusedSince2020(LdapAdmin& admin, const std::string& unit, const std::vector<std::string>& sams,
                             std::string& strError)
{
    std::string ldif;
    for (const std::string& sam : sams)
    {
        const std::string dn = "CN=" + sam + "," + unit;
        // 544 is 512 (normal account) plus 32 (no password required).
        if (!admin.Add(dn, {{"objectClass", {"user"}}, {"sAMAccountName", {sam}}, {"userAccountControl", {"544"}}}))
        {
            strError = dn + ": " + admin.LastError();
            return false;
        }
        ldif += "dn: " + dn + "\nchangetype: modify\nreplace: whenCreated\nwhenCreated: 20200101000000.0Z\n\n";
    }
    return ModifyOnDc1(ldif, strError);
}
