#pragma once
#include <wx/panel.h>

#include "TorvikQuellbrook/controls/CHostedPage.h"
#include "TorvikQuellbrook/controls/CReportWorker.h"
#include "TorvikQuellbrook/frame/CDomainTaskHost.h"

class CDomainLeftPage;
class CDomainRightPage;
class CPrivateMessageEvent;
class CSSplitter;

/// What fills one domain tab: the task pane on the left and the page host on the right, in a
/// splitter. The tab hands it its domain; each activation of the tab (WM_DOMAIN_TAB_ACTIVATED)
/// hands it to the pages and test-binds it in a worker, without a busy dialog, showing the
/// dashboard when the bind fails.
class CDomainView : public wxPanel, public CDomainTaskHost
{
public:
    CDomainView(wxWindow* pParent, wxWindowID nId, const DomainOfTab& domain);
    CDomainView(const CDomainView&) = delete;
    CDomainView& operator=(const CDomainView&) = delete;

    /// Hands the domain to the page host, which passes it to the dashboard while that is shown.
    void SetDomain(const wxString& strDomain) override;

    const DomainOfTab& GetDomain() const override { return m_domain; }
    CDomainLeftPage* GetLeftPage() const { return m_pLeftPage; }
    CDomainRightPage* GetRightPage() const override { return m_pRightPage; }
    CSSplitter* GetSplitter() const { return m_pSplitter; }
    /// An activation's test bind runs.
    bool IsTestBinding() const { return m_bindWorker.IsRunning(); }

    /// The gap centre a new view starts with.
    static constexpr int INITIAL_SPLIT_POSITION = 220;

private:
    void OnInitialLoad(CPrivateMessageEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnMouseWheel(wxMouseEvent& event);

    DomainOfTab m_domain;
    CSSplitter* m_pSplitter = nullptr;
    CDomainLeftPage* m_pLeftPage = nullptr;
    CDomainRightPage* m_pRightPage = nullptr;
    /// Set while a wheel event is being forwarded, so that it is not forwarded again.
    bool m_bWheelGuard = false;
    /// The activation's bind; the window goes on working meanwhile, as with the dashboard's counts.
    CReportWorker m_bindWorker{this, false};
};
