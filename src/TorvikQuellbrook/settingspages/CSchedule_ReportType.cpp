/*
 * Builds the wizard page that chooses a schedule's reports, and moves that choice between the
 * controls and the sheet's schedule. A static table describes the reports, and the constructor
 * turns its rows into sets of controls, so filling, enabling, showing and reading all loop over
 * one list. The first display sets defaults, then overlays a preset report or a stored schedule.
 * Next reads the controls into a ReportSelection, checks it and stores it, whereas the unit picker
 * writes its units to the schedule at once.
 */
#include "TorvikQuellbrook/settingspages/CSchedule_ReportType.h"

#include <algorithm>
#include <iterator>
#include <optional>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valtext.h>

#include "TorvikQuellbrook/pickers/CEnumOUs.h"
#include "TorvikQuellbrook/settingspages/CScheduledReportSheet.h"
#include "core/settings/ScheduleWizardChecks.h"
#include "TorvikQuellbrook/controls/TqbMessageBox.h"
#include "TorvikQuellbrook/controls/ReadOnlyLook.h"

namespace
{
template <size_t N> wxArrayString Items(const wxString (&items)[N])
{
    // N is deduced from the array, so the count follows the table when items are added or removed.
    return wxArrayString(N, items);
}

wxArrayString Items(const std::vector<wxString>& items)
{
    wxArrayString array;
    for (const wxString& strItem : items)
        array.Add(strItem);
    return array;
}

// The stored index or 0 when the list has no such item.
void SelectIndex(wxChoice* pChoice, int nIndex)
{
    // With four items, index 3 is kept, while 4 and -1 both fall back to 0.
    pChoice->SetSelection(nIndex >= 0 && nIndex < static_cast<int>(pChoice->GetCount()) ? nIndex : 0);
}

void SelectAccountType(wxChoice* pChoice, const ScheduledReport& report)
{
    // The stored type counts only for a chosen report; one that is not chosen shows the first
    // item.
    SelectIndex(pChoice, report.m_bChosen ? AccountTypeIndex(report.m_strAccountType) : 0);
}

/// A report's own period list (the account reports but never logged on; the action reports share
/// the page's) and where its choice is read into.
struct OwnPeriod
{
    PeriodList list;
    int nPeriodId;
    int nDaysId;
    int nDaysLabelId;
    // Pointers to members let a single loop in ReadSelection write each report's period and days
    // to its own fields.
    int ReportSelection::*pnRead;
    wxString ReportSelection::*pstrDaysRead;
};
}

/// One report of the page: its family, tick box, account type (id 0: none) and own period, where
/// it is stored in the schedule and where the page reads it into on Next.
struct CSchedule_ReportType::ReportLine
{
    // Compared with the sheet's m_nReportIndex to find the preset report, so it is independent of
    // the row's position in the table.
    ScheduledReportIndex nIndex;
    ScheduleFamily family;
    const char* pszLabel;
    int nCheckId;
    int nTypeId;
    std::optional<OwnPeriod> period;
    ScheduledReport ScheduleSettings::*pStored;
    bool ReportSelection::*pbRead;
    // Null for the row whose nTypeId is 0. ReadSelection follows this pointer whenever a type list
    // exists, so a row needs both the id and the pointer or neither.
    wxString ReportSelection::*pstrTypeRead;
};

// The rows top to bottom: the account reports first, never logged on after the two with a period.
const CSchedule_ReportType::ReportLine CSchedule_ReportType::REPORT_LINES[] = {
    {kInactiveReportIndex, ScheduleFamily::Account, "Inactive Accounts Report :", IDC_SRT_INACTIVE,
     IDC_SRT_INACTIVE_TYPE,
     OwnPeriod{PeriodList::Inactive, IDC_SRT_INACTIVE_PERIOD, IDC_SRT_INACTIVE_DAYS, IDC_SRT_INACTIVE_DAYS_LABEL,
               &ReportSelection::m_nInactivePeriod, &ReportSelection::m_strInactiveDays},
     &ScheduleSettings::m_inactive, &ReportSelection::m_bInactive, &ReportSelection::m_strInactiveAccountType},
    {kRealLastLogonReportIndex, ScheduleFamily::Account, "Real Last Logon Details Report :", IDC_SRT_REAL_LAST_LOGON,
     IDC_SRT_REAL_LAST_LOGON_TYPE,
     OwnPeriod{PeriodList::RealLastLogon, IDC_SRT_REAL_LAST_LOGON_PERIOD, IDC_SRT_REAL_LAST_LOGON_DAYS,
               IDC_SRT_REAL_LAST_LOGON_DAYS_LABEL, &ReportSelection::m_nRealLastLogonPeriod,
               &ReportSelection::m_strRealLastLogonDays},
     &ScheduleSettings::m_realLastLogon, &ReportSelection::m_bRealLastLogon,
     &ReportSelection::m_strRealLastLogonAccountType},
    {kNeverLoggedOnReportIndex, ScheduleFamily::Account, "Never Logged On Accounts Report :", IDC_SRT_NEVER_LOGGED_ON,
     IDC_SRT_NEVER_LOGGED_ON_TYPE, std::nullopt, &ScheduleSettings::m_neverLoggedOn, &ReportSelection::m_bNeverLoggedOn,
     &ReportSelection::m_strNeverLoggedOnAccountType},
    {kAllActionReportIndex, ScheduleFamily::Action, "All Action Report :", IDC_SRT_ALL_ACTION, IDC_SRT_ALL_ACTION_TYPE,
     std::nullopt, &ScheduleSettings::m_allAction, &ReportSelection::m_bAllAction,
     &ReportSelection::m_strAllActionAccountType},
    {kSetPasswordReportIndex, ScheduleFamily::Action, "Set Password Report ", IDC_SRT_SET_PASSWORD, 0, std::nullopt,
     &ScheduleSettings::m_setPassword, &ReportSelection::m_bSetPassword, nullptr},
    {kDisabledReportIndex, ScheduleFamily::Action, "Account Disabled Report :", IDC_SRT_DISABLED, IDC_SRT_DISABLED_TYPE,
     std::nullopt, &ScheduleSettings::m_disabled, &ReportSelection::m_bDisabled,
     &ReportSelection::m_strDisabledAccountType},
    {kMovedReportIndex, ScheduleFamily::Action, "Account Moved Report :", IDC_SRT_MOVED, IDC_SRT_MOVED_TYPE,
     std::nullopt, &ScheduleSettings::m_moved, &ReportSelection::m_bMoved, &ReportSelection::m_strMovedAccountType},
    {kDeletedReportIndex, ScheduleFamily::Action, "Account Deleted Report :", IDC_SRT_DELETED, IDC_SRT_DELETED_TYPE,
     std::nullopt, &ScheduleSettings::m_deleted, &ReportSelection::m_bDeleted,
     &ReportSelection::m_strDeletedAccountType},
};

// Creates the controls first, because the three calls at the end depend on them and on each other:
// LayOutRows needs a filled m_reports, KeepRoomForBothFamilies needs the sizer that LayOutRows
// sets, and it hides the day fields again before the page is shown. The values are not filled in
// here but at the first page change, from the sheet's data.
CSchedule_ReportType::CSchedule_ReportType(CScheduledReportSheet* pSheet)
    : CPropertyPageExGen(pSheet), m_pSheet(pSheet)
{
    SetBackgroundColour(*wxWHITE);
    const wxArrayString types = Items(AccountTypeItems(AccountTypeSpelling::Upper));
    auto label = [](wxWindow* pParent, int nId, const wxString& strText) {
        return new wxStaticText(pParent, nId, strText);
    };
    auto choice = [](wxWindow* pParent, int nId, const wxArrayString& items) {
        return new wxChoice(pParent, nId, wxDefaultPosition, wxDefaultSize, items);
    };
    // The validator keeps anything but digits from being typed, yet the field can still be empty.
    // It has no variable attached, so ReadSelection fetches the text itself.
    auto days = [](wxWindow* pParent, int nId) {
        return new wxTextCtrl(pParent, nId, wxString(), wxDefaultPosition, wxDefaultSize, 0,
                              wxTextValidator(wxFILTER_DIGITS));
    };

    auto* pFamilyLabel = label(this, wxID_ANY, "Select Report Type :");
    m_pFamily = choice(this, IDC_SRT_FAMILY, Items(REPORT_FAMILY_ITEMS));
    m_pOULabel = label(this, IDC_SRT_OU_LABEL, "Selected OUs:");
    m_pOUText = new wxTextCtrl(this, IDC_SRT_OU_TEXT, SCHEDULE_ALL_UNITS_TEXT, wxDefaultPosition, wxDefaultSize,
                               wxTE_READONLY);
    LookReadOnly(*m_pOUText);
    m_pSelectOUs = new wxButton(this, IDC_SRT_SELECT_OUS, "Select OUs");
    m_pActionPeriodLabel = label(this, IDC_SRT_ACTION_PERIOD_LABEL, "Select Period :");
    m_pActionPeriod = choice(this, IDC_SRT_ACTION_PERIOD, Items(PeriodItems(PeriodList::Action)));
    m_pActionDays = days(this, IDC_SRT_ACTION_DAYS);
    m_pActionDaysLabel = label(this, IDC_SRT_ACTION_DAYS_LABEL, "Day(s)");

    auto* pReportBox = new wxStaticBoxSizer(wxVERTICAL, this, "Select Report(s):");
    // Controls placed in a wxStaticBoxSizer are made children of its static box rather than of the
    // page.
    wxWindow* pReports = pReportBox->GetStaticBox();
    for (const ReportLine& line : REPORT_LINES)
    {
        ReportControls report;
        // The table is static, so this pointer stays valid while m_reports grows and its elements
        // are moved.
        report.pLine = &line;
        report.pCheck = new wxCheckBox(pReports, line.nCheckId, line.pszLabel);
        // A type id of 0 means no type list. Later loops test pType, and likewise pPeriod and
        // pDays, before using them.
        if (line.nTypeId != 0)
            report.pType = choice(pReports, line.nTypeId, types);
        if (line.period)
        {
            report.pPeriod = choice(pReports, line.period->nPeriodId, Items(PeriodItems(line.period->list)));
            report.pDays = days(pReports, line.period->nDaysId);
            report.pDaysLabel = label(pReports, line.period->nDaysLabelId, "Day(s)");
        }
        m_reports.push_back(report);
    }

    auto* pFilterBox = new wxStaticBoxSizer(wxVERTICAL, this, "Select Report(s) Filter :");
    m_pDontSendBlank = new wxCheckBox(pFilterBox->GetStaticBox(), IDC_SRT_DONT_SEND_BLANK,
                                      "Don't send blank scheduled report");
    pFilterBox->Add(m_pDontSendBlank, 0, wxALL, 6);

    LayOutRows(pFamilyLabel, pReportBox, pFilterBox);
    KeepRoomForBothFamilies();
    BindHandlers();
}

// Arranges the controls made by the constructor in three blocks, one below the other: the general
// fields, the report box and the filter box. Column widths are evened out first, since each row is
// a sizer of its own and would otherwise not line up with its neighbours.
void CSchedule_ReportType::LayOutRows(wxWindow* pFamilyLabel, wxStaticBoxSizer* pReportBox, wxStaticBoxSizer* pFilterBox)
{
    // Columns line up at the widest text of each, measured in the page's own font.
    auto alignWidths = [](const std::vector<wxWindow*>& column) {
        // The widest control sets the minimum for its whole column: best widths of 90, 120 and 100
        // give each a minimum of 120. The -1 leaves the height free.
        int nWidth = 0;
        for (wxWindow* pWindow : column)
            nWidth = std::max(nWidth, pWindow->GetBestSize().x);
        for (wxWindow* pWindow : column)
            pWindow->SetMinSize(wxSize(nWidth, -1));
    };
    std::vector<wxWindow*> checks, periods;
    for (const ReportControls& report : m_reports)
    {
        checks.push_back(report.pCheck);
        if (report.pPeriod)
            periods.push_back(report.pPeriod);
    }
    // The shared action period list lies outside the report box but gets the same width as the
    // reports' own lists.
    periods.push_back(m_pActionPeriod);
    alignWidths({pFamilyLabel, m_pOULabel, m_pActionPeriodLabel});
    alignWidths(checks);
    alignWidths(periods);

    // A row is a line of controls; a row whose controls are all hidden takes no room.
    const int nGap = 8;
    auto row = [nGap](std::initializer_list<wxWindow*> controls) {
        auto* pRow = new wxBoxSizer(wxHORIZONTAL);
        bool bFirst = true;
        for (wxWindow* pControl : controls)
        {
            // A report without a type or period list passes null here, which shortens its row
            // instead of leaving a hole.
            if (!pControl)
                continue;
            // Only the unit field's row is stretched, and its field takes the room.
            pRow->Add(pControl, pControl->IsKindOf(wxCLASSINFO(wxTextCtrl)) ? 1 : 0,
                      wxALIGN_CENTER_VERTICAL | (bFirst ? 0 : wxLEFT), nGap);
            bFirst = false;
        }
        return pRow;
    };
    auto* pFields = new wxBoxSizer(wxVERTICAL);
    pFields->Add(row({pFamilyLabel, m_pFamily}));
    pFields->Add(row({m_pOULabel, m_pOUText, m_pSelectOUs}), 0, wxEXPAND | wxTOP, nGap);
    pFields->Add(row({m_pActionPeriodLabel, m_pActionPeriod, m_pActionDays, m_pActionDaysLabel}), 0,
                 wxTOP, nGap);
    for (const ReportControls& report : m_reports)
        pReportBox->Add(row({report.pCheck, report.pType, report.pPeriod, report.pDays, report.pDaysLabel}), 0,
                        wxLEFT | wxRIGHT | wxTOP, nGap);
    pReportBox->AddSpacer(nGap);

    auto* pTop = new wxBoxSizer(wxVERTICAL);
    // Keeps the top of the page free for the header, whose labels are created only when
    // OnInitDialog runs.
    pTop->AddSpacer(m_nHeaderHeight + 16);
    pTop->Add(pFields, 0, wxEXPAND | wxLEFT | wxRIGHT, 16);
    pTop->Add(pReportBox, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 16);
    pTop->Add(pFilterBox, 0, wxEXPAND | wxALL, 16);
    SetSizer(pTop);
}

// Tries both families in turn and fixes the page's minimum size from the results. Hidden controls
// add nothing to a sizer's minimum, so each family must really be shown while it is measured.
void CSchedule_ReportType::KeepRoomForBothFamilies()
{
    // Room for the larger of the two families, each with its day fields shown, so that showing
    // them later cuts nothing.
    wxSize min;
    // The account family comes second on purpose: it is then left showing, with the action day
    // fields hidden, and only its own day fields remain to be hidden after the loop.
    for (const bool bAccount : {false, true})
    {
        ShowFamilyControls(bAccount);
        ShowOwnDays(bAccount);
        m_pActionDays->Show(!bAccount);
        m_pActionDaysLabel->Show(!bAccount);
        // IncTo grows width and height separately, so 400 x 300 and 380 x 340 give a minimum of
        // 400 x 340.
        min.IncTo(GetSizer()->CalcMin());
    }
    SetMinSize(min);
    ShowOwnDays(false);
}

// Binds everything on the page itself. The report controls are children of the static box, but
// their command events travel up the parent chain and arrive here.
void CSchedule_ReportType::BindHandlers()
{
    Bind(wxEVT_WIZARD_PAGE_CHANGED, &CSchedule_ReportType::OnPageChanged, this);
    Bind(wxEVT_WIZARD_PAGE_CHANGING, &CSchedule_ReportType::OnPageChanging, this);
    Bind(wxEVT_CHOICE, &CSchedule_ReportType::OnReportTypeChange, this, IDC_SRT_FAMILY);
    for (const ReportControls& report : m_reports)
    {
        // Captured by value because the handler outlives the loop. A tick thus refreshes the rows
        // of its own family and leaves the other alone.
        const bool bAction = report.pLine->family == ScheduleFamily::Action;
        Bind(wxEVT_CHECKBOX, [this, bAction](wxCommandEvent&) { UpdateReportControls(bAction); },
             report.pLine->nCheckId);
        if (report.pPeriod)
            Bind(wxEVT_CHOICE, &CSchedule_ReportType::OnPeriodChange, this, report.pLine->period->nPeriodId);
    }
    // Shares its handler with the reports' own period lists; OnPeriodChange tells them apart by
    // id.
    Bind(wxEVT_CHOICE, &CSchedule_ReportType::OnPeriodChange, this, IDC_SRT_ACTION_PERIOD);
    Bind(wxEVT_BUTTON, &CSchedule_ReportType::OnSelectOUs, this, IDC_SRT_SELECT_OUS);
}

void CSchedule_ReportType::OnPageChanged(wxWizardEvent& event)
{
    // The event comes each time the page is shown, also on return from another page. The flag
    // limits filling to the first time, so that the user's choices are not overwritten.
    if (!m_bInitialised)
    {
        m_bInitialised = true;
        OnInitDialog();
    }
    event.Skip();
}

// Fills the page from the sheet, which must therefore hold its schedule and any preset before the
// page is first shown. The visible state is worked out last, from the values just set.
void CSchedule_ReportType::OnInitDialog()
{
    const ScheduleSettings& schedule = m_pSheet->m_schedule;
    const bool bAction = schedule.m_family == ScheduleFamily::Action;
    m_strTitle = m_pSheet->m_strTitle;
    m_strSubtitle = m_pSheet->m_bFromReport ? ReportSelectionSubtitle(bAction, m_pSheet->m_nReportIndex)
                                            : ReportSelectionSubtitle(0, -1);
    CreateHeaderLabels();

    // The defaults go in first because FillPreset and FillStored touch only one family, and the
    // other family's lists also need a selection.
    FillNew();
    if (m_pSheet->m_bFromReport || m_pSheet->m_bModify)
    {
        // The family is the preset report's or the stored schedule's and stays.
        m_pFamily->SetSelection(bAction ? 1 : 0);
        m_pFamily->Disable();
        // If the sheet has both flags set, the preset wins and the stored reports are not read.
        m_pSheet->m_bFromReport ? FillPreset(bAction) : FillStored(bAction);
        m_pDontSendBlank->SetValue(schedule.m_bDontSendBlank);
        // The field already holds the all-units text from the constructor, so only a different
        // text is written. ChangeValue sets it without sending a text event.
        if (!bAction && schedule.m_strOUText != SCHEDULE_ALL_UNITS_TEXT)
            m_pOUText->ChangeValue(schedule.m_strOUText);
    }
    // ShowFamily settles which family is visible, and UpdateReportControls relies on that. Both
    // families are then updated, so that the lists of the hidden one also match their tick boxes.
    ShowFamily();
    UpdateReportControls(false);
    UpdateReportControls(true);
}

void CSchedule_ReportType::FillNew()
{
    m_pFamily->SetSelection(0);
    for (const ReportControls& report : m_reports)
    {
        if (report.pType)
            report.pType->SetSelection(0);
        // The reports' own lists start at index 1, unlike the action list below, which starts at
        // 0. FillStored uses the same 1 for a report that is not chosen, so the two places must be
        // changed together.
        if (report.pPeriod)
            report.pPeriod->SetSelection(1);
    }
    m_pActionPeriod->SetSelection(0);
}

// Overlays the stored schedule on the defaults for one family. The other family's rows are skipped
// and keep what FillNew gave them.
void CSchedule_ReportType::FillStored(bool bAction)
{
    const ScheduleSettings& schedule = m_pSheet->m_schedule;
    for (const ReportControls& report : m_reports)
    {
        if ((report.pLine->family == ScheduleFamily::Action) != bAction)
            continue;
        const ScheduledReport& stored = schedule.*(report.pLine->pStored);
        report.pCheck->SetValue(stored.m_bChosen);
        if (report.pType)
            SelectAccountType(report.pType, stored);
        if (report.pPeriod)
        {
            // PeriodIndex is handed strDays to receive the days of a custom period, so it has to
            // run before the field is set. For a report that is not chosen it is not called and
            // the field becomes empty.
            wxString strDays;
            SelectIndex(report.pPeriod,
                        stored.m_bChosen ? PeriodIndex(report.pLine->period->list, stored.m_strPeriod, strDays) : 1);
            report.pDays->ChangeValue(strDays);
        }
    }
    // The action reports have one period between them, so it is restored once, after the loop, and
    // without asking whether a report is chosen.
    if (bAction)
    {
        wxString strDays;
        SelectIndex(m_pActionPeriod, PeriodIndex(PeriodList::Action, schedule.m_strActionPeriod, strDays));
        m_pActionDays->ChangeValue(strDays);
    }
}

// Takes the choice from the sheet's preset fields instead of the schedule's stored reports, and
// ticks the one row whose index matches.
void CSchedule_ReportType::FillPreset(bool bAction)
{
    for (const ReportControls& report : m_reports)
    {
        if ((report.pLine->family == ScheduleFamily::Action) != bAction)
            continue;
        // The preset report stays chosen and no other can be added.
        report.pCheck->Disable();
        if (report.pLine->nIndex != m_pSheet->m_nReportIndex)
            continue;
        // The box is disabled but ticked, and UpdateReportControls goes by the tick alone, so the
        // preset report's type and period can still be changed.
        report.pCheck->SetValue(true);
        if (report.pType)
            SelectIndex(report.pType, m_pSheet->m_nAccountTypeIndex);
        if (report.pPeriod)
        {
            // SelectIndex may replace an index that is out of range by 0. The custom test
            // therefore asks the list what is selected rather than trusting the sheet's index.
            SelectIndex(report.pPeriod, m_pSheet->m_nPeriodIndex);
            if (report.pPeriod->GetSelection() == CustomPeriodIndex(report.pLine->period->list))
                report.pDays->ChangeValue(m_pSheet->m_strCustomDays);
        }
    }
    if (bAction)
    {
        SelectIndex(m_pActionPeriod, m_pSheet->m_nPeriodIndex);
        if (m_pActionPeriod->GetSelection() == CustomPeriodIndex(PeriodList::Action))
            m_pActionDays->ChangeValue(m_pSheet->m_strCustomDays);
    }
}

bool CSchedule_ReportType::IsActionFamilyShown() const
{
    // Ties the family to the order of the list: item 1 is the action family, and item 0, or no
    // selection, counts as the account family. OnInitDialog selects by the same numbers.
    return m_pFamily->GetSelection() == 1;
}

// Switches every control that depends on the family alone. Day fields are left out, because they
// also depend on the selected period; callers have to set them separately.
void CSchedule_ReportType::ShowFamilyControls(bool bAccount)
{
    for (const ReportControls& report : m_reports)
    {
        // Comparing the two truths covers both cases: an account report shows when bAccount is
        // true, an action report when it is false.
        const bool bShow = (report.pLine->family == ScheduleFamily::Account) == bAccount;
        for (wxWindow* pControl : std::initializer_list<wxWindow*>{report.pCheck, report.pType, report.pPeriod})
            if (pControl)
                pControl->Show(bShow);
    }
    for (wxWindow* pAccount : std::initializer_list<wxWindow*>{m_pOUText, m_pSelectOUs, m_pOULabel})
        pAccount->Show(bAccount);
    for (wxWindow* pAction : std::initializer_list<wxWindow*>{m_pActionPeriod, m_pActionPeriodLabel})
        pAction->Show(!bAccount);
}

// Shows or hides the day fields without looking at ticks or periods, which suits measuring the
// page and clearing a family that is going out of view.
void CSchedule_ReportType::ShowOwnDays(bool bShow)
{
    for (const ReportControls& report : m_reports)
        if (report.pDays)
        {
            report.pDays->Show(bShow);
            report.pDaysLabel->Show(bShow);
        }
}

// Applies the family selected in the list. The day fields of the family going out of view are
// hidden here, and UpdateReportControls then brings up those the visible family needs.
void CSchedule_ReportType::ShowFamily()
{
    const bool bAction = IsActionFamilyShown();
    ShowFamilyControls(!bAction);
    if (bAction)
        ShowOwnDays(false);
    else
    {
        m_pActionDays->Hide();
        m_pActionDaysLabel->Hide();
    }
    UpdateReportControls(bAction);
}

// Makes one family's rows follow their tick boxes. A report's own day fields may be shown here but
// are not hidden: that is left to OnPeriodChange and ShowFamily. Unticking a report with a custom
// period therefore greys its days in place, and the row does not jump.
void CSchedule_ReportType::UpdateReportControls(bool bAction)
{
    for (const ReportControls& report : m_reports)
    {
        if ((report.pLine->family == ScheduleFamily::Action) != bAction)
            continue;
        const bool bChosen = report.pCheck->GetValue();
        if (report.pType)
            report.pType->Enable(bChosen);
        if (!report.pPeriod)
            continue;
        report.pPeriod->Enable(bChosen);
        if (report.pPeriod->GetSelection() == CustomPeriodIndex(report.pLine->period->list))
        {
            // OnInitDialog also calls this for the family that is not on display; without the
            // second test its day fields would appear among the other family's controls.
            if (bChosen && IsActionFamilyShown() == bAction)
            {
                report.pDays->Show();
                report.pDaysLabel->Show();
            }
            report.pDays->Enable(bChosen);
            report.pDaysLabel->Enable(bChosen);
        }
    }
    if (bAction)
    {
        // The shared days belong to no single report, so they follow the period list and the
        // visible family, not a tick. Outside the action family they are hidden.
        const bool bCustom =
            m_pActionPeriod->GetSelection() == CustomPeriodIndex(PeriodList::Action) && IsActionFamilyShown();
        m_pActionDays->Show(bCustom);
        m_pActionDaysLabel->Show(bCustom);
    }
    // Showing or hiding a control does not move its neighbours by itself; the sizers have to run
    // again.
    Layout();
}

void CSchedule_ReportType::OnReportTypeChange(wxCommandEvent&)
{
    ShowFamily();
    Refresh();
}

void CSchedule_ReportType::OnPeriodChange(wxCommandEvent& event)
{
    // Rows without a period list hold null, so the pointer is tested before its id is asked for.
    const auto own = std::find_if(m_reports.begin(), m_reports.end(), [&event](const ReportControls& report) {
        return report.pPeriod && report.pPeriod->GetId() == event.GetId();
    });
    // The handler is bound to the reports' own lists and the shared action list, so an id that
    // matches no row must be the shared one.
    if (own == m_reports.end())
        UpdateReportControls(true);
    else
    {
        // Only the day fields follow the list: the rest follows the tick box.
        const bool bShown = (own->pLine->family == ScheduleFamily::Action) == IsActionFamilyShown();
        const bool bCustom = bShown && own->pPeriod->GetSelection() == CustomPeriodIndex(own->pLine->period->list);
        own->pDays->Show(bCustom);
        own->pDaysLabel->Show(bCustom);
    }
    Layout();
}

// Opens the unit picker with the current choice and takes over its result. The units go straight
// into the sheet's schedule, before Next has checked the page, and the text field is kept in step
// with them.
void CSchedule_ReportType::OnSelectOUs(wxCommandEvent&)
{
    ScheduleSettings& schedule = m_pSheet->m_schedule;
    schedule.m_strOUText = m_pOUText->GetValue();
    CEnumOUs picker(this);
    picker.SetDomain(m_pSheet->GetDomainFolder(), m_pSheet->GetDomainName());
    // With all units selected a list of single units has no meaning, so it is emptied even if the
    // picker is then cancelled. Otherwise Cancel leaves the stored units as they are.
    if (schedule.m_strOUText == SCHEDULE_ALL_UNITS_TEXT)
    {
        picker.previousSelection = ALL_UNITS_SELECTION;
        schedule.m_units.clear();
    }
    else
    {
        for (const ScheduledUnit& unit : schedule.m_units)
            picker.selectedOUDNs.push_back(unit.m_strDN);
        picker.previousSelection = schedule.m_strOUText;
    }
    if (picker.ShowModal() == wxID_OK)
    {
        schedule.m_units.clear();
        wxString strText;
        // Names and DNs belong together by index, and the loop ends with the shorter list: three
        // names and two DNs give two units.
        for (size_t i = 0; i < picker.selectedOUNames.size() && i < picker.selectedOUDNs.size(); ++i)
        {
            schedule.m_units.push_back({picker.selectedOUNames[i], picker.selectedOUDNs[i]});
            // The separator goes before each name but the first, so "Sales" and "HR" become
            // "Sales;HR".
            strText += (i == 0 ? "" : ";") + picker.selectedOUNames[i];
        }
        // OK with nothing picked means all units. The text and the empty unit list then agree, as
        // they do in the branch above.
        schedule.m_strOUText = strText.empty() ? SCHEDULE_ALL_UNITS_TEXT : strText;
        m_pOUText->ChangeValue(schedule.m_strOUText);
    }
    Refresh();
}

// Copies the controls into a plain structure that can be checked without the page. Both families
// are read, including the hidden one, and m_nFamily records which was on display.
void CSchedule_ReportType::ReadSelection(ReportSelection& s) const
{
    s.m_nFamily = IsActionFamilyShown() ? 1 : 0;
    for (const ReportControls& report : m_reports)
    {
        const ReportLine& line = *report.pLine;
        s.*line.pbRead = report.pCheck->GetValue();
        // The account type is taken as its displayed text, whereas the periods below are taken as
        // list indexes. A report without a type list leaves its row's null pointer unused.
        if (report.pType)
            s.*line.pstrTypeRead = report.pType->GetStringSelection();
        if (report.pPeriod)
        {
            s.*line.period->pnRead = report.pPeriod->GetSelection();
            s.*line.period->pstrDaysRead = report.pDays->GetValue();
        }
    }
    s.m_strOUText = m_pOUText->GetValue();
    s.m_nActionPeriod = m_pActionPeriod->GetSelection();
    s.m_strActionDays = m_pActionDays->GetValue();
    s.m_bDontSendBlank = m_pDontSendBlank->GetValue();
}

void CSchedule_ReportType::OnPageChanging(wxWizardEvent& event)
{
    // GetDirection is true when going forward. Going back is let through unchecked, and the
    // controls are not stored.
    if (!event.GetDirection())
        return;
    ReportSelection selection;
    ReadSelection(selection);
    const wxString strMessage = CheckReportSelection(selection);
    if (!strMessage.empty())
    {
        TqbMessageBox(strMessage, wxOK, this);
        // The veto keeps the wizard on this page, with the controls as the user left them.
        event.Veto();
        return;
    }
    // Reached only when the check returned no message, so a refused selection does not overwrite
    // the reports in the schedule.
    StoreReportSelection(selection, m_pSheet->m_schedule);
}
