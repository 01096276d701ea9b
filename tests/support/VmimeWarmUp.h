#pragma once
#include <gtest/gtest.h>

// vmime is not built with ThreadSanitizer. It makes some statics of its own the first time a mail
// is built and sent (its transports' tables of properties, among them); the guard of such a static
// is read inline, where the sanitizer cannot see it, so a thread that uses the static after another
// thread made it looks unguarded. Made once on the main thread before any test starts a thread,
// every later thread is started after them, and a report about vmime is one worth reading.

/// Builds a mail and sends it, in clear, over STARTTLS and over TLS, to a loopback port that hangs
/// up at once: each way there, with nothing sent.
void WarmUpVmime();

/// The thread build's test programs warm vmime up before the first test.
class VmimeWarmUpEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
#if defined(__SANITIZE_THREAD__)
        WarmUpVmime();
#endif
    }
};
