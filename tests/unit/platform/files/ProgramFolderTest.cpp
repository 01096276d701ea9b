/*
 * Compares the folder the program reports for itself with the kernel's /proc/self/exe link, which
 * pins the trailing slash and the test binary's name.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/files/ProgramFolder.h"

TEST(ProgramFolder, IsTheRunningProgramsFolderWithTrailingSlash)
{
    char buf[4096];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf);
    ASSERT_GT(n, 0);
    // readlink writes no terminating zero, so the string takes its length from the result.
    const std::string exe(buf, static_cast<size_t>(n));
    const wxString folder = GetExeFolder();
    EXPECT_TRUE(folder.EndsWith("/"));
    EXPECT_EQ(folder.ToStdString() + "tqb_unit_tests", exe);
}
