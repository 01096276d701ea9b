/*
 * A filter box for one grid column: a magnifier, a text field and a clear button in a row. Typing
 * and clearing both end in OnText, which shows or hides the button and sends the parent a text
 * event in the box's own name.
 */
#include "TorvikQuellbrook/controls/CGenericBCGPEdit.h"

#include <wx/artprov.h>
#include <wx/gdicmn.h>
#include <wx/sizer.h>

namespace
{
const wxSize kPictureSize(16, 16);
}

CGenericBCGPEdit::CGenericBCGPEdit(wxWindow* pParent, int nColumn, const wxString& strPrompt)
    : wxPanel(pParent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE | wxTAB_TRAVERSAL),
      m_nColumn(nColumn)
{
    if (UsesFullColourPictures(wxDisplayDepth()))
    {
        m_bmpSearch = wxArtProvider::GetBitmap(wxART_FIND, wxART_MENU, kPictureSize);
        m_bmpClear = wxArtProvider::GetBitmap(wxART_CLOSE, wxART_MENU, kPictureSize);
    }
    else
    {
        // Few colours: a grey magnifier for both, which such displays show without dithering.
        wxImage image = wxArtProvider::GetBitmap(wxART_FIND, wxART_MENU, kPictureSize).ConvertToImage();
        m_bmpSearch = m_bmpClear = wxBitmap(image.ConvertToGreyscale());
    }

    m_pSearch = new wxStaticBitmap(this, wxID_ANY, m_bmpSearch);
    m_pText = new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, wxBORDER_NONE);
    m_pText->SetHint(strPrompt);
    m_pClear = new wxBitmapButton(this, wxID_ANY, m_bmpClear, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE);
    // The field starts empty, so there is nothing to clear yet.
    m_pClear->Hide();

    auto* pSizer = new wxBoxSizer(wxHORIZONTAL);
    pSizer->Add(m_pSearch, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 3);
    pSizer->Add(m_pText, 1, wxALIGN_CENTER_VERTICAL | wxLEFT, 3);
    pSizer->Add(m_pClear, 0, wxALIGN_CENTER_VERTICAL);
    SetSizer(pSizer);

    m_pText->Bind(wxEVT_TEXT, &CGenericBCGPEdit::OnText, this);
    m_pClear->Bind(wxEVT_BUTTON, &CGenericBCGPEdit::OnClear, this);
}

void CGenericBCGPEdit::SetLeftMargin(int nPixels)
{
    // The border is on the left side only, so it is the margin; a negative value counts as 0.
    if (wxSizerItem* pItem = GetSizer()->GetItem(m_pSearch))
        pItem->SetBorder(std::max(0, nPixels));
    Layout();
}

void CGenericBCGPEdit::OnText(wxCommandEvent& event)
{
    const bool bHasText = !m_pText->IsEmpty();
    // Lays out again only when the text turns empty or stops being so, not at each keystroke.
    if (bHasText != m_pClear->IsShown())
    {
        m_pClear->Show(bHasText);
        Layout();
    }
    // Re-sent as the box's own event, so the grid learns the column from the object.
    wxCommandEvent changed(wxEVT_TEXT, GetId());
    changed.SetEventObject(this);
    changed.SetString(event.GetString());
    // The field's own event is not skipped, so it stops here and the parent gets just this one.
    GetParent()->ProcessWindowEvent(changed);
}

void CGenericBCGPEdit::OnClear(wxCommandEvent&)
{
    // Clear raises a text event as typing does, so OnText hides the button and reports the empty
    // filter.
    m_pText->Clear();
    // The clicked button has just been hidden, so the focus goes back to the field for further
    // typing.
    m_pText->SetFocus();
}
