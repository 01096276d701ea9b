#pragma once
#include <utility>
#include <vector>

#include <wx/scrolwin.h>

class wxStaticText;

/// Base of the settings pages a sizer lays out inside a domain tab's page host. The page opens at
/// its start; narrower (or, with bVertical, lower) than its content it scrolls with its own bar,
/// shown whenever it is needed, and a control that takes the focus is scrolled into view. Texts handed to WrapToPage wrap to the page's
/// width, so that a long heading does not make the content wider than the page. Scrolling lays the
/// sizer out anew at the scrolled place rather than moving GTK's children, which would move the
/// hidden ones too and have GTK complain of each.
class CSettingsPageWindow : public wxScrolledWindow
{
public:
    CSettingsPageWindow() = default;
    CSettingsPageWindow(wxWindow* pParent, bool bVertical) { CreatePage(pParent, bVertical); }
    CSettingsPageWindow(const CSettingsPageWindow&) = delete;
    CSettingsPageWindow& operator=(const CSettingsPageWindow&) = delete;

    /// Creates the page as a child of pParent, white, scrolling sideways and, with bVertical, up
    /// and down.
    bool CreatePage(wxWindow* pParent, bool bVertical, wxWindowID nId = wxID_ANY);

    /// The content's size: at least the page's, wider when the sizer needs more; as high as the
    /// page unless the page scrolls up and down.
    wxSize GetBestVirtualSize() const override;
    /// Wraps and narrows for the page's width first (see WrapToPage, ShrinkToPage).
    bool Layout() override;

protected:
    /// Wraps the text anew at each width of the page, nMargin less than the page's width (the
    /// space the sizer leaves beside it), and never narrower than nLeast.
    void WrapToPage(wxStaticText* pText, int nMargin, int nLeast = 150);
    /// Wraps the text at nWidth only while the content, every such text whole, is wider than the
    /// page: a column of labels that gives the fields beside it their room on a narrow page.
    void WrapWhenNarrow(wxStaticText* pText, int nWidth);
    /// Decides the wrapping anew and lays the page out: the content's width changed at the same
    /// width of the page (a list grew).
    void RewrapToPage();
    /// Lets the field give up width, down to nLeast, when the content is wider than the page: the
    /// fields so handed give up the same amount, so that one column of them stays straight. A wide
    /// page shows them as made.
    void ShrinkToPage(wxWindow* pField, int nLeast = 150);

private:
    /// Wraps the texts for a new width and narrows the fields the content needs narrowed; true when
    /// anything changed.
    bool FitToWidth();
    void ScrollWindow(int dx, int dy, const wxRect* pRect = nullptr) override;

    struct Wrapped
    {
        wxStaticText* m_pText;
        wxString m_strText; ///< as made, before any wrapping
        int m_nMargin;
        int m_nLeast;
        bool m_bWhenNarrow; ///< wrapped at m_nLeast, and only while the content is too wide
    };
    std::vector<Wrapped> m_wrapped;
    struct Shrunk
    {
        wxWindow* m_pField;
        wxSize m_made; ///< its least size as made
        int m_nLeast;
    };
    std::vector<Shrunk> m_shrunk;
    int m_nWrappedWidth = -1;
    /// Made by CreatePage; a form made otherwise (a dialog's) is a plain scrolled window.
    bool m_bPage = false;
    bool m_bVertical = false;
    bool m_bFitting = false;
};
