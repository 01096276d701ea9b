#pragma once
#include <functional>

#include "core/directory/UnitChoice.h"
#include "TorvikQuellbrook/reportpages/CChartPanel.h"
#include "TorvikQuellbrook/controls/CHostedPage.h"

class CEnumOUs;
class wxButton;
class wxTextCtrl;

constexpr int IDC_GRAPH_REFRESH = 1310;
constexpr int IDC_GRAPH_SELECT_OUS = 1325;
constexpr int IDC_GRAPH_UNITS = 1326;

/// The series of an inactive-accounts chart, in order.
inline const wxString INACTIVE_CHART_SERIES[] = {"Last 30 days", "Last 60 days", "Last 90 days"};

/// One inactive-accounts panel of the dashboard ("Inactive Users" or "Inactive Computers"): the
/// 30, 60 and 90 days bars, the chosen units with Select OUs, and Refresh, which asks the owner
/// to count this panel's kind again. The owner fills the chart and switches the looks.
class CGraph2DBar : public CChartPanel
{
public:
    CGraph2DBar(wxWindow* pParent, const wxString& strTitle, bool bUsersIcon);

    /// Shows the counts for 30, 60 and 90 days.
    void ShowCounts(int n30, int n60, int n90);
    /// Refresh and Select OUs together.
    void EnableButtons(bool bEnable);

    const UnitChoice& GetUnits() const { return m_units; }

    /// Set by the owner: Refresh and a new unit choice ask for a recount through it.
    std::function<void(CGraph2DBar&)> m_onRefresh;

    void OnRefresh(wxCommandEvent& event);
    void OnSelectOUs(wxCommandEvent& event);

    /// The domain the unit picker lists.
    void SetDomain(const DomainOfTab& domain) { m_domain = domain; }

protected:
    /// The unit picker, seeded with the panel's choice: its modal result.
    virtual int RunUnitPicker(CEnumOUs& picker);

private:
    void OnSize(wxSizeEvent& event);

    DomainOfTab m_domain;
    UnitChoice m_units;
    wxTextCtrl* m_pUnits = nullptr;
    wxButton* m_pSelectOUs = nullptr;
};
