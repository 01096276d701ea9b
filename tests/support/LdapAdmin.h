#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

typedef struct ldap LDAP;

/// The tests' own way into the test domain, apart from the layer under test: a plain libldap
/// connection (StartTLS, the administrator's simple bind) to make and remove test objects.
class LdapAdmin
{
public:
    /// Connects to a controller by host name with the administrator of peers.env.
    explicit LdapAdmin(const std::string& host);
    ~LdapAdmin();
    LdapAdmin(const LdapAdmin&) = delete;
    LdapAdmin& operator=(const LdapAdmin&) = delete;

    bool IsOpen() const { return m_ld != nullptr; }
    /// Adds an entry; false with the reason in LastError().
    bool Add(const std::string& dn, const std::map<std::string, std::vector<std::string>>& attributes);
    /// Deletes an entry and everything below it (the directory's tree-delete control).
    bool DeleteTree(const std::string& dn);
    /// The values of one attribute of an entry, read directly (empty when absent or missing).
    std::vector<std::string> Read(const std::string& dn, const std::string& attribute);
    bool Exists(const std::string& dn);
    /// Moves an entry under another parent, keeping its relative name; false with the reason.
    bool Move(const std::string& dn, const std::string& parent);
    /// Gives an entry a new relative name ("OU=New") under the same parent; false with the reason.
    bool Rename(const std::string& dn, const std::string& newRdn);
    /// How many times the entry's password was set, as the controller counts it: the version of
    /// unicodePwd in its replPropertyMetaData (0 when it was never set, -1 when it cannot be read).
    int PasswordSets(const std::string& dn);
    /// How many times the entry's userAccountControl was written (a disable among them), counted
    /// the same way.
    int AccountControlWrites(const std::string& dn);
    /// The entry's objectGUID in its braced, upper-case form; empty when it cannot be read.
    std::string Guid(const std::string& dn);
    /// Every entry below base (itself included) that matches the filter, by its distinguished
    /// name: the attributes' values as "name=value" lines in the order asked; an empty map when the
    /// search fails.
    std::map<std::string, std::string> Snapshot(const std::string& base, const std::string& filter,
                                                const std::vector<std::string>& attributes);
    const std::string& LastError() const { return m_strError; }

private:
    [[nodiscard]] bool Connected() const;
    int MetadataVersion(const std::string& dn, std::uint32_t nAttributeId);
    bool RenameEntry(const std::string& dn, const std::string& rdn, const char* parent);
    LDAP* m_ld = nullptr;
    std::string m_strError;
};

/// A test's own subtree, deleted when it goes, the test failed or not.
struct SubtreeRemovedAtEnd
{
    LdapAdmin& admin;
    std::string dn;
    ~SubtreeRemovedAtEnd() { admin.DeleteTree(dn); }
};

/// The base DN of the test domain, as peers.env gives it.
std::string DomainBaseDN();

/// Adds organizational units (parents before their children) to DC1's database in one transaction,
/// through the peer script: for a test that needs hundreds of units, which one LDAP add each would
/// take minutes to make. False with the reason in strError.
bool AddUnitsToDc1(const std::vector<std::string>& dns, std::string& strError);

/// Changes entries in DC1's database directly, through the peer script: for what no LDAP client may
/// write (whenCreated, isCriticalSystemObject). The LDIF's change records as given; false with the
/// reason in strError.
bool ModifyOnDc1(const std::string& ldif, std::string& strError);

/// Adds enabled users that need no password and have never logged on, by their sAMAccountNames
/// under unit, each dated as created on 1 January 2020: accounts any alert or report of inactive or
/// never-logged-on accounts takes. False with the reason in strError.
bool AddUsersUnusedSince2020(LdapAdmin& admin, const std::string& unit, const std::vector<std::string>& sams,
                             std::string& strError);
