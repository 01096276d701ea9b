/*
 * Trims the mail settings in the caller's object and returns the message for the first one that
 * fails, or an empty string when they pass. The trimmed values stay in place even after a refusal.
 */
#include "core/settings/EmailSettingsCheck.h"

#include <algorithm>

#include "core/settings/EmailAddressCheck.h"

namespace
{
void Trim(wxString& strText)
{
    strText.Trim(true).Trim(false);
}

bool HasControlCharacter(const wxString& strText)
{
    return std::any_of(strText.begin(), strText.end(), [](wxUniChar c) {
        const auto n = c.GetValue();
        // U+2028 and U+2029 are line and paragraph separators, refused together with the control
        // characters.
        return n < 0x20 || (n >= 0x7F && n < 0xA0) || n == 0x2028 || n == 0x2029;
    });
}
}

wxString CheckEmailSettings(EmailSettings& settings)
{
    Trim(settings.m_strServer);
    Trim(settings.m_strPort);
    Trim(settings.m_strSender);
    Trim(settings.m_strUserName);
    Trim(settings.m_strPassword);

    if (settings.m_strServer.empty())
        return MSG_ENTER_SERVER;
    if (HasControlCharacter(settings.m_strServer))
        return MSG_ENTER_VALID_SERVER;
    if (settings.m_strPort.empty())
        return MSG_ENTER_PORT;
    // The user name and password are required only with authentication on; with it off both may be
    // empty.
    if (settings.m_bAuthentication)
    {
        if (settings.m_strUserName.empty())
            return MSG_ENTER_USER;
        if (HasControlCharacter(settings.m_strUserName))
            return MSG_ENTER_VALID_USER;
        if (settings.m_strPassword.empty())
            return MSG_ENTER_PASSWORD;
    }
    // A user name kept in the disabled field is written too, so it must not break its line either.
    else if (HasControlCharacter(settings.m_strUserName))
        return MSG_ENTER_VALID_USER;
    if (settings.m_strSender.empty())
        return MSG_ENTER_SENDER;
    // IsValidEmail also refuses control characters, so the sender needs no separate test for them.
    if (!IsValidEmail(settings.m_strSender))
        return MSG_ENTER_VALID_EMAIL;
    return wxString();
}
