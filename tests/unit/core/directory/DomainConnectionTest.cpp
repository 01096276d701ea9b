/*
 * Checks how a failed domain bind is reported: refused credentials get one text, every other code
 * tried gets another. Empty connection values must give the same two texts without a connection
 * being made, which a listener on the loopback address watches for.
 */
#include <gtest/gtest.h>

#include "core/directory/DomainConnection.h"
#include "support/LoopbackListener.h"

TEST(DomainConnection, BindErrorTextTellsRefusedCredentialsFromEverythingElse)
{
    EXPECT_EQ(BindErrorText(static_cast<HRESULT>(0x8007052E)), " Invalid credential !");
    for (DWORD hr : {0x8007203Au, 0x80072030u, 0x80070775u, 0x80005000u, 0x80004005u, 0x80070005u})
        EXPECT_EQ(BindErrorText(static_cast<HRESULT>(hr)), " Domain either does not exist or could not be contacted !")
            << std::hex << hr;
}

TEST(DomainConnection, EmptyConnectionValuesFailAtOnceWithNothingSent)
{
    // Stands in for a domain controller on a free local port; a port of 0 would mean that it is
    // not listening and the last check would prove nothing.
    LoopbackListener listener;
    ASSERT_NE(listener.Port(), 0);
    const wxString server = wxString::Format("127.0.0.1:%d", listener.Port());
    struct
    {
        wxString server, user, password;
        const char* text;
    } cases[] = {
        {"", "QUELLBROOK\\Administrator", "pw", " Domain either does not exist or could not be contacted !"},
        {server, "", "pw", " Invalid credential !"},
        {server, "QUELLBROOK\\Administrator", "", " Invalid credential !"},
        {"", "", "", " Domain either does not exist or could not be contacted !"},
    };
    for (const auto& c : cases)
    {
        wxString error;
        EXPECT_FALSE(TestDomainBind({c.server, c.user, c.password}, error));
        EXPECT_EQ(error, c.text) << c.server << " / " << c.user;
    }
    // Two of the cases name the listener's own port, so an attempt to bind with an empty user or
    // password would show up here.
    EXPECT_FALSE(listener.HasConnection(200));
}
