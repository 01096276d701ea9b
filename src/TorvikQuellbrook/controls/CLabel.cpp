/*
 * Draws a text label by itself: the background is filled, alignment and wrapping are chosen from
 * the window style and the two flags, and the text goes on top. The text is kept as the wxControl
 * label, the colours in members. The setters go through Repaint, which asks for the painting at
 * once, while a change to the public flags shows only at the next paint.
 */
#include "TorvikQuellbrook/controls/CLabel.h"

#include <wx/dcbuffer.h>
#include <wx/settings.h>
#include <wx/textwrapper.h>

namespace
{
// Collects the lines a text wraps into.
class CLineWrapper : public wxTextWrapper
{
public:
    wxString m_strText;

protected:
    // Wrap calls this for each finished line and OnNewLine only between lines, so the collected
    // text ends without a break.
    void OnOutputLine(const wxString& strLine) override { m_strText += strLine; }
    void OnNewLine() override { m_strText += '\n'; }
};

wxString ExpandTabs(const wxString& strText)
{
    wxString strExpanded = strText;
    // A tab becomes eight spaces whatever its column; there are no tab stops.
    strExpanded.Replace("\t", wxString(' ', 8));
    return strExpanded;
}
}

CLabel::CLabel(wxWindow* pParent, wxWindowID nId, const wxString& strText, const wxPoint& pos, const wxSize& size,
               long nStyle)
{
    Create(pParent, nId, strText, pos, size, nStyle);
}

bool CLabel::Create(wxWindow* pParent, wxWindowID nId, const wxString& strText, const wxPoint& pos, const wxSize& size,
                    long nStyle)
{
    if (!wxControl::Create(pParent, nId, pos, size, nStyle | wxBORDER_NONE))
        return false;
    m_clrText = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT);
    m_clrFace = wxSystemSettings::GetColour(wxSYS_COLOUR_3DFACE);
    // Keeps wxWidgets from erasing the background first, as wxAutoBufferedPaintDC requires; Paint
    // must therefore fill the whole client area.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    wxControl::SetLabel(strText);
    Bind(wxEVT_PAINT, &CLabel::OnPaint, this);
    Bind(wxEVT_SYS_COLOUR_CHANGED, &CLabel::OnSysColourChanged, this);
    return true;
}

CLabel& CLabel::SetBkColor(const wxColour& colour)
{
    m_clrBackground = colour;
    Repaint();
    return *this;
}

CLabel& CLabel::SetTextColor(const wxColour& colour)
{
    m_clrText = colour;
    Repaint();
    return *this;
}

void CLabel::SetLabel(const wxString& strText)
{
    if (strText == GetLabel())
        return;
    wxControl::SetLabel(strText);
    Repaint();
}

void CLabel::Repaint()
{
    Refresh();
    Update();
    // The parent's background around and behind the label is drawn afresh too.
    if (wxWindow* pParent = GetParent())
    {
        pParent->RefreshRect(GetRect());
        pParent->Update();
    }
}

// Measures the text unwrapped, with tabs expanded as in Paint, so the best width is that of the
// longest line.
wxSize CLabel::DoGetBestClientSize() const
{
    wxClientDC dc(const_cast<CLabel*>(this));
    dc.SetFont(GetFont());
    return dc.GetMultiLineTextExtent(ExpandTabs(GetLabel()));
}

void CLabel::Paint(wxDC& dc)
{
    const wxRect rect(GetClientSize());
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(GetPaintedBkColor()));
    dc.DrawRectangle(rect);
    dc.SetFont(GetFont());
    dc.SetTextForeground(m_clrText);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);

    wxString strText = ExpandTabs(GetLabel());
    int nAlign = wxALIGN_LEFT | wxALIGN_TOP;
    bool bWrap = true;
    if (HasFlag(wxALIGN_CENTRE_HORIZONTAL))
        nAlign = wxALIGN_CENTRE_HORIZONTAL | wxALIGN_TOP;
    else if (HasFlag(wxALIGN_RIGHT))
        nAlign = wxALIGN_RIGHT | wxALIGN_TOP;
    else
        bWrap = m_bWordWrap;
    if (m_bCentreImage)
    {
        // Tested before the pairs are reduced to \n below: "a\r\nb" stays two lines, wrapped and
        // starting at the top, while "a\nb" becomes "a b", centred on one unwrapped line.
        const bool bOneLine = !strText.Contains("\r\n");
        nAlign = wxALIGN_CENTRE_HORIZONTAL | (bOneLine ? wxALIGN_CENTRE_VERTICAL : wxALIGN_TOP);
        bWrap = !bOneLine;
        if (bOneLine)
            strText.Replace("\n", " ");
    }
    strText.Replace("\r\n", "\n");
    if (bWrap)
    {
        CLineWrapper wrapper;
        wrapper.Wrap(this, strText, rect.width);
        strText = wrapper.m_strText;
    }
    dc.DrawLabel(strText, rect, nAlign);
}

void CLabel::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    Paint(dc);
}

void CLabel::OnSysColourChanged(wxSysColourChangedEvent& event)
{
    // Only the face colour is read again: m_clrText may hold a colour from SetTextColor, which a
    // reload would overwrite.
    m_clrFace = wxSystemSettings::GetColour(wxSYS_COLOUR_3DFACE);
    Repaint();
    event.Skip();
}
