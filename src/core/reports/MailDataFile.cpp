/*
 * Converts a mail's fields to and from a line-based UTF-16LE file and keeps that file in a folder
 * named after the running user. MailDataFileBytes and ParseMailDataFile are mirror images: both
 * rely on the same nine leading lines, after which the two forms differ, so a change to one needs
 * the same change in the other. The write, take and remove functions deal only in raw bytes and
 * build their location from the same helpers, so they all reach the same file for a given form and
 * user.
 */
#include "core/reports/MailDataFile.h"

#include <utility>

#include <unistd.h>

#include "platform/files/PrivateFiles.h"
#include "platform/files/SettingsFile.h"
#include "platform/text/Utf16.h"
#include "platform/files/ProgramLayout.h"

namespace
{
// Reads the file's UTF-16LE lines one after another from a byte position.
class LineReader
{
public:
    // Keeps a reference, so the bytes must outlive the reader.
    explicit LineReader(const std::string& bytes) : m_bytes(bytes) {}

    bool AtEnd() const { return m_nPos >= m_bytes.size(); }
    size_t Position() const { return m_nPos; }

    /// The next line without its line feed; false when no line is left. A last line without a
    /// line feed is still a line.
    bool Next(wxString& strLine)
    {
        if (AtEnd())
            return false;
        size_t end = m_nPos;
        // Steps by whole two-byte units, because the bytes of a line feed can also straddle two
        // characters: U+0A41 followed by U+4100 is stored as 41 0A 00 41, which holds 0A 00 at an
        // odd offset but no line feed.
        while (end + 1 < m_bytes.size() && !(m_bytes[end] == '\n' && m_bytes[end + 1] == '\0'))
            end += 2;
        const bool bLineFeed = end + 1 < m_bytes.size();
        strLine = FromUtf16LE(m_bytes.data() + m_nPos, (bLineFeed ? end : m_bytes.size()) - m_nPos);
        // Skips the line feed, so a file that ends with one yields no extra empty line. For 41 00
        // 0A 00 the line is "A", the position becomes 4 and AtEnd is true.
        m_nPos = bLineFeed ? end + 2 : m_bytes.size();
        return true;
    }

private:
    const std::string& m_bytes;
    size_t m_nPos = 0;
};

const char* FileName(MailDataForm form)
{
    return form == MailDataForm::MainProgram ? MAIL_DATA_FILE_MAIN : MAIL_DATA_FILE_SCHEDULER;
}

// The data folder is shared by the group; each account keeps its files in a folder of its own.
wxString AccountFolder()
{
    // Uses the effective user id, so the program that writes the file and the one that takes it
    // must run as the same effective user to meet in the same folder.
    return wxString::Format("%lu", static_cast<unsigned long>(::geteuid()));
}

wxString DataFolder(const wxString& strProgramFolder)
{
    return ProgramFolderPath(strProgramFolder, {kTempDataFolder, kMailDataFolder});
}
}

std::string MailDataFileBytes(const MailDataFields& fields, MailDataForm form)
{
    // The order is the format: ParseMailDataFile picks these nine lines by index. An option that
    // is off still writes an empty line, which keeps the later lines in place.
    std::vector<wxString> lines{
        fields.m_strServer,
        fields.m_bAuthentication ? wxString(MAIL_DATA_AUTH_MARKER) : wxString(),
        fields.m_strUserName,
        fields.m_strPassword,
        fields.m_bSSL ? wxString(MAIL_DATA_SSL_MARKER) : wxString(),
        fields.m_strSender,
        fields.m_strRecipients,
        wxString::Format("%d", fields.m_nPort),
        fields.m_strSubject,
    };
    if (form == MailDataForm::MainProgram)
    {
        // Only the front path is considered. Without one the file stops after the subject, which
        // the parser reads as no attachment.
        if (fields.m_attachments.empty() || fields.m_attachments.front().empty())
            return SettingsFileBytes(lines, true);
        lines.push_back(MAIL_DATA_ATTACHMENT_MARKER);
        lines.push_back(fields.m_attachments.front());
        lines.push_back(MAIL_DATA_ATTACHMENT_MARKER);
        return SettingsFileBytes(lines, false);
    }

    // An empty line stands for no attachments here, because the body length still has to follow
    // and the parser needs to tell the two apart.
    if (fields.m_attachments.empty())
        lines.push_back(wxString());
    else
    {
        lines.push_back(MAIL_DATA_ATTACHMENT_MARKER);
        for (const wxString& path : fields.m_attachments)
            if (!path.empty())
                lines.push_back(path);
        lines.push_back(MAIL_DATA_ATTACHMENT_MARKER);
    }
    // The length counts encoded bytes, not characters, so the body "Hi" is announced as 4. The
    // body goes last and is taken by length, so it may contain line feeds of its own.
    const std::string body = ToUtf16LE(fields.m_strBody);
    lines.push_back(wxString::Format("%d", static_cast<int>(body.size())));
    return SettingsFileBytes(lines, true) + body;
}

SettingsRead<MailDataFields> ParseMailDataFile(const std::string& bytes, MailDataForm form)
{
    using Parsed = SettingsRead<MailDataFields>;
    MailDataFields fields;
    LineReader reader(bytes);
    wxString line[9];
    for (int i = 0; i < 9; ++i)
    {
        if (!reader.Next(line[i]))
            return Parsed::Damaged("The mail data file ends early.");
    }
    long nPort = 0;
    // The range is checked while the value is still a long, before it is narrowed to int. Port 0
    // is accepted, while an empty line is not a number and makes the file damaged.
    if (!line[7].ToLong(&nPort) || nPort < 0 || nPort > 65535)
        return Parsed::Damaged("The mail data file holds no port number.");
    fields.m_strServer = line[0];
    fields.m_bAuthentication = line[1] == MAIL_DATA_AUTH_MARKER;
    fields.m_strUserName = line[2];
    fields.m_strPassword = line[3];
    fields.m_bSSL = line[4] == MAIL_DATA_SSL_MARKER;
    fields.m_strSender = line[5];
    fields.m_strRecipients = line[6];
    fields.m_nPort = static_cast<int>(nPort);
    fields.m_strSubject = line[8];

    const wxString marker(MAIL_DATA_ATTACHMENT_MARKER);
    wxString next;
    if (form == MailDataForm::MainProgram)
    {
        // No tenth line is the normal end of a mail without an attachment, not damage.
        if (!reader.Next(next))
            return Parsed::Read(std::move(fields));
        wxString path, closing;
        // The conditions run left to right, so the path and the closing marker are read only once
        // the opening marker has matched.
        if (next != marker || !reader.Next(path) || !reader.Next(closing) || closing != marker)
            return Parsed::Damaged("The attachment of the mail data file is not between \"@\" lines.");
        fields.m_attachments.push_back(path);
        return Parsed::Read(std::move(fields));
    }

    if (!reader.Next(next))
        return Parsed::Damaged("The mail data file ends early.");
    if (next == marker)
    {
        // Each pass consumes a line, so the loop ends at the closing marker or at the end of the
        // bytes.
        for (;;)
        {
            if (!reader.Next(next))
                return Parsed::Damaged("The attachment list of the mail data file has no closing \"@\".");
            if (next == marker)
                break;
            fields.m_attachments.push_back(next);
        }
    }
    else if (!next.empty())
        return Parsed::Damaged("The mail data file has neither an attachment list nor an empty line after the subject.");

    long nLength = 0;
    // Reading the length line first moves Position to the start of the body, so the subtraction
    // gives exactly the bytes that remain. For the body "Hi" both sides are 4; a cut-off body or
    // extra bytes after it fail. Odd lengths are refused because a UTF-16 unit takes two bytes,
    // and negative ones before the cast to size_t could turn them into huge values.
    if (!reader.Next(next) || !next.ToLong(&nLength) || nLength < 0 || nLength % 2 != 0 ||
        static_cast<size_t>(nLength) != bytes.size() - reader.Position())
        return Parsed::Damaged("The body length in the mail data file does not match the body.");
    fields.m_strBody = FromUtf16LE(bytes.data() + reader.Position(), static_cast<size_t>(nLength));
    return Parsed::Read(std::move(fields));
}

wxString MailDataFilePath(const wxString& strProgramFolder, MailDataForm form)
{
    // Has to name the same place that DataFolder and AccountFolder give the functions below,
    // although it is joined as text from MAIL_DATA_FOLDER.
    return strProgramFolder + MAIL_DATA_FOLDER + AccountFolder() + "/" + FileName(form);
}

FileResult WriteMailDataFile(const wxString& strProgramFolder, MailDataForm form, const std::string& bytes)
{
    // The outer folder comes first because the mail folder lies inside it. If either cannot be
    // made, that failure is returned and no file is written.
    FileResult made = MakeDataFolder(ProgramFolderPath(strProgramFolder, {kTempDataFolder}));
    if (made)
        made = MakeDataFolder(DataFolder(strProgramFolder));
    if (!made)
        return made;
    return WritePrivateFile(DataFolder(strProgramFolder), AccountFolder(), FileName(form), bytes);
}

FileResult TakeMailDataFile(const wxString& strProgramFolder, MailDataForm form, std::string& bytes)
{
    return TakePrivateFile(DataFolder(strProgramFolder), AccountFolder(), FileName(form), bytes);
}

void RemoveMailDataFile(const wxString& strProgramFolder, MailDataForm form)
{
    RemovePrivateFile(DataFolder(strProgramFolder), AccountFolder(), FileName(form));
}

void RemoveLeftOverMailDataFiles(const wxString& strProgramFolder)
{
    RemoveMailDataFile(strProgramFolder, MailDataForm::MainProgram);
    RemoveMailDataFile(strProgramFolder, MailDataForm::Scheduler);
}
