/*
 * Binds to directory entries over LDAP and turns calls on them into reads, changes and searches on
 * one shared connection. ADsOpenObject opens the connection and settles the entry's DN;
 * enumerators and the children they give share that connection. Reads fill an attribute cache that
 * Get answers from, while Put only queues values until SetInfo sends them in one request and
 * copies them into the cache. Changes go through SendChange, and Outcome turns their result into
 * an HRESULT. Output objects are reset first and set only on success.
 */
#include "platform/adsi/AdsObject.h"

#include <climits>
#include <cstring>
#include <ldap.h>
#include <strings.h>

#include "platform/adsi/AdsAttributeTypes.h"
#include "platform/adsi/AdsErrors.h"
#include "platform/adsi/AdsPath.h"
#include "platform/adsi/AdsSearch.h"
#include "platform/adsi/LdapConnection.h"
#include "platform/adsi/LdapSearch.h"
#include "platform/process/NetworkWaits.h"
#include "platform/text/SecretText.h"
#include "platform/text/Utf16.h"

namespace
{
// Children are listed a page at a time so that a large container never has to come in one answer.
constexpr int kEnumerationPageSize = 256;

std::string Utf8(const wxString& text)
{
    return text.utf8_string();
}

// Matches an entry that has any of the classes: "user" and "group" give
// "(|(objectClass=user)(objectClass=group))", while a single class needs no "(|...)" around it.
std::string ClassFilter(const std::vector<wxString>& classes)
{
    if (classes.empty())
        return "(objectClass=*)";
    std::string strFilter;
    for (const wxString& strClass : classes)
        strFilter += "(objectClass=" + EscapeFilterValue(Utf8(strClass)) + ")";
    return classes.size() == 1 ? strFilter : "(|" + strFilter + ")";
}

// One replace modification of an attribute, values as bervals over the caller's strings.
struct Modification
{
    std::string m_strName;
    std::vector<std::string> m_values;
    std::vector<berval> m_bervals;
    std::vector<berval*> m_pointers;
    LDAPMod m_mod{};

    // Builds the chain libldap reads: m_mod points to m_pointers, these to m_bervals, and these
    // into m_values. Call it once the values are final and the object stays where it is; moving
    // the object or changing m_values afterwards can leave pointers to old memory.
    void Seal()
    {
        m_bervals.clear();
        // The length travels with the bytes, so a value may hold zero bytes, as UTF-16 text does.
        // An empty value is length 0 with a null pointer.
        for (std::string& v : m_values)
            m_bervals.push_back(berval{static_cast<ber_len_t>(v.size()), v.empty() ? nullptr : &v[0]});
        // Pointers are taken in a second pass because m_bervals may move its elements while it
        // grows.
        m_pointers.clear();
        for (berval& bv : m_bervals)
            m_pointers.push_back(&bv);
        m_pointers.push_back(nullptr);
        // LDAP_MOD_BVALUES makes libldap read mod_bvalues instead of plain C strings. A replace
        // drops all old values of the attribute and creates it if it is absent.
        m_mod.mod_op = LDAP_MOD_REPLACE | LDAP_MOD_BVALUES;
        m_mod.mod_type = &m_strName[0];
        m_mod.mod_bvalues = m_pointers.data();
    }
};

// A request's end as its caller takes it: a stop ends it as it ends every wait.
HRESULT Outcome(const LdapConnection& connection, int rc)
{
    if (rc == LDAP_SUCCESS)
        return S_OK;
    return rc == LDAP_USER_CANCELLED ? E_ABORT : connection.Failure(rc);
}

// Sends all modifications as one request. The array points into mods, so mods must not be resized
// between Seal and the end of SendChange.
HRESULT Modify(LdapConnection& connection, const wxString& strDN, std::vector<Modification>& mods)
{
    std::vector<LDAPMod*> array;
    for (Modification& m : mods)
    {
        m.Seal();
        array.push_back(&m.m_mod);
    }
    array.push_back(nullptr);
    ADsSetLastError(0, wxString(), wxString());
    const std::string strTarget = Utf8(strDN);
    // The lambda only starts the asynchronous request and hands out its message id; the request's
    // result is what SendChange returns.
    const int rc = connection.SendChange("change", [&](int& nMsgId) {
        return ldap_modify_ext(connection.Handle(), strTarget.c_str(), array.data(), nullptr, nullptr, &nMsgId);
    });
    return Outcome(connection, rc);
}
}

HRESULT ADsOpenObject(const wxString& strPath, const wxString& strUser, const wxString& strPassword, unsigned nFlags,
                      std::unique_ptr<AdsObject>& object, StopToken stop)
{
    object.reset();
    ADsSetLastError(0, wxString(), wxString());
    AdsPath path;
    HRESULT hr = ParseAdsPath(strPath, path);
    if (FAILED(hr))
        return hr;
    std::shared_ptr<LdapConnection> connection;
    hr = LdapConnection::Open(path, strUser, strPassword, connection, stop);
    if (FAILED(hr))
        return hr;

    wxString strDN = path.m_strDN;
    if (!path.m_bRootDSE && strDN.empty())
    {
        LdapEntry rootDSE;
        hr = connection->ReadEntry("", {"defaultNamingContext"}, rootDSE);
        if (FAILED(hr))
            return hr;
        const LdapAttribute* context = rootDSE.Find("defaultNamingContext");
        if (!context || context->m_values.empty())
            return connection->Failure(LDAP_NO_SUCH_OBJECT);
        strDN = wxString::FromUTF8(context->m_values.front().c_str());
    }

    std::unique_ptr<AdsObject> bound(new AdsObject(connection, strDN, path.m_bRootDSE));
    bound->m_strPathAsOpened = strPath;
    // With ADS_FAST_BIND the entry is not read here, so a DN that does not exist shows up only at
    // a later request.
    if (!(nFlags & ADS_FAST_BIND))
    {
        LdapEntry entry;
        hr = connection->ReadEntry(Utf8(strDN), {}, entry);
        if (FAILED(hr))
            return hr;
        bound->TakeAttributes(std::move(entry));
    }
    object = std::move(bound);
    return S_OK;
}

AdsObject::AdsObject(std::shared_ptr<LdapConnection> connection, wxString strDN, bool bRootDSE)
    : m_connection(std::move(connection)), m_strDN(std::move(strDN)), m_bRootDSE(bRootDSE)
{
}

AdsObject::~AdsObject() = default;

// Replaces the whole cache, including what GetInfoEx stored, and marks the entry as read so that
// Get does not fetch it in full again.
void AdsObject::TakeAttributes(LdapEntry&& entry)
{
    m_attributes.clear();
    for (LdapAttribute& a : entry.m_attributes)
        m_attributes.emplace_back(std::move(a.m_strName), std::move(a.m_values));
    m_bAttributesRead = true;
}

// Looks in the cache, then reads the whole entry if that was not done yet, then asks for the
// attribute by name. Values queued by Put are not seen here until SetInfo has written them.
HRESULT AdsObject::Get(const wxString& strAttribute, AdsValues& values)
{
    values.clear();
    ADsSetLastError(0, wxString(), wxString());
    const std::string strName = Utf8(strAttribute);
    if (strName.empty())
        return E_ADS_PROPERTY_NOT_FOUND;
    const std::vector<std::string>* raw = Cached(strName);
    if (!raw && !m_bAttributesRead)
    {
        LdapEntry entry;
        const HRESULT hr = m_connection->ReadEntry(Utf8(m_strDN), {}, entry);
        if (FAILED(hr))
            return hr;
        TakeAttributes(std::move(entry));
        // TakeAttributes rebuilt the cache, so the name has to be looked up again.
        raw = Cached(strName);
    }
    if (!raw)
    {
        // Operational and constructed attributes come only when named; remember the answer.
        LdapEntry entry;
        const HRESULT hr = m_connection->ReadEntry(Utf8(m_strDN), {strName}, entry);
        if (FAILED(hr))
            return hr;
        const LdapAttribute* found = entry.Find(strName);
        // An absent attribute is kept as an empty list, so the next Get fails without another
        // request. The pointer is taken after the insertion, which may move the elements.
        m_attributes.emplace_back(strName, found ? found->m_values : std::vector<std::string>());
        raw = &m_attributes.back().second;
    }
    if (raw->empty())
        return E_ADS_PROPERTY_NOT_FOUND;
    const AdsType type = AdsAttributeType(strAttribute);
    for (const std::string& v : *raw)
    {
        AdsValue value;
        const HRESULT hr = ConvertAdsValue(type, v, value);
        if (FAILED(hr))
        {
            // One value that does not convert fails the call, and the values converted before it
            // are dropped.
            values.clear();
            return hr;
        }
        values.push_back(std::move(value));
    }
    return S_OK;
}

const std::vector<std::string>* AdsObject::Cached(const std::string& strName) const
{
    const std::vector<std::string>* raw = nullptr;
    // There is no early exit, so if a name is held twice the later entry is given. GetInfoEx and
    // SetInfo therefore update every match.
    for (const auto& a : m_attributes)
        if (strcasecmp(a.first.c_str(), strName.c_str()) == 0)
            raw = &a.second;
    return raw;
}

// Stores an empty list for a name the entry lacks. It does not set m_bAttributesRead, so a Get for
// a name not cached still reads the whole entry and replaces what was stored here.
HRESULT AdsObject::GetInfoEx(const std::vector<wxString>& attributes)
{
    ADsSetLastError(0, wxString(), wxString());
    std::vector<std::string> names;
    for (const wxString& a : attributes)
        names.push_back(Utf8(a));
    LdapEntry entry;
    // "1.1" is LDAP's way to ask for no attributes: an empty list only checks that the entry
    // exists.
    const HRESULT hr = m_connection->ReadEntry(Utf8(m_strDN), names.empty() ? std::vector<std::string>{"1.1"} : names,
                                               entry);
    if (FAILED(hr))
        return hr;
    for (const std::string& strName : names)
    {
        const LdapAttribute* found = entry.Find(strName);
        std::vector<std::string> values = found ? found->m_values : std::vector<std::string>();
        bool bCached = false;
        for (auto& a : m_attributes)
            if (strcasecmp(a.first.c_str(), strName.c_str()) == 0)
            {
                a.second = values;
                bCached = true;
            }
        if (!bCached)
            m_attributes.emplace_back(strName, std::move(values));
    }
    return S_OK;
}

wxString AdsObject::ADsPath() const
{
    if (!m_strPathAsOpened.empty())
        return m_strPathAsOpened;
    return BuildAdsPath(m_connection->Server(), m_strDN);
}

wxString AdsObject::Parent() const
{
    wxString strRDN, strParentDN;
    SplitDN(m_strDN, strRDN, strParentDN);
    // The root DSE and a DN of a single part have no parent entry, so the path of the server
    // stands in.
    if (m_bRootDSE || strParentDN.empty())
        return "LDAP://" + m_connection->Server();
    return BuildAdsPath(m_connection->Server(), strParentDN);
}

wxString AdsObject::Name() const
{
    wxString strRDN, strParentDN;
    SplitDN(m_strDN, strRDN, strParentDN);
    return strRDN;
}

HRESULT AdsObject::Put(const wxString& strAttribute, const AdsValues& values)
{
    if (strAttribute.empty() || values.empty())
        return E_ADS_BAD_PARAMETER;
    // A second Put of the same attribute, in any letter case, replaces the queued values, so
    // SetInfo sends one modification per attribute.
    for (auto& pending : m_pending)
        if (pending.first.CmpNoCase(strAttribute) == 0)
        {
            pending.second = values;
            return S_OK;
        }
    m_pending.emplace_back(strAttribute, values);
    return S_OK;
}

HRESULT AdsObject::SetInfo()
{
    if (m_pending.empty())
        return S_OK;
    std::vector<Modification> mods;
    for (const auto& pending : m_pending)
    {
        Modification m;
        m.m_strName = Utf8(pending.first);
        for (const AdsValue& v : pending.second)
            m.m_values.push_back(AdsValueToDirectory(v));
        mods.push_back(std::move(m));
    }
    // LDAP applies a modify request completely or not at all. On failure m_pending is kept, so
    // another SetInfo sends the same changes again.
    const HRESULT hr = Modify(*m_connection, m_strDN, mods);
    if (FAILED(hr))
        return hr;
    for (Modification& m : mods)
    {
        bool bCached = false;
        for (auto& a : m_attributes)
            if (strcasecmp(a.first.c_str(), m.m_strName.c_str()) == 0)
            {
                a.second = m.m_values;
                bCached = true;
            }
        // Before the first full read a new name is not added, since that read will replace the
        // cache anyway. The values kept are those sent, not read back from the server.
        if (!bCached && m_bAttributesRead)
            m_attributes.emplace_back(m.m_strName, m.m_values);
    }
    m_pending.clear();
    return S_OK;
}

HRESULT AdsObject::SetPassword(const wxString& strPassword)
{
    // The directory takes a new password as the quoted text in UTF-16LE, and only over TLS.
    std::vector<Modification> mods(1);
    mods[0].m_strName = "unicodePwd";
    // The quotes are part of the value: a password "ab" becomes four characters, or 8 bytes.
    mods[0].m_values.push_back(ToUtf16LE("\"" + strPassword + "\""));
    const HRESULT hr = Modify(*m_connection, m_strDN, mods);
    // Must follow Modify, because the request points into this buffer, and runs whether or not the
    // change succeeded.
    WipeSecret(mods[0].m_values[0]);
    return hr;
}

HRESULT AdsObject::BuildEnumerator(std::unique_ptr<AdsEnumerator>& enumerator)
{
    enumerator.reset();
    // Uses its own page size and no tombstones, whatever SetSearchPreference was given. With 600
    // children, pages of 256 mean 256, 256 and 88. No attributes are named, so children arrive
    // with their attributes already read.
    std::unique_ptr<LdapSearch> search(new LdapSearch(m_connection, Utf8(m_strDN), LDAP_SCOPE_ONELEVEL,
                                                      ClassFilter(m_filterClasses), {}, kEnumerationPageSize,
                                                      false));
    const HRESULT hr = search->Start();
    if (FAILED(hr))
        return hr;
    enumerator.reset(new AdsEnumerator(m_connection, std::move(search)));
    return S_OK;
}

HRESULT AdsObject::MoveHere(const wxString& strSourcePath, const wxString& strNewName)
{
    AdsPath source;
    HRESULT hr = ParseAdsPath(strSourcePath, source);
    // A path that does not parse, the root DSE and a path without a DN all give the same error,
    // before anything is sent.
    if (FAILED(hr) || source.m_bRootDSE || source.m_strDN.empty())
        return E_ADS_BAD_PATHNAME;
    wxString strRDN, strParentDN;
    SplitDN(source.m_strDN, strRDN, strParentDN);
    const std::string strNewRDN = Utf8(strNewName.empty() ? strRDN : strNewName);
    ADsSetLastError(0, wxString(), wxString());
    const std::string strSourceDN = Utf8(source.m_strDN);
    const std::string strNewParentDN = Utf8(m_strDN);
    // Only the DN of the source path is used, over this object's connection. The 1 tells the
    // server to remove the old relative name's value from the entry. An AdsObject already bound to
    // the moved entry keeps its old DN.
    const int rc = m_connection->SendChange("move", [&](int& nMsgId) {
        return ldap_rename(m_connection->Handle(), strSourceDN.c_str(), strNewRDN.c_str(), strNewParentDN.c_str(), 1,
                           nullptr, nullptr, &nMsgId);
    });
    return Outcome(*m_connection, rc);
}

HRESULT AdsObject::Delete(const wxString& strClass, const wxString& strRelativeName)
{
    if (strRelativeName.empty())
        return E_ADS_BAD_PARAMETER;
    ADsSetLastError(0, wxString(), wxString());
    const std::string strDN = Utf8(strRelativeName + "," + m_strDN);
    // The class named must be the entry's own, its most specific class (the last objectClass value).
    // A filter or an assertion on objectClass could not do this: a computer is a user as well.
    LdapEntry entry;
    const HRESULT hr = m_connection->ReadEntry(strDN, {"objectClass"}, entry);
    if (FAILED(hr))
        return hr;
    const LdapAttribute* classes = entry.Find("objectClass");
    // With values top, person, organizationalPerson, user, computer, only "computer" passes and
    // "user" is refused. A child that does not exist has already failed at the read above.
    if (!classes || classes->m_values.empty() ||
        strcasecmp(classes->m_values.back().c_str(), Utf8(strClass).c_str()) != 0)
        return E_ADS_BAD_PARAMETER;
    const int rc = m_connection->SendChange("delete",
        [&](int& nMsgId) { return ldap_delete_ext(m_connection->Handle(), strDN.c_str(), nullptr, nullptr, &nMsgId); });
    return Outcome(*m_connection, rc);
}

HRESULT AdsObject::SetSearchPreference(const std::vector<AdsSearchPref>& prefs)
{
    // Changes are collected in copies, so a bad preference anywhere in the list leaves the
    // object's settings as they were. If a preference comes twice, the later one wins.
    int nScope = m_nScope;
    int nPageSize = m_nPageSize;
    bool bTombstone = m_bTombstone;
    for (const AdsSearchPref& pref : prefs)
    {
        switch (pref.m_pref)
        {
        case ADS_SEARCHPREF_SEARCH_SCOPE:
            if (pref.m_type != AdsType::Integer || pref.m_nValue < ADS_SCOPE_BASE || pref.m_nValue > ADS_SCOPE_SUBTREE)
                return E_ADS_BAD_PARAMETER;
            // The ADSI scopes 0 to 2 equal LDAP's base, one-level and subtree, so ExecuteSearch
            // passes the number on unchanged.
            nScope = static_cast<int>(pref.m_nValue);
            break;
        case ADS_SEARCHPREF_PAGESIZE:
            if (pref.m_type != AdsType::Integer || pref.m_nValue < 0)
                return E_ADS_BAD_PARAMETER;
            // Larger values are capped rather than refused: 3000000000 becomes 2147483647.
            nPageSize = pref.m_nValue > INT_MAX ? INT_MAX : static_cast<int>(pref.m_nValue);
            break;
        case ADS_SEARCHPREF_TOMBSTONE:
            if (pref.m_type != AdsType::Boolean)
                return E_ADS_BAD_PARAMETER;
            bTombstone = pref.m_nValue != 0;
            break;
        default:
            return E_ADS_BAD_PARAMETER;
        }
    }
    m_nScope = nScope;
    m_nPageSize = nPageSize;
    m_bTombstone = bTombstone;
    return S_OK;
}

HRESULT AdsObject::ExecuteSearch(const wxString& strFilter, const std::vector<wxString>& attributes,
                                 std::unique_ptr<AdsSearch>& search)
{
    search.reset();
    std::vector<std::string> names;
    for (const wxString& a : attributes)
        names.push_back(Utf8(a));
    std::unique_ptr<LdapSearch> running(new LdapSearch(m_connection, Utf8(m_strDN), m_nScope,
                                                       strFilter.empty() ? "(objectClass=*)" : Utf8(strFilter),
                                                       std::move(names), m_nPageSize, m_bTombstone));
    const HRESULT hr = running->Start();
    if (FAILED(hr))
        return hr;
    // The attribute list is used twice: in UTF-8 for the request above, and here as the caller
    // gave it.
    search.reset(new AdsSearch(std::move(running), attributes));
    return S_OK;
}

AdsEnumerator::AdsEnumerator(std::shared_ptr<LdapConnection> connection, std::unique_ptr<LdapSearch> search)
    : m_connection(std::move(connection)), m_search(std::move(search))
{
}

// Defined here because LdapSearch is only declared in the header, and deleting it through the
// unique_ptr needs its full type.
AdsEnumerator::~AdsEnumerator() = default;

HRESULT AdsEnumerator::Next(std::unique_ptr<AdsObject>& child)
{
    child.reset();
    LdapEntry entry;
    const HRESULT hr = m_search->Next(entry);
    // The end of the rows is not a failure code, so FAILED would miss it and an empty child would
    // be made. S_FALSE also passes SUCCEEDED; loops have to test for S_OK.
    if (hr == S_ADS_NOMORE_ROWS)
        return S_FALSE;
    if (FAILED(hr))
        return hr;
    // The DN is copied out before the entry is moved into the cache.
    std::unique_ptr<AdsObject> object(new AdsObject(m_connection, wxString::FromUTF8(entry.m_strDN.c_str()), false));
    object->TakeAttributes(std::move(entry));
    child = std::move(object);
    return S_OK;
}
