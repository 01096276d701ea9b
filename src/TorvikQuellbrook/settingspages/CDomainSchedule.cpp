/*
 * Shows a domain's scheduled reports: a drop-down of schedule names with buttons to add, modify
 * and remove, above read-only fields for the selected one. LoadScheduleList fills m_listSchedules
 * and the drop-down in the same order, and every handler relies on entry i being record i, so both
 * must change together. Each change of selection ends in OnSelChangeSchedule, which shows the
 * record or the empty state. Before a schedule is modified or removed, ListedFileUnchanged
 * compares the record with its file and reloads the list if they no longer match.
 */
#include "TorvikQuellbrook/settingspages/CDomainSchedule.h"

#include <initializer_list>

#include <wx/artprov.h>
#include <wx/bmpbuttn.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "TorvikQuellbrook/settingspages/CScheduledReportSheet.h"
#include "TorvikQuellbrook/settingspages/EmailSettingsGuard.h"
#include "TorvikQuellbrook/controls/PageScrolling.h"
#include "TorvikQuellbrook/controls/TqbMessageBox.h"
#include "TorvikQuellbrook/controls/ReadOnlyLook.h"
#include "platform/text/ShownText.h"

namespace
{
// Stands in the one-line values when no schedule is listed, and in the two label values until the
// first record is shown.
const wxString EMPTY_SHOWN = "-";
// Taller than this, the page shows everything and the wheel does nothing.
constexpr int kFullHeight = 555;

wxStaticText* Label(wxWindow* pParent, int nId, const wxString& strText, const wxFont& font)
{
    auto* pLabel = new wxStaticText(pParent, nId, strText);
    pLabel->SetFont(font);
    return pLabel;
}

// The height is in pixels, with -1 for the control's own default. The width of 380 is a starting
// value: the sizer may stretch the field, and ShrinkToPage is applied to it later.
wxTextCtrl* Field(wxWindow* pParent, int nId, long nStyle, int nHeight)
{
    auto* pField = new wxTextCtrl(pParent, nId, wxString(), wxDefaultPosition, wxSize(380, nHeight),
                                  wxTE_READONLY | nStyle);
    LookReadOnly(*pField);
    return pField;
}

wxBitmapButton* IconButton(wxWindow* pParent, int nId, const wxArtID& icon, const wxString& strTip)
{
    auto* pButton =
        new wxBitmapButton(pParent, nId, wxArtProvider::GetBitmap(icon, wxART_BUTTON, wxSize(16, 16)));
    pButton->SetBackgroundColour(*wxWHITE);
    pButton->SetToolTip(strTip);
    return pButton;
}
}

// Builds the controls, places them in a two-column grid and binds the handlers. No schedules are
// read here; the list stays empty until RefreshPage runs.
CDomainSchedule::CDomainSchedule(wxWindow* pParent, const DomainOfTab& domain)
    : CSettingsPageWindow(pParent, true), m_domain(domain)
{
    const wxFont boldFont = GetFont().Bold();

    auto* pTop = new wxBoxSizer(wxVERTICAL);
    wxStaticText* pHeading = Label(this, IDC_SCHEDULE_HEADING, "Create or manage scheduled reports.",
                                   wxFont(wxFontInfo(wxSize(0, 15)).Family(wxFONTFAMILY_SWISS).FaceName("Verdana").Bold()));
    pTop->Add(pHeading, 0, wxALL, 10);
    // The 20 equals the heading's 10 pixel border counted on both sides.
    WrapToPage(pHeading, 20);
    auto* pHint = new wxStaticText(this, 1139, "Set the parameters to configure scheduled reports :");
    pHint->Hide();
    pTop->Add(pHint);
    pTop->Add(new wxStaticLine(this), 0, wxEXPAND | wxTOP | wxBOTTOM, 8);

    // Two columns, 10 pixels between rows and 16 between columns. Only column 1, the values, grows
    // with the page; the captions keep their width.
    auto* pGrid = new wxFlexGridSizer(2, 10, 16);
    pGrid->AddGrowableCol(1);
    m_comboSchedules = new wxChoice(this, IDC_SCHEDULE_LIST, wxDefaultPosition, wxSize(380, -1));
    m_btnAddSchedule = IconButton(this, IDC_SCHEDULE_ADD, wxART_NEW, "Add new schedule");
    m_btnModifySchedule = IconButton(this, IDC_SCHEDULE_MODIFY, wxART_EDIT, "Modify schedule");
    m_btnRemoveSchedule = IconButton(this, IDC_SCHEDULE_REMOVE, wxART_DELETE, "Remove schedule");
    auto* pListRow = new wxBoxSizer(wxHORIZONTAL);
    pListRow->Add(m_comboSchedules, 0, wxALIGN_CENTER_VERTICAL);
    for (wxBitmapButton* pButton : {m_btnAddSchedule, m_btnModifySchedule, m_btnRemoveSchedule})
        pListRow->Add(pButton, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 2);
    m_pDescription = Field(this, IDC_SCHEDULE_DESCRIPTION, wxTE_MULTILINE | wxHSCROLL, 44);
    m_pReportType = Field(this, IDC_SCHEDULE_REPORT_TYPE, 0, -1);
    m_pUnits = Field(this, IDC_SCHEDULE_UNITS, wxTE_MULTILINE, 52);
    m_pTimes = Field(this, IDC_SCHEDULE_TIMES, wxTE_MULTILINE, 60);
    m_pReports = Field(this, IDC_SCHEDULE_REPORTS, wxTE_MULTILINE, 60);
    m_pRecipients = Field(this, IDC_SCHEDULE_RECIPIENTS, wxTE_MULTILINE | wxHSCROLL, 52);
    m_pFormats = new wxStaticText(this, IDC_SCHEDULE_FORMATS, EMPTY_SHOWN);
    m_pDontSendBlank = new wxStaticText(this, IDC_SCHEDULE_DONT_SEND_BLANK, EMPTY_SHOWN);
    // Kept for the mail subject, never shown.
    m_pSubject = new wxStaticText(this, IDC_SCHEDULE_SUBJECT, "Static");
    m_pSubject->Hide();

    // One entry for each grid row, in the order shown. A row has either a sizer or a value window,
    // never both: only the schedule name row uses the sizer, since its list shares the row with
    // three buttons.
    const struct
    {
        int m_nId;
        const char* m_szText;
        wxSizer* m_pSizer;
        wxWindow* m_pValue;
    } rows[] = {
        {1425, "Schedule Name : ", pListRow, nullptr},
        {1426, "Description :", nullptr, m_pDescription},
        {1427, "Selected Report Type :", nullptr, m_pReportType},
        {1047, "Selected OUs : ", nullptr, m_pUnits},
        {1042, "Schedule Start Time :", nullptr, m_pTimes},
        {1045, "Selected Report(s) : ", nullptr, m_pReports},
        {1428, "Recipient(s) :", nullptr, m_pRecipients},
        {1429, "Selected Format :", nullptr, m_pFormats},
        {1430, "Don't Send Blank Report :", nullptr, m_pDontSendBlank},
    };
    for (const auto& row : rows)
    {
        pGrid->Add(Label(this, row.m_nId, row.m_szText, boldFont), 0, wxALIGN_TOP | wxTOP, 3);
        if (row.m_pSizer)
            pGrid->Add(row.m_pSizer);
        else
            pGrid->Add(row.m_pValue, 0, wxEXPAND);
    }
    // The values take the width the page has: a report's names, a list of recipients are long.
    pTop->Add(pGrid, 0, wxEXPAND | wxLEFT | wxRIGHT, 24);
    // Being hidden, it takes no room in the sizer.
    pTop->Add(m_pSubject);
    SetSizer(pTop);
    // A narrow page narrows the fields' column before it scrolls sideways.
    for (wxWindow* pField : std::initializer_list<wxWindow*>{m_comboSchedules, m_pDescription, m_pReportType, m_pUnits,
                                                             m_pTimes, m_pReports, m_pRecipients})
        ShrinkToPage(pField);

    // Command events travel from the buttons and the list up to the page, so they are bound here
    // once and told apart by control id.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { AddSchedule(); }, IDC_SCHEDULE_ADD);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ModifySchedule(); }, IDC_SCHEDULE_MODIFY);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { RemoveSchedule(); }, IDC_SCHEDULE_REMOVE);
    Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnSelChangeSchedule(); }, IDC_SCHEDULE_LIST);
    ScrollPageByWheelEverywhere(*this);
}

wxWindow* CDomainSchedule::GetFocusControl()
{
    return m_comboSchedules;
}

void CDomainSchedule::RefreshPage()
{
    LoadScheduleList();
}

// Rereads the records and rebuilds the drop-down from nothing, then selects the last record's
// name, whatever was selected before. All references into m_listSchedules are invalid afterwards.
void CDomainSchedule::LoadScheduleList()
{
    m_listSchedules = LoadScheduleRecords(m_domain.m_strFolder);
    m_comboSchedules->Clear();
    std::vector<wxString> names;
    for (const ListedSchedule& listed : m_listSchedules)
    {
        m_comboSchedules->Append(listed.m_value.strScheduleName);
        names.push_back(listed.m_value.strScheduleName);
    }
    if (m_listSchedules.empty())
    {
        ShowEmpty();
        return;
    }
    m_comboSchedules->SetSelection(FindEntryByPrefix(names, m_listSchedules.back().m_value.strScheduleName));
    // Setting the selection in code sends no choice event, so the fields must be filled by this
    // call.
    OnSelChangeSchedule();
}

// Brings the fields in line with the selection and is called directly after each change made in
// code. With records present but nothing selected, the index is -1 and the fields keep what they
// show.
void CDomainSchedule::OnSelChangeSchedule()
{
    const int nSelected = m_comboSchedules->GetSelection();
    if (m_listSchedules.empty())
        ShowEmpty();
    // Entry i is record i.
    else if (nSelected >= 0 && nSelected < static_cast<int>(m_listSchedules.size()))
        ShowRecord(m_listSchedules[nSelected].m_value);
    // The label values change size with their text, so the rows have to be placed again.
    Layout();
    Refresh();
}

// ChangeValue is used rather than SetValue because it sends no text event. Reports and recipients
// are converted to their shown form first; the other values appear as the record holds them.
void CDomainSchedule::ShowRecord(const ScheduleAccountStruct& record)
{
    m_pDescription->ChangeValue(record.strDescription);
    m_pReportType->ChangeValue(record.strReportType);
    m_pUnits->ChangeValue(record.strOUText);
    m_pTimes->ChangeValue(record.strScheduleTimes);
    m_pFormats->SetLabel(record.strFormats);
    m_pReports->ChangeValue(ShownReports(record.strReports));
    m_pRecipients->ChangeValue(ShownRecipients(record.strRecipients));
    m_pSubject->SetLabel(record.strSubject);
    m_pDontSendBlank->SetLabel(record.strDontSendBlank);
}

// The larger fields and the hidden subject become blank, while the report type, formats and
// blank-report values show the dash.
void CDomainSchedule::ShowEmpty()
{
    for (wxTextCtrl* pField : {m_pDescription, m_pUnits, m_pTimes, m_pReports, m_pRecipients})
        pField->ChangeValue(wxString());
    m_pSubject->SetLabel(wxString());
    m_pReportType->ChangeValue(EMPTY_SHOWN);
    m_pFormats->SetLabel(EMPTY_SHOWN);
    m_pDontSendBlank->SetLabel(EMPTY_SHOWN);
}

// Returns true only if the file still matches the record. Otherwise it tells the user whether the
// file is gone or changed and reloads the list. The reload replaces the records, so the argument,
// a reference into that list, must not be used after a false; both callers return at once.
bool CDomainSchedule::ListedFileUnchanged(const ListedSchedule& listed)
{
    const ScheduleFileState state = CheckScheduleFile(m_domain.m_strFolder, listed);
    if (state == ScheduleFileState::Unchanged)
        return true;
    // Copied for the message while the record still exists.
    const wxString strName = listed.m_value.strScheduleName;
    TqbMessageBox(wxString::Format(state == ScheduleFileState::Gone ? MSG_SCHEDULE_GONE : MSG_SCHEDULE_CHANGED,
                                   strName),
                  wxOK, this);
    LoadScheduleList();
    return false;
}

// Mail settings are required first; without them the sheet is not opened. Any result but Cancel
// counts as accepted.
void CDomainSchedule::AddSchedule()
{
    if (!EnsureEmailSettings(this, m_domain.m_strFolder))
    {
        SetFocus();
        return;
    }
    CScheduledReportSheet sheet(this, m_domain.m_strFolder, m_domain.m_strName);
    if (sheet.DoModal() == wxID_CANCEL)
    {
        Refresh();
        m_comboSchedules->SetFocus();
        return;
    }
    // Record and entry are both appended at the end, which keeps their indexes equal. With three
    // schedules listed, the new one gets index 3 in both, and GetCount() - 1 selects it.
    m_listSchedules.push_back(ListedSchedule::Read(ScheduleRecordFrom(sheet.m_schedule)));
    m_comboSchedules->Append(sheet.m_schedule.m_strScheduleName);
    m_comboSchedules->SetSelection(m_comboSchedules->GetCount() - 1);
    OnSelChangeSchedule();
    m_comboSchedules->SetFocus();
}

// Checks in turn that something is selected, that the file is unchanged and that the record could
// be read, and only then opens the sheet on the record's settings. After Cancel the record stays
// as it was.
void CDomainSchedule::ModifySchedule()
{
    const int nSelected = m_comboSchedules->GetSelection();
    if (m_comboSchedules->IsEmpty() || nSelected < 0)
    {
        TqbMessageBox(MSG_NO_SCHEDULE_TO_MODIFY, wxOK, this);
        m_btnAddSchedule->SetFocus();
        return;
    }
    const ListedSchedule& listed = m_listSchedules[nSelected];
    if (!ListedFileUnchanged(listed))
        return;
    // A record that tests false is reported as damaged and not opened. This comes after the file
    // check, so a file altered since the listing is reloaded instead of being called damaged.
    if (!listed)
    {
        TqbMessageBox(wxString::Format(MSG_SCHEDULE_DAMAGED, listed.m_value.strScheduleName), wxOK, this);
        return;
    }
    CScheduledReportSheet sheet(this, m_domain.m_strFolder, m_domain.m_strName);
    sheet.m_bModify = true;
    sheet.m_schedule = listed.m_value.m_settings;
    if (sheet.DoModal() == wxID_CANCEL)
    {
        Refresh();
        SetFocus();
        return;
    }
    // Updated in place, so the record keeps its index and still belongs to the selected entry.
    UpdateScheduleRecord(m_listSchedules[nSelected].m_value, sheet.m_schedule);
    OnSelChangeSchedule();
    SetFocus();
}

void CDomainSchedule::RemoveSchedule()
{
    const int nSelected = m_comboSchedules->GetSelection();
    if (m_comboSchedules->IsEmpty() || nSelected < 0)
    {
        TqbMessageBox(MSG_NO_SCHEDULE, wxOK, this);
        SetFocus();
        return;
    }
    if (TqbMessageBox(MSG_REMOVE_LISTED_SCHEDULE, wxYES_NO | wxICON_QUESTION, this) != wxID_YES)
    {
        Refresh();
        SetFocus();
        return;
    }
    // Checked after the question was answered, so a change made to the file while the message was
    // open is noticed too.
    if (!ListedFileUnchanged(m_listSchedules[nSelected]))
        return;
    wxString strError;
    // The file goes first. If that fails, the error is shown and the list still contains the
    // schedule.
    if (!RemoveScheduleFile(m_domain.m_strFolder, m_listSchedules[nSelected].m_value.strScheduleName, strError))
    {
        TqbMessageBox(ShownLine(strError), wxOK | wxICON_ERROR, this);
        return;
    }
    m_listSchedules.erase(m_listSchedules.begin() + nSelected);
    m_comboSchedules->Delete(nSelected);
    // Selects the entry before the removed one, or the new first entry if the first was removed:
    // removing index 2 selects 1, removing 0 selects 0. When none is left, the call below shows
    // the empty state.
    if (!m_comboSchedules->IsEmpty())
        m_comboSchedules->SetSelection(nSelected > 0 ? nSelected - 1 : 0);
    OnSelChangeSchedule();
    SetFocus();
}

void CDomainSchedule::ForwardMouseWheel(wxMouseEvent& event)
{
    if (GetClientSize().y > kFullHeight)
        return;
    int nX = 0, nY = 0;
    GetViewStart(&nX, &nY);
    // The view start and Scroll both count in scroll units, not pixels. Turning the wheel towards
    // the user moves three units down, for example from 6 to 9; the -1 leaves the sideways
    // position alone.
    Scroll(-1, nY + (event.GetWheelRotation() < 0 ? 3 : -3));
}
