#pragma once
#include <wx/bmpbuttn.h>
#include <wx/panel.h>
#include <wx/statbmp.h>
#include <wx/textctrl.h>

/// The search box of a report grid column: a search picture, the text with a grey prompt while it
/// is empty, and a clear picture that empties it. Its text changes reach the parent as wxEVT_TEXT
/// events whose object is this box.
class CGenericBCGPEdit : public wxPanel
{
public:
    CGenericBCGPEdit(wxWindow* pParent, int nColumn, const wxString& strPrompt);
    CGenericBCGPEdit(const CGenericBCGPEdit&) = delete;
    CGenericBCGPEdit& operator=(const CGenericBCGPEdit&) = delete;

    /// Full-colour pictures from 16 bits per pixel on; below, one picture of fewer colours for both.
    static bool UsesFullColourPictures(int nDisplayDepth) { return nDisplayDepth >= 16; }

    int GetColumn() const { return m_nColumn; }
    wxString GetValue() const { return m_pText->GetValue(); }
    void SetValue(const wxString& strText) { m_pText->SetValue(strText); }
    wxTextCtrl* GetTextCtrl() const { return m_pText; }
    const wxBitmap& GetSearchPicture() const { return m_bmpSearch; }
    const wxBitmap& GetClearPicture() const { return m_bmpClear; }
    /// Whether the clear picture is shown (only while there is text to clear).
    bool IsClearShown() const { return m_pClear->IsShown(); }
    /// Pixels between the box's left edge and its text.
    void SetLeftMargin(int nPixels);

private:
    void OnText(wxCommandEvent& event);
    void OnClear(wxCommandEvent& event);

    int m_nColumn;
    wxBitmap m_bmpSearch;
    wxBitmap m_bmpClear;
    wxStaticBitmap* m_pSearch = nullptr;
    wxTextCtrl* m_pText = nullptr;
    wxBitmapButton* m_pClear = nullptr;
};
