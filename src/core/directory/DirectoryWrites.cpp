/*
 * Changes single directory accounts (password reset, disable, move, delete) and tells afterwards
 * what became of a change whose answer was lost. The session overloads do their work in callbacks
 * handed to session.Change or session.Run; most overloads taking server, user and password build a
 * session for one call and pass it on. The outcome functions read the entry anew and answer Made,
 * NotMade or Unknown. For a reset, the caller must have taken the pwdLastSet text with
 * ReadPasswordLastSet before the change. Reads by GUID and by DN share one base-scope search.
 */
#include "core/directory/DirectoryWrites.h"

#include <sodium.h>

#include "core/directory/AdsErrorText.h"
#include "platform/adsi/AdsPath.h"
#include "platform/adsi/AdsSearch.h"
#include "platform/text/SecretText.h"

namespace
{
// userAccountControl's account-disabled bit.
constexpr std::int64_t kAccountDisable = 0x2;

HRESULT Bind(const wxString& strServer, const wxString& strDN, const wxString& strUser, const wxString& strPassword,
             std::unique_ptr<AdsObject>& object)
{
    // Binds without a session, for the OpenContainer overload that hands the bound object itself
    // to its caller.
    return ADsOpenObject(BuildAdsPath(strServer, strDN), strUser, strPassword, ADS_SECURE_AUTHENTICATION, object);
}

// The flags may come as a number or as text, and both are taken. nFlags is written only on
// success, and an attribute without values is E_FAIL, so that missing flags are not taken for 0.
HRESULT ReadAccountControl(AdsObject& account, std::int64_t& nFlags)
{
    AdsValues values;
    const HRESULT hr = account.Get("userAccountControl", values);
    if (FAILED(hr))
        return hr;
    if (values.empty())
        return E_FAIL;
    const AdsValue& value = values.front();
    if (value.m_type == AdsType::Integer || value.m_type == AdsType::LargeInteger)
    {
        nFlags = value.m_nNumber;
        return S_OK;
    }
    long long n = 0;
    // ToLongLong accepts only a text that is a number as a whole: "512" gives 512, "512x" ends in
    // E_FAIL.
    if (!value.m_strText.ToLongLong(&n))
        return E_FAIL;
    nFlags = n;
    return S_OK;
}
}

wxString NewGuidString()
{
    unsigned char bytes[16];
    randombytes_buf(bytes, sizeof bytes);
    // The high half of byte 6 is fixed and the low half stays random: 0xA7 becomes 0x07, then
    // 0x47. Byte 8 keeps six random bits: 0xFF becomes 0x3F, then 0xBF, so the fourth group starts
    // with 8, 9, A or B.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40); // version 4
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80); // RFC 4122 variant
    // 32 digits, 4 dashes, 2 braces and the closing null make 39; a longer form needs a larger
    // buffer.
    char text[39];
    static const char kHex[] = "0123456789ABCDEF";
    size_t n = 0;
    text[n++] = '{';
    for (int i = 0; i < 16; ++i)
    {
        // A dash goes before bytes 4, 6, 8 and 10. Two digits a byte then give groups of 8, 4, 4,
        // 4 and 12.
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text[n++] = '-';
        text[n++] = kHex[bytes[i] >> 4];
        text[n++] = kHex[bytes[i] & 0x0F];
    }
    text[n++] = '}';
    text[n] = '\0';
    wxString strGuid = wxString::FromAscii(text);
    // Both buffers still spell out the password. sodium_memzero is used because a plain memset of
    // a dying local may be optimized away, and it must come after FromAscii has read the text.
    sodium_memzero(bytes, sizeof bytes);
    sodium_memzero(text, sizeof text);
    return strGuid;
}

HRESULT SetAccountPassword(AdsSession& session, const wxString& strDN, const wxString& strPassword)
{
    const HRESULT hrOpen = session.Open();
    // The change is tried only on an opened session. hrOpen is kept apart from hr so that a
    // failure to open can be turned into E_FAIL below, while other failures of the change keep
    // their own code.
    HRESULT hr = FAILED(hrOpen) ? hrOpen : session.Change(strDN, [&](AdsObject& account) {
        return account.SetPassword(strPassword);
    });
    // As a failed bind of the account was: the session not opened, or no such account.
    if (FAILED(hrOpen) || hr == HRESULT_FROM_WIN32(ERROR_DS_NO_SUCH_OBJECT))
        hr = E_FAIL;
    return hr;
}

HRESULT SetRandomPassword(AdsSession& session, const wxString& strDN, wxString& strNewPassword)
{
    wxString strGuid = NewGuidString();
    const HRESULT hr = SetAccountPassword(session, strDN, strGuid);
    // The caller's string is touched only once the directory has accepted the password, so a
    // failed reset cannot replace a password that is still valid.
    if (SUCCEEDED(hr))
        strNewPassword = strGuid;
    // Reached on success and failure alike; the local text is not needed past this point.
    WipeSecret(strGuid);
    return hr;
}

HRESULT DisableAccount(AdsSession& session, const wxString& strDN)
{
    return session.Change(strDN, [](AdsObject& account) {
        // The flags are read first because the attribute is written as a whole: the new value must
        // carry the other bits along.
        HRESULT hr = account.GetInfoEx({"userAccountControl"});
        std::int64_t nFlags = 0;
        if (SUCCEEDED(hr))
            hr = ReadAccountControl(account, nFlags);
        // Without the current flags there is no value to write that keeps the account's other bits.
        if (FAILED(hr))
            return hr;
        if ((nFlags & kAccountDisable) == 0)
        {
            AdsValue value;
            value.m_type = AdsType::Integer;
            // For example 0x200 becomes 0x202: only the disabled bit is added.
            value.m_nNumber = nFlags | kAccountDisable;
            hr = account.Put("userAccountControl", AdsValues{value});
            if (FAILED(hr))
                return hr;
        }
        // Nothing was put for an account already disabled: SetInfo then sends nothing.
        return account.SetInfo();
    });
}

bool IsAccountInOU(const wxString& strDN, const wxString& strTargetDN)
{
    // Only the direct parent counts. "CN=Ann,OU=Sales,DC=corp" is in "OU=Sales,DC=corp", but
    // "CN=Ann,OU=East,OU=Sales,DC=corp" is not. A name without a parent is in no unit, even when
    // the target is empty too.
    wxString strRDN, strParentDN;
    SplitDN(strDN, strRDN, strParentDN);
    return !strParentDN.empty() && strParentDN.CmpNoCase(strTargetDN) == 0;
}

bool OpenContainer(AdsSession& session, const wxString& strUnitDN)
{
    // An empty name would bind the domain's root: accounts moved there are in no unit anyone chose.
    if (strUnitDN.empty())
        return false;
    // Nothing is written here; Change only supplies the bound unit to read from. The test is for
    // S_OK exactly, so another success code also counts as not opened.
    return session.Change(strUnitDN, [](AdsObject& unit) { return unit.GetInfoEx({}); }) == S_OK;
}

HRESULT MoveAccount(AdsSession& session, const wxString& strDN, const wxString& strUnitDN)
{
    // The object bound is the destination, not the account: a move is asked of the container that
    // receives the entry. The account is named by its path on the same server.
    return session.Change(strUnitDN,
                          [&](AdsObject& container) { return MoveAccount(container, strDN, session.Server()); });
}

HRESULT DeleteAccount(AdsSession& session, const wxString& strDN, const wxString& strClass)
{
    wxString strName, strParentDN;
    SplitDN(strDN, strName, strParentDN);
    // The parent deletes the child by its relative name, so both halves of the DN are needed; a DN
    // lacking either is refused before anything is sent.
    if (strName.empty() || strParentDN.empty())
        return E_ADS_BAD_PATHNAME;
    return session.Change(strParentDN, [&](AdsObject& parent) { return parent.Delete(strClass, strName); });
}

namespace
{
// Whether the entry is there: S_OK, the no-such-object failure, or another failure.
HRESULT ReadEntry(AdsSession& session, const wxString& strDN, const std::vector<wxString>& attributes,
                  AdsValues& values)
{
    // Only the failure of GetInfoEx is reported. An entry that is there but lacks the first
    // attribute gives success with empty values, which lets callers tell "no value" from "no
    // entry". With no attributes asked, values is left alone and the result only tells existence.
    return session.Change(strDN, [&](AdsObject& entry) {
        HRESULT hr = entry.GetInfoEx(attributes);
        if (SUCCEEDED(hr) && !attributes.empty())
        {
            values.clear();
            if (FAILED(entry.Get(attributes.front(), values)))
                values.clear();
        }
        return hr;
    });
}

// The outcome functions compare with this code before testing FAILED, because for them a missing
// entry is an answer and not a failed read.
constexpr HRESULT kNoSuchObject = HRESULT_FROM_WIN32(ERROR_DS_NO_SUCH_OBJECT);

ChangeOutcome Unknown(HRESULT hr, wxString& strWhy)
{
    strWhy = AdsFailureText(hr);
    return ChangeOutcome::Unknown;
}
}

HRESULT ReadPasswordLastSet(AdsSession& session, const wxString& strDN, wxString& strValue)
{
    AdsValues values;
    const HRESULT hr = ReadEntry(session, strDN, {"pwdLastSet"}, values);
    if (FAILED(hr))
        return hr;
    // The before and after texts are compared as strings, so each kind of value must give the same
    // form on both reads; an absent value becomes "0".
    if (values.empty())
        strValue = "0";
    else if (values.front().m_type == AdsType::Integer || values.front().m_type == AdsType::LargeInteger)
        strValue = wxString::Format("%lld", static_cast<long long>(values.front().m_nNumber));
    else
        strValue = values.front().m_strText;
    return S_OK;
}

ChangeOutcome PasswordResetOutcome(AdsSession& session, const wxString& strDN, const wxString& strBefore,
                                   wxString& strWhy)
{
    wxString strNow;
    const HRESULT hr = ReadPasswordLastSet(session, strDN, strNow);
    if (FAILED(hr))
        return Unknown(hr, strWhy);
    // Inequality is enough, with no order of times assumed: "0" before and a nonzero count now is
    // Made. strBefore must come from ReadPasswordLastSet, or the forms may differ.
    return strNow != strBefore ? ChangeOutcome::Made : ChangeOutcome::NotMade;
}

ChangeOutcome DisableOutcome(AdsSession& session, const wxString& strDN, wxString& strWhy)
{
    std::int64_t nFlags = 0;
    const HRESULT hr = session.Change(strDN, [&](AdsObject& account) {
        const HRESULT hrRead = account.GetInfoEx({"userAccountControl"});
        return FAILED(hrRead) ? hrRead : ReadAccountControl(account, nFlags);
    });
    // nFlags still holds its initial 0 after a failed read, so this test must come first or the
    // account would be reported as not disabled.
    if (FAILED(hr))
        return Unknown(hr, strWhy);
    return (nFlags & kAccountDisable) != 0 ? ChangeOutcome::Made : ChangeOutcome::NotMade;
}

ChangeOutcome MoveOutcome(AdsSession& session, const wxString& strDN, const wxString& strUnitDN, wxString& strWhy)
{
    wxString strRDN, strParentDN;
    SplitDN(strDN, strRDN, strParentDN);
    AdsValues values;
    // The name the account would have after the move: "CN=Ann,OU=Old,DC=corp" moved to
    // "OU=New,DC=corp" is looked for as "CN=Ann,OU=New,DC=corp".
    HRESULT hr = ReadEntry(session, strRDN + "," + strUnitDN, {}, values);
    if (hr != kNoSuchObject && FAILED(hr))
        return Unknown(hr, strWhy);
    const bool bAtTarget = SUCCEEDED(hr);
    hr = ReadEntry(session, strDN, {}, values);
    if (hr != kNoSuchObject && FAILED(hr))
        return Unknown(hr, strWhy);
    const bool bAtSource = SUCCEEDED(hr);
    // An entry at the target proves nothing while the old one remains, since it may be another
    // account with the same relative name. Found at both places is therefore NotMade.
    if (bAtTarget && !bAtSource)
        return ChangeOutcome::Made;
    if (bAtSource)
        return ChangeOutcome::NotMade;
    return Unknown(kNoSuchObject, strWhy); // neither here nor there: someone else moved or deleted it
}

ChangeOutcome DeleteOutcome(AdsSession& session, const wxString& strDN, wxString& strWhy)
{
    AdsValues values;
    const HRESULT hr = ReadEntry(session, strDN, {}, values);
    if (hr == kNoSuchObject)
        return ChangeOutcome::Made;
    if (FAILED(hr))
        return Unknown(hr, strWhy);
    return ChangeOutcome::NotMade;
}

wxString GuidBase(const wxString& strGuid)
{
    if (strGuid.length() != 38 || strGuid[0] != '{' || strGuid[37] != '}')
        return wxString();
    const wxString strBare = strGuid.Mid(1, 36);
    for (size_t i = 0; i < strBare.length(); ++i)
    {
        const wxUniChar c = strBare[i];
        // Dash places within the 36 characters left without braces; at the other places only a
        // hexadecimal digit passes. This keeps other text out of the base built below.
        const bool bDash = i == 8 || i == 13 || i == 18 || i == 23;
        if (bDash ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f')))
            return wxString();
    }
    return "<GUID=" + strBare + ">";
}

namespace
{
// One base-scope search: the only read that can ask for a tombstone as well as a live entry.
HRESULT ReadAccountAt(AdsSession& session, const wxString& strBase, bool bDeletedToo, DirectoryAccount& found)
{
    static const std::vector<wxString> kAttributes = {"distinguishedName", "name", "sAMAccountName",
                                                      "userAccountControl", "isCriticalSystemObject", "objectSid",
                                                      "objectGUID", "pwdLastSet", "isDeleted", "whenCreated"};
    return session.Run([&] {
        // Cleared inside the callback, so that a repeated run does not mix in columns of an
        // earlier one.
        found = DirectoryAccount();
        std::unique_ptr<AdsObject> base;
        HRESULT hr = session.Bind(strBase, base);
        if (SUCCEEDED(hr))
            hr = base->SetSearchPreference({AdsSearchPref::Integer(ADS_SEARCHPREF_SEARCH_SCOPE, ADS_SCOPE_BASE),
                                            AdsSearchPref::Boolean(ADS_SEARCHPREF_TOMBSTONE, bDeletedToo)});
        std::unique_ptr<AdsSearch> search;
        if (SUCCEEDED(hr))
            hr = base->ExecuteSearch("(objectClass=*)", kAttributes, search);
        // S_ADS_NOMORE_ROWS is a success code, so it has to be caught before the FAILED test, or
        // columns would be read without a row.
        if (SUCCEEDED(hr))
            hr = search->GetNextRow();
        // A base search answered without its entry: the server holds none there.
        if (hr == S_ADS_NOMORE_ROWS)
            return kNoSuchObject;
        if (FAILED(hr))
            return hr;
        for (const wxString& strName : kAttributes)
        {
            AdsColumn column;
            // An absent attribute is skipped and leaves the default: 0 for m_nPwdLastSet, false
            // for m_bDeleted.
            if (search->GetColumn(strName, column) != S_OK || column.m_values.empty())
                continue;
            if (strName == "pwdLastSet")
                found.m_nPwdLastSet = column.m_values.front().m_nNumber;
            else if (strName == "isDeleted")
                found.m_bDeleted = column.m_values.front().m_nNumber != 0;
            else
                ApplyAccountColumn(column, found.m_account);
        }
        // Without its GUID the entry cannot be told for the account it should be.
        return found.m_account.objectGUID.empty() ? E_FAIL : S_OK;
    });
}
}

HRESULT ReadAccountByGuid(AdsSession& session, const wxString& strGuid, DirectoryAccount& found)
{
    const wxString strBase = GuidBase(strGuid);
    if (strBase.empty())
        return E_ADS_BAD_PATHNAME;
    // Tombstones are asked for because a deleted object keeps its GUID while its DN changes;
    // callers must look at m_bDeleted before taking the account as live.
    return ReadAccountAt(session, strBase, true, found);
}

HRESULT ReadAccountByDN(AdsSession& session, const wxString& strDN, DirectoryAccount& found)
{
    // A name with angle brackets would be read as an extended base, not as the DN it says.
    if (strDN.empty() || strDN.StartsWith("<"))
        return E_ADS_BAD_PATHNAME;
    return ReadAccountAt(session, strDN, false, found);
}

HRESULT SetRandomPassword(const wxString& strDN, const wxString& strServer, const wxString& strUser,
                          const wxString& strPassword, wxString& strNewPassword)
{
    AdsSession session(strServer, strUser, strPassword);
    return SetRandomPassword(session, strDN, strNewPassword);
}

HRESULT DisableAccount(const wxString& strDN, const wxString& strServer, const wxString& strUser,
                       const wxString& strPassword)
{
    AdsSession session(strServer, strUser, strPassword);
    return DisableAccount(session, strDN);
}

bool IsAccountInOU(const wxString& strDN, const wxString& strTargetDN, const wxString& strServer,
                   const wxString& strUser, const wxString& strPassword)
{
    AdsSession session(strServer, strUser, strPassword);
    std::unique_ptr<AdsObject> account;
    // The names are compared last, after the bind and the read have shown that the account exists.
    return SUCCEEDED(session.Bind(strDN, account)) && SUCCEEDED(account->GetInfoEx({})) &&
           IsAccountInOU(strDN, strTargetDN);
}

std::unique_ptr<AdsObject> OpenContainer(const wxString& strServer, const wxString& strUser,
                                         const wxString& strPassword, const wxString& strUnitDN)
{
    std::unique_ptr<AdsObject> container;
    // An empty name would bind the domain's root: accounts moved there are in no unit anyone chose.
    if (strUnitDN.empty() || Bind(strServer, strUnitDN, strUser, strPassword, container) != S_OK)
        container.reset();
    return container;
}

HRESULT MoveAccount(AdsObject& container, const wxString& strDN, const wxString& strServer)
{
    return container.MoveHere(BuildAdsPath(strServer, strDN), wxString());
}

HRESULT DeleteAccount(const wxString& strDN, const wxString& strServer, const wxString& strUser,
                      const wxString& strPassword, const wxString& strClass)
{
    AdsSession session(strServer, strUser, strPassword);
    return DeleteAccount(session, strDN, strClass);
}
