#pragma once
#include <string>
#include <vector>

// The layer's inside: libldap's answers read into this layer's entries and result codes.

typedef struct ldap LDAP;
typedef struct ldapmsg LDAPMessage;

/// One attribute of an entry, values as the directory sent them.
struct LdapAttribute
{
    std::string m_strName;
    std::vector<std::string> m_values;
};

/// One entry of a search answer.
struct LdapEntry
{
    std::string m_strDN;
    std::vector<LdapAttribute> m_attributes;

    /// The attribute of that name (any letter case), or none.
    const LdapAttribute* Find(const std::string& strName) const;
};

/// Reads the entry message msg into entry, reusing entry's buffers: a search hands every row the
/// same entry. An entry without a DN leaves entry empty.
void CollectEntry(LDAP* ld, LDAPMessage* msg, LdapEntry& entry);

/// The attribute names as libldap takes them: pointers into attributes, ending in a null.
std::vector<char*> AttributeArray(std::vector<std::string>& attributes);

/// Why ldap_result gave no message: its time-out (0), or the handle's result code. Frees msg.
int NoAnswerResult(LDAP* ld, int nType, LDAPMessage* msg);

/// The result code of a request's answer: what the server said, or why no answer came. The
/// server's diagnostic stays on the handle. Frees msg.
int AnswerOf(LDAP* ld, int nType, LDAPMessage* msg);
