/*
 * Lists, resolves and removes the domain folders directly under the info folder.
 * CDomainFolderListing::Take reads that folder once, sorts the names and indexes them in lower
 * case; Resolve then answers from the index without going to the disk. A listing is a snapshot, so
 * folders made or removed later do not show in it. ListDomainFolders takes a new listing on each
 * call, as does ResolveDomainFolder for a usable name, so code that handles many domains should
 * keep one listing and resolve through it.
 */
#include "core/settings/DomainFolder.h"

#include <algorithm>
#include <atomic>
#include <set>

#include <dirent.h>
#include <errno.h>
#include <sys/stat.h>

#include "platform/files/FolderTree.h"
#include "platform/files/NativePath.h"
#include "platform/files/ProgramFolder.h"
#include "platform/files/SettingsFile.h"
#include "platform/files/ProgramLayout.h"

namespace
{
enum class EntryKind { None, Folder, File, Other };

EntryKind KindOf(const wxString& strPath)
{
    PathInfo info;
    // A path whose stat fails counts as None, just as a missing one does.
    if (!StatPath(strPath, info) || info.m_kind == PathKind::Missing)
        return EntryKind::None;
    if (info.m_kind == PathKind::Folder)
        return EntryKind::Folder;
    if (info.m_kind == PathKind::RegularFile)
        return EntryKind::File;
    return EntryKind::Other;
}

// Atomic, so that listings taken on several threads are counted without a lock.
std::atomic<size_t> g_nInfoListings{0};

void SortNames(std::vector<wxString>& names)
{
    std::sort(names.begin(), names.end(), [](const wxString& a, const wxString& b) {
        // Names equal but for case are ordered by Cmp, so "CORP" comes before "corp" on every run.
        // The index in Take relies on this to choose the same twin each time.
        const int n = a.CmpNoCase(b);
        return n != 0 ? n < 0 : a.Cmp(b) < 0;
    });
}

// A name of raw bytes as a note can show it: the bytes of valid UTF-8 sequences as they are, every
// other byte as \xNN.
wxString ShownBytes(const std::string& name)
{
    wxString strShown;
    size_t i = 0;
    while (i < name.size())
    {
        const auto lead = static_cast<unsigned char>(name[i]);
        // The lead byte gives the length of the sequence: 0x41 gives 1, 0xC3 gives 2, and a stray
        // continuation byte such as 0x80 gives 0. The size test keeps a cut-off sequence from
        // being read past the end of the name.
        const size_t nLength = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        const wxString strChar = nLength && i + nLength <= name.size() ? wxString::FromUTF8(name.data() + i, nLength)
                                                                        : wxString();
        if (!strChar.empty() && lead >= 0x20 && lead != 0x7F)
        {
            strShown += strChar;
            i += nLength;
        }
        else
        {
            // Only one byte is consumed here, so decoding resumes at the next one: the bytes 41 FF
            // 42 are shown as A\xFFB.
            strShown += wxString::Format("\\x%02X", static_cast<unsigned>(lead));
            ++i;
        }
    }
    return strShown;
}

// The names in a folder of one kind, sorted ordinally without regard to case.
std::vector<wxString> SortedEntries(const wxString& strFolder, EntryKind kind)
{
    std::vector<wxString> names;
    std::vector<wxString> all;
    if (!ListFolder(strFolder, all))
        return names;
    for (const wxString& strName : all)
    {
        if (strName.empty() || IsReplaceTemporaryName(strName))
            continue;
        if (KindOf(strFolder + "/" + strName) == kind)
            names.push_back(strName);
    }
    SortNames(names);
    return names;
}

// A character that would break a line of a settings file or hide in a folder name.
bool IsControlOrInvisible(wxUniChar c)
{
    const wxUint32 u = c.GetValue();
    // Besides control characters this covers the byte order mark, which has no width, and lone
    // surrogates.
    return u < 0x20 || u == 0x7F || u == 0xFEFF || (u >= 0xD800 && u <= 0xDFFF);
}

bool IsBlank(wxUniChar c)
{
    const wxUint32 u = c.GetValue();
    // The Unicode space characters. Tab and line feed are not among them, since
    // IsControlOrInvisible refuses those anywhere in a name.
    return u == 0x20 || u == 0xA0 || u == 0x1680 || (u >= 0x2000 && u <= 0x200A) || u == 0x2028 || u == 0x2029 ||
           u == 0x202F || u == 0x205F || u == 0x3000;
}
}

bool IsSafeDomainFolderName(const wxString& strName)
{
    // The empty test must come first, because the blank test below reads the first and last
    // characters.
    if (strName.empty() || strName.length() > 15 || strName == "." || strName == "..")
        return false;
    // A blank at either end makes a folder the resolver, which trims, never finds.
    if (IsBlank(strName[0]) || IsBlank(strName.Last()))
        return false;
    for (const wxUniChar c : strName)
        if (IsControlOrInvisible(c))
            return false;
    return strName.find_first_of("\\/:*?\"<>|`") == wxString::npos;
}

wxString GetInfoFolder()
{
    // Callers append a folder name directly, so the trailing slash is part of the contract.
    return ProgramFolderPath(GetProgramFolder(), {kInfoFolder}) + "/";
}

CDomainFolderListing CDomainFolderListing::Take()
{
    ++g_nInfoListings;
    CDomainFolderListing listing;
    std::vector<FolderEntry> entries;
    if (!ListFolderEntries(GetInfoFolder().BeforeLast('/'), entries))
        return listing;
    for (const FolderEntry& entry : entries)
    {
        // Only folders, never a link to one.
        if (entry.m_kind != PathKind::Folder)
            continue;
        const std::string& name = entry.m_name;
        const wxString strName = wxString::FromUTF8(name.c_str(), name.size());
        // FromUTF8 gives an empty string for bytes that are not valid UTF-8, so the raw name is
        // kept for display only and never enters the index.
        if (strName.empty())
            listing.m_unreadable.push_back(ShownBytes(name));
        else if (!IsReplaceTemporaryName(strName))
            listing.m_names.push_back(strName);
    }
    SortNames(listing.m_names);
    SortNames(listing.m_unreadable);
    // Must follow the sort: emplace keeps the first entry for a key, so with "CORP" and "corp"
    // both listed, "corp" leads to "CORP".
    for (const wxString& strName : listing.m_names)
        listing.m_byFolded.emplace(strName.Lower(), strName);
    return listing;
}

wxString CDomainFolderListing::Resolve(const wxString& strDomain) const
{
    const wxString strWanted = strDomain.Strip(wxString::both);
    if (!IsSafeDomainFolderName(strWanted))
        return wxString();
    const auto found = m_byFolded.find(strWanted.Lower());
    return found == m_byFolded.end() ? wxString() : GetInfoFolder() + found->second;
}

size_t InfoFolderListings()
{
    return g_nInfoListings;
}

std::vector<wxString> ListDomainFolders()
{
    return CDomainFolderListing::Take().Names();
}

std::vector<wxString> ListFolderFiles(const wxString& strFolder)
{
    return SortedEntries(strFolder, EntryKind::File);
}

wxString ResolveDomainFolder(const wxString& strDomain)
{
    // A name that cannot be a folder is not worth a listing.
    if (!IsSafeDomainFolderName(strDomain.Strip(wxString::both)))
        return wxString();
    return CDomainFolderListing::Take().Resolve(strDomain);
}

std::vector<wxString> ListDistinctDomainFolders(std::vector<ResolvedDomainFolder>& twins)
{
    return DistinctDomainFolders(CDomainFolderListing::Take(), twins);
}

std::vector<wxString> DistinctDomainFolders(const CDomainFolderListing& listing,
                                            std::vector<ResolvedDomainFolder>& twins)
{
    twins.clear();
    std::vector<wxString> names;
    std::set<wxString> taken;
    for (const wxString& strName : listing.Names())
    {
        const wxString strResolved = listing.Resolve(strName).AfterLast('/');
        // A listed name that Resolve refuses, such as one of 16 characters, goes into neither
        // list.
        if (strResolved.empty())
            continue;
        // With "CORP" and "corp" listed, both resolve to "CORP": the first enters names, the
        // second goes to twins as the pair "corp", "CORP".
        if (!taken.insert(strResolved).second)
            twins.push_back({strName, strResolved});
        else
            names.push_back(strResolved);
    }
    return names;
}

bool RemoveDomainFolder(const wxString& strDomainFolder)
{
    const wxString strName = strDomainFolder.AfterLast('/');
    // Rebuilding the path from its last part proves that the folder lies directly under the info
    // folder. For CORP/AdsSetting below it, the rebuilt path lacks CORP, so the two differ and
    // nothing is deleted.
    if (strDomainFolder != GetInfoFolder() + strName || strName.empty() || strName == "." || strName == "..")
        return false;
    if (KindOf(strDomainFolder) != EntryKind::Folder)
        return false;
    DeleteFolderTree(strDomainFolder);
    // Success is judged by looking at the disk again, so a folder deleted only in part gives
    // false.
    return KindOf(strDomainFolder) == EntryKind::None;
}
