#pragma once
#include <wx/event.h>

// The messages the main program's windows send each other. Each is one event type,
// EVT_PRIVATE_MESSAGE, whose id is the message number; a receiver binds the numbers it handles:
//     EVT_PRIVATE_MESSAGE(WM_DOMAIN_REMOVED, CTorvikQuellbrookView::OnDomainRemoved)

constexpr int WM_USER = 0x400;

constexpr int WM_GENLINK_CLICKED = WM_USER + 101;       ///< posted; wParam the link's control id
constexpr int WM_DOMAIN_REMOVED = WM_USER + 102;        ///< posted to the main view; wParam the tab index
constexpr int WM_ADD_DOMAIN = WM_USER + 103;            ///< sent to the main view; result 1 when added
constexpr int WM_ADD_ANOTHER_DOMAIN = WM_USER + 104;    ///< sent to the main view
constexpr int WM_DOMAIN_TAB_ACTIVATED = WM_USER + 105;  ///< posted to the domain view; wParam the tab index
constexpr int WM_REPORT_CANCEL = WM_USER + 106;         ///< sent to the report page; result 1
constexpr int WM_NEVERLOGON_PROGRESS = WM_USER + 300;   ///< sent by the search worker to its page
constexpr int WM_ACTIONREPORT_PROGRESS = WM_USER + 301; ///< sent by the report worker to its page
constexpr int WM_INACTIVE_PROGRESS = WM_USER + 302;     ///< sent by the search worker to its page
constexpr int WM_REALLOGON_PROGRESS = WM_USER + 303;    ///< sent by the search worker to its page

/// One private message: its number is the event's id.
class CPrivateMessageEvent : public wxEvent
{
public:
    CPrivateMessageEvent(int nMessage = 0, wxUIntPtr wParam = 0);

    int GetMessage() const { return GetId(); }
    wxUIntPtr GetWParam() const { return m_wParam; }

    /// The handler's result, which SendPrivateMessage returns.
    void SetResult(wxIntPtr nResult) { m_nResult = nResult; }
    wxIntPtr GetResult() const { return m_nResult; }

    wxEvent* Clone() const override { return new CPrivateMessageEvent(*this); }

private:
    wxUIntPtr m_wParam;
    wxIntPtr m_nResult = 0;
};

wxDECLARE_EVENT(EVT_PRIVATE_MESSAGE_TYPE, CPrivateMessageEvent);

typedef void (wxEvtHandler::*CPrivateMessageEventFunction)(CPrivateMessageEvent&);
#define EVT_PRIVATE_MESSAGE(nMessage, func)                                                                   \
    wx__DECLARE_EVT1(EVT_PRIVATE_MESSAGE_TYPE, nMessage,                                                      \
                     wxEVENT_HANDLER_CAST(CPrivateMessageEventFunction, func))

/// Runs the receiver's handler now and returns its result (0 when it has none). Window thread
/// only: elsewhere it refuses and gives 0. A worker asks its window through CWorkerRun::SendProgress.
wxIntPtr SendPrivateMessage(wxEvtHandler* pReceiver, int nMessage, wxUIntPtr wParam = 0);

/// Queues the message for the receiver; its handler runs after the current handler has finished.
void PostPrivateMessage(wxEvtHandler* pReceiver, int nMessage, wxUIntPtr wParam = 0);

/// The dashboard's counting began (GetInt() 1) or ended (0), sent to its top-level window, which
/// keeps the domains from being switched meanwhile.
wxDECLARE_EVENT(EVT_DASHBOARD_BUSY, wxCommandEvent);
