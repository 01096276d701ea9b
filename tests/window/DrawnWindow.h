#pragma once
#include <cstdlib>
#include <string>

#include <glib-object.h>
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/utils.h>
#include <wx/stopwatch.h>
#include <wx/toplevel.h>

/// Tells when GTK paints a window: its widget's "draw" signal, for the time the watch lives.
class PaintWatch
{
public:
    PaintWatch(wxWindow& window, bool& bPainted) : m_pWidget(window.GetHandle())
    {
        if (!m_pWidget)
            return;
        // A window the loop destroys meanwhile clears the pointer, and its handler goes with it.
        g_object_add_weak_pointer(G_OBJECT(m_pWidget), &m_pWidget);
        m_nHandler = g_signal_connect_after(m_pWidget, "draw", G_CALLBACK(&PaintWatch::Painted), &bPainted);
    }
    ~PaintWatch()
    {
        if (!m_pWidget)
            return;
        g_signal_handler_disconnect(m_pWidget, m_nHandler);
        g_object_remove_weak_pointer(G_OBJECT(m_pWidget), &m_pWidget);
    }
    PaintWatch(const PaintWatch&) = delete;
    PaintWatch& operator=(const PaintWatch&) = delete;

private:
    static gboolean Painted(void*, void*, gpointer pPainted)
    {
        *static_cast<bool*>(pPainted) = true;
        return FALSE;
    }
    gpointer m_pWidget;
    gulong m_nHandler = 0;
};

/// Runs whatever loop runs now (a modal dialog's, say) until the window is drawn: GTK draws on its
/// frame clock, so the window is drawn once the loop has had nothing to do for a frame or two. A
/// window whose loop never goes quiet (the file chooser keeps working on its own) is drawn once GTK
/// has painted it after the refresh and the loop has had a little time for what that painting
/// started.
inline void DrawNow(wxWindow& window)
{
    bool bPainted = false;
    const PaintWatch paints(window, bPainted);
    window.Refresh();
    wxStopWatch watch;
    long nPaintedAt = -1;
    if (wxEventLoopBase* pLoop = wxEventLoopBase::GetActive())
        while (pLoop->DispatchTimeout(100) != -1 && watch.Time() < 5000)
        {
            if (bPainted && nPaintedAt < 0)
                nPaintedAt = watch.Time();
            if (nPaintedAt >= 0 && watch.Time() - nPaintedAt >= 300)
                break;
        }
}

/// Runs whatever loop runs now (a modal dialog's) until the condition holds or nMaxMs have passed;
/// the condition's last value.
template <typename Condition> bool RunActiveLoopUntil(Condition done, long nMaxMs = 10000)
{
    wxStopWatch watch;
    wxEventLoopBase* pLoop = wxEventLoopBase::GetActive();
    while (pLoop && !done() && watch.Time() < nMaxMs)
        pLoop->DispatchTimeout(20);
    return done();
}

/// Runs whatever loop runs now until nothing waits in it and no idle handler asks for more: what
/// the last key or click set going has run.
inline bool RunActiveLoopUntilSettled(long nMaxMs = 10000)
{
    wxStopWatch watch;
    wxEventLoopBase* pLoop = wxEventLoopBase::GetActive();
    while (pLoop && watch.Time() < nMaxMs)
    {
        while (pLoop->Pending())
            pLoop->Dispatch();
        wxTheApp->ProcessPendingEvents();
        if (!wxTheApp->ProcessIdle() && !pLoop->Pending() && !wxTheApp->HasPendingEvents())
            return true;
        wxMilliSleep(2);
    }
    return false;
}

/// Whether the keyboard's focus is inside the window, as GTK has it from the X server: the window is
/// the active one (wxWidgets names a focus it has only asked for as soon as it asks).
inline bool HasTheKeys(wxTopLevelWindow& window)
{
    wxWindow* pFocus = wxWindow::FindFocus();
    return window.IsActive() && pFocus && wxGetTopLevelParent(pFocus) == &window;
}

/// Saves the window's area of the X screen as a PNG under TQB_SCREENSHOT_DIR, when that is set:
/// pictures of the windows for a reader, not something a test compares.
inline void ShootWindow(wxTopLevelWindow& window, const std::string& name)
{
    const char* szFolder = std::getenv("TQB_SCREENSHOT_DIR");
    if (!szFolder)
        return;
    window.Raise();
    DrawNow(window);
    const wxRect r = window.GetScreenRect();
    const std::string crop = std::to_string(r.width) + "x" + std::to_string(r.height) + "+" + std::to_string(r.x) +
                             "+" + std::to_string(r.y);
    EXPECT_EQ(0, std::system(("import -window root -crop " + crop + " '" + szFolder + "/" + name + "' 2>/dev/null")
                                 .c_str()));
}
