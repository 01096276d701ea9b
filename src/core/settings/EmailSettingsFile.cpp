/*
 * Converts between EmailSettings and the seven ordered lines of a domain's settings file. Reading
 * fills the value from whatever lines there are and only then judges the file's form, so a Damaged
 * result can still carry usable fields for the caller to show. Writing scrambles the password
 * first and gives up before touching the file if that fails, then hands the complete bytes to one
 * replacing write. Reader and writer agree on the line order by position alone, so a change to one
 * needs the same change in the other.
 */
#include "core/settings/EmailSettingsFile.h"

#include <cerrno>
#include <sys/stat.h>

#include "core/directory/PasswordCodec.h"
#include "core/settings/DayCount.h"
#include "platform/files/NativePath.h"
#include "platform/files/SettingsFile.h"
#include "platform/text/SecretText.h"
#include "platform/files/ProgramLayout.h"

namespace
{
constexpr size_t kLineCount = 7;
constexpr int kFileMode = 0660;
const wxString kYes = "Yes";
const wxString kNo = "No";

// False when the text is neither "Yes" nor "No"; bFlag then keeps its default.
bool ReadFlag(const wxString& strText, bool& bFlag)
{
    if (strText == kYes)
        bFlag = true;
    else if (strText == kNo)
        bFlag = false;
    else
        return false;
    return true;
}
}

int EmailSettings::PortNumber() const
{
    unsigned long nPort = 0;
    // The upper bound only keeps the cast within int and is no check of the port range: "70000"
    // gives 70000, while "3000000000" and "abc" give 0.
    if (m_strPort.empty() || !m_strPort.ToULong(&nPort, 10) || nPort > 0x7FFFFFFF)
        return 0;
    return static_cast<int>(nPort);
}

void EmailSettings::WipePassword()
{
    WipeSecret(m_strPassword);
}

wxString EmailSettingsFilePath(const wxString& strDomainFolder)
{
    return DomainFolderPath(strDomainFolder, {kEmailSettingFolder, EMAIL_SETTINGS_FILE});
}

SettingsRead<EmailSettings> ReadEmailSettings(const wxString& strDomainFolder)
{
    // Built in place: the password is copied nowhere on the way out.
    SettingsRead<EmailSettings> read;
    if (strDomainFolder.empty()) // a domain without a folder has no settings
        return read;
    const wxString strPath = EmailSettingsFilePath(strDomainFolder);
    // Only a successful look that finds nothing counts as missing. When the look itself fails, the
    // read below goes ahead, and its error is reported as damage instead of passing for mail that
    // was never configured.
    if (PathInfo info; StatPath(strPath, info) && info.m_kind == PathKind::Missing)
        return read;

    CSettingsFile file;
    if (const FileResult result = file.Read(strPath); !result)
    {
        read.m_state = SettingsFileState::Damaged;
        read.m_strReason = result.m_strError;
        return read;
    }
    EmailSettings& settings = read.m_value;
    settings.m_strServer = file.line(0);
    settings.m_strPort = file.line(1);
    settings.m_strUserName = file.line(3);
    // The stored form gets a variable of its own so that it can be wiped as soon as the password
    // is opened.
    wxString strStored = file.line(4);
    settings.m_strPassword = UnscrambleText(strStored);
    WipeSecret(strStored);
    settings.m_strSender = file.line(6);

    read.m_state = SettingsFileState::Ok;
    // Both flags are read before the checks below. Inside that chain an earlier failure, such as a
    // bad port, would skip them and lose values the file does hold.
    const bool bAuthentication = ReadFlag(file.line(2), settings.m_bAuthentication);
    const bool bSSL = ReadFlag(file.line(5), settings.m_bSSL);
    unsigned long nPort = 0;
    wxString strWhy;
    // The first check that fails gives the reason. The count leads because a short file would
    // otherwise be blamed on one of its absent lines: six lines give "it holds 6 lines, not 7".
    if (file.GetLineCount() != kLineCount)
        strWhy = wxString::Format("it holds %zu lines, not %zu", file.GetLineCount(), kLineCount);
    else if (file.EndsWithLineFeed())
        strWhy = "its sender line ends with a line feed, which a whole file's does not";
    else if (!ReadDecimalNumber(settings.m_strPort, 0xFFFF, nPort))
        strWhy = "its port \"" + ShownSettingValue(settings.m_strPort) + "\" is not a port number";
    else if (!bAuthentication)
        strWhy = "its authentication line is neither \"Yes\" nor \"No\"";
    else if (!bSSL)
        strWhy = "its SSL line is neither \"Yes\" nor \"No\"";
    if (!strWhy.empty())
    {
        read.m_strReason = DamagedFileText(strPath, strWhy);
        read.m_state = SettingsFileState::Damaged;
    }
    return read;
}

std::string EmailSettingsFileBytes(const EmailSettings& settings, const wxString& strStoredPassword)
{
    // The order must match the indexes in ReadEmailSettings, 0 for the server up to 6 for the
    // sender. The closing false leaves out the final line feed, which the reader would report as
    // damage.
    return SettingsFileBytes({settings.m_strServer, settings.m_strPort, settings.m_bAuthentication ? kYes : kNo,
                              settings.m_strUserName, strStoredPassword, settings.m_bSSL ? kYes : kNo,
                              settings.m_strSender},
                             false);
}

FileResult WriteEmailSettings(const wxString& strDomainFolder, const EmailSettings& settings)
{
    // An empty folder would make the path absolute from the root.
    if (strDomainFolder.empty())
        return FileResult::Failure("The domain's folder was not found.");
    // ScrambleText gives an empty text when the machine key cannot protect the password; an empty
    // password line would then read back as no password at all.
    const wxString strStored = ScrambleText(settings.m_strPassword);
    if (strStored.empty())
        return FileResult::Failure("The password could not be protected on this computer.");
    return ReplaceFileBytes(EmailSettingsFilePath(strDomainFolder), EmailSettingsFileBytes(settings, strStored),
                            kFileMode);
}
