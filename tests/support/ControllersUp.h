#pragma once
// A test that takes a controller away (stop-dc2, pause-dc2, restart-dc1) brings it back in its own
// teardown; one that crashes first never gets there, and every later test that needs the controller
// would fail for that. Each test program therefore checks both controllers before its first test and
// starts again, or thaws, one it finds down. ctest runs each test in a process of its own, so that is
// a check before every test.
#include <gtest/gtest.h>

#include <string>

/// True when the samba process of the controller kept in strDir (its pid file under run/) lives and
/// is not frozen.
[[nodiscard]] bool ControllerRuns(const std::string& strDir);

/// Registered by the peer and window test programs' main.
class ControllersUpEnvironment : public ::testing::Environment
{
public:
    void SetUp() override;
};
