#pragma once
#include <wx/event.h>
#include <wx/timer.h>

/// The name of the lock that keeps the launcher to one instance on the machine; it is kept in the
/// folder ServiceLockFolder gives. Not a well-formed GUID, and used as it is.
inline const wxString LAUNCHER_LOCK_NAME = "{403667g55-0F50-43jhg-cf491-3849hjhj07E5654g5}";

/// The launcher's hidden state: one timer that starts the scheduler every ten seconds. A start
/// while a scheduler runs ends at once on the scheduler's own lock, so only a scheduler that is
/// not running is really started again.
class CTorvikQBKHelperDlg : public wxEvtHandler
{
public:
    static constexpr int kTimerId = 1;
    static constexpr int kTimerMs = 10000;

    CTorvikQBKHelperDlg();
    ~CTorvikQBKHelperDlg() override;
    CTorvikQBKHelperDlg(const CTorvikQBKHelperDlg&) = delete;
    CTorvikQBKHelperDlg& operator=(const CTorvikQBKHelperDlg&) = delete;

    /// Starts the timer; the first start of the scheduler is one interval away.
    void OnInitDialog();

private:
    void OnTimer(wxTimerEvent& event);

    wxTimer m_timer;
};
