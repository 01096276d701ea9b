/*
 * Offers a domain's units as a two-column list and returns the distinguished name of the one
 * chosen row. ShowModal binds and lists the domain, fills the rows through ShowUnits and then runs
 * the dialog; OnOK copies the second column of the selected row into selectedOUDN. SetDomain has
 * to be called before ShowModal.
 */
#include "TorvikQuellbrook/pickers/CSelOUs.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/stattext.h>

#include "core/directory/OUListings.h"
#include "TorvikQuellbrook/pickers/PickerShared.h"
#include "core/settings/DomainFolder.h"
#include "TorvikQuellbrook/controls/CGenericListCtrl.h"
#include "TorvikQuellbrook/controls/TqbMessageBox.h"

// Cancel has no handler here: wxDialog itself ends the dialog with wxID_CANCEL, and selectedOUDN
// is not touched.
wxBEGIN_EVENT_TABLE(CSelOUs, wxDialog)
    EVT_BUTTON(wxID_OK, CSelOUs::OnOK)
    EVT_PAINT(CSelOUs::OnPaint)
wxEND_EVENT_TABLE()

CSelOUs::CSelOUs(wxWindow* pParent)
    : FittedDialog(pParent, wxID_ANY, "All OUs", wxDefaultPosition, wxDefaultSize, wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX)
{
    SetBackgroundColour(*wxWHITE);
    auto* pInstruction =
        new wxStaticText(this, IDC_SELOUS_INSTRUCTION, "Please select OU where inactive account will be moved.");
    StyleInstruction(*pInstruction);
    ouList = new CGenericListCtrl(this, IDC_SELOUS_LIST, wxDefaultPosition, wxDefaultSize,
                                  wxLC_REPORT | wxLC_SINGLE_SEL | wxLC_HRULES | wxLC_VRULES | wxBORDER_SUNKEN);
    auto* pOk = new wxButton(this, wxID_OK, "OK");
    auto* pCancel = new wxButton(this, wxID_CANCEL, "Cancel");
    pOk->SetDefault();
    LayOutListPicker(*this, *pInstruction, *ouList, wxSize(560, 340), *pOk, *pCancel);

    ouList->AppendColumn("OU Name", wxLIST_FORMAT_LEFT, 250);
    // This is column 1, the one OnOK reads the result from; moving it means changing OnOK and
    // ShowUnits too.
    ouList->AppendColumn("OU Distinguished Name", wxLIST_FORMAT_LEFT, 392);
    // The rows keep the directory's order.
    ouList->m_nExcludedSortColumn = CGenericListCtrl::kSortOff;
}

void CSelOUs::SetDomain(const wxString& strFolder, const wxString& strName)
{
    m_strDomainFolder = strFolder;
    m_strDomainName = strName;
}

int CSelOUs::ShowModal()
{
    const PickerListing<CDomainOUsList> found =
        BindAndListPickerDomain<CDomainOUsList>(this, DomainFolder(), PickerBindFailure::EditSettings, &LoadOUList);
    // Cancel is tested before the bind result, so that a cancelled wait gives wxID_CANCEL and not
    // the wxID_OK of a failed bind.
    if (found.m_bCancelled)
        return wxID_CANCEL;
    if (!found.m_bind.m_bBound)
        return wxID_OK;
    ouList->DeleteAllItems();
    // A listing that fails after the bind leaves the list empty; OK then asks for a row.
    if (found.m_bListed)
        ShowUnits(found.m_items);
    return FittedDialog::ShowModal();
}

wxString CSelOUs::DomainFolder() const
{
    return m_strDomainFolder.empty() ? ResolveDomainFolder(m_strDomainName) : m_strDomainFolder;
}

void CSelOUs::ShowUnits(const CDomainOUsList& units)
{
    for (const CDomainOUsData& unit : units)
    {
        // Inserting at the current count appends the row; the index that comes back places the
        // second column in the same row.
        const long nRow = ouList->InsertItem(ouList->GetItemCount(), unit.name);
        ouList->SetItem(nRow, 1, unit.distinguishedName);
    }
    WidenColumnsToTheirNames();
}

void CSelOUs::WidenColumnsToTheirNames()
{
    // A unit is picked by its names: each column as wide as its longest, never narrower than it was
    // made; the list scrolls sideways where they are wider than the dialog.
    for (int nColumn = 0; nColumn < ouList->GetColumnCount(); ++nColumn)
    {
        // This is the width the column has now, so a second showing starts from the widened one
        // and never shrinks it. With 250 now and a longest text of 300 the column becomes 316;
        // with a longest text of 100, 116 is less than 250 and 250 stays.
        const int nMade = ouList->GetColumnWidth(nColumn);
        int nWidest = 0;
        for (long nRow = 0; nRow < ouList->GetItemCount(); ++nRow)
            nWidest = std::max(nWidest, ouList->GetTextExtent(ouList->GetItemText(nRow, nColumn)).x);
        // The cell's own margins on either side of its text.
        ouList->SetColumnWidth(nColumn, std::max(nMade, nWidest + 16));
    }
}

void CSelOUs::OnOK(wxCommandEvent&)
{
    // The search starts before the first row and gives -1 when none is selected; the dialog then
    // stays open with selectedOUDN unchanged.
    const long nRow = ouList->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    if (nRow < 0)
    {
        TqbMessageBox(SELECT_OU_TEXT, wxOK, this);
        return;
    }
    selectedOUDN = ouList->GetItemText(nRow, 1);
    EndModal(wxID_OK);
}

void CSelOUs::OnPaint(wxPaintEvent&)
{
    PaintPickerBand(*this, PICKER_BAND_ROWS);
}
