#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "platform/adsi/AdsObject.h"
#include "support/LoopbackListener.h"

// Without the stop each case waits for the operation time-out (15 s): the StartTLS answer on an
// ordinary port, the TLS handshake on the global catalog's TLS port.
TEST(AdsOpenStop, StopEndsABindThatWaitsOnASilentServer)
{
    struct Case
    {
        const char* what;
        int nPort;
    };
    for (const Case& c : {Case{"StartTLS answer", 0}, Case{"TLS handshake", 3269}})
    {
        SCOPED_TRACE(c.what);
        // Takes the connection (the system completes it) and never says a word, as a controller that hangs.
        LoopbackListener server("127.0.0.5", c.nPort);
        ASSERT_TRUE(server.IsListening()) << "127.0.0.5:" << c.nPort << " is taken";
        std::atomic<bool> stop{false};
        std::unique_ptr<AdsObject> object;
        const wxString strPath = wxString::Format("LDAP://127.0.0.5:%d/RootDSE", server.Port());
        auto bind = std::async(std::launch::async, [&] {
            return ADsOpenObject(strPath, "QUELLBROOK\\Administrator", "secret", ADS_SECURE_AUTHENTICATION, object,
                                 StopToken(stop));
        });
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!server.HasConnection() && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_TRUE(server.HasConnection());
        stop = true;
        // Far inside the 15 s a wait that does not hear the stop would take.
        ASSERT_EQ(bind.wait_for(std::chrono::seconds(3)), std::future_status::ready);
        EXPECT_EQ(bind.get(), E_ABORT);
        EXPECT_EQ(object, nullptr);
    }
}
