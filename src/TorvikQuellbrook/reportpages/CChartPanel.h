#pragma once
#include <wx/artprov.h>
#include <wx/panel.h>

class CBarChart;
class wxAnimationCtrl;
class wxBitmapButton;
class wxStaticBitmap;
class wxStaticLine;
class wxStaticText;

// Control ids the dashboard's chart panels share.
constexpr int IDC_CHART_CHART = 1181;
constexpr int IDC_CHART_ICON = 1182;
constexpr int IDC_CHART_SEPARATOR = 1186;
constexpr int IDC_CHART_NO_DATA = 1187;
constexpr int IDC_CHART_ANIMATION = 1337;
constexpr int IDC_CHART_COUNTING = 1188;

inline const wxString CHART_NO_DATA_TEXT = "Data not available";
/// Under the busy clip until the panel's count is in: no bars, and so no zeros, before that.
inline const wxString CHART_COUNTING_TEXT = "Counting...";

/// What both kinds of dashboard panel are: a white panel with its title and icon over a
/// separator, a Refresh button, and below them one of three looks: the chart, the busy clip with
/// "Counting...", or "Data not available". A panel starts busy: it shows bars only once they are
/// counted. Each kind adds its own controls and what its Refresh does.
class CChartPanel : public wxPanel
{
public:
    /// nRefreshId: the Refresh button's id.
    CChartPanel(wxWindow* pParent, int nRefreshId, const wxString& strTitle, const wxArtID& icon);
    CChartPanel(const CChartPanel&) = delete;
    CChartPanel& operator=(const CChartPanel&) = delete;

    /// The busy look: the clip plays over "Counting...", the chart and "Data not available" are hidden.
    void ShowBusy();
    /// True: "Data not available" instead of the chart; false: the chart. The clip is hidden.
    void ShowNoData(bool bNoData);

    bool IsBusyShown() const;
    bool IsNoDataShown() const;
    bool IsChartShown() const;

    CBarChart* GetChart() const { return m_pChart; }
    wxBitmapButton* GetRefreshButton() const { return m_pRefresh; }

protected:
    /// Places the shared controls for the client size; nRefreshWidth is the Refresh button's width,
    /// nHeaderBelow the height of a line the panel adds under its title, above the chart.
    void PlaceShared(const wxSize& client, int nRefreshWidth, int nHeaderBelow = 0);

private:
    /// Paints the background and title as the window shows them.
    void Paint(wxDC& dc);
    void OnPaint(wxPaintEvent& event);

    wxString m_strTitle;
    CBarChart* m_pChart = nullptr;
    wxStaticBitmap* m_pIcon = nullptr;
    wxStaticLine* m_pSeparator = nullptr;
    wxStaticText* m_pNoData = nullptr;
    wxStaticText* m_pCounting = nullptr;
    wxAnimationCtrl* m_pAnimation = nullptr;
    wxBitmapButton* m_pRefresh = nullptr;
};
