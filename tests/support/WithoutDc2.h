#pragma once
// Tests that need the second domain controller gone: it is stopped after the base's set-up and
// always started again after the test.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/PeerEnv.h"

inline int RunSambaCtl(const char* command)
{
    return std::system(("\"" + PeerValue("TQB_SAMBA_CTL") + "\" " + command).c_str());
}

template <typename Base> class WithoutDc2 : public Base
{
protected:
    void SetUp() override
    {
        Base::SetUp();
        if (this->IsSkipped() || this->HasFatalFailure())
            return;
        TQB_REQUIRE_PEER("TQB_SAMBA_CTL");
        m_bStopped = true;
        ASSERT_EQ(RunSambaCtl("stop-dc2"), 0);
    }
    void TearDown() override
    {
        if (m_bStopped)
        {
            EXPECT_EQ(RunSambaCtl("start-dc2"), 0);
        }
        Base::TearDown();
    }
    bool m_bStopped = false;
};
