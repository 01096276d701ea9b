#pragma once
#include <wx/control.h>

/// A static text line painted in its own colours without flicker (the pages' red warning line).
/// Alignment comes from the style: wxALIGN_CENTRE_HORIZONTAL and wxALIGN_RIGHT wrap words; left
/// text wraps unless m_bWordWrap is off. With m_bCentreImage a one-line text is also centred vertically.
class CLabel : public wxControl
{
public:
    CLabel() = default;
    CLabel(wxWindow* pParent, wxWindowID nId, const wxString& strText, const wxPoint& pos = wxDefaultPosition,
           const wxSize& size = wxDefaultSize, long nStyle = 0);
    CLabel(const CLabel&) = delete;
    CLabel& operator=(const CLabel&) = delete;

    bool Create(wxWindow* pParent, wxWindowID nId, const wxString& strText, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long nStyle = 0);

    /// The background behind the text; until set, the dialog face colour of the current theme.
    CLabel& SetBkColor(const wxColour& colour);
    CLabel& SetTextColor(const wxColour& colour);

    void SetLabel(const wxString& strText) override;
    /// A label is no stop of Tab: it takes no keys and shows no focus.
    bool AcceptsFocus() const override { return false; }

    /// Paints the label into dc as it appears on screen.
    void Paint(wxDC& dc);

    /// Left text wraps at word ends when set.
    bool m_bWordWrap = true;
    /// A one-line text (no CR LF pair) is centred both ways.
    bool m_bCentreImage = false;

    wxColour GetTextColor() const { return m_clrText; }
    /// The colour the background is painted in now.
    wxColour GetPaintedBkColor() const { return m_clrBackground.IsOk() ? m_clrBackground : m_clrFace; }

protected:
    wxSize DoGetBestClientSize() const override;

private:
    void Repaint();
    void OnPaint(wxPaintEvent& event);
    void OnSysColourChanged(wxSysColourChangedEvent& event);

    wxColour m_clrText;
    wxColour m_clrFace;
    wxColour m_clrBackground;
};
