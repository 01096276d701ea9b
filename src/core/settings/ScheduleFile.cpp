/*
 * Stores a scheduled report as lines of text whose meaning comes from their position, and reads
 * them back. ScheduleLines lays the values out and ParseScheduleText takes them in the same order,
 * so a change to one needs the matching change in the other. WriteScheduleFile checks the name and
 * the lines before it writes. ReadScheduleFile checks the name, reads the bytes, decodes them from
 * UTF-16LE and hands the text to the parser, which fills the caller's schedule only when the whole
 * text fits.
 */
#include "core/settings/ScheduleFile.h"

#include "core/settings/DomainFolder.h"
#include "platform/files/SettingsFile.h"
#include "platform/files/WalkedFile.h"
#include "platform/text/Utf16.h"
#include "platform/files/ProgramLayout.h"

namespace
{
constexpr int kFileMode = kDataFileMode;
const wxString LINE_BREAK_TEXT = "A value of the schedule holds a line break, so it was not saved.";
const wxString BAD_NAME_TEXT = "The schedule name cannot be a file name, so it was not saved.";

// The family line decides what follows it: three report slots after "0", a period line and five
// slots after "1".
const wxString ACCOUNT_FAMILY_LINE = "0";
const wxString ACTION_FAMILY_LINE = "1";
const wxString ENTRIES_OPEN_LINE = "<";
const wxString ENTRIES_CLOSE_LINE = ">";
// Units use the same brackets as the entry list; the parser tells them apart by where they stand.
const wxString UNIT_OPEN_LINE = "<";
const wxString UNIT_CLOSE_LINE = ">";

bool HasLineBreak(const wxString& strValue)
{
    return strValue.find_first_of("\r\n") != wxString::npos;
}

// A chosen slot is its title and parameters; an unchosen one stays a single empty line.
void AddSlot(std::vector<wxString>& lines, const ScheduledReport& report, const wxString& strTitle, bool bPeriod,
             bool bAccountType)
{
    // The period and account type of an unchosen report are not saved, as its one line has no room
    // for them.
    if (!report.m_bChosen)
    {
        lines.emplace_back();
        return;
    }
    lines.push_back(strTitle);
    // The flags say which parameter lines this report has. ReadSlot must be given the same pair
    // for the same title, or the lines behind the slot shift.
    if (bPeriod)
        lines.push_back(report.m_strPeriod);
    if (bAccountType)
        lines.push_back(report.m_strAccountType);
}

// Reads the lines of a schedule text one after another; running past the end marks it damaged.
class LineReader
{
public:
    explicit LineReader(std::vector<wxString> lines) : m_lines(std::move(lines)) {}

    // An empty text is both a valid line and the answer past the end, so callers tell the two
    // apart with PastEnd. The mark stays set, which lets a caller read several lines and check
    // once.
    wxString Next()
    {
        if (m_nNext >= m_lines.size())
        {
            m_bPastEnd = true;
            return wxString();
        }
        return m_lines[m_nNext++];
    }
    // True as soon as the last line is taken; PastEnd needs one more call of Next.
    bool AtEnd() const { return m_nNext >= m_lines.size(); }
    bool PastEnd() const { return m_bPastEnd; }

private:
    std::vector<wxString> m_lines;
    size_t m_nNext = 0;
    bool m_bPastEnd = false;
};

// Takes one to three lines. A chosen inactive report has title, period and account type; an empty
// first line ends the slot at once.
bool ReadSlot(LineReader& reader, ScheduledReport& report, const wxString& strTitle, bool bPeriod, bool bAccountType)
{
    const wxString strLine = reader.Next();
    report = ScheduledReport();
    if (strLine.empty())
        return !reader.PastEnd();
    // Any other text in a slot means the lines have shifted.
    if (strLine != strTitle)
        return false;
    report.m_bChosen = true;
    if (bPeriod)
        report.m_strPeriod = reader.Next();
    if (bAccountType)
        report.m_strAccountType = reader.Next();
    return !reader.PastEnd();
}

// Only the exact word or an empty line is accepted, so a value that slipped into this place fails
// the parse.
bool ReadFormat(LineReader& reader, const wxString& strWord, bool& bChosen)
{
    const wxString strLine = reader.Next();
    bChosen = strLine == strWord;
    return !reader.PastEnd() && (bChosen || strLine.empty());
}

wxString NotAScheduleText(const wxString& strPath, const wxString& strWhy)
{
    return "\"" + strPath + "\" " + NOT_A_SCHEDULE_TEXT + ": " + strWhy + ".";
}

std::vector<wxString> SplitLines(const wxString& strText)
{
    CSettingsFile file;
    file.SetText(strText);
    return file.GetLines();
}
}

// Lays out what it is given without checking it. ParseScheduleText accepts the result only if it
// has a name and at least one report, one format and one entry, so the caller has to see to these.
ScheduleFileLines ScheduleLines(const ScheduleSettings& schedule)
{
    ScheduleFileLines file;
    std::vector<wxString>& lines = file.m_lines;
    lines.push_back(schedule.m_strScheduleName);
    lines.push_back(schedule.m_strDescription);
    const bool bAction = schedule.m_family == ScheduleFamily::Action;
    lines.push_back(bAction ? ACTION_FAMILY_LINE : ACCOUNT_FAMILY_LINE);
    // Choices held for the other family do not reach the file.
    if (!bAction)
    {
        AddSlot(lines, schedule.m_neverLoggedOn, NEVER_LOGGED_ON_REPORT_TITLE, false, true);
        AddSlot(lines, schedule.m_realLastLogon, REAL_LAST_LOGON_REPORT_TITLE, true, true);
        AddSlot(lines, schedule.m_inactive, INACTIVE_REPORT_TITLE, true, true);
    }
    else
    {
        // The action reports share this one period, so none of their slots has a period line.
        lines.push_back(schedule.m_strActionPeriod);
        AddSlot(lines, schedule.m_allAction, ALL_ACTION_REPORT_TITLE, false, true);
        AddSlot(lines, schedule.m_setPassword, SET_PASSWORD_REPORT_TITLE, false, false);
        AddSlot(lines, schedule.m_disabled, DISABLED_REPORT_TITLE, false, true);
        AddSlot(lines, schedule.m_moved, MOVED_REPORT_TITLE, false, true);
        AddSlot(lines, schedule.m_deleted, DELETED_REPORT_TITLE, false, true);
    }
    lines.push_back(schedule.m_bDontSendBlank ? "Yes" : "No");
    // An unchosen format keeps its line: with PDF alone the three lines are "", "PDF" and "".
    lines.push_back(schedule.m_bCSV ? "CSV" : "");
    lines.push_back(schedule.m_bPDF ? "PDF" : "");
    lines.push_back(schedule.m_bHTML ? "HTML" : "");
    lines.push_back(schedule.m_strSubject);
    lines.push_back(schedule.m_strRecipients);
    // No count is written. The closing line ends the list, so an entry must not be ">" itself.
    lines.push_back(ENTRIES_OPEN_LINE);
    lines.insert(lines.end(), schedule.m_arrScheduleEntries.begin(), schedule.m_arrScheduleEntries.end());
    lines.push_back(ENTRIES_CLOSE_LINE);
    if (bAction)
        lines.push_back(NO_UNITS_TEXT);
    else if (schedule.m_strOUText == SCHEDULE_ALL_UNITS_TEXT)
        lines.push_back(SCHEDULE_ALL_UNITS_TEXT);
    else
    {
        lines.push_back(SELECTED_UNITS_MARKER);
        for (const ScheduledUnit& unit : schedule.m_units)
        {
            // A unit takes four lines and is read by position, so its name may even be a bracket.
            lines.push_back(UNIT_OPEN_LINE);
            lines.push_back(unit.m_strName);
            lines.push_back(unit.m_strDN);
            lines.push_back(UNIT_CLOSE_LINE);
        }
        // Set for this form alone: the parser demands the final line feed after unit blocks and
        // refuses it after "All" or "N/A".
        file.m_bLastLineFeed = true;
    }
    return file;
}

// The name goes into the path as given, so it should have passed IsValidScheduleName before the
// path is used.
wxString ScheduleFilePath(const wxString& strDomainFolder, const wxString& strScheduleName)
{
    return DomainFolderPath(strDomainFolder, {kScheduleSettingFolder, strScheduleName});
}

bool IsValidScheduleName(const wxString& strName)
{
    // Blanks around a name are refused, not trimmed away. A name of 100 characters passes, one of
    // 101 does not.
    if (strName.empty() || strName.length() > kScheduleNameLimit || strName != wxString(strName).Strip(wxString::both))
        return false;
    for (const wxUniChar c : strName)
        if (c.GetValue() < 0x20 || c.GetValue() == 0x7F)
            return false;
    // Without slashes the name stays a single part of the path, and without dots it cannot be "."
    // or "..".
    return strName.find_first_of("\\/:*?\"<>|.`") == wxString::npos;
}

FileResult WriteScheduleFile(const wxString& strDomainFolder, const ScheduleSettings& schedule)
{
    if (!IsValidScheduleName(schedule.m_strScheduleName))
        return FileResult::Failure(BAD_NAME_TEXT);
    const ScheduleFileLines file = ScheduleLines(schedule);
    // Searching the laid-out lines covers exactly what would be written; a line break in the
    // period of an unchosen report does not block saving.
    for (const wxString& strLine : file.m_lines)
        if (HasLineBreak(strLine))
            return FileResult::Failure(LINE_BREAK_TEXT);
    const wxString strPath = ScheduleFilePath(strDomainFolder, schedule.m_strScheduleName);
    const FileResult result = WriteSettingsFile(strPath, file.m_lines, file.m_bLastLineFeed, kFileMode);
    // The particular reason goes on a second line below the general message.
    if (!result)
        return FileResult::Failure(SCHEDULE_FILE_ERROR_TEXT + "\n" + result.m_strError);
    return FileResult::Success();
}

bool ParseScheduleText(const wxString& strText, ScheduleSettings& schedule)
{
    LineReader reader(SplitLines(strText));
    ScheduleSettings read;
    read.m_strScheduleName = reader.Next();
    read.m_strDescription = reader.Next();
    const wxString strFamily = reader.Next();
    if (strFamily == ACCOUNT_FAMILY_LINE)
    {
        read.m_family = ScheduleFamily::Account;
        if (!ReadSlot(reader, read.m_neverLoggedOn, NEVER_LOGGED_ON_REPORT_TITLE, false, true) ||
            !ReadSlot(reader, read.m_realLastLogon, REAL_LAST_LOGON_REPORT_TITLE, true, true) ||
            !ReadSlot(reader, read.m_inactive, INACTIVE_REPORT_TITLE, true, true))
            return false;
        // Each slot may be empty, but not all of them: a schedule has to build at least one
        // report.
        if (!read.m_neverLoggedOn.m_bChosen && !read.m_realLastLogon.m_bChosen && !read.m_inactive.m_bChosen)
            return false;
    }
    else if (strFamily == ACTION_FAMILY_LINE)
    {
        read.m_family = ScheduleFamily::Action;
        read.m_strActionPeriod = reader.Next();
        if (!ReadSlot(reader, read.m_allAction, ALL_ACTION_REPORT_TITLE, false, true) ||
            !ReadSlot(reader, read.m_setPassword, SET_PASSWORD_REPORT_TITLE, false, false) ||
            !ReadSlot(reader, read.m_disabled, DISABLED_REPORT_TITLE, false, true) ||
            !ReadSlot(reader, read.m_moved, MOVED_REPORT_TITLE, false, true) ||
            !ReadSlot(reader, read.m_deleted, DELETED_REPORT_TITLE, false, true))
            return false;
        if (!read.m_allAction.m_bChosen && !read.m_setPassword.m_bChosen && !read.m_disabled.m_bChosen &&
            !read.m_moved.m_bChosen && !read.m_deleted.m_bChosen)
            return false;
    }
    else
        return false;
    if (read.m_strScheduleName.empty())
        return false;

    const wxString strBlank = reader.Next();
    if (strBlank != "Yes" && strBlank != "No")
        return false;
    read.m_bDontSendBlank = strBlank == "Yes";
    // The reads run from left to right and stop at the first failure, so their order here is the
    // order of the lines. The last test asks for at least one format.
    if (!ReadFormat(reader, "CSV", read.m_bCSV) || !ReadFormat(reader, "PDF", read.m_bPDF) ||
        !ReadFormat(reader, "HTML", read.m_bHTML) || !(read.m_bCSV || read.m_bPDF || read.m_bHTML))
        return false;
    read.m_strSubject = reader.Next();
    read.m_strRecipients = reader.Next();
    if (reader.Next() != ENTRIES_OPEN_LINE)
        return false;
    for (wxString strEntry = reader.Next(); strEntry != ENTRIES_CLOSE_LINE; strEntry = reader.Next())
    {
        // Past the end Next gives empty texts, which are never ">", so this test is what stops the
        // loop when the text was cut inside the list.
        if (reader.PastEnd())
            return false;
        read.m_arrScheduleEntries.push_back(strEntry);
    }
    if (read.m_arrScheduleEntries.empty())
        return false;

    // The unit part ends the file: "All" and "N/A" without a line feed, unit blocks with one, so a
    // file cut anywhere in it is told from a whole one.
    const bool bLastLineFeed = !strText.empty() && strText.Last() == '\n';
    const wxString strUnits = reader.Next();
    if (read.m_family == ScheduleFamily::Action)
    {
        // AtEnd makes the unit line the last one; anything behind it means the text is not whole.
        if (strUnits != NO_UNITS_TEXT || bLastLineFeed || !reader.AtEnd())
            return false;
        read.m_strOUText = NO_UNITS_TEXT;
    }
    else if (strUnits == SCHEDULE_ALL_UNITS_TEXT)
    {
        if (bLastLineFeed || !reader.AtEnd())
            return false;
        read.m_strOUText = SCHEDULE_ALL_UNITS_TEXT;
    }
    else if (strUnits == SELECTED_UNITS_MARKER)
    {
        if (!bLastLineFeed)
            return false;
        wxString strNames;
        while (!reader.AtEnd())
        {
            ScheduledUnit unit;
            // Blocks run to the end of the text, and one cut short fails at its closing line.
            if (reader.Next() != UNIT_OPEN_LINE)
                return false;
            unit.m_strName = reader.Next();
            unit.m_strDN = reader.Next();
            if (reader.Next() != UNIT_CLOSE_LINE || reader.PastEnd())
                return false;
            // The separator depends on m_units not yet holding this unit, so the name is added
            // before push_back: "Sales" and "HR" give "Sales;HR".
            strNames += (read.m_units.empty() ? "" : ";") + unit.m_strName;
            read.m_units.push_back(unit);
        }
        read.m_strOUText = strNames;
    }
    else
        return false;

    // The caller's schedule is touched only here; each earlier return drops the local one.
    schedule = std::move(read);
    return true;
}

SettingsRead<ScheduleSettings> ReadScheduleFile(const wxString& strDomainFolder, const wxString& strScheduleName)
{
    using Read = SettingsRead<ScheduleSettings>;
    const wxString strPath = ScheduleFilePath(strDomainFolder, strScheduleName);
    // Checked before the file is read, since the name is part of the path. The path is built first
    // because the message quotes it.
    if (!IsValidScheduleName(strScheduleName))
        return Read::Damaged(NotAScheduleText(strPath, "its name could not be a schedule's"));
    std::string bytes;
    const wxString strInfo = GetInfoFolder();
    // For a domain folder below the info folder, ReadFileBytesBelow gets the info folder and the
    // rest of the path separately, so the prefix is cut off. Another folder is read by its full
    // path.
    const FileResult read =
        strDomainFolder.StartsWith(strInfo)
            ? ReadFileBytesBelow(strInfo,
                                 DomainFolderPath(strDomainFolder.Mid(strInfo.length()),
                                                  {kScheduleSettingFolder, strScheduleName}),
                                 bytes)
            : ReadFileBytes(strPath, bytes);
    if (!read)
    {
        PathInfo info;
        // Asked only after a failed read, to tell an absent file from an unreadable one. When
        // StatPath fails too, the answer is Damaged.
        if (StatPath(strPath, info) && info.m_kind == PathKind::Missing)
            return Read::Missing(read.m_strError);
        return Read::Damaged(read.m_strError);
    }
    // An odd byte is half a code unit: the file was cut.
    if (const wxString strWhy = Utf16LEDamage(bytes); !strWhy.empty())
        return Read::Damaged(NotAScheduleText(strPath, strWhy));
    wxString strText = FromUtf16LE(bytes);
    // A byte order mark left in place would become the first character of the schedule's name,
    // which is the first line.
    if (!strText.empty() && strText[0] == wxUniChar(0xFEFF))
        strText.erase(0, 1);
    ScheduleSettings schedule;
    if (!ParseScheduleText(strText, schedule))
        return Read::Damaged(NotAScheduleText(strPath, "its lines are not those of a whole schedule (cut short, or a "
                                                       "line out of place)"));
    return Read::Read(std::move(schedule));
}

std::vector<wxString> ListScheduleFiles(const wxString& strDomainFolder)
{
    return ListFolderFiles(DomainFolderPath(strDomainFolder, {kScheduleSettingFolder}));
}

bool ScheduleNameTaken(const wxString& strDomainFolder, const wxString& strScheduleName)
{
    // "Daily" counts as taken when "daily" exists, even on a file system that would keep the two
    // apart. The folder is listed again on each call.
    for (const wxString& strName : ListScheduleFiles(strDomainFolder))
        if (strName.CmpNoCase(strScheduleName) == 0)
            return true;
    return false;
}
