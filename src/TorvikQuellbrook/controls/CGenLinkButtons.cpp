/*
 * Draws a text as a link and reports its activation to a window the owner names. Mouse events only
 * change the hover and pressed flags and ask for a repaint, until a release over a pressed link
 * calls Click; Return calls it directly. Click posts its message instead of calling the owner.
 * Paint works from the same flags and from TextOffset, which the best size uses too, so measuring
 * and drawing agree.
 */
#include "TorvikQuellbrook/controls/CGenLinkButtons.h"

#include <wx/artprov.h>
#include <wx/dcbuffer.h>
#include <wx/renderer.h>
#include <wx/settings.h>

#include "TorvikQuellbrook/controls/PrivateMessages.h"

namespace
{
const wxColour kLinkColour(0, 102, 204);
const wxColour kHoverColour(0, 51, 153);
}

wxBEGIN_EVENT_TABLE(CGenLinkButtons, wxControl)
    EVT_PAINT(CGenLinkButtons::OnPaint)
    EVT_ENTER_WINDOW(CGenLinkButtons::OnMouse)
    EVT_LEAVE_WINDOW(CGenLinkButtons::OnMouse)
    EVT_LEFT_DOWN(CGenLinkButtons::OnMouse)
    EVT_LEFT_UP(CGenLinkButtons::OnMouse)
    EVT_KEY_DOWN(CGenLinkButtons::OnKeyDown)
    EVT_SET_FOCUS(CGenLinkButtons::OnFocus)
    EVT_KILL_FOCUS(CGenLinkButtons::OnFocus)
wxEND_EVENT_TABLE()

CGenLinkButtons::CGenLinkButtons(wxWindow* pParent, wxWindowID nId, const wxString& strText, const wxPoint& pos,
                                 const wxSize& size)
{
    Create(pParent, nId, strText, pos, size);
}

bool CGenLinkButtons::Create(wxWindow* pParent, wxWindowID nId, const wxString& strText, const wxPoint& pos,
                             const wxSize& size)
{
    // wxWANTS_CHARS lets Return reach OnKeyDown; otherwise a dialog may take it for its default
    // button.
    if (!wxControl::Create(pParent, nId, pos, size, wxBORDER_NONE | wxWANTS_CHARS))
        return false;
    SetLabel(strText);
    // wxAutoBufferedPaintDC needs this style; the background is then cleared in Paint alone.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetCursor(wxCursor(wxCURSOR_HAND));
    return true;
}

void CGenLinkButtons::SetBitmap(const wxBitmap& bitmap)
{
    m_picture = bitmap;
    // A picture moves the text from 0 to 22 pixels, so a cached best size would be too narrow.
    InvalidateBestSize();
    Refresh();
}

void CGenLinkButtons::LoadImageStrip()
{
    SetBitmap(wxArtProvider::GetBitmap(wxART_HELP, wxART_MENU, wxSize(16, 16)));
}

void CGenLinkButtons::Click()
{
    m_bHover = m_bPressed = false;
    Refresh();
    // Repaints at once, so the link already looks released before the receiver handles the
    // message.
    Update();
    if (m_nNotifying && m_pNotifyWindow)
        PostPrivateMessage(m_pNotifyWindow, WM_GENLINK_CLICKED, static_cast<wxUIntPtr>(GetId()));
}

wxSize CGenLinkButtons::DoGetBestClientSize() const
{
    wxClientDC dc(const_cast<CGenLinkButtons*>(this));
    dc.SetFont(GetFont());
    const wxSize text = dc.GetTextExtent(GetLabel());
    // A text 60 by 13 pixels needs 62 by 15 alone, and 84 by 18 with a picture: 60 + 22 + 2 wide,
    // 16 + 2 high.
    return wxSize(text.x + TextOffset() + 2, std::max(text.y, HasPicture() ? 16 : 0) + 2);
}

void CGenLinkButtons::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    Paint(dc);
}

void CGenLinkButtons::Paint(wxDC& dc)
{
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    wxFont font = GetFont();
    if (m_bHover || m_bPressed)
        font.SetUnderlined(true);
    dc.SetFont(font);
    // The inactive colour wins over hovering, though the underline still appears.
    dc.SetTextForeground(!m_nNotifying ? m_clrInactiveText : (m_bHover || m_bPressed) ? kHoverColour : kLinkColour);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc.DrawText(GetLabel(), TextOffset(), 1);
    if (HasPicture())
        dc.DrawBitmap(m_picture, 0, 0, true);
    // A person working the keys sees where they are, as on the buttons.
    if (HasFocus())
        wxRendererNative::Get().DrawFocusRect(this, dc, wxRect(GetClientSize()));
}

void CGenLinkButtons::OnFocus(wxFocusEvent& event)
{
    Refresh();
    event.Skip();
}

void CGenLinkButtons::OnMouse(wxMouseEvent& event)
{
    // Leaving drops the pressed flag, so a press dragged off the link and released elsewhere, or
    // brought back first, does not click.
    if (event.Entering())
        m_bHover = true;
    else if (event.Leaving())
        m_bHover = m_bPressed = false;
    else if (event.LeftDown())
        m_bPressed = true;
    else if (event.LeftUp() && m_bPressed)
    {
        Click();
        return;
    }
    Refresh();
}

void CGenLinkButtons::OnKeyDown(wxKeyEvent& event)
{
    if (event.GetKeyCode() == WXK_RETURN || event.GetKeyCode() == WXK_NUMPAD_ENTER)
    {
        Click();
        return;
    }
    event.Skip();
}
