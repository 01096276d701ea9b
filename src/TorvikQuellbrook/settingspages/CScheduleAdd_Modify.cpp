/*
 * Edits a schedule's name, description, recurrences and report formats on one wizard page. While
 * the page is in use, the list rows are the only store of the recurrences: a type and a readable
 * sentence. Sentences come from stored entries or from the recurrence dialogs, and they are parsed
 * again to modify a row or to store it, so their wording must stay in step with RowToRecurrence
 * and RowToEntry. The sheet's m_schedule is read when the page is first shown and written only
 * when the user moves forward with entries that pass the check.
 */
#include "TorvikQuellbrook/settingspages/CScheduleAdd_Modify.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "TorvikQuellbrook/settingspages/CScheduleDaily.h"
#include "TorvikQuellbrook/settingspages/CScheduleMonthly.h"
#include "TorvikQuellbrook/settingspages/CScheduleWeekly.h"
#include "TorvikQuellbrook/settingspages/CScheduledReportSheet.h"
#include "TorvikQuellbrook/settingspages/RecurrenceDialogShared.h"
#include "core/settings/ScheduleEntry.h"
#include "core/settings/ScheduleWizardChecks.h"
#include "TorvikQuellbrook/controls/TqbMessageBox.h"

CScheduleAdd_Modify::CScheduleAdd_Modify(CScheduledReportSheet* pSheet) : CPropertyPageExGen(pSheet), m_pSheet(pSheet)
{
    SetBackgroundColour(*wxWHITE);
    m_pName = new wxTextCtrl(this, IDC_SAM_NAME);
    m_pDescription = new wxTextCtrl(this, IDC_SAM_DESCRIPTION);
    auto* pFields = new wxFlexGridSizer(2, wxSize(8, 8));
    pFields->AddGrowableCol(1);
    pFields->Add(new wxStaticText(this, wxID_ANY, "Schedule Name:"), 0, wxALIGN_CENTER_VERTICAL);
    pFields->Add(m_pName, 1, wxEXPAND);
    pFields->Add(new wxStaticText(this, wxID_ANY, "Description :"), 0, wxALIGN_CENTER_VERTICAL);
    pFields->Add(m_pDescription, 1, wxEXPAND);

    auto* pScheduleBox = new wxStaticBoxSizer(wxVERTICAL, this, "Schedule type :");
    // The controls in the box are children of the static box. Their button events still travel up
    // to the page, where the Bind calls below catch them by id.
    wxWindow* pBox = pScheduleBox->GetStaticBox();
    auto* pAdd = new wxBoxSizer(wxHORIZONTAL);
    pAdd->Add(new wxButton(pBox, IDC_SAM_DAILY, "Daily"));
    pAdd->Add(new wxButton(pBox, IDC_SAM_WEEKLY, "Weekly"), 0, wxLEFT, 8);
    pAdd->Add(new wxButton(pBox, IDC_SAM_MONTHLY, "Monthly"), 0, wxLEFT, 8);
    m_pList = new wxListCtrl(pBox, IDC_SAM_LIST, wxDefaultPosition, wxSize(-1, 150), wxLC_REPORT | wxBORDER_SUNKEN);
    // The page is as tall as its content: the list asks for no less than it shows whole.
    m_pList->SetMinSize(wxSize(-1, std::max(150, m_pList->GetBestSize().y)));
    auto* pEdit = new wxBoxSizer(wxHORIZONTAL);
    pEdit->AddStretchSpacer();
    pEdit->Add(new wxButton(pBox, IDC_SAM_MODIFY, "Modify"));
    pEdit->Add(new wxButton(pBox, IDC_SAM_REMOVE, "Remove"), 0, wxLEFT, 8);
    pScheduleBox->Add(pAdd, 0, wxALL, 6);
    pScheduleBox->Add(m_pList, 1, wxEXPAND | wxLEFT | wxRIGHT, 6);
    pScheduleBox->Add(pEdit, 0, wxEXPAND | wxALL, 6);

    auto* pFormatBox = new wxStaticBoxSizer(wxHORIZONTAL, this, "Report Format :");
    m_pCSV = new wxCheckBox(pFormatBox->GetStaticBox(), IDC_SAM_CSV, "CSV");
    m_pHTML = new wxCheckBox(pFormatBox->GetStaticBox(), IDC_SAM_HTML, "HTML");
    m_pPDF = new wxCheckBox(pFormatBox->GetStaticBox(), IDC_SAM_PDF, "PDF");
    for (wxCheckBox* pFormat : {m_pCSV, m_pHTML, m_pPDF})
        pFormatBox->Add(pFormat, 0, wxALL, 6);

    auto* pTop = new wxBoxSizer(wxVERTICAL);
    // Leaves the header's height and 8 pixels more free above the content.
    pTop->AddSpacer(m_nHeaderHeight + 8);
    pTop->Add(new wxStaticText(this, wxID_ANY, "Enter report details."), 0, wxLEFT | wxRIGHT, 16);
    pTop->Add(new wxStaticLine(this), 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 16);
    pTop->Add(pFields, 0, wxEXPAND | wxLEFT | wxRIGHT, 16);
    pTop->Add(pScheduleBox, 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 16);
    pTop->Add(pFormatBox, 0, wxEXPAND | wxALL, 16);
    SetSizer(pTop);
    // As large as the content needs: a minimum in dialog units grows with GTK's fonts past a small screen.
    SetMinSize(pTop->CalcMin());

    Bind(wxEVT_WIZARD_PAGE_CHANGED, &CScheduleAdd_Modify::OnPageChanged, this);
    Bind(wxEVT_WIZARD_PAGE_CHANGING, &CScheduleAdd_Modify::OnPageChanging, this);
    Bind(wxEVT_BUTTON, &CScheduleAdd_Modify::AddDailySchedule, this, IDC_SAM_DAILY);
    Bind(wxEVT_BUTTON, &CScheduleAdd_Modify::AddWeeklySchedule, this, IDC_SAM_WEEKLY);
    Bind(wxEVT_BUTTON, &CScheduleAdd_Modify::AddMonthlySchedule, this, IDC_SAM_MONTHLY);
    Bind(wxEVT_BUTTON, &CScheduleAdd_Modify::RemoveScheduleRow, this, IDC_SAM_REMOVE);
    Bind(wxEVT_BUTTON, &CScheduleAdd_Modify::ModifyScheduleRow, this, IDC_SAM_MODIFY);
}

// Comes each time the page is shown, also on the way back. The flag lets the set-up run once; a
// second run would add the columns and stored rows again and overwrite what the user has typed.
void CScheduleAdd_Modify::OnPageChanged(wxWizardEvent& event)
{
    if (!m_bInitialised)
    {
        m_bInitialised = true;
        OnInitDialog();
    }
    event.Skip();
}

// Called from OnPageChanged at the first showing, so the sheet's title, m_bModify and m_schedule
// must be set by then. The columns come before the rows, because SetRow writes into column 1. When
// adding, the list starts empty.
void CScheduleAdd_Modify::OnInitDialog()
{
    m_strTitle = m_pSheet->m_strTitle;
    m_strSubtitle = "Please enter schedule name and schedule time. Use option to modify or remove existing schedule.";
    CreateHeaderLabels();
    m_pList->AppendColumn("Schedule Type", wxLIST_FORMAT_LEFT, 120);
    m_pList->AppendColumn("Schedule Time", wxLIST_FORMAT_LEFT, 350);
    if (!m_pSheet->m_bModify)
        return;
    const ScheduleSettings& schedule = m_pSheet->m_schedule;
    // An existing schedule keeps its name: it names the file.
    m_pName->ChangeValue(schedule.m_strScheduleName);
    // A disabled field still returns its text, so OnPageChanging checks and stores the same name
    // again.
    m_pName->Disable();
    m_pDescription->ChangeValue(schedule.m_strDescription);
    m_pCSV->SetValue(schedule.m_bCSV);
    m_pPDF->SetValue(schedule.m_bPDF);
    m_pHTML->SetValue(schedule.m_bHTML);
    // Stored entries A, B, C appear as rows C, B, A, and OnPageChanging stores them in row order.
    // Empty entries are dropped before the split.
    for (const wxString& strEntry : schedule.m_arrScheduleEntries)
    {
        if (strEntry.empty())
            continue;
        const ScheduleEntryFields fields = SplitScheduleEntry(strEntry);
        // Each stored entry goes on top, so the list shows them in reverse order.
        SetRow(0, true, fields.m_strType, StoredRowSentence(fields));
    }
}

// When inserting, a negative nRow means append: with three rows, -1 becomes index 3. The index
// that InsertItem returns is used for the sentence in column 1. When not inserting, nRow must be
// an existing row, whose texts are replaced in place.
void CScheduleAdd_Modify::SetRow(long nRow, bool bInsert, const wxString& strType, const wxString& strSentence)
{
    if (bInsert)
        nRow = m_pList->InsertItem(nRow < 0 ? m_pList->GetItemCount() : nRow, strType);
    else
        m_pList->SetItem(nRow, 0, strType);
    m_pList->SetItem(nRow, 1, strSentence);
}

// The search starts at -1, before the first row, and gives -1 when nothing is selected. The list
// allows several selected rows; the topmost one counts.
long CScheduleAdd_Modify::FirstSelectedRow() const
{
    return m_pList->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
}

// Valid only after the dialog returned wxID_OK, since m_dtStart is set on acceptance. Hour text
// "09" and minute text "30" give the time "09:30". Callers pass empty strings for the days or
// months that their type does not use.
wxString CScheduleAdd_Modify::SentenceOf(const wxString& strType, const CRecurrenceDialog& dialog,
                                         const wxString& strDays, const wxString& strMonths)
{
    ScheduleEntryFields fields;
    fields.m_strType = strType;
    fields.m_strTime = dialog.m_strHour + ":" + dialog.m_strMinute;
    fields.m_strDate = StartDateText(dialog.m_dtStart);
    fields.m_strDays = strDays;
    fields.m_strMonths = strMonths;
    return AddedRowSentence(fields);
}

// The -1 appends the new row at the end; a cancelled dialog leaves the list as it was. The type
// constant goes into column 0, where ModifyScheduleRow compares it to choose the dialog.
void CScheduleAdd_Modify::AddDailySchedule(wxCommandEvent&)
{
    CScheduleDaily dialog(this);
    if (dialog.ShowModal() == wxID_OK)
        SetRow(-1, true, DAILY_TYPE, SentenceOf(DAILY_TYPE, dialog, wxString(), wxString()));
}

// Differs from the daily case in passing the chosen week days; the months stay empty.
void CScheduleAdd_Modify::AddWeeklySchedule(wxCommandEvent&)
{
    CScheduleWeekly dialog(this);
    if (dialog.ShowModal() == wxID_OK)
        SetRow(-1, true, WEEKLY_TYPE, SentenceOf(WEEKLY_TYPE, dialog, dialog.m_strWeekDays, wxString()));
}

// The one type that passes both days and months.
void CScheduleAdd_Modify::AddMonthlySchedule(wxCommandEvent&)
{
    CScheduleMonthly dialog(this);
    if (dialog.ShowModal() == wxID_OK)
        SetRow(-1, true, MONTHLY_TYPE, SentenceOf(MONTHLY_TYPE, dialog, dialog.m_strDays, dialog.m_strMonths));
}

// Changes the list only: the sheet's entries follow when the user moves forward. The last row may
// go too, as the row count is judged by CheckScheduleDetails at that point.
void CScheduleAdd_Modify::RemoveScheduleRow(wxCommandEvent&)
{
    const long nRow = FirstSelectedRow();
    if (nRow < 0)
    {
        TqbMessageBox(MSG_SELECT_SCHEDULE_TO_REMOVE, wxOK, this);
        return;
    }
    if (TqbMessageBox(MSG_REMOVE_SCHEDULE, wxYES_NO | wxICON_QUESTION, this) == wxID_YES)
        m_pList->DeleteItem(nRow);
}

// A row carries no hidden record, so the dialog's presets are won back from the displayed
// sentence. The type of a row stays fixed: the dialog of the same type opens, and its answer
// replaces the row in place.
void CScheduleAdd_Modify::ModifyScheduleRow(wxCommandEvent&)
{
    const long nRow = FirstSelectedRow();
    if (nRow < 0)
    {
        TqbMessageBox(MSG_SELECT_SCHEDULE_TO_MODIFY, wxOK, this);
        return;
    }
    const wxString strType = m_pList->GetItemText(nRow, 0);
    RowRecurrence recurrence;
    // A sentence that cannot be parsed leaves the row untouched and opens no dialog.
    if (!RowToRecurrence(strType, m_pList->GetItemText(nRow, 1), recurrence))
        return;
    // Must run before ShowModal, because the dialog reads these values as it opens. Days and
    // months are set separately, as they belong to the derived dialogs.
    auto prepare = [&](CRecurrenceDialog& dialog) {
        dialog.m_bModify = true;
        dialog.m_strHour = recurrence.m_strHour;
        dialog.m_strMinute = recurrence.m_strMinute;
        dialog.m_strStartDate = recurrence.m_strDate;
    };
    if (strType == DAILY_TYPE)
    {
        CScheduleDaily dialog(this);
        prepare(dialog);
        if (dialog.ShowModal() == wxID_OK)
            SetRow(nRow, false, DAILY_TYPE, SentenceOf(DAILY_TYPE, dialog, wxString(), wxString()));
    }
    else if (strType == WEEKLY_TYPE)
    {
        CScheduleWeekly dialog(this);
        prepare(dialog);
        dialog.m_strWeekDays = recurrence.m_strDays;
        if (dialog.ShowModal() == wxID_OK)
            SetRow(nRow, false, WEEKLY_TYPE, SentenceOf(WEEKLY_TYPE, dialog, dialog.m_strWeekDays, wxString()));
    }
    else if (strType == MONTHLY_TYPE)
    {
        CScheduleMonthly dialog(this);
        prepare(dialog);
        dialog.m_strDays = recurrence.m_strDays;
        dialog.m_strMonths = recurrence.m_strMonths;
        if (dialog.ShowModal() == wxID_OK)
            SetRow(nRow, false, MONTHLY_TYPE,
                   SentenceOf(MONTHLY_TYPE, dialog, dialog.m_strDays, dialog.m_strMonths));
    }
}

// Going back neither checks nor stores anything; the entries stay in the controls and are there
// when the page is shown again.
void CScheduleAdd_Modify::OnPageChanging(wxWizardEvent& event)
{
    if (!event.GetDirection())
        return;
    // These local copies go through the check, and they, not the controls' texts, are what is
    // stored below.
    wxString strName = m_pName->GetValue();
    wxString strDescription = m_pDescription->GetValue();
    const wxString strMessage = CheckScheduleDetails(strName, strDescription, m_pList->GetItemCount(),
                                                     m_pCSV->GetValue(), m_pPDF->GetValue(), m_pHTML->GetValue());
    if (!strMessage.empty())
    {
        TqbMessageBox(strMessage, wxOK, this);
        // The veto keeps the wizard on this page, and the return leaves the sheet's schedule
        // unchanged.
        event.Veto();
        return;
    }
    ScheduleSettings& schedule = m_pSheet->m_schedule;
    schedule.m_strScheduleName = strName;
    schedule.m_strDescription = strDescription;
    schedule.m_bCSV = m_pCSV->GetValue();
    schedule.m_bPDF = m_pPDF->GetValue();
    schedule.m_bHTML = m_pHTML->GetValue();
    // Cleared first, because the user may go back and forward again: two rows passed twice must
    // give two entries, not four.
    schedule.m_arrScheduleEntries.clear();
    for (long nRow = 0; nRow < m_pList->GetItemCount(); ++nRow)
        schedule.m_arrScheduleEntries.push_back(RowToEntry(m_pList->GetItemText(nRow, 0), m_pList->GetItemText(nRow, 1)));
}
