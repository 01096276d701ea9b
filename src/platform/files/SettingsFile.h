#pragma once
#include <vector>

#include <wx/string.h>

#include "platform/files/FileRead.h"
#include "platform/files/FileWrite.h"
#include "platform/files/SettingsRead.h"

// The settings-file convention: UTF-16LE code units with no byte-order mark, one value per line.
// A line ends at a line feed (U+000A), and only that line feed is dropped: a carriage return before
// it stays part of the value. A last line with no line feed after it is still a line.

/// One settings file read into its lines, to be taken by position or one after another.
class CSettingsFile
{
public:
    CSettingsFile() = default;

    /// Reads the file at strPath (see ReadFileBytes: regular files of at most kSettingsFileLimit
    /// bytes, none of whose UTF-16 code units is zero); on failure no line is held. A leading byte-order mark is not part of the first line.
    /// A file of an odd byte count or with half of a surrogate pair is damaged (no writer makes one).
    FileResult Read(const wxString& strPath);

    /// As Read, for the file strRelative below strBase, following no symbolic link below strBase.
    FileResult ReadBelow(const wxString& strBase, const wxString& strRelative);

    /// Takes the lines of a text already in memory.
    void SetText(const wxString& strText);

    size_t GetLineCount() const { return m_lines.size(); }
    /// Whether the text ends with a line feed: formats whose last line has none tell a cut file by it.
    bool EndsWithLineFeed() const { return m_bEndsWithLineFeed; }
    const std::vector<wxString>& GetLines() const { return m_lines; }

    /// The line at a 0-based position (the file's first line is line(0)); empty when the file has
    /// no such line.
    wxString line(size_t nIndex) const;

    /// The next line from the start, for files read one line after another: false once the lines
    /// are used up, and strLine is then empty.
    bool ReadLine(wxString& strLine);

private:
    FileResult TakeBytes(const FileResult& read, const std::string& bytes);

    std::vector<wxString> m_lines;
    size_t m_nNext = 0;
    bool m_bEndsWithLineFeed = false;
    wxString m_strShownPath;
};

/// The bytes of a settings file holding these values, each followed by a line feed except the last
/// when bLastLineFeed is false. Values are written as they are.
std::string SettingsFileBytes(const std::vector<wxString>& values, bool bLastLineFeed);

/// Writes a settings file whole (see ReplaceFileBytes): a reader never sees half of it.
FileResult WriteSettingsFile(const wxString& strPath, const std::vector<wxString>& values, bool bLastLineFeed,
                             int nMode = kKeepFileMode);

/// Appends one line and its line feed at the end of a file of the convention (logs that grow).
/// With bCreate a missing file is created; otherwise a missing file is left missing and reported.
FileResult AppendSettingsLine(const wxString& strPath, const wxString& strLine, bool bCreate);

/// The reason a file is not of its format, as notes give it: "<path>" is damaged: <why>.
wxString DamagedFileText(const wxString& strPath, const wxString& strWhy);

/// A value as a note quotes it: control characters, surrogates and non-characters as \uXXXX, so
/// that a damaged value neither breaks the note's line nor hides.
wxString ShownSettingValue(const wxString& strValue);

/// Reads a settings file as Read does and says which of the three it was: Missing when nothing is
/// there by that name, Damaged otherwise; the reason is the one Read gave.
SettingsRead<CSettingsFile> ReadSettingsFile(const wxString& strPath);
