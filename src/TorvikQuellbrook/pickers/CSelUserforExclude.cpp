/*
 * Moves account names between a list of the domain's accounts and a list of excluded ones, and
 * stores the result as one text. ShowModal splits excludedAccountsText into the right list, then
 * binds the domain and fills the left list with the accounts not yet excluded. The arrow buttons
 * move rows across, keeping both lists sorted, and OnOK joins the right list back into the text.
 * SetDomain and excludedAccountsText have to be set before ShowModal.
 */
#include "TorvikQuellbrook/pickers/CSelUserforExclude.h"

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/dcmemory.h>
#include <wx/statline.h>
#include <wx/stattext.h>

#include "core/directory/ExclusionList.h"
#include "core/directory/OUListings.h"
#include "TorvikQuellbrook/pickers/PickerShared.h"
#include "core/settings/DomainFolder.h"
#include "TorvikQuellbrook/controls/CGenericListCtrl.h"
#include "core/reports/CSortableStringArray.h"
#include "TorvikQuellbrook/controls/TqbMessageBox.h"

namespace
{
// A green arrow, 24 x 20 pixels, pointing right or left.
wxBitmap ArrowBitmap(bool bRight)
{
    wxBitmap bitmap(24, 20);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    const wxColour green(0, 153, 0);
    dc.SetPen(wxPen(green));
    dc.SetBrush(wxBrush(green));
    const wxPoint right[] = {{3, 7}, {13, 7}, {13, 2}, {21, 10}, {13, 18}, {13, 13}, {3, 13}};
    wxPoint points[WXSIZEOF(right)];
    // The left arrow is the right one mirrored across the 24 pixel width, whose last column is 23:
    // the tip at x = 21 lands on x = 2 and the tail at x = 3 on x = 20.
    for (size_t i = 0; i < WXSIZEOF(right); ++i)
        points[i] = bRight ? right[i] : wxPoint(23 - right[i].x, right[i].y);
    dc.DrawPolygon(WXSIZEOF(points), points);
    // The bitmap has to be released from the device context before it is handed out and used
    // elsewhere.
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

std::vector<long> SelectedRows(const CGenericListCtrl& list)
{
    // Each search starts after the row found last, so the indexes come out in ascending order,
    // which DeleteRows depends on.
    std::vector<long> rows;
    for (long nRow = list.GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); nRow >= 0;
         nRow = list.GetNextItem(nRow, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
        rows.push_back(nRow);
    return rows;
}

// The lists keep their rows sorted by text, case-blind; a text goes after the rows equal to it.
void InsertSorted(CGenericListCtrl& list, const wxString& strText)
{
    // A binary search for the first row greater than the text. Adding "BOB" to "adam", "bob",
    // "carl" compares with row 1, which is equal, so nLow becomes 2; row 2 is greater, so nHigh
    // becomes 2, and "BOB" goes in after "bob". The list must already be in this order, or the
    // place found is wrong.
    const std::wstring strKey = CaseBlindKey(strText);
    long nLow = 0, nHigh = list.GetItemCount();
    while (nLow < nHigh)
    {
        const long nMid = (nLow + nHigh) / 2;
        if (CompareUtf16(std::wstring_view(CaseBlindKey(list.GetItemText(nMid))), std::wstring_view(strKey)) <= 0)
            nLow = nMid + 1;
        else
            nHigh = nMid;
    }
    list.InsertItem(nLow, strText);
}

void DeleteRows(CGenericListCtrl& list, const std::vector<long>& rows)
{
    // Deleting from the highest index down keeps the remaining indexes right: with rows 1 and 3,
    // deleting 1 first would turn row 3 into row 2.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        list.DeleteItem(*it);
}
}

wxBEGIN_EVENT_TABLE(CSelUserforExclude, wxDialog)
    EVT_BUTTON(wxID_OK, CSelUserforExclude::OnOK)
    EVT_BUTTON(IDC_EXCLUDE_ADD, CSelUserforExclude::OnAddAccounts)
    EVT_BUTTON(IDC_EXCLUDE_REMOVE, CSelUserforExclude::OnRemoveAccounts)
    EVT_PAINT(CSelUserforExclude::OnPaint)
wxEND_EVENT_TABLE()

CSelUserforExclude::CSelUserforExclude(wxWindow* pParent)
    : FittedDialog(pParent, wxID_ANY, "Exclude Accounts", wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX)
{
    SetBackgroundColour(*wxWHITE);
    SetClientSize(ConvertDialogToPixels(wxSize(321, 270)));
    // Positions and sizes are given in dialog units, which follow the dialog's font, so the
    // controls keep their proportions when the font changes.
    const auto at = [this](int x, int y) { return ConvertDialogToPixels(wxPoint(x, y)); };
    const auto size = [this](int w, int h) { return ConvertDialogToPixels(wxSize(w, h)); };

    auto* pInstruction = new wxStaticText(this, IDC_EXCLUDE_INSTRUCTION,
                                          "Please select the accounts on which actions will not be performed.",
                                          at(11, 7), size(295, 15), wxST_NO_AUTORESIZE);
    StyleInstruction(*pInstruction);
    // Without wxLC_SINGLE_SEL several rows can be selected, so the arrow buttons work on sets of
    // rows.
    const long nListStyle = wxLC_REPORT | wxBORDER_SUNKEN;
    allAccountsList = new CGenericListCtrl(this, IDC_EXCLUDE_ALL_ACCOUNTS, at(14, 52), size(126, 180), nListStyle);
    new wxBitmapButton(this, IDC_EXCLUDE_ADD, ArrowBitmap(true), at(148, 114), size(16, 13));
    new wxBitmapButton(this, IDC_EXCLUDE_REMOVE, ArrowBitmap(false), at(148, 137), size(16, 13));
    excludedAccountsList = new CGenericListCtrl(this, IDC_EXCLUDE_EXCLUDED, at(179, 52), size(126, 180), nListStyle);
    new wxStaticText(this, wxID_ANY, "Selected Accounts:", at(180, 41), size(62, 8));
    new wxStaticLine(this, wxID_ANY, at(0, 242), size(321, 1));
    auto* pOk = new wxButton(this, wxID_OK, "OK", at(122, 246), size(37, 14));
    new wxButton(this, wxID_CANCEL, "Cancel", at(162, 246), size(37, 14));
    pOk->SetDefault();

    for (CGenericListCtrl* pList : {allAccountsList, excludedAccountsList})
    {
        pList->AppendColumn("SAM Account Name", wxLIST_FORMAT_LEFT, 168);
        // The rows stay in their sorted order; a header click changes nothing.
        pList->m_nExcludedSortColumn = CGenericListCtrl::kSortOff;
    }
}

void CSelUserforExclude::SetDomain(const wxString& strFolder, const wxString& strName)
{
    m_strDomainFolder = strFolder;
    m_strDomainName = strName;
}

int CSelUserforExclude::ShowModal()
{
    // The excluded names have to be split out before FillAccountList runs, since it leaves these
    // names out of the left list.
    excludedAccounts = SplitExclusionText(excludedAccountsText);
    excludedAccountsList->DeleteAllItems();
    for (const wxString& strName : excludedAccounts)
        InsertSorted(*excludedAccountsList, strName);
    if (!FillAccountList())
        return wxID_CANCEL;
    return FittedDialog::ShowModal();
}

bool CSelUserforExclude::FillAccountList()
{
    const wxString strFolder = m_strDomainFolder.empty() ? ResolveDomainFolder(m_strDomainName) : m_strDomainFolder;
    const PickerListing<std::vector<wxString>> found = BindAndListPickerDomain<std::vector<wxString>>(
        this, strFolder, PickerBindFailure::MessageOnly, &ListAccountNames);
    // Both a cancelled wait and a failed bind end ShowModal with wxID_CANCEL before the dialog
    // appears; excludedAccountsText is still as the caller gave it.
    if (found.m_bCancelled || !found.m_bind.m_bBound)
        return false;
    allAccountsList->DeleteAllItems();
    // A listing that fails after the bind leaves the left list empty; the right one can still be edited.
    if (!found.m_bListed)
        return true;
    std::vector<wxString> shown;
    for (const wxString& strName : found.m_items)
        if (!IsExcludedAccount(excludedAccounts, strName))
            shown.push_back(strName);
    // Painting is held back while the rows go in, so a large domain does not redraw the list for
    // each account.
    allAccountsList->Freeze();
    // CaseBlindOrder gives indexes into shown, not names. Appending in that order sets up the
    // sorted rows that InsertSorted searches when an account is moved back.
    for (size_t nIndex : CaseBlindOrder(shown, true))
        allAccountsList->InsertItem(allAccountsList->GetItemCount(), shown[nIndex]);
    allAccountsList->Thaw();
    return true;
}

void CSelUserforExclude::OnAddAccounts(wxCommandEvent&)
{
    const std::vector<long> rows = SelectedRows(*allAccountsList);
    if (rows.empty())
    {
        TqbMessageBox(SELECT_ACCOUNT_TEXT, wxOK);
        return;
    }
    // The names are all copied before any row is deleted, as the indexes in rows hold only while
    // the left list is unchanged.
    for (long nRow : rows)
        InsertSorted(*excludedAccountsList, allAccountsList->GetItemText(nRow));
    DeleteRows(*allAccountsList, rows);
}

void CSelUserforExclude::OnRemoveAccounts(wxCommandEvent&)
{
    const std::vector<long> rows = SelectedRows(*excludedAccountsList);
    if (rows.empty())
    {
        TqbMessageBox(SELECT_ACCOUNT_TEXT, wxOK);
        return;
    }
    // Holds just the rows that really went across. If rows 0, 2 and 4 are selected and 2 may not
    // be removed, the message is shown once, moved becomes 0 and 4, and row 2 stays in the right
    // list. The order is still ascending, as DeleteRows needs.
    std::vector<long> moved;
    for (long nRow : rows)
    {
        const wxString strName = excludedAccountsList->GetItemText(nRow);
        if (!CanRemoveFromExclusion(strName))
        {
            TqbMessageBox(CANNOT_MOVE_ADMINISTRATOR_TEXT, wxOK);
            excludedAccountsList->SetFocus();
            continue;
        }
        InsertSorted(*allAccountsList, strName);
        moved.push_back(nRow);
    }
    DeleteRows(*excludedAccountsList, moved);
}

void CSelUserforExclude::OnOK(wxCommandEvent&)
{
    const long nRows = excludedAccountsList->GetItemCount();
    // An empty right list is refused: the dialog stays open and the text keeps its old value.
    if (nRows == 0)
    {
        TqbMessageBox(NO_ACCOUNT_TO_SAVE_TEXT, wxOK);
        return;
    }
    // The array is rebuilt from the rows, because the arrow buttons change only the lists; until
    // OK it still holds the names ShowModal started with.
    excludedAccounts.clear();
    for (long nRow = 0; nRow < nRows; ++nRow)
        excludedAccounts.push_back(excludedAccountsList->GetItemText(nRow));
    excludedAccountsText = JoinExclusionText(excludedAccounts);
    EndModal(wxID_OK);
}

void CSelUserforExclude::OnPaint(wxPaintEvent&)
{
    PaintPickerBand(*this, 50);
}
