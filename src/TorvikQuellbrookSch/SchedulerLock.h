#pragma once
// The scheduler's lock name lives with the lock code, where the main program's probe finds it too.
#include "platform/InstanceLock.h"
