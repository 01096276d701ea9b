#pragma once
#include <utility>

#include <wx/string.h>

// The one answer of every settings reader: whether the file was read, is not there, or is there
// but cannot be used, with why and what was read. The programs share these files, so each reads a
// missing file and a damaged one apart in the same way:
//
//     SettingsRead<AlertSettings> read = ReadAlertSettingsFile(strPath);
//     if (read.IsDamaged()) ... // name read.m_strReason once; run nothing that needs the file
//     else if (read.IsMissing()) ... // not configured
//     else ... use read.m_value

/// What reading a settings file found.
enum class SettingsFileState
{
    Ok,      ///< read; for a format's reader, also whole as that format's writer writes it
    Missing, ///< there is no such file
    Damaged  ///< there is something by that name that cannot be read as that file
};

template <class T>
struct [[nodiscard]] SettingsRead
{
    SettingsFileState m_state = SettingsFileState::Missing;
    /// Ok: what the file holds. Otherwise the defaults, unless the reader says it keeps more.
    T m_value{};
    /// Missing or Damaged: why, in words; the readers that know the file's path name it.
    wxString m_strReason;

    static SettingsRead Read(T value) { return {SettingsFileState::Ok, std::move(value), wxString()}; }
    static SettingsRead Missing(const wxString& strReason = wxString())
    {
        return {SettingsFileState::Missing, T{}, strReason};
    }
    static SettingsRead Damaged(const wxString& strReason, T value = T{})
    {
        return {SettingsFileState::Damaged, std::move(value), strReason};
    }

    bool IsRead() const { return m_state == SettingsFileState::Ok; }
    bool IsMissing() const { return m_state == SettingsFileState::Missing; }
    bool IsDamaged() const { return m_state == SettingsFileState::Damaged; }
    /// Read; a missing file and a damaged one are both false.
    explicit operator bool() const { return IsRead(); }

    /// The same state and reason for a reader built on this one, with no value: what a format's
    /// reader answers when the file under it was not read.
    template <class U>
    SettingsRead<U> NotRead() const
    {
        return {m_state, U{}, m_strReason};
    }
};
