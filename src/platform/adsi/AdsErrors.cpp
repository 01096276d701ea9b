/*
 * Translates LDAP result codes into Windows error codes, HRESULTs and English texts, and keeps the
 * last extended error of each thread. A result is looked up in one table to get a Windows code,
 * which is then wrapped as an HRESULT; a bad filter and refused credentials are handled before
 * that lookup. The same table is read backwards to tell whether an HRESULT stands for a server's
 * result, so a changed row affects both directions. A second table gives the text of a Windows
 * code.
 */
#include "platform/adsi/AdsErrors.h"

#include <cstdlib>
#include <wx/wxcrt.h>
#include <ldap.h>

// The extern declaration in the header gives this const external linkage; without that include the
// name would be private to this file.
const char* const kAdsProviderName = "LDAP Provider";

namespace
{
struct ExtendedError
{
    DWORD m_nError = 0;
    wxString m_strError;
    wxString m_strProvider;
};

// Thread-local, so a thread reads the error of its own last call even while a call on another
// thread fails.
thread_local ExtendedError t_lastError;

struct LdapWin32
{
    int m_nLdap;
    DWORD m_nWin32;
};

// Windows error codes used below.
constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr DWORD ERROR_GEN_FAILURE = 31;
constexpr DWORD ERROR_MORE_DATA = 234;
constexpr DWORD ERROR_CANCELLED = 1223;
constexpr DWORD ERROR_TIMEOUT = 1460;
constexpr DWORD ERROR_OBJECT_ALREADY_EXISTS = 5010;

// Positive results are sent by servers, negative ones are made by libldap. A positive and a
// negative result must not share a Windows code unless IsServerAnswer leaves that code out, as it
// does for ERROR_MORE_DATA; otherwise a client failure would pass for the server's answer.
const LdapWin32 kLdapToWin32[] = {
    {LDAP_SUCCESS, 0},
    {LDAP_OPERATIONS_ERROR, 8224},
    {LDAP_PROTOCOL_ERROR, 8225},
    {LDAP_TIMELIMIT_EXCEEDED, 8226},
    {LDAP_SIZELIMIT_EXCEEDED, 8227},
    {LDAP_COMPARE_FALSE, 8229},
    {LDAP_COMPARE_TRUE, 8230},
    {LDAP_AUTH_METHOD_NOT_SUPPORTED, 8231},
    {LDAP_STRONG_AUTH_REQUIRED, 8232},
    {LDAP_PARTIAL_RESULTS, ERROR_MORE_DATA},
    {LDAP_REFERRAL, 8235},
    {LDAP_ADMINLIMIT_EXCEEDED, 8228},
    {LDAP_UNAVAILABLE_CRITICAL_EXTENSION, 8236},
    {LDAP_CONFIDENTIALITY_REQUIRED, 8237},
    {LDAP_NO_SUCH_ATTRIBUTE, 8202},
    {LDAP_UNDEFINED_TYPE, 8204},
    {LDAP_INAPPROPRIATE_MATCHING, 8238},
    {LDAP_CONSTRAINT_VIOLATION, 8239},
    {LDAP_TYPE_OR_VALUE_EXISTS, 8205},
    {LDAP_INVALID_SYNTAX, 8203},
    {LDAP_NO_SUCH_OBJECT, ERROR_DS_NO_SUCH_OBJECT},
    {LDAP_ALIAS_PROBLEM, 8241},
    {LDAP_INVALID_DN_SYNTAX, 8242},
    {LDAP_IS_LEAF, 8243},
    {LDAP_ALIAS_DEREF_PROBLEM, 8244},
    {LDAP_INAPPROPRIATE_AUTH, 8233},
    {LDAP_INVALID_CREDENTIALS, ERROR_LOGON_FAILURE},
    {LDAP_INSUFFICIENT_ACCESS, ERROR_ACCESS_DENIED},
    {LDAP_BUSY, 8206},
    {LDAP_UNAVAILABLE, 8207},
    {LDAP_UNWILLING_TO_PERFORM, 8245},
    {LDAP_LOOP_DETECT, 8246},
    {LDAP_NAMING_VIOLATION, 8247},
    {LDAP_OBJECT_CLASS_VIOLATION, 8212},
    {LDAP_NOT_ALLOWED_ON_NONLEAF, 8213},
    {LDAP_NOT_ALLOWED_ON_RDN, 8214},
    {LDAP_ALREADY_EXISTS, ERROR_OBJECT_ALREADY_EXISTS},
    {LDAP_NO_OBJECT_CLASS_MODS, 8215},
    {LDAP_RESULTS_TOO_LARGE, 8248},
    {LDAP_AFFECTS_MULTIPLE_DSAS, 8249},
    {LDAP_OTHER, ERROR_GEN_FAILURE},
    {LDAP_SERVER_DOWN, ERROR_DS_SERVER_DOWN},
    {LDAP_LOCAL_ERROR, 8251},
    {LDAP_ENCODING_ERROR, 8252},
    {LDAP_DECODING_ERROR, 8253},
    {LDAP_TIMEOUT, ERROR_TIMEOUT},
    {LDAP_AUTH_UNKNOWN, 8234},
    {LDAP_FILTER_ERROR, 8254},
    {LDAP_USER_CANCELLED, ERROR_CANCELLED},
    {LDAP_PARAM_ERROR, 8255},
    {LDAP_NO_MEMORY, ERROR_NOT_ENOUGH_MEMORY},
    // A failed TLS handshake or certificate check ends here too: the server is not usable.
    {LDAP_CONNECT_ERROR, ERROR_DS_SERVER_DOWN},
    {LDAP_NOT_SUPPORTED, 8256},
    {LDAP_CONTROL_NOT_FOUND, 8258},
    {LDAP_NO_RESULTS_RETURNED, 8257},
    {LDAP_MORE_RESULTS_TO_RETURN, ERROR_MORE_DATA},
    {LDAP_CLIENT_LOOP, 8259},
    {LDAP_REFERRAL_LIMIT_EXCEEDED, 8260},
};

struct Win32Text
{
    DWORD m_nCode;
    const char* m_pszText;
};

// Besides the codes of the LDAP table this holds account states, such as 1331 and 1909, which that
// table never yields and which come from a diagnostic sub-code. There is no row for 0, so success
// has no text.
const Win32Text kWin32Texts[] = {
    {5, "Access is denied."},
    {8, "Not enough memory resources are available to process this command."},
    {13, "The data is invalid."},
    {31, "A device attached to the system is not functioning."},
    {87, "The parameter is incorrect."},
    {234, "More data is available."},
    {1223, "The operation was canceled by the user."},
    {1317, "The specified account does not exist."},
    {1325, "Unable to update the password. The value provided for the new password does not meet the length, "
           "complexity, or history requirements of the domain."},
    {1326, "The user name or password is incorrect."},
    {1327, "Account restrictions are preventing this user from signing in."},
    {1328, "Your account has time restrictions that keep you from signing in right now."},
    {1329, "This user isn't allowed to sign in to this computer."},
    {1330, "The password for this account has expired."},
    {1331, "This user can't sign in because this account is currently disabled."},
    {1460, "This operation returned because the timeout period expired."},
    {1793, "The user's account has expired."},
    {1907, "The user's password must be changed before signing in."},
    {1909, "The referenced account is currently locked out and may not be logged on to."},
    {5010, "The object already exists."},
    {8202, "The specified directory service attribute or value does not exist."},
    {8203, "The attribute syntax specified to the directory service is invalid."},
    {8204, "The attribute type specified to the directory service is not defined."},
    {8205, "The specified directory service attribute or value already exists."},
    {8206, "The directory service is busy."},
    {8207, "The directory service is unavailable."},
    {8212, "The requested operation did not satisfy one or more constraints associated with the class of the "
           "object."},
    {8213, "The directory service can perform the requested operation only on a leaf object."},
    {8214, "The directory service cannot perform the requested operation on the RDN attribute of an object."},
    {8215, "The directory service detected an attempt to modify the object class of an object."},
    {8224, "An operations error occurred."},
    {8225, "A protocol error occurred."},
    {8226, "The time limit for this request was exceeded."},
    {8227, "The size limit for this request was exceeded."},
    {8228, "The administrative limit for this request was exceeded."},
    {8229, "The compare response was false."},
    {8230, "The compare response was true."},
    {8231, "The requested authentication method is not supported by the server."},
    {8232, "A more secure authentication method is required for this server."},
    {8233, "Inappropriate authentication."},
    {8234, "The authentication mechanism is unknown."},
    {8235, "A referral was returned from the server."},
    {8236, "The server does not support the requested critical extension."},
    {8237, "This request requires a secure connection."},
    {8238, "Inappropriate matching."},
    {8239, "A constraint violation occurred."},
    {8240, "There is no such object on the server."},
    {8241, "There is an alias problem."},
    {8242, "An invalid dn syntax has been specified."},
    {8243, "The object is a leaf object."},
    {8244, "There is an alias dereferencing problem."},
    {8245, "The server is unwilling to process the request."},
    {8246, "A loop has been detected."},
    {8247, "There is a naming violation."},
    {8248, "The result set is too large."},
    {8249, "The operation affects multiple DSAs."},
    {8250, "The server is not operational."},
    {8251, "A local error has occurred."},
    {8252, "An encoding error has occurred."},
    {8253, "A decoding error has occurred."},
    {8254, "The search filter cannot be recognized."},
    {8255, "One or more parameters are illegal."},
    {8256, "The specified method is not supported."},
    {8257, "No results were returned."},
    {8258, "The specified control is not supported by the server."},
    {8259, "A referral loop was detected by the client."},
    {8260, "The preset referral limit was exceeded."},
};

// The Windows code in the directory's "data 52e" part of its diagnostic text, or 0.
DWORD DiagnosticSubCode(const wxString& strDiagnostic)
{
    // The search runs on a lowered copy, so "Data 52E" is found as well. Only the first "data "
    // counts; if no hex digit follows it, the result is 0.
    const int nAt = strDiagnostic.Lower().Find("data ");
    if (nAt == wxNOT_FOUND)
        return 0;
    const wxString strRest = strDiagnostic.Mid(nAt + 5);
    // Eight hex digits are the most a 32-bit DWORD can hold, so the cast below loses nothing.
    // Counting stops at the first other character: "52e, v1" gives 3 digits, and 0x52e is 1326.
    size_t nLen = 0;
    while (nLen < strRest.length() && nLen < 8 && wxIsxdigit(strRest[nLen]))
        ++nLen;
    unsigned long nCode = 0;
    if (nLen == 0 || !strRest.Left(nLen).ToULong(&nCode, 16))
        return 0;
    return static_cast<DWORD>(nCode);
}
}

DWORD Win32ErrorFromLdap(int nLdapResult)
{
    for (const LdapWin32& entry : kLdapToWin32)
        if (entry.m_nLdap == nLdapResult)
            return entry.m_nWin32;
    // An unlisted result becomes the general failure, which IsServerAnswer does not count as an
    // answer, so the outcome of the request stays open.
    return ERROR_GEN_FAILURE;
}

HRESULT HResultFromLdap(int nLdapResult, const wxString& strDiagnostic)
{
    if (nLdapResult == LDAP_SUCCESS)
        return S_OK;
    // Must come before the table lookup: the table has a row for this result too, with 8254, and
    // would hide the ADSI code.
    if (nLdapResult == LDAP_FILTER_ERROR)
        return E_ADS_INVALID_FILTER;
    if (nLdapResult == LDAP_INVALID_CREDENTIALS)
    {
        // One LDAP result covers several reasons for a refused logon, and the sub-code separates
        // them: "data 775" is 0x775, or 1909, the locked-out account. Without a sub-code the
        // general ERROR_LOGON_FAILURE stands.
        const DWORD nSubCode = DiagnosticSubCode(strDiagnostic);
        return HRESULT_FROM_WIN32(nSubCode != 0 ? nSubCode : ERROR_LOGON_FAILURE);
    }
    return HRESULT_FROM_WIN32(Win32ErrorFromLdap(nLdapResult));
}

// Compares hr with the HRESULT of each row that holds a server's result. LDAP_SUCCESS is 0 and
// fails the m_nLdap > 0 test, which keeps S_OK from matching. E_ABORT, the end of a stopped
// request, matches no row either, so a stopped change counts as unanswered.
bool IsServerAnswer(HRESULT hr)
{
    // libldap's own codes are negative. Two Windows codes stand for a server's result and a
    // client's alike (the general failure is also what an unknown code maps to), so they are none.
    for (const LdapWin32& entry : kLdapToWin32)
        if (entry.m_nLdap > 0 && entry.m_nWin32 != ERROR_GEN_FAILURE && entry.m_nWin32 != ERROR_MORE_DATA &&
            hr == HRESULT_FROM_WIN32(entry.m_nWin32))
            return true;
    return false;
}

wxString Win32MessageText(DWORD nCode)
{
    for (const Win32Text& entry : kWin32Texts)
        if (entry.m_nCode == nCode)
            return entry.m_pszText;
    return wxString();
}

// Copies the record out and leaves it in place, so a second call gives the same values until
// ADsSetLastError runs on this thread. The result is S_OK even when no error is recorded; nError
// is then 0 and both texts are empty.
HRESULT ADsGetLastError(DWORD& nError, wxString& strError, wxString& strProvider)
{
    nError = t_lastError.m_nError;
    strError = t_lastError.m_strError;
    strProvider = t_lastError.m_strProvider;
    return S_OK;
}

// Overwrites all three fields together, so no text of an older error stays beside a new code.
// Passing 0 and two empty texts clears the record.
void ADsSetLastError(DWORD nError, const wxString& strError, const wxString& strProvider)
{
    t_lastError.m_nError = nError;
    t_lastError.m_strError = strError;
    t_lastError.m_strProvider = strProvider;
}
