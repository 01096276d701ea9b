#pragma once
#include <memory>
#include <vector>

#include <wx/font.h>
#include <wx/stattext.h>
#include <wx/wizard.h>

/// A step label of a wizard page header.
struct CPropertyPageLable
{
    wxFont m_font;
    wxString m_strText;
    wxStaticText* m_pStatic = nullptr;
};

/// Base of the schedule wizard's pages: in place of the wizard's own header, a band across the top
/// with a black rule as its last row, a title and a subtitle on it, and optionally a small picture
/// left of a chosen control. A derived page sets the members below, then calls CreateHeaderLabels.
class CPropertyPageExGen : public wxWizardPageSimple
{
public:
    static constexpr int kTitleId = 20;
    static constexpr int kSubtitleId = 21;

    explicit CPropertyPageExGen(wxWizard* pSheet);
    CPropertyPageExGen(const CPropertyPageExGen&) = delete;
    CPropertyPageExGen& operator=(const CPropertyPageExGen&) = delete;

    /// Creates the title static and, when that succeeded, the subtitle static, across the sheet's
    /// client width less 5 pixels each side (the page's, when the page is narrower); they follow the
    /// page's width when it changes.
    void CreateHeaderLabels();
    /// One static per step label; the wizard gives its pages none.
    void CreateStepLabels();
    /// Paints the band, its rule and the picture.
    void DrawHeader(wxDC& dc) const;

    /// The control the picture is drawn left of; none draws no picture.
    wxWindow* m_pPictureAnchor = nullptr;
    int m_nHeaderHeight = 60;
    wxColour m_clrHeader = *wxWHITE;
    wxString m_strTitle;
    /// In tenths of a point.
    int m_nTitlePointSize = 120;
    /// A face name; a trailing " Bold" asks for the bold weight of the face before it.
    wxString m_strTitleFace = "Verdana Bold";
    wxString m_strSubtitle;
    /// Shown in the sheet's caption while the page is shown.
    wxString m_strPageTitle;
    std::vector<CPropertyPageLable> m_stepLabels;

    wxStaticText* GetSubtitleStatic() const { return m_pSubtitle; }

private:
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    int HeaderLabelWidth() const;

    wxFont m_fontTitle;
    wxFont m_fontSubtitle;
    wxStaticText* m_pTitle = nullptr;
    wxStaticText* m_pSubtitle = nullptr;
};
