// The peer tests' entry point: gtest's own, with the controllers checked before the first test.
#include <gtest/gtest.h>

#include "support/ControllersUp.h"
#include "support/VmimeWarmUp.h"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new VmimeWarmUpEnvironment);
    ::testing::AddGlobalTestEnvironment(new ControllersUpEnvironment);
    return RUN_ALL_TESTS();
}
