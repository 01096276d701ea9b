/*
 * Turns journal entries into tab-separated lines and back. Writing goes through JournalRecordLine
 * and JournalCloseLine, which clean each field so that it cannot break the line. Reading takes two
 * steps: ReadJournalLine cuts a line and decides whether it is a record, a close or neither, and
 * JournalEntryOf then builds the entry from the fields of an accepted record. One table of actions
 * serves both directions, so a key that is written is also recognised when read.
 */
#include "TorvikQuellbrookSch/JournalLine.h"

#include "core/reports/ActionLogReader.h"

namespace
{
struct JournalAction
{
    ActionLogKind m_kind;
    const char* m_pszKey;
    const char* m_pszName; ///< as the error file names the action
};
const JournalAction kActions[] = {{ActionLogKind::SetRandomPassword, "reset", "Set Random Password"},
                                  {ActionLogKind::Disable, "disable", "Disable Account"},
                                  {ActionLogKind::Move, "move", "Move To OU"},
                                  {ActionLogKind::Delete, "delete", "Delete Account"}};

// A kind that is not in the table gets the first row, so the reference returned always names a
// real row.
const JournalAction& ActionOf(ActionLogKind kind)
{
    for (const JournalAction& action : kActions)
        if (action.m_kind == kind)
            return action;
    return kActions[0];
}

// The key must match exactly, case included; when none does, kind keeps the value it had.
bool KindOf(const wxString& strKey, ActionLogKind& kind)
{
    for (const auto& action : kActions)
        if (strKey == action.m_pszKey)
        {
            kind = action.m_kind;
            return true;
        }
    return false;
}

// A tab or a line end inside a field would split the record.
std::string Field(const wxString& strValue)
{
    wxString strField = strValue;
    for (const char* pszBreak : {"\t", "\n", "\r"})
        strField.Replace(pszBreak, " ");
    return strField.utf8_string();
}

// A record's id as a number: the journal's own ids are 16 hexadecimal digits.
bool IdOf(std::string_view field, uint64_t& nId)
{
    if (field.size() != 16)
        return false;
    nId = 0;
    for (char c : field)
    {
        const int nDigit = c >= '0' && c <= '9' ? c - '0'
                         : c >= 'A' && c <= 'F' ? c - 'A' + 10
                         : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                                : -1;
        if (nDigit < 0)
            return false;
        // Sixteen digits of four bits fill the 64 bits exactly, so none is shifted out:
        // "000000000000001F" gives 31. Both letter cases give the same number.
        nId = nId << 4 | static_cast<uint64_t>(nDigit);
    }
    return true;
}

wxString Text(std::string_view field)
{
    return wxString::FromUTF8(field.data(), field.size());
}
}

const char* JournalActionKey(ActionLogKind kind)
{
    return ActionOf(kind).m_pszKey;
}

const char* JournalActionName(ActionLogKind kind)
{
    return ActionOf(kind).m_pszName;
}

// A clock field: seconds as a whole number, a sign before it when below zero, within about 30 years.
std::optional<long long> ReadJournalClockOffset(std::string_view field)
{
    const bool bNegative = !field.empty() && field.front() == '-';
    const std::string_view digits = bNegative ? field.substr(1) : field;
    // At most ten digits are let through, so the sum below cannot overflow. A lone "-" leaves no
    // digits and is refused; "-90" gives -90, while "1000000001" passes here and fails the range
    // check after the loop.
    if (digits.empty() || digits.size() > 10)
        return std::nullopt;
    long long nSeconds = 0;
    for (char c : digits)
    {
        if (c < '0' || c > '9')
            return std::nullopt;
        nSeconds = nSeconds * 10 + (c - '0');
    }
    if (nSeconds > 1000000000LL)
        return std::nullopt;
    return bNegative ? -nSeconds : nSeconds;
}

// What a line is, told from its bytes; a record's fields into pFields when given.
JournalLineKind ReadJournalLine(std::string_view line, uint64_t& nId, std::vector<std::string_view>* pFields)
{
    // The fields are views into line, so those handed back through pFields hold only while the
    // caller keeps the line's bytes. They are filled even when the line turns out to be no record.
    std::vector<std::string_view> local;
    std::vector<std::string_view>& f = pFields ? *pFields : local;
    f.clear();
    for (size_t nStart = 0;;)
    {
        const size_t nAt = line.find('\t', nStart);
        f.push_back(line.substr(nStart, nAt == std::string_view::npos ? std::string_view::npos : nAt - nStart));
        // Cutting stops at the sixteenth field, one more than the longest record has, so an
        // overlong line fails the count below without being cut to its end.
        if (nAt == std::string_view::npos || f.size() > 15)
            break;
        nStart = nAt + 1;
    }
    if (f.size() == 2 && f[0] == "D")
        return IdOf(f[1], nId) ? JournalLineKind::Close : JournalLineKind::None;
    ActionLogKind kind;
    // Without an account, a DN or a day file there is nothing a record could settle. An earlier
    // build's record has no GUID field, or no clock field.
    if (f.size() < 13 || f.size() > 15 || (f.size() == 15 && !f[14].empty() && !ReadJournalClockOffset(f[14])) ||
        f[0] != "A" || !IdOf(f[1], nId) ||
        !KindOf(wxString::FromUTF8(f[2].data(), f[2].size()), kind) || f[4].empty() || f[6].empty())
        return JournalLineKind::None;
    // The name is read as a date and formatted again, and must come out identical. Another
    // spelling of the same day is therefore refused, not taken for a day file.
    const wxString strDayFile = wxString::FromUTF8(f[3].data(), f[3].size());
    const CDateTime day = ActionLogDayFileDate(strDayFile);
    return day.IsValid() && ActionLogDayFileName(day) == strDayFile ? JournalLineKind::Record : JournalLineKind::None;
}

std::string JournalRecordLine(const JournalEntry& entry)
{
    const ActionLogRecord& r = entry.m_record;
    std::string line = "A";
    // This order is the file format: ReadJournalLine and JournalEntryOf find fields by position,
    // so a change here must be made there too. The action is no wxString member, so it is slipped
    // in after the id, which is recognised by its address and not its text.
    for (const wxString* pField : {&entry.m_strId, &entry.m_strDayFile, &r.m_strAccountName, &r.m_strAccountType,
                                   &r.m_strDN, &r.m_strMail, &r.m_strDetail, &r.m_strTimePerformed,
                                   &r.m_strInactivity, &r.m_strAccountAge, &entry.m_strBefore, &entry.m_strGuid,
                                   &entry.m_strClockOffset})
    {
        line += '\t';
        line += Field(*pField);
        if (pField == &entry.m_strId)
            line += std::string("\t") + ActionOf(entry.m_kind).m_pszKey;
    }
    return line + "\n";
}

std::string JournalCloseLine(const wxString& strId)
{
    return "D\t" + Field(strId) + "\n";
}

JournalEntry JournalEntryOf(const std::vector<std::string_view>& f)
{
    // Expects the fields of a line that ReadJournalLine called a record: at least 13 of them, with
    // a known action, which is why KindOf's result is ignored.
    JournalEntry entry;
    (void)KindOf(Text(f[2]), entry.m_kind);
    entry.m_strId = Text(f[1]);
    entry.m_strDayFile = Text(f[3]);
    entry.m_record = ActionLogRecord{Text(f[4]), Text(f[5]), Text(f[6]), Text(f[7]),
                                     Text(f[8]), Text(f[9]), Text(f[10]), Text(f[11])};
    entry.m_strBefore = Text(f[12]);
    // Shorter records lack the last one or two fields; those members then stay empty.
    if (f.size() > 13)
        entry.m_strGuid = Text(f[13]);
    if (f.size() > 14)
        entry.m_strClockOffset = Text(f[14]);
    return entry;
}
