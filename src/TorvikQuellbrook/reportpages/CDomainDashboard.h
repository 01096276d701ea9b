#pragma once
#include <wx/panel.h>

#include "TorvikQuellbrook/controls/CHostedPage.h"

class CDashBoardReport;
class CLabel;
class wxStaticText;

constexpr int IDC_DASHBOARD_SUBTITLE = 1176;
constexpr int IDC_DASHBOARD_WARNING = 1226;

inline const wxString DASHBOARD_SUBTITLE = "A quick snapshot of all vital informations of Domain to make swift decisions.";

/// Page 0 of a domain's page host: the subtitle, the red warning line naming the controllers that
/// did not answer the last count, and below a rule the charts of CDashBoardReport.
class CDomainDashboard : public wxPanel, public CHostedPage
{
public:
    CDomainDashboard(wxWindow* pHost, const DomainOfTab& domain);
    CDomainDashboard(const CDomainDashboard&) = delete;
    CDomainDashboard& operator=(const CDomainDashboard&) = delete;

    wxWindow* GetPageWindow() override { return this; }
    /// Passes the domain to the charts.
    void SetDomain(const wxString& strDomain) override;

    CDashBoardReport* GetReport() const { return m_pReport; }
    CLabel* GetWarning() const { return m_pWarning; }

private:
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnCharHook(wxKeyEvent& event);

    wxStaticText* m_pSubtitle = nullptr;
    CLabel* m_pWarning = nullptr;
    CDashBoardReport* m_pReport = nullptr;
    /// The rule under the subtitle and the warning, lower when the subtitle wraps.
    int m_nRuleY = 44;
};
