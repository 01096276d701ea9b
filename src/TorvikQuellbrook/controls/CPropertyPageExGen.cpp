/*
 * Paints a wizard page's header band and lays the title and subtitle over it as child statics. The
 * labels take their fonts and colours from the members once, when created, whereas the band and
 * the picture are drawn from the current members at each paint. OnSize refits both labels to the
 * page and reads the subtitle's text again.
 */
#include "TorvikQuellbrook/controls/CPropertyPageExGen.h"

#include <wx/artprov.h>
#include <wx/dcclient.h>
#include <wx/sizer.h>

#include "TorvikQuellbrook/controls/MaskBitmap.h"

namespace
{
constexpr int kLabelMargin = 5;
constexpr int kTitleTop = 8;
constexpr int kTitleBottom = 33;
// The subtitle sits under the title, inside the band.
constexpr int kSubtitleBottom = 57;

wxFont TitleFont(const wxString& strFace, int nTenthsOfPoint)
{
    // 120 tenths give 12 points.
    wxFontInfo info(nTenthsOfPoint / 10.0);
    wxString strName = strFace;
    // On a match the suffix is cut from strName: "Verdana Bold" becomes the face "Verdana" in
    // bold; other names pass unchanged.
    if (strName.EndsWith(" Bold", &strName))
        info.Bold();
    return wxFont(info.FaceName(strName));
}
}

CPropertyPageExGen::CPropertyPageExGen(wxWizard* pSheet) : wxWizardPageSimple(pSheet)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &CPropertyPageExGen::OnPaint, this);
    Bind(wxEVT_SIZE, &CPropertyPageExGen::OnSize, this);
}

int CPropertyPageExGen::HeaderLabelWidth() const
{
    // With a sheet 500 wide and a page 480 wide the labels get 470. A page of 10 pixels or less,
    // as before its first layout, is passed over for the sheet's width.
    const wxWindow* pSheet = GetParent() ? GetParent() : this;
    int nWidth = pSheet->GetClientSize().GetWidth();
    // The page sits inside the sheet's borders: a label as wide as the sheet would reach past it.
    if (const int nPage = GetClientSize().GetWidth(); nPage > 2 * kLabelMargin && nPage < nWidth)
        nWidth = nPage;
    return nWidth - 2 * kLabelMargin;
}

void CPropertyPageExGen::OnSize(wxSizeEvent& event)
{
    event.Skip();
    // Size events can arrive before CreateHeaderLabels has run.
    if (!m_pTitle || !m_pSubtitle)
        return;
    const int nWidth = HeaderLabelWidth();
    if (nWidth == m_pTitle->GetSize().GetWidth())
        return;
    m_pTitle->SetSize(nWidth, -1);
    // Wrap puts line breaks into the label itself, so the unbroken text is restored first;
    // otherwise the breaks for the old width would remain.
    m_pSubtitle->SetLabel(m_strSubtitle);
    m_pSubtitle->SetSize(nWidth, -1);
    m_pSubtitle->Wrap(nWidth);
}

void CPropertyPageExGen::CreateHeaderLabels()
{
    const int nWidth = HeaderLabelWidth();
    auto makeLabel = [&](int nId, const wxString& strText, long nStyle, int nTop, int nBottom) {
        // Without wxST_NO_AUTORESIZE a new text or font would resize the label to its text, and
        // OnSize compares the title's width with the wanted one.
        auto* pLabel = new wxStaticText(this, nId, strText, wxPoint(kLabelMargin, nTop),
                                        wxSize(nWidth, nBottom - nTop), wxALIGN_LEFT | nStyle);
        pLabel->SetBackgroundColour(m_clrHeader);
        pLabel->SetForegroundColour(*wxBLACK);
        pLabel->Show();
        return pLabel;
    };
    m_pTitle = makeLabel(kTitleId, m_strTitle, wxST_NO_AUTORESIZE, kTitleTop, kTitleBottom);
    m_fontTitle = TitleFont(m_strTitleFace, m_nTitlePointSize);
    m_pTitle->SetFont(m_fontTitle);
    m_pSubtitle = makeLabel(kSubtitleId, m_strSubtitle, wxST_NO_AUTORESIZE, kTitleBottom, kSubtitleBottom);
    m_pSubtitle->Wrap(nWidth);
    m_fontSubtitle = wxFont(wxFontInfo(8).FaceName("MS Sans Serif"));
    m_pSubtitle->SetFont(m_fontSubtitle);
}

void CPropertyPageExGen::CreateStepLabels()
{
    // Taken by reference, so that the pointer to the new static stays in m_stepLabels; the page
    // owns the static as its parent.
    for (CPropertyPageLable& label : m_stepLabels)
    {
        label.m_pStatic = new wxStaticText(this, wxID_ANY, label.m_strText);
        if (label.m_font.IsOk())
            label.m_pStatic->SetFont(label.m_font);
    }
}

void CPropertyPageExGen::DrawHeader(wxDC& dc) const
{
    const int nWidth = GetClientSize().GetWidth();
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(m_clrHeader));
    dc.DrawRectangle(0, 0, nWidth, m_nHeaderHeight);
    dc.SetBrush(*wxBLACK_BRUSH);
    dc.DrawRectangle(0, m_nHeaderHeight - 1, nWidth, 1);
    if (m_pPictureAnchor)
    {
        wxBitmap picture = wxArtProvider::GetBitmap(wxART_GO_FORWARD, wxART_OTHER, wxSize(16, 16));
        if (!picture.IsOk())
            return;
        wxBitmap mask;
        CreateMaskBitmap(mask, picture, wxColour(250, 250, 250));
        // The position is relative to the anchor's parent, so the anchor must be a direct child of
        // this page. A picture 16 wide, starting 20 to the left, leaves a gap of 4.
        const wxPoint at = m_pPictureAnchor->GetPosition();
        DrawTransparentBitmap(dc, at.x - 20, at.y, picture.GetWidth(), picture.GetHeight(), picture, mask);
    }
}

void CPropertyPageExGen::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    // The paint background style leaves the erasing to this handler, so the page is cleared before
    // the band is drawn.
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    DrawHeader(dc);
}
