/*
 * Copies libldap's messages into entries that own their strings, and reduces a request's outcome
 * to one result code. CollectEntry leaves its message to the caller, while AnswerOf and
 * NoAnswerResult free theirs, so a caller needing both collects first. No state is kept between
 * calls.
 */
#include "platform/adsi/LdapMessages.h"

#include <ldap.h>
#include <strings.h>

// Apart from the connection: the connection's reads and a search's pages take their answers
// apart the same way.

const LdapAttribute* LdapEntry::Find(const std::string& strName) const
{
    // The pointer returned lies inside m_attributes, so refilling the entry can invalidate it.
    for (const LdapAttribute& a : m_attributes)
        if (strcasecmp(a.m_strName.c_str(), strName.c_str()) == 0)
            return &a;
    return nullptr;
}

void CollectEntry(LDAP* ld, LDAPMessage* msg, LdapEntry& entry)
{
    // The entry's strings are kept and assigned over: a search hands every row the same entry,
    // so a row's values reuse the last row's buffers instead of being allocated again.
    entry.m_strDN.clear();
    size_t nAttributes = 0;
    BerElement* ber = nullptr;
    berval bv{};
    if (ldap_get_dn_ber(ld, msg, &ber, &bv) != LDAP_SUCCESS)
    {
        entry.m_attributes.clear();
        if (ber)
            ber_free(ber, 0);
        return;
    }
    entry.m_strDN.assign(bv.bv_val, bv.bv_len);
    BerVarray values = nullptr;
    for (int rc = ldap_get_attribute_ber(ld, msg, ber, &bv, &values); rc == LDAP_SUCCESS;
         rc = ldap_get_attribute_ber(ld, msg, ber, &bv, &values))
    {
        // A null name with a success code marks the end of the attributes.
        if (!bv.bv_val)
            break;
        if (nAttributes == entry.m_attributes.size())
            entry.m_attributes.emplace_back();
        LdapAttribute& attribute = entry.m_attributes[nAttributes++];
        attribute.m_strName.assign(bv.bv_val, bv.bv_len);
        size_t nValues = 0;
        if (values)
        {
            for (BerVarray v = values; v->bv_val; ++v)
            {
                if (nValues == attribute.m_values.size())
                    attribute.m_values.emplace_back();
                attribute.m_values[nValues++].assign(v->bv_val, v->bv_len);
            }
            // Only the array is freed here; the values it points at lie in msg.
            ber_memfree(values);
            values = nullptr;
        }
        attribute.m_values.resize(nValues);
    }
    // Drops what a longer earlier row left: after five attributes, a row of three keeps the first
    // three.
    entry.m_attributes.resize(nAttributes);
    // The 0 keeps the buffer, which belongs to msg.
    ber_free(ber, 0);
}

std::vector<char*> AttributeArray(std::vector<std::string>& attributes)
{
    // The pointers hold only while the strings in attributes stay unchanged and in place.
    std::vector<char*> array;
    for (std::string& a : attributes)
        array.push_back(&a[0]);
    array.push_back(nullptr);
    return array;
}

int NoAnswerResult(LDAP* ld, int nType, LDAPMessage* msg)
{
    if (msg)
        ldap_msgfree(msg);
    int rc = LDAP_TIMEOUT;
    if (nType < 0)
        ldap_get_option(ld, LDAP_OPT_RESULT_CODE, &rc);
    // A failed wait must not read as success, even when the handle holds no error.
    return rc == LDAP_SUCCESS ? LDAP_OTHER : rc;
}

int AnswerOf(LDAP* ld, int nType, LDAPMessage* msg)
{
    if (nType <= 0)
        return NoAnswerResult(ld, nType, msg);
    int nResult = LDAP_SUCCESS;
    // The final 1 makes libldap free msg.
    const int rc = ldap_parse_result(ld, msg, &nResult, nullptr, nullptr, nullptr, nullptr, 1);
    return rc != LDAP_SUCCESS ? rc : nResult;
}
