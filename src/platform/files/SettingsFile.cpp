/*
 * Reads and writes settings files as lists of lines. Read and ReadBelow load the bytes and pass
 * them to TakeBytes, which refuses damaged content, decodes the rest and lets SetText split it;
 * ReadSettingsFile wraps that outcome in a SettingsRead. The lines are then taken by index or
 * through ReadLine, whose position goes back to the start with each load. Writing joins the values
 * in SettingsFileBytes and replaces the file, while AppendSettingsLine adds to its end.
 */
#include "platform/files/SettingsFile.h"

#include <utility>

#include "platform/text/Utf16.h"

FileResult CSettingsFile::Read(const wxString& strPath)
{
    // Set before loading because TakeBytes names the file by it in its damage messages.
    m_strShownPath = strPath;
    std::string bytes;
    const FileResult read = ReadFileBytes(strPath, bytes);
    return TakeBytes(read, bytes);
}

FileResult CSettingsFile::ReadBelow(const wxString& strBase, const wxString& strRelative)
{
    m_strShownPath = strBase.EndsWith("/") ? strBase + strRelative : strBase + "/" + strRelative;
    std::string bytes;
    const FileResult read = ReadFileBytesBelow(strBase, strRelative, bytes);
    return TakeBytes(read, bytes);
}

FileResult CSettingsFile::TakeBytes(const FileResult& read, const std::string& bytes)
{
    // Cleared before the result is looked at, so a failed or damaged load leaves no lines of an
    // earlier file.
    m_lines.clear();
    m_nNext = 0;
    m_bEndsWithLineFeed = false;
    if (!read)
        return read;
    // Text of the convention never holds a zero code unit; a file that does is of another kind,
    // whose "lines" would be taken as settings.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        if (bytes[i] == 0 && bytes[i + 1] == 0)
            return FileResult::Failure(DamagedFileText(m_strShownPath, "it holds a zero character, as binary files do"));
    // A cut code unit or half a pair would otherwise be dropped or kept as a value of its own.
    if (const wxString strWhy = Utf16LEDamage(bytes); !strWhy.empty())
        return FileResult::Failure(DamagedFileText(m_strShownPath, strWhy));
    wxString strText = FromUtf16LE(bytes);
    // An editor may have put a byte-order mark in front; it would become part of the first value.
    if (!strText.empty() && strText[0] == wxUniChar(0xFEFF))
        strText.erase(0, 1);
    SetText(strText);
    return read;
}

wxString DamagedFileText(const wxString& strPath, const wxString& strWhy)
{
    return "\"" + strPath + "\" is damaged: " + strWhy + ".";
}

wxString ShownSettingValue(const wxString& strValue)
{
    wxString strShown;
    for (const wxUniChar c : strValue)
    {
        const wxUint32 u = c.GetValue();
        // The last test catches the two final code points of every plane: 0x1FFFE and 0x1FFFF both
        // give 0xFFFE under the mask.
        const bool bHidden = u < 0x20 || u == 0x7F || (u >= 0xD800 && u <= 0xDFFF) || u == 0xFFFD || u == 0xFEFF ||
                             (u >= 0xFDD0 && u <= 0xFDEF) || (u & 0xFFFE) == 0xFFFE;
        if (bHidden)
            strShown += wxString::Format("\\u%04X", static_cast<unsigned>(u));
        else
            strShown += c;
    }
    return strShown;
}

void CSettingsFile::SetText(const wxString& strText)
{
    m_lines.clear();
    m_nNext = 0;
    const std::wstring text = strText.ToStdWstring();
    m_bEndsWithLineFeed = !text.empty() && text.back() == L'\n';
    size_t start = 0;
    // A line feed at the very end opens no further line: "a\nb\n" gives "a" and "b", while
    // "a\n\nb" keeps the empty line between them.
    while (start < text.size())
    {
        const size_t lf = text.find(L'\n', start);
        if (lf == std::wstring::npos)
        {
            m_lines.emplace_back(text.substr(start));
            break;
        }
        m_lines.emplace_back(text.substr(start, lf - start));
        start = lf + 1;
    }
}

wxString CSettingsFile::line(size_t nIndex) const
{
    // A blank line and a missing one look alike here; GetLineCount tells them apart.
    return nIndex < m_lines.size() ? m_lines[nIndex] : wxString();
}

bool CSettingsFile::ReadLine(wxString& strLine)
{
    if (m_nNext >= m_lines.size())
    {
        strLine.clear();
        return false;
    }
    strLine = m_lines[m_nNext++];
    return true;
}

std::string SettingsFileBytes(const std::vector<wxString>& values, bool bLastLineFeed)
{
    wxString text;
    for (size_t i = 0; i < values.size(); ++i)
    {
        text += values[i];
        // Values "a" and "b" give "a\nb", with a final line feed only when bLastLineFeed is set;
        // an empty list gives no bytes at all.
        if (i + 1 < values.size() || bLastLineFeed)
            text += '\n';
    }
    return ToUtf16LE(text);
}

FileResult WriteSettingsFile(const wxString& strPath, const std::vector<wxString>& values, bool bLastLineFeed,
                             int nMode)
{
    return ReplaceFileBytes(strPath, SettingsFileBytes(values, bLastLineFeed), nMode);
}

FileResult AppendSettingsLine(const wxString& strPath, const wxString& strLine, bool bCreate)
{
    return AppendFileBytes(strPath, ToUtf16LE(strLine + '\n'), bCreate);
}

SettingsRead<CSettingsFile> ReadSettingsFile(const wxString& strPath)
{
    CSettingsFile file;
    const FileResult read = file.Read(strPath);
    if (read)
        return SettingsRead<CSettingsFile>::Read(std::move(file));
    return UnreadFile<CSettingsFile>(strPath, read.m_strError);
}
