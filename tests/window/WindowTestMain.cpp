// Window tests run real GTK windows; wx is started once for the whole run.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (!wxEntryStart(argc, argv))
        return 2;
    const int rc = RUN_ALL_TESTS();
    wxEntryCleanup();
    return rc;
}
