/*
 * Lays out a titled white panel that shows a chart, a busy clip or a notice, one at a time.
 * ShowBusy and ShowNoData switch between these looks by showing and hiding child windows, which
 * stay alive throughout, and the look queries read the same visibility flags, so no separate state
 * can disagree with the screen. The constructor leaves the children unplaced except for the icon;
 * PlaceShared has to be called with the client size to position them.
 */
#include "TorvikQuellbrook/reportpages/CChartPanel.h"

#include <wx/animate.h>
#include <wx/artprov.h>
#include <wx/bmpbuttn.h>
#include <wx/dcbuffer.h>
#include <wx/statbmp.h>
#include <wx/statline.h>
#include <wx/stattext.h>

#include "TorvikQuellbrook/reportpages/CBarChart.h"
#include "TorvikQuellbrook/controls/CAnimation.h"

namespace
{
constexpr int kHeaderHeight = 35;
constexpr int kClipSize = 48;
}

CChartPanel::CChartPanel(wxWindow* pParent, int nRefreshId, const wxString& strTitle, const wxArtID& icon)
    : wxPanel(pParent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxCLIP_CHILDREN | wxTAB_TRAVERSAL),
      m_strTitle(strTitle)
{
    // Required by the wxAutoBufferedPaintDC in OnPaint; Paint fills the background.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetBackgroundColour(*wxWHITE);
    m_pIcon = new wxStaticBitmap(this, IDC_CHART_ICON, wxArtProvider::GetBitmap(icon, wxART_OTHER, wxSize(20, 20)),
                                 wxPoint(5, 8), wxSize(20, 20));
    m_pSeparator = new wxStaticLine(this, IDC_CHART_SEPARATOR, wxDefaultPosition, wxDefaultSize, wxLI_HORIZONTAL);
    m_pChart = new CBarChart(this, IDC_CHART_CHART);
    // Without automatic resizing the text keeps the size PlaceShared gives it.
    m_pNoData = new wxStaticText(this, IDC_CHART_NO_DATA, CHART_NO_DATA_TEXT, wxDefaultPosition, wxDefaultSize,
                                 wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE);
    m_pNoData->SetForegroundColour(wxColour(128, 128, 128));
    m_pNoData->SetBackgroundColour(*wxWHITE);
    m_pNoData->Hide();
    m_pCounting = new wxStaticText(this, IDC_CHART_COUNTING, CHART_COUNTING_TEXT, wxDefaultPosition, wxDefaultSize,
                                   wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE);
    m_pCounting->SetForegroundColour(wxColour(128, 128, 128));
    m_pCounting->SetBackgroundColour(*wxWHITE);
    m_pAnimation = new wxAnimationCtrl(this, IDC_CHART_ANIMATION, wxNullAnimation);
    m_pAnimation->SetBackgroundColour(*wxWHITE);
    const wxAnimation clip = LoadBusyClip();
    // Without a usable clip the control stays empty, and ShowBusy does not try to play it;
    // "Counting..." still tells the state.
    if (clip.IsOk())
        m_pAnimation->SetAnimation(clip);
    m_pAnimation->Hide();
    m_pRefresh = new wxBitmapButton(this, nRefreshId, wxArtProvider::GetBitmap(wxART_REDO, wxART_BUTTON, wxSize(16, 16)),
                                    wxDefaultPosition, wxDefaultSize, wxBORDER_NONE);
    m_pRefresh->SetBackgroundColour(*wxWHITE);
    m_pRefresh->SetToolTip("Refresh");
    Bind(wxEVT_PAINT, &CChartPanel::OnPaint, this);
    // Nothing is counted yet: bars of 0 would read as "no stale accounts".
    ShowBusy();
}

void CChartPanel::ShowBusy()
{
    m_pNoData->Hide();
    m_pChart->Hide();
    m_pCounting->Show();
    m_pAnimation->Show();
    if (m_pAnimation->GetAnimation().IsOk())
        m_pAnimation->Play();
}

// Either argument ends the busy look, so this is also the way back from ShowBusy to the chart.
void CChartPanel::ShowNoData(bool bNoData)
{
    m_pAnimation->Stop();
    m_pAnimation->Hide();
    m_pCounting->Hide();
    m_pNoData->Show(bNoData);
    m_pChart->Show(!bNoData);
    if (bNoData)
        m_pNoData->Refresh();
}

// IsShown tells the control's own flag, so the answer holds even while the page around it is
// hidden.
bool CChartPanel::IsBusyShown() const { return m_pAnimation->IsShown(); }
bool CChartPanel::IsNoDataShown() const { return m_pNoData->IsShown(); }
bool CChartPanel::IsChartShown() const { return m_pChart->IsShown(); }

void CChartPanel::PlaceShared(const wxSize& client, int nRefreshWidth, int nHeaderBelow)
{
    const int cx = client.x, cy = client.y;
    // In a client area of 400 by 300 with nothing added below the title, the separator lies at 34
    // and the chart starts at 35 and is 263 high.
    const int nHeaderHeight = kHeaderHeight + nHeaderBelow;
    m_pSeparator->SetSize(0, nHeaderHeight - 1, cx, 2);
    // The chart fills the panel below the header, its legend inside the panel.
    m_pChart->SetSize(0, nHeaderHeight, cx, std::max(0, cy - nHeaderHeight - 2));
    m_pRefresh->SetSize(cx - nRefreshWidth - 1, 1, nRefreshWidth, 33);
    // As wide as the text needs at the font in use, centred where the panel's middle is.
    const int nTextWidth = std::max(98, m_pNoData->GetBestSize().x);
    m_pNoData->SetSize(cx / 2 - nTextWidth / 2, cy / 2 - 15, nTextWidth, std::max(15, m_pNoData->GetBestSize().y));
    // At a height of 300 the clip covers 126 to 174, and "Counting..." follows at 178.
    m_pAnimation->SetSize(cx / 2 - kClipSize / 2, cy / 2 - kClipSize / 2, kClipSize, kClipSize);
    const wxSize counting = m_pCounting->GetBestSize();
    m_pCounting->SetSize(cx / 2 - counting.x / 2, cy / 2 + kClipSize / 2 + 4, counting.x, counting.y);
    // The title is painted, not a child window, so it has to be redrawn when the width changes.
    Refresh();
}

void CChartPanel::Paint(wxDC& dc)
{
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.SetFont(wxFont(wxFontInfo(wxSize(0, 15)).Family(wxFONTFAMILY_SWISS).FaceName("Verdana")));
    dc.SetTextForeground(*wxBLACK);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    // Starts right of the icon, which ends at 25, and leaves 25 pixels at the right edge; the
    // width stops at 0 while the panel is still narrower than that.
    const wxRect title(30, 8, std::max(0, GetClientSize().x - 25 - 30), 32);
    dc.DrawLabel(m_strTitle, title, wxALIGN_LEFT | wxALIGN_CENTRE_VERTICAL);
}

void CChartPanel::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    Paint(dc);
}
