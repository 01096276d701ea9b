/*
 * Shows a domain's organisational units in a two-column list and hands back the distinguished name
 * of the chosen one in selectedOUDN. The caller names the domain with SetDomain before ShowModal,
 * which binds the domain and fills the list before anything appears. OK closes the dialog only
 * when a row is selected.
 */
#include "TorvikQuellbrook/directory/windows/CSelOUs.h"

#include <wx/button.h>
#include <wx/statline.h>
#include <wx/stattext.h>

#include "TorvikQuellbrook/directory/OUListings.h"
#include "TorvikQuellbrook/directory/windows/PickerShared.h"
#include "TorvikQuellbrook/settings/DomainFolder.h"
#include "TorvikQuellbrook/shell/windows/CGenericListCtrl.h"
#include "TorvikQuellbrook/shell/windows/TqbMessageBox.h"

wxBEGIN_EVENT_TABLE(CSelOUs, wxDialog)
    EVT_BUTTON(wxID_OK, CSelOUs::OnOK)
    EVT_PAINT(CSelOUs::OnPaint)
wxEND_EVENT_TABLE()

CSelOUs::CSelOUs(wxWindow* pParent)
    : FittedDialog(pParent, wxID_ANY, "All OUs", wxDefaultPosition, wxDefaultSize, wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX)
{
    SetBackgroundColour(*wxWHITE);
    SetClientSize(ConvertDialogToPixels(wxSize(359, 313)));
    // Positions and sizes are given in dialog units, which follow the dialog's font; these two
    // helpers turn them into pixels.
    const auto at = [this](int x, int y) { return ConvertDialogToPixels(wxPoint(x, y)); };
    const auto size = [this](int w, int h) { return ConvertDialogToPixels(wxSize(w, h)); };

    auto* pInstruction = new wxStaticText(this, IDC_SELOUS_INSTRUCTION,
                                          "Please select OU where inactive account will be moved.", at(11, 7),
                                          size(341, 17), wxST_NO_AUTORESIZE);
    StyleInstruction(*pInstruction);
    ouList = new CGenericListCtrl(this, IDC_SELOUS_LIST, at(0, 51), size(359, 217),
                                  wxLC_REPORT | wxLC_SINGLE_SEL | wxLC_HRULES | wxLC_VRULES | wxBORDER_SUNKEN);
    new wxStaticLine(this, wxID_ANY, at(0, 283), size(359, 1));
    auto* pOk = new wxButton(this, wxID_OK, "OK", at(141, 290), size(37, 14));
    new wxButton(this, wxID_CANCEL, "Cancel", at(181, 290), size(37, 14));
    pOk->SetDefault();

    // Column widths are in pixels, unlike the control positions above.
    ouList->AppendColumn("OU Name", wxLIST_FORMAT_LEFT, 250);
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
    // Without a bound domain the dialog is not shown, and selectedOUDN keeps the value it had.
    if (!FillOUList())
        return wxID_OK;
    return FittedDialog::ShowModal();
}

bool CSelOUs::FillOUList()
{
    // A folder given to SetDomain wins; the domain name is looked up only when the folder is
    // empty.
    const wxString strFolder = m_strDomainFolder.empty() ? ResolveDomainFolder(m_strDomainName) : m_strDomainFolder;
    ConnectionSettings settings;
    if (!BindPickerDomain(this, strFolder, PickerBindFailure::EditSettings, settings))
        return false;
    // Clearing comes after the bind, so a failed bind leaves earlier rows alone and a repeated
    // fill does not double them.
    ouList->DeleteAllItems();
    CDomainOUsList units;
    // A listing that fails after the bind leaves the list empty; OK then asks for a row.
    if (!LoadOUList(units, settings.m_account))
        return true;
    for (const CDomainOUsData& unit : units)
    {
        // Inserting at the current count appends, and the returned index is the row that gets its
        // second column.
        const long nRow = ouList->InsertItem(ouList->GetItemCount(), unit.name);
        ouList->SetItem(nRow, 1, unit.distinguishedName);
    }
    return true;
}

void CSelOUs::OnOK(wxCommandEvent&)
{
    const long nRow = ouList->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    if (nRow < 0)
    {
        TqbMessageBox(SELECT_OU_TEXT, wxOK, this);
        // Returning without EndModal keeps the dialog open for another try.
        return;
    }
    // Column 1 is the distinguished name. It is taken instead of the shown name because units in
    // different branches may share a name.
    selectedOUDN = ouList->GetItemText(nRow, 1);
    EndModal(wxID_OK);
}

void CSelOUs::OnPaint(wxPaintEvent&)
{
    PaintPickerBand(*this, 60);
}
