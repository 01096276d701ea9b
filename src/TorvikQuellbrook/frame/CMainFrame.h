#pragma once
#include <wx/frame.h>

#include "platform/service/SchedulerService.h"

class CGenricToolBar;
class wxHyperlinkCtrl;
class wxHyperlinkEvent;

// Command ids of the frame's menu and toolbar. wx takes menu ids below 0x7FFF only, so the
// framework's own commands are wx's stock ones and the program's two get ids of their own.
/// Shown once per start when no scheduler runs.
inline const wxString MSG_SERVICE_NOT_RUNNING =
    "The scheduler service TorvikQBKService is not running and could not be installed or started, so "
    "alerts, actions and scheduled reports will not happen. Why is logged in TempData/serviceErrorLog.txt "
    "of the program folder when that folder exists.";
/// Shown once per start instead, when the service's programs could be changed by others than root;
/// the path at fault and why follow MSG_SERVICE_ROOT_ONLY.
inline const wxString MSG_SERVICE_NOT_INSTALLED = "The scheduler service TorvikQBKService is not installed";
inline const wxString MSG_SERVICE_NOT_STARTED = "The scheduler service TorvikQBKService is not started";
inline const wxString MSG_SERVICE_ROOT_ONLY = ", since it runs only programs that nobody but root may change, and ";

constexpr int ID_ADD_DOMAIN = wxID_HIGHEST + 1;
constexpr int ID_REMOVE_DOMAIN = wxID_HIGHEST + 2;
constexpr int ID_APP_ABOUT = wxID_ABOUT;
constexpr int ID_APP_EXIT = wxID_EXIT;
constexpr int ID_HELP_CONTENTS = wxID_HELP_CONTENTS;

/// The smallest size the frame can be given.
constexpr int MAIN_FRAME_MIN_WIDTH = 750;
constexpr int MAIN_FRAME_MIN_HEIGHT = 660;

inline const wxString REMOVE_DOMAIN_QUESTION = "Do you want to remove domain: \n";
inline const wxString CLOSE_QUESTION = "Are you sure you want to close the application ?";

/// The main program's one top-level window: menu bar, toolbar, status bar and the main view.
/// Creating it applies the stored look, checks the scheduler's service and, on a user's first
/// start, records that start in the profile. The toolbar paints itself in the look's colours; it
/// is the first item of the frame's sizer, and the main view goes below it.
class CMainFrame : public wxFrame
{
public:
    CMainFrame();
    CMainFrame(const CMainFrame&) = delete;
    CMainFrame& operator=(const CMainFrame&) = delete;

    /// Asks, deletes the active domain tab's folder and has the view close the tab.
    void RemoveCurrentDomain();

    /// Applies a look, marks it in the menu and stores it in the profile.
    void OnApplicationLook(unsigned nLook);

    /// Set by the main view once it exists; the target of Add Domain.
    wxWindow* m_pMainView = nullptr;
    /// Set by the main view once it exists; the tabs Remove Domain works on.
    wxWindow* m_pDomainTabCtrl = nullptr;
    /// Set while the dashboard's workers run; Remove Domain is disabled meanwhile.
    bool m_bBusy = false;

    CGenricToolBar* GetMainToolBar() const { return m_pToolBar; }
    wxHyperlinkCtrl* GetHomepageLink() const { return m_pHomepageLink; }

    /// The window manager asks to close the window while a wait of the window's holds it disabled
    /// (wxWidgets ignores the request then): the wait is cancelled where it offers Cancel, and the
    /// close question comes once the wait is over. False when no such wait is going on.
    bool EndWaitBeforeClosing();

    /// Maximised by the window manager; without one, which would do nothing, the frame takes the
    /// screen's work area itself.
    void Maximize(bool bMaximize = true) override;

protected:
    /// The least size always the frame's own (MAIN_FRAME_MIN_WIDTH x MAIN_FRAME_MIN_HEIGHT), no
    /// larger than the screen's work area, frame included; the least size asked for is not used.
    void DoSetSizeHints(int nMinWidth, int nMinHeight, int nMaxWidth, int nMaxHeight, int nIncWidth,
                        int nIncHeight) override;

private:
    void BuildMenuBar();
    void BuildToolBar();
    void BuildStatusBar();
    void CheckFirstStart();
    /// A box, once per start, unless a scheduler holds its lock for this program folder: why the
    /// service was refused, or else, when the service neither runs nor could be started, that
    /// alerts, actions and scheduled reports would silently not happen.
    void SayWhenNoSchedulerRuns(const ServiceCheck& check);
    /// The box over the frame once the frame is shown as it stays: under a window manager the
    /// maximise asked for lands after the frame maps, and a box shown before it would be centred on
    /// the frame's earlier size.
    void WarnOnceShown(const wxString& strText);
    void PlaceHomepageLink();

    void OnApplicationLookCommand(wxCommandEvent& event);
    void OnDashboardBusy(wxCommandEvent& event);
    void OnUpdateApplicationLook(wxUpdateUIEvent& event);
    void OnAddDomain(wxCommandEvent& event);
    void OnRemoveDomain(wxCommandEvent& event);
    void OnUpdateRemoveDomain(wxUpdateUIEvent& event);
    void OnHelpContents(wxCommandEvent& event);
    void OnAppExit(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnHomepageLink(wxHyperlinkEvent& event);

    CGenricToolBar* m_pToolBar = nullptr;
    wxHyperlinkCtrl* m_pHomepageLink = nullptr;
    /// Set when closing was asked during a wait: the close question follows the wait.
    bool m_bCloseAfterWait = false;

    wxDECLARE_EVENT_TABLE();
};
