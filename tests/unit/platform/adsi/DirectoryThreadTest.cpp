#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "platform/adsi/AdsObject.h"
#include "platform/adsi/DirectoryThread.h"
#include "support/SilentPort.h"

namespace
{
HRESULT OpenRoot(const std::string& strServer)
{
    std::unique_ptr<AdsObject> object;
    return ADsOpenObject("LDAP://" + wxString::FromUTF8(strServer) + "/RootDSE", "QUELLBROOK\\Administrator",
                         "secret", ADS_SECURE_AUTHENTICATION, object);
}

bool WaitForConnections(const SilentPort& port, int nConnections)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (port.Connections() < nConnections && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return port.Connections() >= nConnections;
}
} // namespace

// A call that takes no stop check of its own still ends at once when its thread's scope asks:
// without it the silent server holds the bind for the reply limit (15 s).
TEST(DirectoryStopScope, EndsAWaitOfACallWithoutAStopCheckAndOnlyOnItsOwnThread)
{
    auto pPort = std::make_unique<SilentPort>("127.0.0.1");
    ASSERT_NE(0, pPort->Port());
    const std::string strServer = pPort->Server();
    std::atomic<bool> stop{false};
    auto bind = std::async(std::launch::async, [&] {
        const DirectoryStopScope scope{StopToken(stop)};
        return OpenRoot(strServer);
    });
    ASSERT_TRUE(WaitForConnections(*pPort, 1));
    // Another thread without a scope, waiting on the same server, is not stopped with it.
    auto other = std::async(std::launch::async, [&] { return OpenRoot(strServer); });
    ASSERT_TRUE(WaitForConnections(*pPort, 2));
    stop = true;
    ASSERT_EQ(bind.wait_for(std::chrono::seconds(2)), std::future_status::ready);
    EXPECT_EQ(bind.get(), E_ABORT);
    EXPECT_EQ(other.wait_for(std::chrono::milliseconds(500)), std::future_status::timeout);
    // The silent server goes: the other wait ends as a connection that dropped, not as a stop.
    pPort.reset();
    ASSERT_EQ(other.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    const HRESULT hrOther = other.get();
    EXPECT_TRUE(FAILED(hrOther));
    EXPECT_NE(hrOther, E_ABORT);
}

TEST(DirectoryStopScope, NestedScopesAskBothAndTheOuterOneStaysAfterTheInnerEnds)
{
    std::atomic<bool> bOuter{false}, bInner{false};
    EXPECT_FALSE(DirectoryStopRequestedOnThisThread());
    {
        const DirectoryStopScope outer{StopToken(bOuter)};
        {
            const DirectoryStopScope inner{StopToken(bInner)};
            bInner = true;
            EXPECT_TRUE(DirectoryStopRequestedOnThisThread());
            bInner = false;
            bOuter = true;
            EXPECT_TRUE(DirectoryStopRequestedOnThisThread());
        }
        EXPECT_TRUE(DirectoryStopRequestedOnThisThread());
        bOuter = false;
        EXPECT_FALSE(DirectoryStopRequestedOnThisThread());
    }
    bOuter = true;
    EXPECT_FALSE(DirectoryStopRequestedOnThisThread());
}

// The forbidden thread's call ends the program before anything is sent; another thread's goes on.
TEST(DirectoryThreadDeathTest, ACallOnTheForbiddenThreadAbortsSayingWhichCall)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    SilentPort port("127.0.0.1");
    ASSERT_NE(0, port.Port());
    EXPECT_DEATH(
        {
            ForbidDirectoryCallsOnThisThread();
            (void)OpenRoot(port.Server());
        },
        "directory call on the window thread: opening a connection to the directory");
    EXPECT_EXIT(
        {
            ForbidDirectoryCallsOnThisThread();
            // Refused at once: nothing listens on port 1.
            const HRESULT hr = std::async(std::launch::async, [] { return OpenRoot("127.0.0.1:1"); }).get();
            std::exit(FAILED(hr) && hr != E_ABORT ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
