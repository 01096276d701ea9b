#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <wx/string.h>

#include "core/reports/ActionLog.h"

// The lines of the scheduler's journal (ActionJournal.h), written and told apart here. UTF-8, one
// line per record, fields joined by a tab:
//   "A" id action day-file-name account type DN mail detail time inactivity age before guid clock
// written and flushed to disk before the change, and
//   "D" id
// once its day-file line is written (and a reset's account is in the reset list) or the change is
// known not made. id is 16 hexadecimal digits; action is "reset", "disable", "move" or "delete";
// the fields from account to age are the day-file line the change gets, its time included, so
// that the line is told apart from an earlier change of the same account that day; before is the
// account's pwdLastSet before a reset (empty otherwise); guid is the account's objectGUID in its
// braced form, by which the outcome is read whatever became of the DN; clock is how many seconds
// the controller's clock ran ahead of the scheduler's when the pass bound (a whole number, "-"
// before it when behind; empty when not known), so that the record's time is read on the
// controller's clock even after the scheduler's was set right. Records of earlier builds end at
// guid (no clock: the settle reads the difference itself) or at before (no guid either: read by
// its DN, a reset's by the GUID in its detail). A journal holds no password.
//
// A line that is no record (a torn or unknown line, an empty account or DN, a day file that is no
// day file's name, an id that is not 16 hexadecimal digits, a clock that is no whole number of
// seconds within 10^9 of zero, an id seen before) is passed over without a word. A record is open
// until a "D" line of its id follows.

/// One change about to be made.
struct JournalEntry
{
    wxString m_strId; ///< 16 hexadecimal digits, made by Begin
    ActionLogKind m_kind = ActionLogKind::Disable;
    wxString m_strDayFile; ///< the name of the day file its line goes into
    ActionLogRecord m_record;
    wxString m_strBefore;
    wxString m_strGuid; ///< the account's objectGUID, braced; empty in a record of an earlier build
    /// How many seconds the controller's clock ran ahead of the scheduler's (negative: behind) when
    /// the pass bound, as a whole number; empty when not known and in a record of an earlier build
    wxString m_strClockOffset;
};

/// The key a record's action field gives to the change ("reset", "disable", "move", "delete"), and
/// the action's name as the error file names it.
const char* JournalActionKey(ActionLogKind kind);
const char* JournalActionName(ActionLogKind kind);

/// A record's clock field read: whole seconds within 10^9 of zero, a sign before them when below
/// zero; none for any other text, an empty field included.
std::optional<long long> ReadJournalClockOffset(std::string_view field);

/// What a journal's line is.
enum class JournalLineKind
{
    None, ///< no record: passed over
    Record,
    Close
};
/// What the line is, told from its bytes, with its id; a record's fields into pFields when given.
JournalLineKind ReadJournalLine(std::string_view line, uint64_t& nId, std::vector<std::string_view>* pFields = nullptr);

/// A record's line, line end included; a tab or a line end inside a field is made a space.
std::string JournalRecordLine(const JournalEntry& entry);
/// The line that closes the record of that id, line end included.
std::string JournalCloseLine(const wxString& strId);
/// The change a record's fields give (fields as ReadJournalLine cut them from a record line).
JournalEntry JournalEntryOf(const std::vector<std::string_view>& fields);
