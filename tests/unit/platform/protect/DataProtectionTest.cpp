/*
 * Seals short byte strings and opens them again under a machine key file that ScopedMachineKey
 * places in a fresh TempFolder, and looks at that file as well: its mode, size and group, and what
 * happens when it is missing, damaged, no regular file, or made by several threads at once. Seal
 * and Open wrap ProtectData and UnprotectData and check the error text that goes with a failure.
 * The key path in force at the moment of a call decides which key is used, so a ScopedMachineKey
 * has to be alive around both.
 */
#include <gtest/gtest.h>
#include <grp.h>
#include <sys/stat.h>

#include <thread>
#include <vector>

#include "platform/protect/DataProtection.h"
#include "support/FifoRescue.h"
#include "support/ScopedMachineKey.h"
#include "support/TempFolder.h"

namespace
{
// A failed seal is recorded with EXPECT_TRUE and the test goes on, as gtest's ASSERT_ macros
// cannot be used in a function that returns a value.
std::string Seal(const std::string& plain)
{
    std::string sealed;
    wxString error;
    EXPECT_TRUE(ProtectData(plain, sealed, error)) << error;
    return sealed;
}

// Gives the result back instead of judging it, since some tests expect a refusal; a refusal
// without an error text fails the test here.
bool Open(const std::string& sealed, std::string& plain)
{
    wxString error;
    const bool ok = UnprotectData(sealed, plain, error);
    if (!ok)
    {
        EXPECT_FALSE(error.empty());
    }
    return ok;
}
}

TEST(DataProtection, FirstUseMakesTheKeyFileReadableByItsGroupOnly)
{
    TempFolder folder;
    const std::string path = folder.Path("etc/machine.key"); // its folder does not exist yet
    ScopedMachineKey key(path);
    EXPECT_EQ(MachineKeyPath(), path);

    // Naming the path makes no file; the first seal does, so the file can be examined only after
    // it.
    const std::string sealed = Seal("secret");
    struct stat st{};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // The mask 07777 keeps the set-id and sticky bits in the comparison, so a stray one fails too.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(st.st_size, 32);
    // Where the system does not know the group, the file's group is left unchecked.
    if (const group* g = getgrnam(kMachineKeyGroup))
    {
        EXPECT_EQ(st.st_gid, g->gr_gid);
    }
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"etc"});

    std::string plain;
    ASSERT_TRUE(Open(sealed, plain));
    EXPECT_EQ(plain, "secret");
}

TEST(DataProtection, DefaultKeyIsTheMachineWideFile)
{
    const char* old = std::getenv(kMachineKeyVariable);
    // Copied before unsetenv, after which the pointer from getenv may no longer be valid.
    const std::string saved = old ? old : "";
    unsetenv(kMachineKeyVariable);
    EXPECT_EQ(MachineKeyPath(), "/etc/torvik-quellbrook/machine.key");
    if (old)
        setenv(kMachineKeyVariable, saved.c_str(), 1);
}

TEST(DataProtection, SameDataSealsDifferentlyEachTimeAndBothOpen)
{
    TempFolder folder;
    ScopedMachineKey key(folder.Path("machine.key"));
    // The length is given because a literal alone would end at its zero byte and leave just "p".
    const std::string plain("p\0w", 3);
    const std::string a = Seal(plain);
    const std::string b = Seal(plain);
    EXPECT_NE(a, b);
    EXPECT_EQ(a.find(plain), std::string::npos); // the plain bytes do not show through
    std::string out;
    ASSERT_TRUE(Open(a, out));
    EXPECT_EQ(out, plain);
    ASSERT_TRUE(Open(b, out));
    EXPECT_EQ(out, plain);
    ASSERT_TRUE(Open(Seal(""), out));
    EXPECT_EQ(out, "");
}

TEST(DataProtection, DataSealedWithAnotherMachinesKeyDoesNotOpen)
{
    TempFolder folder;
    std::string sealed;
    {
        ScopedMachineKey key(folder.Path("one.key"));
        sealed = Seal("secret");
    }
    ScopedMachineKey key(folder.Path("two.key"));
    // Without this seal two.key would not exist, and the open below would fail for want of a key
    // instead of for the wrong one.
    Seal("makes the second key");
    std::string plain = "left over";
    EXPECT_FALSE(Open(sealed, plain));
    EXPECT_TRUE(plain.empty());
}

TEST(DataProtection, DamagedDataDoesNotOpen)
{
    TempFolder folder;
    ScopedMachineKey key(folder.Path("machine.key"));
    const std::string sealed = Seal("secret");
    std::vector<std::string> damaged;
    for (size_t at : {size_t(0), size_t(1), size_t(30), sealed.size() - 1})
    {
        std::string d = sealed;
        // Flipping a bit changes the byte whatever it held, where a fixed value might happen to
        // equal it.
        d[at] = static_cast<char>(d[at] ^ 0x01);
        damaged.push_back(d);
    }
    damaged.push_back(sealed.substr(0, sealed.size() - 1));
    damaged.push_back(sealed.substr(0, 20));
    damaged.push_back("");
    for (const std::string& d : damaged)
    {
        std::string plain;
        EXPECT_FALSE(Open(d, plain)) << d.size();
    }
}

TEST(DataProtection, OpeningWithoutAKeyFailsAndMakesNone)
{
    TempFolder folder;
    std::string sealed;
    {
        // Sealed under a real key, so that the missing key is the one reason left for the refusal.
        ScopedMachineKey key(folder.Path("old.key"));
        sealed = Seal("secret");
    }
    ScopedMachineKey key(folder.Path("missing.key"));
    std::string plain;
    EXPECT_FALSE(Open(sealed, plain));
    struct stat st{};
    EXPECT_NE(stat(folder.Path("missing.key").c_str(), &st), 0);
}

TEST(DataProtection, KeyFileOfTheWrongSizeIsRefusedAndLeftAsItIs)
{
    TempFolder folder;
    const std::string path = folder.Path("machine.key");
    // Five bytes, where a key made by the first seal has 32.
    WriteAllBytes(path, "short");
    ScopedMachineKey key(path);
    std::string sealed;
    wxString error;
    EXPECT_FALSE(ProtectData("secret", sealed, error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(ReadAllBytes(path), "short");
}

TEST(DataProtection, KeyThatIsNoRegularFileIsRefusedWithoutWaiting)
{
    TempFolder folder;
    const std::string fifo = folder.Path("machine.key");
    ASSERT_TRUE(MakeFifo(fifo));
    for (const std::string& path : {fifo, std::string("/dev/zero")})
    {
        SCOPED_TRACE(path);
        ScopedMachineKey key(path);
        std::string sealed;
        wxString error;
        // Opening a FIFO for reading can block until a writer comes, and /dev/zero yields as many
        // bytes as are asked for, so neither may be read as a key.
        EXPECT_FALSE(WithoutWaitingOn(fifo, [&] { return ProtectData("secret", sealed, error); }));
        EXPECT_EQ(error, "The machine key " + path + " is not a key of this system.");
        std::string plain;
        error.clear();
        // These bytes were never sealed, yet the error has to name the key.
        EXPECT_FALSE(WithoutWaitingOn(fifo, [&] { return UnprotectData(std::string(64, '\x01'), plain, error); }));
        EXPECT_EQ(error, "The machine key " + path + " is not a key of this system.");
    }
}

TEST(DataProtection, ProgramsMakingTheKeyAtOnceAgreeOnOne)
{
    TempFolder folder;
    ScopedMachineKey key(folder.Path("machine.key"));
    // Sized before the threads start and not resized later, so each reference stays valid and each
    // thread writes its own element.
    std::vector<std::string> sealed(8);
    std::vector<std::thread> threads;
    for (std::string& s : sealed)
        threads.emplace_back([&s] {
            wxString error;
            ProtectData("secret", s, error);
        });
    for (std::thread& t : threads)
        t.join();
    for (const std::string& s : sealed)
    {
        std::string plain;
        // A thread that sealed under a key which another then replaced would fail here, as would
        // one whose seal failed unnoticed above.
        ASSERT_TRUE(Open(s, plain));
        EXPECT_EQ(plain, "secret");
    }
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"machine.key"}); // no temporary file left
}
