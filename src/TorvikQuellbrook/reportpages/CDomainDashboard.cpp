/*
 * Lays out a dashboard page with a subtitle, a red warning line, a grey rule and the chart panel
 * below them. The domain given to the page goes straight on to the panel, and warning text comes
 * back through the callback that the constructor installs on the panel. Each resize works out the
 * positions from the top down and stores the height of the rule, which the paint handler then
 * reads.
 */
#include "TorvikQuellbrook/reportpages/CDomainDashboard.h"

#include <wx/anybutton.h>
#include <wx/artprov.h>
#include <wx/dcbuffer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include "TorvikQuellbrook/reportpages/CDashBoardReport.h"
#include "TorvikQuellbrook/controls/CLabel.h"

namespace
{
constexpr int kRuleY = 44;
constexpr int kContentTop = 53;
}

CDomainDashboard::CDomainDashboard(wxWindow* pHost, const DomainOfTab& domain)
    : wxPanel(pHost, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxCLIP_CHILDREN | wxTAB_TRAVERSAL)
{
    // wxAutoBufferedPaintDC in OnPaint needs this style: the handler paints the whole background
    // itself.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetBackgroundColour(*wxWHITE);
    new wxStaticBitmap(this, wxID_ANY, wxArtProvider::GetBitmap(wxART_REPORT_VIEW, wxART_OTHER, wxSize(32, 32)),
                       wxPoint(5, 6), wxSize(32, 32));
    m_pSubtitle = new wxStaticText(this, IDC_DASHBOARD_SUBTITLE, DASHBOARD_SUBTITLE, wxPoint(45, 5));
    m_pSubtitle->SetFont(wxFont(wxFontInfo(wxSize(0, 15)).Family(wxFONTFAMILY_SWISS).FaceName("Verdana").Bold()));
    m_pWarning = new CLabel(this, IDC_DASHBOARD_WARNING, wxString(), wxPoint(45, 25), wxSize(400, 16),
                            wxST_ELLIPSIZE_END);
    m_pWarning->m_bWordWrap = false;
    m_pWarning->SetBkColor(*wxWHITE).SetTextColor(wxColour(255, 0, 0));
    m_pReport = new CDashBoardReport(this, domain);
    m_pReport->m_onWarning = [this](const wxString& strText) {
        // The label cuts a long text at its end, so the tooltip carries the full text.
        m_pWarning->SetLabel(strText);
        m_pWarning->SetToolTip(strText);
    };
    Bind(wxEVT_PAINT, &CDomainDashboard::OnPaint, this);
    Bind(wxEVT_SIZE, &CDomainDashboard::OnSize, this);
    Bind(wxEVT_CHAR_HOOK, &CDomainDashboard::OnCharHook, this);
}

void CDomainDashboard::SetDomain(const wxString& strDomain)
{
    m_pReport->SetDomain(strDomain);
}

void CDomainDashboard::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.SetPen(wxPen(wxColour(160, 160, 160)));
    dc.DrawLine(0, m_nRuleY, GetClientSize().x, m_nRuleY);
}

void CDomainDashboard::OnSize(wxSizeEvent& event)
{
    const wxSize client = GetClientSize();
    // 45 pixels on the left and 5 on the right stay free: a client width of 640 leaves 590 for the
    // text, and one under 50 leaves 0.
    const int nTextWidth = std::max(0, client.x - 50);
    // The subtitle wraps rather than lose its end; the warning, the rule and the panels follow it down.
    m_pSubtitle->SetLabel(DASHBOARD_SUBTITLE);
    // Wrap writes line breaks into the label, so the full text is set afresh before it; otherwise
    // the breaks of a narrow width would remain after widening.
    if (nTextWidth > 0)
        m_pSubtitle->Wrap(nTextWidth);
    const int nSubtitleHeight = m_pSubtitle->GetBestSize().y;
    m_pSubtitle->SetSize(45, 5, nTextWidth, nSubtitleHeight);
    // A subtitle 18 high keeps the warning at 25, the rule at 44 and the panels at 53; one 36 high
    // moves them to 43, 62 and 71.
    const int nWarningTop = std::max(25, 5 + nSubtitleHeight + 2);
    m_pWarning->SetSize(45, nWarningTop, nTextWidth, 16);
    m_nRuleY = std::max(kRuleY, nWarningTop + 16 + 3);
    const int nContentTop = m_nRuleY + (kContentTop - kRuleY);
    m_pReport->SetSize(0, nContentTop, client.x, std::max(0, client.y - nContentTop));
    // The rule may have moved, so the page is repainted whole.
    Refresh();
    event.Skip();
}

void CDomainDashboard::OnCharHook(wxKeyEvent& event)
{
    // Enter and Escape do nothing on the dashboard, but Enter on a button presses it.
    const int nKey = event.GetKeyCode();
    // Returning without Skip swallows the key before the focused control sees it, so Enter has to
    // be let through for buttons.
    const bool bOnButton = dynamic_cast<wxAnyButton*>(wxWindow::FindFocus()) != nullptr;
    if (nKey == WXK_ESCAPE || ((nKey == WXK_RETURN || nKey == WXK_NUMPAD_ENTER) && !bOnButton))
        return;
    event.Skip();
}
