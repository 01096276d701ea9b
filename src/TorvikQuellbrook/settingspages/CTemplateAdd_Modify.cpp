/*
 * Lays out and runs a modal dialog in two phases: the constructor builds the controls and binds
 * the events, and OnInitDialog fills them once the dialog is shown. The caller therefore sets
 * m_bModify, m_strName and m_strColumnLine between construction and ShowModal. List rows and
 * AlertTemplateTicks are paired by index, from filling the list to reading it back. On OK the name
 * and ticks are checked, turned into a column line and written to the template file. A failed
 * check or write keeps the dialog open with the user's input.
 */
#include "TorvikQuellbrook/settingspages/CTemplateAdd_Modify.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "core/settings/AlertTemplateCheck.h"
#include "core/settings/TemplateNameCheck.h"
#include "TorvikQuellbrook/controls/CGenericListCtrl.h"
#include "TorvikQuellbrook/controls/DialogHeader.h"
#include "TorvikQuellbrook/controls/TqbMessageBox.h"
#include "platform/text/ShownText.h"

namespace
{
constexpr int kNameLimit = 30;
}

CTemplateAdd_Modify::CTemplateAdd_Modify(wxWindow* pParent, const wxString& strDomainFolder)
    : FittedDialog(pParent, wxID_ANY, TEMPLATE_DIALOG_CAPTION), m_strDomainFolder(strDomainFolder)
{
    auto* pHeading = new wxStaticText(
        this, IDC_TEMPLATE_HEADING,
        "Create a new alert template by selecting the information to be included in the alert emails.");
    // White matches the strip that OnPaint draws behind the heading, so the label does not stand
    // out as a box.
    pHeading->SetBackgroundColour(*wxWHITE);
    pHeading->SetForegroundColour(*wxBLACK);
    pHeading->Wrap(400);

    m_pNameEdit = new wxTextCtrl(this, IDC_TEMPLATE_NAME);
    auto* pName = new wxBoxSizer(wxHORIZONTAL);
    pName->Add(new wxStaticText(this, wxID_ANY, "Template Name :"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
    pName->Add(m_pNameEdit, 1, wxEXPAND);

    m_pColumns = new CGenericListCtrl(this, IDC_TEMPLATE_COLUMNS, wxDefaultPosition, wxSize(410, 220),
                                      wxLC_REPORT | wxLC_SINGLE_SEL | wxLC_HRULES | wxLC_VRULES);

    m_pSaveButton = new wxButton(this, IDC_TEMPLATE_SAVE, "OK");
    m_pSaveButton->SetDefault();
    auto* pButtons = new wxBoxSizer(wxHORIZONTAL);
    pButtons->AddStretchSpacer();
    pButtons->Add(m_pSaveButton);
    pButtons->Add(new wxButton(this, IDC_TEMPLATE_CANCEL, "Cancel"), 0, wxLEFT, 8);

    auto* pTop = new wxBoxSizer(wxVERTICAL);
    pTop->Add(MakeDialogHeaderBand(pHeading), 0, wxEXPAND);
    pTop->Add(pName, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 12);
    pTop->Add(m_pColumns, 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 12);
    pTop->Add(new wxStaticLine(this), 0, wxEXPAND | wxTOP, 12);
    pTop->Add(pButtons, 0, wxEXPAND | wxALL, 12);
    SetSizer(pTop);
    Fit();

    SetEscapeId(IDC_TEMPLATE_CANCEL);
    // With no affirmative id, wx does not close the dialog itself on OK; OnSave decides when it
    // ends. Escape still acts as the Cancel button through the escape id.
    SetAffirmativeId(wxID_NONE);
    Bind(wxEVT_INIT_DIALOG, &CTemplateAdd_Modify::OnInitDialog, this);
    Bind(wxEVT_BUTTON, &CTemplateAdd_Modify::OnSave, this, IDC_TEMPLATE_SAVE);
    Bind(wxEVT_BUTTON, &CTemplateAdd_Modify::OnCancel, this, IDC_TEMPLATE_CANCEL);
    Bind(wxEVT_PAINT, &CTemplateAdd_Modify::OnPaint, this);
}

void CTemplateAdd_Modify::OnInitDialog(wxInitDialogEvent&)
{
    m_pNameEdit->SetMaxLength(kNameLimit);
    m_pColumns->AppendColumn("Information to be included in alerts", wxLIST_FORMAT_LEFT, 390);
    m_pColumns->EnableCheckBoxes();
    // Row n has to stay entry n of ALERT_TEMPLATE_COLUMNS, because ticks are read and set by row
    // number; a sorted list would attach them to the wrong columns.
    m_pColumns->m_nExcludedSortColumn = CGenericListCtrl::kSortOff;
    for (const AlertTemplateColumn& column : ALERT_TEMPLATE_COLUMNS)
        m_pColumns->InsertItem(m_pColumns->GetItemCount(), column.m_pszRowText);

    // A new template starts with all rows ticked and with whatever name the caller preset, empty
    // by default. ChangeValue sets the text without sending a text event.
    if (!m_bModify)
    {
        m_pNameEdit->ChangeValue(m_strName);
        for (long nRow = 0; nRow < m_pColumns->GetItemCount(); ++nRow)
            m_pColumns->CheckItem(nRow, true);
        return;
    }
    SetTitle(TEMPLATE_DIALOG_MODIFY_CAPTION);
    m_pSaveButton->SetLabel("Modify");
    m_pNameEdit->ChangeValue(m_strName);
    m_pNameEdit->Disable();
    ReadTemplateColumns(m_strColumnLine);
}

void CTemplateAdd_Modify::ReadTemplateColumns(const wxString& strColumnLine)
{
    const AlertTemplateTicks ticks = TemplateColumnTicks(strColumnLine);
    // Bounded by both the tick array and the list, so a difference in length leaves the surplus
    // rows or ticks untouched.
    for (size_t nRow = 0; nRow < ticks.size() && static_cast<long>(nRow) < m_pColumns->GetItemCount(); ++nRow)
        m_pColumns->CheckItem(static_cast<long>(nRow), ticks[nRow]);
}

AlertTemplateTicks CTemplateAdd_Modify::TickedRows() const
{
    // Starts with all ticks cleared, so an entry without a list row counts as not ticked.
    AlertTemplateTicks ticks{};
    for (size_t nRow = 0; nRow < ticks.size() && static_cast<long>(nRow) < m_pColumns->GetItemCount(); ++nRow)
        ticks[nRow] = m_pColumns->IsItemChecked(static_cast<long>(nRow));
    return ticks;
}

void CTemplateAdd_Modify::OnSave(wxCommandEvent&)
{
    // The name of a template being changed is its file's, whatever the edit holds.
    const wxString strName = m_bModify ? m_strName : CleanTemplateName(m_pNameEdit->GetValue());
    const AlertTemplateTicks ticks = TickedRows();
    const wxString strMessage =
        CheckAlertTemplate(strName, !m_bModify, ticks, AlertTemplateFolder(m_strDomainFolder));
    // An empty message means the check passed. Otherwise returning without EndModal lets the user
    // correct the input.
    if (!strMessage.empty())
    {
        TqbMessageBox(strMessage, wxOK, this);
        return;
    }
    const wxString strColumnLine = TemplateColumnLine(ticks);
    const FileResult written =
        WriteAlertTemplateFile(AlertTemplateFilePath(m_strDomainFolder, strName), strName, strColumnLine);
    if (!written)
    {
        TqbMessageBox(MSG_TEMPLATE_FILE_NOT_WRITTEN + "\n" + ShownLine(written.m_strError), wxOK, this);
        return;
    }
    // The public members change only after the file is written, so a caller never sees a name or
    // column line from a failed save.
    m_strName = strName;
    m_strColumnLine = strColumnLine;
    EndModal(wxID_OK);
}

void CTemplateAdd_Modify::OnCancel(wxCommandEvent&)
{
    EndModal(wxID_CANCEL);
}

void CTemplateAdd_Modify::OnPaint(wxPaintEvent&)
{
    PaintDialogHeader(*this);
}
