// The box hook answers as the real box does: with the id of a button the box shows. A script that
// answers with a style flag (wxYES for wxID_YES) fails the test that wrote it.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <wx/defs.h>

#include "TorvikQuellbrook/controls/TqbMessageBox.h"
#include "support/PeerEnv.h"

namespace
{
int g_nScripted = 0;
long g_nStyle = 0;

/// A box of nStyle answered by a hook that returns g_nScripted.
int AskScripted(long nStyle)
{
    const MessageBoxHook previous = SetMessageBoxHook([](const MessageBoxCall&) { return g_nScripted; });
    const int nAnswer = TqbMessageBox("Replace it?", nStyle);
    SetMessageBoxHook(previous);
    return nAnswer;
}
} // namespace

TEST(TqbMessageBoxTest, AHookAnswersWithTheIdOfAButtonOfTheBoxOrTheTestFails)
{
    TQB_REQUIRE_PEER("DISPLAY");
    const struct
    {
        long m_nStyle;
        int m_nAnswer;
        bool m_bButtonOfTheBox;
    } cases[] = {
        {wxYES_NO | wxICON_QUESTION, wxID_YES, true},
        {wxYES_NO | wxICON_QUESTION, wxID_NO, true},
        {wxYES_NO | wxCANCEL, wxID_CANCEL, true},
        {wxOK, wxID_OK, true},
        {wxICON_ERROR, wxID_OK, true}, // a box told of no button shows OK
        {wxOK | wxCANCEL, wxID_CANCEL, true},
        // Style flags, not ids, and buttons the box does not show.
        {wxYES_NO | wxICON_QUESTION, wxYES, false},
        {wxYES_NO | wxICON_QUESTION, wxNO, false},
        {wxYES_NO, wxID_OK, false},
        {wxOK, wxOK, false},
        {wxOK, wxID_YES, false},
        {wxOK | wxICON_ERROR, wxID_CANCEL, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_nAnswer);
        g_nScripted = c.m_nAnswer;
        g_nStyle = c.m_nStyle;
        if (c.m_bButtonOfTheBox)
            EXPECT_EQ(AskScripted(c.m_nStyle), c.m_nAnswer);
        else
            EXPECT_NONFATAL_FAILURE(AskScripted(g_nStyle), "cannot answer");
    }
}
