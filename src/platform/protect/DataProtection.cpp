/*
 * Seals and opens byte strings with a secret key that is read from its file anew on each call.
 * Sealing and opening share one loader, but only sealing may make a missing key, since a fresh key
 * could not open anything sealed earlier. Each output is cleared first and filled last, so a
 * failed call leaves it empty and puts the reason in the error text.
 */
#include "platform/protect/DataProtection.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
// The sealed form: this version byte, the nonce, then the secret box (tag and cipher text).
constexpr unsigned char kSealVersion = 1;
constexpr size_t kKeySize = crypto_secretbox_KEYBYTES;
// 1 + 24 = 25 bytes; with the 16-byte tag, a plain text of 5 bytes seals to 46.
constexpr size_t kHeaderSize = 1 + crypto_secretbox_NONCEBYTES;

/// The key, wiped when it goes.
class MachineKey
{
public:
    MachineKey() = default;
    // Unlike a plain memset, this wipe is not dropped by the optimizer as a write nobody reads.
    ~MachineKey() { sodium_memzero(m_key, sizeof m_key); }
    MachineKey(const MachineKey&) = delete;
    MachineKey& operator=(const MachineKey&) = delete;
    unsigned char* Data() { return m_key; }

private:
    unsigned char m_key[kKeySize] = {};
};

wxString ErrnoText(int nErrno)
{
    return wxString::FromUTF8(std::strerror(nErrno));
}

// Missing is kept apart from Failed because only a name that does not exist lets a new key be
// made; a key that is there but unreadable ends the call.
enum class KeyRead
{
    Ok,
    Missing,
    Failed
};

KeyRead ReadKey(const std::string& strPath, MachineKey& key, wxString& strError)
{
    // Without blocking: a FIFO put in the key's place must not hang the program; fstat refuses it.
    const int fd = open(strPath.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
    {
        // A missing folder gives this error too, which is why making the key begins with the
        // folder.
        if (errno == ENOENT)
            return KeyRead::Missing;
        strError = "The machine key " + wxString::FromUTF8(strPath.c_str()) + " cannot be read: " + ErrnoText(errno);
        return KeyRead::Failed;
    }
    struct stat st{};
    // Stays -1 when the file is of the wrong kind or size, so those cases and a short read meet in
    // one refusal. The size must match exactly: a 32-byte key with a line end after it is refused.
    ssize_t nRead = -1;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size == static_cast<off_t>(kKeySize))
        nRead = read(fd, key.Data(), kKeySize);
    close(fd);
    if (nRead != static_cast<ssize_t>(kKeySize))
    {
        strError = "The machine key " + wxString::FromUTF8(strPath.c_str()) + " is not a key of this system.";
        return KeyRead::Failed;
    }
    return KeyRead::Ok;
}

// A write may take only part of the data, so the rest is offered again until none is left. An
// interrupted write is repeated; one that takes nothing counts as failed, which keeps the loop
// from running forever.
bool WriteAll(int fd, const unsigned char* data, size_t size)
{
    while (size > 0)
    {
        const ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Makes the key file whole before it appears under its name, so that two programs starting at
// once agree on one key: the loser of the link finds the winner's key and uses it.
bool CreateKey(const std::string& strPath, MachineKey& key, wxString& strError)
{
    const wxString strShown = wxString::FromUTF8(strPath.c_str());
    const size_t nSlash = strPath.rfind('/');
    if (nSlash != std::string::npos && nSlash > 0)
    {
        const std::string strFolder = strPath.substr(0, nSlash);
        // Makes the last folder only, its parent must exist; one already there is fine.
        if (mkdir(strFolder.c_str(), 0755) != 0 && errno != EEXIST)
        {
            strError = "The folder of the machine key " + strShown + " cannot be made: " + ErrnoText(errno);
            return false;
        }
    }
    // In the key's own folder, because a hard link cannot cross file systems.
    std::string strTemp = strPath + ".XXXXXX";
    const int fd = mkostemp(&strTemp[0], O_CLOEXEC);
    if (fd < 0)
    {
        strError = "The machine key " + strShown + " cannot be made: " + ErrnoText(errno);
        return false;
    }
    randombytes_buf(key.Data(), kKeySize);
    std::vector<char> buf(16384);
    struct group grp{};
    struct group* found = nullptr;
    if (getgrnam_r(kMachineKeyGroup, &grp, buf.data(), buf.size(), &found) == 0 && found)
        (void)fchown(fd, static_cast<uid_t>(-1), found->gr_gid); // without the group, the owner's stays
    // The group was set while the file still had its private temporary mode, so group reading
    // opens only now. The data is synced before the link, so the final name does not appear ahead
    // of its content.
    bool bOk = fchmod(fd, kMachineKeyMode) == 0 && WriteAll(fd, key.Data(), kKeySize) && fsync(fd) == 0;
    // Saved here because close may overwrite it.
    int nErrno = errno;
    if (close(fd) != 0 && bOk)
    {
        bOk = false;
        nErrno = errno;
    }
    // A link fails when the name exists, where a rename would replace a key that data may already
    // be sealed with.
    if (bOk && link(strTemp.c_str(), strPath.c_str()) != 0)
    {
        nErrno = errno;
        bOk = false;
        if (nErrno == EEXIST)
        {
            unlink(strTemp.c_str());
            // Overwrites the random bytes made above with the key that won.
            return ReadKey(strPath, key, strError) == KeyRead::Ok;
        }
    }
    // After a successful link this removes only the second name; the file stays under the first.
    unlink(strTemp.c_str());
    if (!bOk)
        strError = "The machine key " + strShown + " cannot be made: " + ErrnoText(nErrno);
    return bOk;
}

bool LoadKey(bool bCreate, MachineKey& key, wxString& strError)
{
    // A repeated call returns 1, not an error, so every load may go through here.
    if (sodium_init() < 0)
    {
        strError = "The cryptography library cannot start.";
        return false;
    }
    const wxString strKeyPath = MachineKeyPath();
    const std::string strPath = strKeyPath.utf8_string();
    switch (ReadKey(strPath, key, strError))
    {
    case KeyRead::Ok:
        return true;
    case KeyRead::Failed:
        return false;
    case KeyRead::Missing:
        break;
    }
    if (!bCreate)
    {
        strError = "There is no machine key " + wxString::FromUTF8(strPath.c_str()) + ".";
        return false;
    }
    return CreateKey(strPath, key, strError);
}
}

wxString MachineKeyPath()
{
    const char* pszPath = std::getenv(kMachineKeyVariable);
    // A variable set to nothing counts as not set.
    return wxString::FromUTF8(pszPath && *pszPath ? pszPath : kDefaultMachineKeyPath);
}

bool ProtectData(const std::string& plain, std::string& sealed, wxString& strError)
{
    sealed.clear();
    MachineKey key;
    if (!LoadKey(true, key, strError))
        return false;
    std::vector<unsigned char> out(kHeaderSize + crypto_secretbox_MACBYTES + plain.size());
    out[0] = kSealVersion;
    unsigned char* nonce = out.data() + 1;
    // A nonce must not repeat under one key; 24 random bytes make that practically impossible
    // without a counter, and equal texts seal differently.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(out.data() + kHeaderSize, reinterpret_cast<const unsigned char*>(plain.data()),
                          plain.size(), nonce, key.Data());
    sealed.assign(reinterpret_cast<const char*>(out.data()), out.size());
    return true;
}

bool UnprotectData(const std::string& sealed, std::string& plain, wxString& strError)
{
    plain.clear();
    // The shortest valid value is 25 + 16 = 41 bytes, an empty text. Anything shorter would make
    // the size subtraction below wrap round.
    if (sealed.size() < kHeaderSize + crypto_secretbox_MACBYTES ||
        static_cast<unsigned char>(sealed[0]) != kSealVersion)
    {
        strError = "The protected value is damaged.";
        return false;
    }
    MachineKey key;
    if (!LoadKey(false, key, strError))
        return false;
    const unsigned char* data = reinterpret_cast<const unsigned char*>(sealed.data());
    std::vector<unsigned char> out(sealed.size() - kHeaderSize - crypto_secretbox_MACBYTES);
    // The tag is checked before anything is decrypted, so a wrong key and altered data fail alike.
    if (crypto_secretbox_open_easy(out.data(), data + kHeaderSize, sealed.size() - kHeaderSize, data + 1,
                                   key.Data()) != 0)
    {
        strError = "The protected value was made on another machine or is damaged.";
        return false;
    }
    plain.assign(reinterpret_cast<const char*>(out.data()), out.size());
    // Wipes the working copy; the one handed to the caller remains.
    sodium_memzero(out.data(), out.size());
    return true;
}
