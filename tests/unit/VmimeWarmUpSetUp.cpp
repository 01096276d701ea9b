// The unit tests' entry point is gtest's own: vmime's warm-up (the thread build's) is set up here.
#include "support/VmimeWarmUp.h"

namespace
{
::testing::Environment* const g_pVmimeWarmUp = ::testing::AddGlobalTestEnvironment(new VmimeWarmUpEnvironment);
}
