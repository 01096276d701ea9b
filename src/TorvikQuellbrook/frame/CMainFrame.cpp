#include "TorvikQuellbrook/frame/CMainFrame.h"

#include <algorithm>
#include <memory>

#include <glib-object.h>

#include <wx/artprov.h>
#include <wx/aui/auibar.h>
#include <wx/display.h>
#include <wx/hyperlink.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/statusbr.h>
#include <wx/stopwatch.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include "core/reports/ProductInfo.h"
#include "core/settings/DomainFolder.h"
#include "TorvikQuellbrook/controls/ApplicationLook.h"
#include "TorvikQuellbrook/controls/CAnimation.h"
#include "TorvikQuellbrook/controls/CGenricToolBar.h"
#include "TorvikQuellbrook/frame/CTorvikQuellbrookApp.h"
#include "TorvikQuellbrook/frame/CTorvikQuellbrookView.h"
#include "TorvikQuellbrook/controls/CTorvikTabCtrl.h"
#include "TorvikQuellbrook/controls/DesktopOpen.h"
#include "TorvikQuellbrook/controls/LookColours.h"
#include "TorvikQuellbrook/controls/PrivateMessages.h"
#include "TorvikQuellbrook/controls/TqbMessageBox.h"
#include "TorvikQuellbrook/controls/WindowFrame.h"
#include "platform/files/Profile.h"
#include "platform/service/InstanceLock.h"
#include "platform/files/ProgramFolder.h"
#include "platform/service/SchedulerService.h"

namespace
{
// The status bar: the link to the product's home page, then a blank label.
constexpr int kLinkField = 0;
constexpr int kLabelField = 1;
const wxString kStatusLabelText(13, ' ');

/// The work area of the screen the window is on.
wxRect WorkAreaOf(const wxWindow& window)
{
    const int nDisplay = wxDisplay::GetFromWindow(&window);
    return wxDisplay(nDisplay == wxNOT_FOUND ? 0u : static_cast<unsigned>(nDisplay)).GetClientArea();
}

/// GDK_DELETE: the window manager asks to close the window (every GdkEvent starts with its type).
constexpr int kGdkDelete = 0;

/// Seen before GTK hands a close request to wxWidgets, which ignores it while the window is disabled.
extern "C" gboolean FrameEvent(void*, void* pEvent, gpointer pFrame)
{
    if (!pEvent || *static_cast<const int*>(pEvent) != kGdkDelete)
        return FALSE;
    auto* pMainFrame = static_cast<CMainFrame*>(pFrame);
    return pMainFrame->IsEnabled() ? FALSE : pMainFrame->EndWaitBeforeClosing();
}

/// The busy dialog shown over the window itself, not over one of its dialogs.
CAnimation* BusyDialogOver(const wxWindow& window)
{
    for (wxWindow* pWindow : wxTopLevelWindows)
        if (auto* pBusy = dynamic_cast<CAnimation*>(pWindow); pBusy && pBusy->IsShown() && pBusy->GetParent() == &window)
            return pBusy;
    return nullptr;
}

// The value "CheckWindow" holds; only its presence is ever looked at.
const wxString kCheckWindowValue = "1234";

// The toolbar's painting in the colours of a look; the desktop's own under a look of system colours.
class CLookToolBarArt : public wxAuiGenericToolBarArt
{
public:
    wxAuiToolBarArt* Clone() override { return new CLookToolBarArt(*this); }

    void ApplyLook(const LookScheme& look)
    {
        UpdateColoursFromSystem();
        if (look.m_bSystemColours)
            return;
        const LookColours colours = ResolveLookColours(look);
        m_baseColour = colours.m_clrBarFace;
        m_highlightColour = colours.m_clrHighlight;
    }
};
}

wxBEGIN_EVENT_TABLE(CMainFrame, wxFrame)
    EVT_MENU_RANGE(ID_VIEW_APPLOOK_FIRST, ID_VIEW_APPLOOK_LAST, CMainFrame::OnApplicationLookCommand)
    EVT_UPDATE_UI_RANGE(ID_VIEW_APPLOOK_FIRST, ID_VIEW_APPLOOK_LAST, CMainFrame::OnUpdateApplicationLook)
    EVT_MENU(ID_ADD_DOMAIN, CMainFrame::OnAddDomain)
    EVT_MENU(ID_REMOVE_DOMAIN, CMainFrame::OnRemoveDomain)
    EVT_UPDATE_UI(ID_REMOVE_DOMAIN, CMainFrame::OnUpdateRemoveDomain)
    EVT_MENU(ID_HELP_CONTENTS, CMainFrame::OnHelpContents)
    EVT_MENU(ID_APP_EXIT, CMainFrame::OnAppExit)
    EVT_CLOSE(CMainFrame::OnClose)
wxEND_EVENT_TABLE()

CMainFrame::CMainFrame()
    : wxFrame(nullptr, wxID_ANY, APP_TITLE)
{
    CTorvikQuellbrookApp::Get().m_nAppLook = static_cast<unsigned>(GetProfileInt(APPLICATION_LOOK_ENTRY, DEFAULT_APP_LOOK));
    SetMinSize(wxSize(MAIN_FRAME_MIN_WIDTH, MAIN_FRAME_MIN_HEIGHT));

    BuildMenuBar();
    BuildToolBar();
    BuildStatusBar();
    OnApplicationLook(CTorvikQuellbrookApp::Get().m_nAppLook);

    // An installation's problems go to its error log; that no scheduler runs is said once.
    SayWhenNoSchedulerRuns(CheckSchedulerService(SCHEDULER_SERVICE_NAME));

    CheckFirstStart();
    if (GetHandle())
        g_signal_connect(GetHandle(), "event", G_CALLBACK(FrameEvent), this);
    Raise();
}

void CMainFrame::BuildMenuBar()
{
    auto* pFile = new wxMenu;
    pFile->Append(ID_ADD_DOMAIN, "&Add Domain");
    pFile->Append(ID_REMOVE_DOMAIN, "&Remove Domain");
    pFile->AppendSeparator();
    pFile->Append(ID_APP_EXIT, "E&xit");

    auto* pLooks = new wxMenu;
    // Check items rather than radio items: a stored look without a menu item marks none.
    for (const LookScheme& look : ApplicationLooks())
        pLooks->AppendCheckItem(static_cast<int>(look.m_nCommand), wxString::FromUTF8(look.m_pszMenuText));
    auto* pView = new wxMenu;
    pView->AppendSubMenu(pLooks, "&Application Look");

    auto* pHelp = new wxMenu;
    pHelp->Append(ID_HELP_CONTENTS, "&Help");
    pHelp->Append(ID_APP_ABOUT, "&About Torvik Quellbrook");

    auto* pMenuBar = new wxMenuBar;
    pMenuBar->Append(pFile, "&File");
    pMenuBar->Append(pView, "&View");
    pMenuBar->Append(pHelp, "&Help");
    SetMenuBar(pMenuBar);
}

void CMainFrame::BuildToolBar()
{
    m_pToolBar = new CGenricToolBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                  wxAUI_TB_TEXT | wxAUI_TB_HORZ_LAYOUT);
    m_pToolBar->SetName("Standard");
    m_pToolBar->SetArtProvider(new CLookToolBarArt);
    const wxSize imageSize(22, 22);
    m_pToolBar->SetToolBitmapSize(imageSize);
    auto image = [&](const wxArtID& id) { return wxArtProvider::GetBitmapBundle(id, wxART_TOOLBAR, imageSize); };
    // The labels are shown as they are, so they carry no mnemonic.
    m_pToolBar->AddTool(ID_ADD_DOMAIN, "Add Domain", image(wxART_PLUS), "Add Domain");
    m_pToolBar->AddSeparator();
    m_pToolBar->AddTool(ID_REMOVE_DOMAIN, "Remove Domain", image(wxART_MINUS), "Remove Domain");
    m_pToolBar->AddSeparator();
    m_pToolBar->AddTool(ID_HELP_CONTENTS, "Help", image(wxART_HELP), "Help");
    m_pToolBar->Realize();

    auto* pSizer = new wxBoxSizer(wxVERTICAL);
    pSizer->Add(m_pToolBar, 0, wxEXPAND);
    // The main view links itself to the frame on its first size change.
    pSizer->Add(new CTorvikQuellbrookView(this), 1, wxEXPAND);
    SetSizer(pSizer);
}

void CMainFrame::BuildStatusBar()
{
    wxStatusBar* pStatusBar = CreateStatusBar(2, wxSTB_DEFAULT_STYLE);
    m_pHomepageLink = new wxHyperlinkCtrl(pStatusBar, wxID_ANY, "Visit Software Homepage", PRODUCT_HOMEPAGE_URL,
                                          wxDefaultPosition, wxDefaultSize, wxHL_ALIGN_LEFT | wxNO_BORDER);
    m_pHomepageLink->SetName("Link to website");
    m_pHomepageLink->Bind(wxEVT_HYPERLINK, &CMainFrame::OnHomepageLink, this);
    Bind(EVT_DASHBOARD_BUSY, &CMainFrame::OnDashboardBusy, this);

    const int widths[] = {m_pHomepageLink->GetBestSize().GetWidth() + 16, -1};
    pStatusBar->SetStatusWidths(2, widths);
    pStatusBar->SetStatusText(kStatusLabelText, kLabelField);
    pStatusBar->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        event.Skip();
        PlaceHomepageLink();
    });
    PlaceHomepageLink();
}

void CMainFrame::PlaceHomepageLink()
{
    wxStatusBar* pStatusBar = GetStatusBar();
    wxRect field;
    if (!pStatusBar || !m_pHomepageLink || !pStatusBar->GetFieldRect(kLinkField, field))
        return;
    const wxSize size = m_pHomepageLink->GetBestSize();
    m_pHomepageLink->SetSize(field.x + 4, field.y + (field.height - size.GetHeight()) / 2, size.GetWidth(),
                             size.GetHeight());
}

void CMainFrame::SayWhenNoSchedulerRuns(const ServiceCheck& check)
{
    // A scheduler of this program folder's runs (started beside the window, say): nothing to warn
    // of, whatever became of the service; a refusal is still in the error log.
    if (IsSchedulerRunning(GetProgramFolder()))
        return;
    if (check.m_nRefusal != ServiceRefusal::None)
    {
        const wxString strText = (check.m_nRefusal == ServiceRefusal::NotInstalled ? MSG_SERVICE_NOT_INSTALLED
                                                                                   : MSG_SERVICE_NOT_STARTED) +
                                 MSG_SERVICE_ROOT_ONLY + check.m_strWhy + ".";
        WarnOnceShown(strText);
        return;
    }
    wxString strError;
    const int nState = GetServiceState(SCHEDULER_SERVICE_NAME, strError);
    if (nState == SERVICE_STATE_RUNNING || nState == SERVICE_STATE_START_PENDING)
        return;
    // After the frame is up, over it.
    WarnOnceShown(MSG_SERVICE_NOT_RUNNING);
}

void CMainFrame::WarnOnceShown(const wxString& strText)
{
    // Without a window manager the frame is as it stays once it is shown.
    if (!WindowManagerRuns())
    {
        CallAfter([this, strText] { TqbMessageBox(strText, wxOK | wxICON_WARNING, this); });
        return;
    }
    // Polled: neither GTK nor the window manager says when a maximise is done. A manager that
    // never maximises the frame holds the box back a few seconds at most.
    auto* pTimer = new wxTimer;
    auto waited = std::make_shared<wxStopWatch>();
    pTimer->Bind(wxEVT_TIMER, [this, pTimer, waited, strText](wxTimerEvent&) {
        // As the X server shows it with its frame: wxWidgets takes the maximised size before the
        // window manager has framed the window at it.
        const bool bMaximising = IsMaximized() && FramedRectOf(*this) != WorkAreaOf(*this);
        if ((!IsShownOnScreen() || bMaximising) && waited->Time() < 3000)
            return;
        pTimer->Stop();
        CallAfter([pTimer] { delete pTimer; });
        TqbMessageBox(strText, wxOK | wxICON_WARNING, this);
    });
    pTimer->Start(50);
}

void CMainFrame::Maximize(bool bMaximize)
{
    wxFrame::Maximize(bMaximize);
    if (bMaximize && !WindowManagerRuns())
        SetSize(WorkAreaOf(*this));
}

void CMainFrame::DoSetSizeHints(int, int, int nMaxWidth, int nMaxHeight, int nIncWidth, int nIncHeight)
{
    // The least size counts the window manager's frame, as the frame's sizes do. Whenever the
    // frame changes (the window maps, is maximised or restored) wxWidgets shifts the least size by
    // the change where the least size was the window's size, so the least size would depend on
    // the order the window manager's news arrives in: the frame's own one always. Capped, the
    // window with its frame still fits a small screen, and the pages scroll what does not fit.
    int nMinWidth = MAIN_FRAME_MIN_WIDTH;
    int nMinHeight = MAIN_FRAME_MIN_HEIGHT;
    const wxRect area = WorkAreaOf(*this);
    if (area.width > 0 && area.height > 0)
    {
        nMinWidth = std::min(nMinWidth, area.width);
        nMinHeight = std::min(nMinHeight, area.height);
    }
    wxFrame::DoSetSizeHints(nMinWidth, nMinHeight, nMaxWidth, nMaxHeight, nIncWidth, nIncHeight);
}

void CMainFrame::CheckFirstStart()
{
    wxString strValue;
    if (RegReadString(PROFILE_KEY, CHECK_WINDOW_ENTRY, strValue))
        return;
    // The first start for this user shows the frame minimized, then maximized, then shown.
    Iconize(true);
    Iconize(false); // maximizing brings a minimized window back
    Maximize(true);
    Show(true);
    RegWriteString(PROFILE_KEY, CHECK_WINDOW_ENTRY, kCheckWindowValue);
}

void CMainFrame::OnDashboardBusy(wxCommandEvent& event)
{
    if (!m_pDomainTabCtrl)
        return;
    m_bBusy = event.GetInt() != 0;
    if (auto* pTabs = dynamic_cast<CTorvikTabCtrl*>(m_pDomainTabCtrl))
        pTabs->m_bBusy = m_bBusy;
}

void CMainFrame::OnApplicationLook(unsigned nLook)
{
    wxBusyCursor wait;
    CTorvikQuellbrookApp::Get().m_nAppLook = nLook;
    SetCurrentLook(nLook);

    const LookScheme& look = LookSchemeFor(nLook);
    const LookColours colours = ResolveLookColours(look);
    // Under the desktop's own colours the bars keep the theme's drawing.
    const wxColour clrBarFace = look.m_bSystemColours ? wxNullColour : colours.m_clrBarFace;
    const wxColour clrBarText = look.m_bSystemColours ? wxNullColour : colours.m_clrBarText;
    for (wxWindow* pBar : {static_cast<wxWindow*>(GetMenuBar()), static_cast<wxWindow*>(GetStatusBar())})
    {
        if (!pBar)
            continue;
        pBar->SetBackgroundColour(clrBarFace);
        pBar->SetForegroundColour(clrBarText);
    }
    if (m_pToolBar)
    {
        static_cast<CLookToolBarArt*>(m_pToolBar->GetArtProvider())->ApplyLook(look);
        m_pToolBar->Refresh();
    }
    SetBackgroundColour(colours.m_clrWorkspace);
    Refresh(true);

    WriteProfileInt(APPLICATION_LOOK_ENTRY, static_cast<int>(nLook));
    SetTitle(APP_TITLE);
}

void CMainFrame::OnApplicationLookCommand(wxCommandEvent& event)
{
    OnApplicationLook(static_cast<unsigned>(event.GetId()));
}

void CMainFrame::OnUpdateApplicationLook(wxUpdateUIEvent& event)
{
    event.Check(static_cast<unsigned>(event.GetId()) == CTorvikQuellbrookApp::Get().m_nAppLook);
}

void CMainFrame::OnAddDomain(wxCommandEvent&)
{
    if (m_pMainView)
        SendPrivateMessage(m_pMainView, WM_ADD_ANOTHER_DOMAIN);
}

void CMainFrame::OnRemoveDomain(wxCommandEvent&)
{
    RemoveCurrentDomain();
}

void CMainFrame::RemoveCurrentDomain()
{
    auto* pTabs = dynamic_cast<CTorvikTabCtrl*>(m_pDomainTabCtrl);
    if (!pTabs || m_bBusy)
        return;
    const int nIndex = pTabs->GetSelection();
    if (nIndex == wxNOT_FOUND)
        return;
    const wxString strName = pTabs->GetActiveDomainName();
    // No is the default: Return alone must not delete a domain's folder with its schedules and mail settings.
    if (TqbAppMessageBox(REMOVE_DOMAIN_QUESTION + strName, wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION) != wxID_YES)
        return;
    // Only the folder this tab was built from, whatever its name reads (an empty connection file
    // gives a blank one); a tab stays while any of its folder is left.
    const wxString strFolder = pTabs->GetTabFolder(nIndex);
    if (!strFolder.empty() && !RemoveDomainFolder(strFolder))
    {
        TqbAppMessageBox(FOLDER_NOT_REMOVED_TEXT + strFolder, wxOK | wxICON_ERROR);
        return;
    }
    if (m_pMainView)
        PostPrivateMessage(m_pMainView, WM_DOMAIN_REMOVED, static_cast<wxUIntPtr>(nIndex));
}

void CMainFrame::OnUpdateRemoveDomain(wxUpdateUIEvent& event)
{
    const auto* pTabs = dynamic_cast<CTorvikTabCtrl*>(m_pDomainTabCtrl);
    event.Enable(!m_bBusy && pTabs && pTabs->GetPageCount() > 0);
}

void CMainFrame::OnHelpContents(wxCommandEvent&)
{
    ShowHelp(this);
}

void CMainFrame::OnAppExit(wxCommandEvent&)
{
    Close(); // through the close question
}

void CMainFrame::OnClose(wxCloseEvent& event)
{
    if (event.CanVeto() && TqbMessageBox(CLOSE_QUESTION, wxYES_NO | wxICON_QUESTION, this) != wxID_YES)
    {
        event.Veto();
        return;
    }
    Destroy();
}

bool CMainFrame::EndWaitBeforeClosing()
{
    CAnimation* pBusy = BusyDialogOver(*this);
    if (!pBusy)
        return false;
    if (!m_bCloseAfterWait)
    {
        m_bCloseAfterWait = true;
        wxWeakRef<CMainFrame> pSelf(this);
        pBusy->Bind(wxEVT_DESTROY, [pSelf](wxWindowDestroyEvent& event) {
            event.Skip();
            if (!pSelf)
                return;
            // Once the wait's own handling is done: asked as any close is.
            pSelf->CallAfter([pSelf] {
                if (!pSelf)
                    return;
                pSelf->m_bCloseAfterWait = false;
                pSelf->Close();
            });
        });
    }
    pBusy->PressCancel();
    return true;
}

void CMainFrame::OnHomepageLink(wxHyperlinkEvent&)
{
    DesktopOpen(PRODUCT_HOMEPAGE_URL);
}
