#pragma once
#include <wx/bitmap.h>
#include <wx/control.h>

/// The pages' link button: a text drawn as a link with an optional 16-pixel picture on its left.
/// A click (or Return while it has the focus) posts WM_GENLINK_CLICKED with the control's id to
/// the window its owner names. While it has the keyboard's focus it is drawn framed.
class CGenLinkButtons : public wxControl
{
public:
    CGenLinkButtons() = default;
    CGenLinkButtons(wxWindow* pParent, wxWindowID nId, const wxString& strText, const wxPoint& pos = wxDefaultPosition,
                    const wxSize& size = wxDefaultSize);
    CGenLinkButtons(const CGenLinkButtons&) = delete;
    CGenLinkButtons& operator=(const CGenLinkButtons&) = delete;

    bool Create(wxWindow* pParent, wxWindowID nId, const wxString& strText, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize);

    /// Uses a bitmap as the picture; an invalid one leaves the link without a picture.
    void SetBitmap(const wxBitmap& bitmap);
    /// Uses the help picture of the image strip.
    void LoadImageStrip();
    /// Acts as a click: posts the message when notifying and a window to notify is set.
    void Click();

    /// Nonzero: clicks are reported and the link colours are used.
    int m_nNotifying = 1;
    /// Text colour while not notifying.
    wxColour m_clrInactiveText = wxColour(125, 125, 125);
    /// Receiver of WM_GENLINK_CLICKED; set by the owner, normally to itself.
    wxWindow* m_pNotifyWindow = nullptr;

    /// Paints the link into dc as it appears on screen.
    void Paint(wxDC& dc);

    bool HasPicture() const { return m_picture.IsOk(); }
    /// Where the text starts: right of the picture when there is one.
    int TextOffset() const { return HasPicture() ? 22 : 0; }

protected:
    wxSize DoGetBestClientSize() const override;

private:
    void OnPaint(wxPaintEvent& event);
    void OnMouse(wxMouseEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnFocus(wxFocusEvent& event);

    wxBitmap m_picture;
    bool m_bHover = false;
    bool m_bPressed = false;

    wxDECLARE_EVENT_TABLE();
};
