#include "TorvikQuellbrook/settingspages/CSchedule_ReportType.h"

#include <algorithm>
#include <iterator>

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
    return wxArrayString(N, items);
}

// The stored index or 0 when the list has no such item.
void SelectIndex(wxChoice* pChoice, int nIndex)
{
    pChoice->SetSelection(nIndex >= 0 && nIndex < static_cast<int>(pChoice->GetCount()) ? nIndex : 0);
}

void SelectAccountType(wxChoice* pChoice, const ScheduledReport& report)
{
    SelectIndex(pChoice, report.m_bChosen ? AccountTypeIndex(report.m_strAccountType) : 0);
}
}

CSchedule_ReportType::CSchedule_ReportType(CScheduledReportSheet* pSheet)
    : CPropertyPageExGen(pSheet), m_pSheet(pSheet)
{
    SetBackgroundColour(*wxWHITE);
    const wxArrayString types = Items(ACCOUNT_TYPE_ITEMS);
    auto label = [](wxWindow* pParent, int nId, const wxString& strText) {
        return new wxStaticText(pParent, nId, strText);
    };
    auto choice = [](wxWindow* pParent, int nId, const wxArrayString& items) {
        return new wxChoice(pParent, nId, wxDefaultPosition, wxDefaultSize, items);
    };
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
    m_pActionPeriod = choice(this, IDC_SRT_ACTION_PERIOD, Items(INACTIVE_PERIOD_ITEMS));
    m_pActionDays = days(this, IDC_SRT_ACTION_DAYS);
    m_pActionDaysLabel = label(this, IDC_SRT_ACTION_DAYS_LABEL, "Day(s)");

    auto* pReportBox = new wxStaticBoxSizer(wxVERTICAL, this, "Select Report(s):");
    wxWindow* pReports = pReportBox->GetStaticBox();
    m_pInactive = new wxCheckBox(pReports, IDC_SRT_INACTIVE, "Inactive Accounts Report :");
    m_pInactiveType = choice(pReports, IDC_SRT_INACTIVE_TYPE, types);
    m_pInactivePeriod = choice(pReports, IDC_SRT_INACTIVE_PERIOD, Items(INACTIVE_PERIOD_ITEMS));
    m_pInactiveDays = days(pReports, IDC_SRT_INACTIVE_DAYS);
    m_pInactiveDaysLabel = label(pReports, IDC_SRT_INACTIVE_DAYS_LABEL, "Day(s)");
    m_pRealLastLogon = new wxCheckBox(pReports, IDC_SRT_REAL_LAST_LOGON, "Real Last Logon Details Report :");
    m_pRealLastLogonType = choice(pReports, IDC_SRT_REAL_LAST_LOGON_TYPE, types);
    m_pRealLastLogonPeriod = choice(pReports, IDC_SRT_REAL_LAST_LOGON_PERIOD, Items(REAL_LAST_LOGON_PERIOD_ITEMS));
    m_pRealLastLogonDays = days(pReports, IDC_SRT_REAL_LAST_LOGON_DAYS);
    m_pRealLastLogonDaysLabel = label(pReports, IDC_SRT_REAL_LAST_LOGON_DAYS_LABEL, "Day(s)");
    m_pNeverLoggedOn = new wxCheckBox(pReports, IDC_SRT_NEVER_LOGGED_ON, "Never Logged On Accounts Report :");
    m_pNeverLoggedOnType = choice(pReports, IDC_SRT_NEVER_LOGGED_ON_TYPE, types);
    m_pAllAction = new wxCheckBox(pReports, IDC_SRT_ALL_ACTION, "All Action Report :");
    m_pAllActionType = choice(pReports, IDC_SRT_ALL_ACTION_TYPE, types);
    m_pSetPassword = new wxCheckBox(pReports, IDC_SRT_SET_PASSWORD, "Set Password Report ");
    m_pDisabled = new wxCheckBox(pReports, IDC_SRT_DISABLED, "Account Disabled Report :");
    m_pDisabledType = choice(pReports, IDC_SRT_DISABLED_TYPE, types);
    m_pMoved = new wxCheckBox(pReports, IDC_SRT_MOVED, "Account Moved Report :");
    m_pMovedType = choice(pReports, IDC_SRT_MOVED_TYPE, types);
    m_pDeleted = new wxCheckBox(pReports, IDC_SRT_DELETED, "Account Deleted Report :");
    m_pDeletedType = choice(pReports, IDC_SRT_DELETED_TYPE, types);

    auto* pFilterBox = new wxStaticBoxSizer(wxVERTICAL, this, "Select Report(s) Filter :");
    m_pDontSendBlank = new wxCheckBox(pFilterBox->GetStaticBox(), IDC_SRT_DONT_SEND_BLANK,
                                      "Don't send blank scheduled report");
    pFilterBox->Add(m_pDontSendBlank, 0, wxALL, 6);

    LayOutRows(pFamilyLabel, pReportBox, pFilterBox);
    KeepRoomForBothFamilies();
    BindHandlers();
}

void CSchedule_ReportType::LayOutRows(wxWindow* pFamilyLabel, wxStaticBoxSizer* pReportBox, wxStaticBoxSizer* pFilterBox)
{
    // Columns line up at the widest text of each, measured in the page's own font.
    auto alignWidths = [](std::initializer_list<wxWindow*> column) {
        int nWidth = 0;
        for (wxWindow* pWindow : column)
            nWidth = std::max(nWidth, pWindow->GetBestSize().x);
        for (wxWindow* pWindow : column)
            pWindow->SetMinSize(wxSize(nWidth, -1));
    };
    alignWidths({pFamilyLabel, m_pOULabel, m_pActionPeriodLabel});
    alignWidths({m_pInactive, m_pRealLastLogon, m_pNeverLoggedOn, m_pAllAction, m_pSetPassword, m_pDisabled,
                 m_pMoved, m_pDeleted});
    alignWidths({m_pInactivePeriod, m_pRealLastLogonPeriod, m_pActionPeriod});

    // A row is a line of controls; a row whose controls are all hidden takes no room.
    const int nGap = 8;
    auto row = [nGap](std::initializer_list<wxWindow*> controls) {
        auto* pRow = new wxBoxSizer(wxHORIZONTAL);
        bool bFirst = true;
        for (wxWindow* pControl : controls)
        {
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
    for (wxSizer* pReport :
         {row({m_pInactive, m_pInactiveType, m_pInactivePeriod, m_pInactiveDays, m_pInactiveDaysLabel}),
          row({m_pRealLastLogon, m_pRealLastLogonType, m_pRealLastLogonPeriod, m_pRealLastLogonDays,
               m_pRealLastLogonDaysLabel}),
          row({m_pNeverLoggedOn, m_pNeverLoggedOnType}), row({m_pAllAction, m_pAllActionType}),
          row({m_pSetPassword}), row({m_pDisabled, m_pDisabledType}), row({m_pMoved, m_pMovedType}),
          row({m_pDeleted, m_pDeletedType})})
        pReportBox->Add(pReport, 0, wxLEFT | wxRIGHT | wxTOP, nGap);
    pReportBox->AddSpacer(nGap);

    auto* pTop = new wxBoxSizer(wxVERTICAL);
    pTop->AddSpacer(m_nHeaderHeight + 16);
    pTop->Add(pFields, 0, wxEXPAND | wxLEFT | wxRIGHT, 16);
    pTop->Add(pReportBox, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 16);
    pTop->Add(pFilterBox, 0, wxEXPAND | wxALL, 16);
    SetSizer(pTop);
}

void CSchedule_ReportType::KeepRoomForBothFamilies()
{
    // Room for the larger of the two families, each with its day fields shown, so that showing
    // them later cuts nothing.
    const std::initializer_list<wxWindow*> accountDays = {m_pInactiveDays, m_pInactiveDaysLabel, m_pRealLastLogonDays,
                                                          m_pRealLastLogonDaysLabel};
    const std::initializer_list<wxWindow*> actionDays = {m_pActionDays, m_pActionDaysLabel};
    wxSize min;
    for (const bool bAccount : {false, true})
    {
        ShowFamilyControls(bAccount);
        for (wxWindow* pDays : accountDays)
            pDays->Show(bAccount);
        for (wxWindow* pDays : actionDays)
            pDays->Show(!bAccount);
        min.IncTo(GetSizer()->CalcMin());
    }
    SetMinSize(min);
    for (wxWindow* pDays : accountDays)
        pDays->Hide();
}

void CSchedule_ReportType::BindHandlers()
{
    Bind(wxEVT_WIZARD_PAGE_CHANGED, &CSchedule_ReportType::OnPageChanged, this);
    Bind(wxEVT_WIZARD_PAGE_CHANGING, &CSchedule_ReportType::OnPageChanging, this);
    Bind(wxEVT_CHOICE, &CSchedule_ReportType::OnReportTypeChange, this, IDC_SRT_FAMILY);
    for (int nId : {IDC_SRT_NEVER_LOGGED_ON, IDC_SRT_REAL_LAST_LOGON, IDC_SRT_INACTIVE})
        Bind(wxEVT_CHECKBOX, &CSchedule_ReportType::OnAccountReportCheck, this, nId);
    for (int nId = IDC_SRT_ALL_ACTION; nId <= IDC_SRT_DELETED; ++nId)
        Bind(wxEVT_CHECKBOX, &CSchedule_ReportType::OnActionReportCheck, this, nId);
    for (int nId : {IDC_SRT_INACTIVE_PERIOD, IDC_SRT_REAL_LAST_LOGON_PERIOD, IDC_SRT_ACTION_PERIOD})
        Bind(wxEVT_CHOICE, &CSchedule_ReportType::OnPeriodChange, this, nId);
    Bind(wxEVT_BUTTON, &CSchedule_ReportType::OnSelectOUs, this, IDC_SRT_SELECT_OUS);
}

void CSchedule_ReportType::OnPageChanged(wxWizardEvent& event)
{
    if (!m_bInitialised)
    {
        m_bInitialised = true;
        OnInitDialog();
    }
    event.Skip();
}

void CSchedule_ReportType::OnInitDialog()
{
    m_strTitle = m_pSheet->m_strTitle;
    m_strSubtitle = m_bFromReport ? ReportSelectionSubtitle(m_pSheet->m_schedule.m_family == ScheduleFamily::Action,
                                                            m_nReportIndex)
                                  : ReportSelectionSubtitle(0, -1);
    CreateHeaderLabels();

    const bool bActionFamily = m_pSheet->m_schedule.m_family == ScheduleFamily::Action;
    if (m_pSheet->m_bModify && !m_bFromReport)
        bActionFamily ? FillModifyAction() : FillModifyAccount();
    else if (!m_bFromReport)
        FillNew();
    else if (!bActionFamily)
        FillPresetAccount();
    else
        FillPresetAction();
    ShowFamily();
    UpdateAccountReportControls();
    UpdateActionReportControls();
}

void CSchedule_ReportType::FillModifyAccount()
{
    const ScheduleSettings& s = m_pSheet->m_schedule;
    m_pFamily->SetSelection(0);
    m_pFamily->Disable();
    m_pNeverLoggedOn->SetValue(s.m_neverLoggedOn.m_bChosen);
    SelectAccountType(m_pNeverLoggedOnType, s.m_neverLoggedOn);

    wxString strDays;
    m_pRealLastLogon->SetValue(s.m_realLastLogon.m_bChosen);
    SelectIndex(m_pRealLastLogonPeriod,
                s.m_realLastLogon.m_bChosen ? PeriodIndex(PeriodList::RealLastLogon, s.m_realLastLogon.m_strPeriod, strDays)
                                            : 1);
    m_pRealLastLogonDays->ChangeValue(strDays);
    SelectAccountType(m_pRealLastLogonType, s.m_realLastLogon);

    strDays.clear();
    m_pInactive->SetValue(s.m_inactive.m_bChosen);
    SelectIndex(m_pInactivePeriod,
                s.m_inactive.m_bChosen ? PeriodIndex(PeriodList::Inactive, s.m_inactive.m_strPeriod, strDays) : 1);
    m_pInactiveDays->ChangeValue(strDays);
    SelectAccountType(m_pInactiveType, s.m_inactive);

    m_pDontSendBlank->SetValue(s.m_bDontSendBlank);
    if (s.m_strOUText != SCHEDULE_ALL_UNITS_TEXT)
        m_pOUText->ChangeValue(s.m_strOUText);
    for (wxChoice* pChoice : {m_pActionPeriod, m_pAllActionType, m_pDisabledType, m_pMovedType, m_pDeletedType})
        pChoice->SetSelection(0);
}

void CSchedule_ReportType::FillModifyAction()
{
    const ScheduleSettings& s = m_pSheet->m_schedule;
    m_pFamily->SetSelection(1);
    m_pFamily->Disable();
    m_pAllAction->SetValue(s.m_allAction.m_bChosen);
    SelectAccountType(m_pAllActionType, s.m_allAction);
    m_pSetPassword->SetValue(s.m_setPassword.m_bChosen);
    m_pDisabled->SetValue(s.m_disabled.m_bChosen);
    SelectAccountType(m_pDisabledType, s.m_disabled);
    m_pMoved->SetValue(s.m_moved.m_bChosen);
    SelectAccountType(m_pMovedType, s.m_moved);
    m_pDeleted->SetValue(s.m_deleted.m_bChosen);
    SelectAccountType(m_pDeletedType, s.m_deleted);
    m_pDontSendBlank->SetValue(s.m_bDontSendBlank);
    wxString strDays;
    SelectIndex(m_pActionPeriod, PeriodIndex(PeriodList::Action, s.m_strActionPeriod, strDays));
    m_pActionDays->ChangeValue(strDays);
    for (wxChoice* pChoice : {m_pInactiveType, m_pNeverLoggedOnType, m_pRealLastLogonType})
        pChoice->SetSelection(0);
    m_pInactivePeriod->SetSelection(1);
    m_pRealLastLogonPeriod->SetSelection(1);
}

void CSchedule_ReportType::FillNew()
{
    m_pFamily->SetSelection(0);
    for (wxChoice* pChoice : {m_pInactiveType, m_pNeverLoggedOnType, m_pRealLastLogonType, m_pAllActionType,
                              m_pDisabledType, m_pMovedType, m_pDeletedType})
        pChoice->SetSelection(0);
    m_pInactivePeriod->SetSelection(1);
    m_pRealLastLogonPeriod->SetSelection(1);
    m_pActionPeriod->SetSelection(0);
}

void CSchedule_ReportType::FillPresetAccount()
{
    FillNew();
    m_pFamily->Disable();
    for (wxWindow* pChoice :
         {m_pRealLastLogonPeriod, m_pInactivePeriod, m_pInactiveType, m_pNeverLoggedOnType, m_pRealLastLogonType})
        pChoice->Disable();
    switch (m_nReportIndex)
    {
    case kInactiveReportIndex:
        m_pInactive->SetValue(true);
        SelectIndex(m_pInactivePeriod, m_nPeriodIndex);
        SelectIndex(m_pInactiveType, m_nAccountTypeIndex);
        if (m_pInactivePeriod->GetSelection() == CustomPeriodIndex(PeriodList::Inactive))
            m_pInactiveDays->ChangeValue(m_pSheet->m_strCustomDays);
        break;
    case kNeverLoggedOnReportIndex:
        m_pNeverLoggedOn->SetValue(true);
        SelectIndex(m_pNeverLoggedOnType, m_nAccountTypeIndex);
        break;
    case kRealLastLogonReportIndex:
        m_pRealLastLogon->SetValue(true);
        SelectIndex(m_pRealLastLogonPeriod, m_nPeriodIndex);
        SelectIndex(m_pRealLastLogonType, m_nAccountTypeIndex);
        if (m_pRealLastLogonPeriod->GetSelection() == CustomPeriodIndex(PeriodList::RealLastLogon))
            m_pRealLastLogonDays->ChangeValue(m_pSheet->m_strCustomDays);
        break;
    default:
        break;
    }
    if (m_pSheet->m_schedule.m_strOUText != SCHEDULE_ALL_UNITS_TEXT)
        m_pOUText->ChangeValue(m_pSheet->m_schedule.m_strOUText);
    m_pDontSendBlank->SetValue(m_pSheet->m_schedule.m_bDontSendBlank);
    // The preset report stays chosen and no other can be added.
    for (wxWindow* pCheck : {m_pInactive, m_pNeverLoggedOn, m_pRealLastLogon})
        pCheck->Disable();
}

void CSchedule_ReportType::FillPresetAction()
{
    FillNew();
    for (wxWindow* pChoice : {m_pAllActionType, m_pDisabledType, m_pMovedType, m_pDeletedType})
        pChoice->Disable();
    m_pFamily->SetSelection(1);
    m_pFamily->Disable();
    SelectIndex(m_pActionPeriod, m_nPeriodIndex);
    if (m_pActionPeriod->GetSelection() == CustomPeriodIndex(PeriodList::Action))
        m_pActionDays->ChangeValue(m_pSheet->m_strCustomDays);
    const struct
    {
        int nIndex;
        wxCheckBox* pCheck;
        wxChoice* pType;
    } reports[] = {{kAllActionReportIndex, m_pAllAction, m_pAllActionType},
                   {kSetPasswordReportIndex, m_pSetPassword, nullptr},
                   {kDisabledReportIndex, m_pDisabled, m_pDisabledType},
                   {kMovedReportIndex, m_pMoved, m_pMovedType},
                   {kDeletedReportIndex, m_pDeleted, m_pDeletedType}};
    for (const auto& report : reports)
    {
        if (report.nIndex != m_nReportIndex)
            continue;
        report.pCheck->SetValue(true);
        if (report.pType)
        {
            report.pType->Enable();
            SelectIndex(report.pType, m_nAccountTypeIndex);
        }
    }
    for (const auto& report : reports)
        report.pCheck->Disable();
}

void CSchedule_ReportType::ShowFamilyControls(bool bAccount)
{
    for (wxWindow* pAccount : std::initializer_list<wxWindow*>{
             m_pInactive, m_pNeverLoggedOn, m_pRealLastLogon, m_pInactiveType, m_pNeverLoggedOnType,
             m_pRealLastLogonType, m_pInactivePeriod, m_pRealLastLogonPeriod, m_pOUText, m_pSelectOUs, m_pOULabel})
        pAccount->Show(bAccount);
    for (wxWindow* pAction : std::initializer_list<wxWindow*>{
             m_pAllAction, m_pSetPassword, m_pDisabled, m_pMoved, m_pDeleted, m_pAllActionType, m_pDisabledType,
             m_pMovedType, m_pDeletedType, m_pActionPeriod, m_pActionPeriodLabel})
        pAction->Show(!bAccount);
}

void CSchedule_ReportType::ShowFamily()
{
    const bool bAccount = m_pFamily->GetSelection() != 1;
    ShowFamilyControls(bAccount);
    if (!bAccount)
        for (wxWindow* pDays : std::initializer_list<wxWindow*>
             {m_pInactiveDays, m_pInactiveDaysLabel, m_pRealLastLogonDays, m_pRealLastLogonDaysLabel})
            pDays->Hide();
    if (bAccount)
    {
        m_pActionDays->Hide();
        m_pActionDaysLabel->Hide();
        UpdateAccountReportControls();
    }
    else
        UpdateActionReportControls();
}

void CSchedule_ReportType::UpdateAccountReportControls()
{
    const bool bInactive = m_pInactive->GetValue();
    m_pInactivePeriod->Enable(bInactive);
    m_pInactiveType->Enable(bInactive);
    if (m_pInactivePeriod->GetSelection() == CustomPeriodIndex(PeriodList::Inactive))
    {
        if (bInactive && m_pFamily->GetSelection() != 1)
        {
            m_pInactiveDays->Show();
            m_pInactiveDaysLabel->Show();
        }
        m_pInactiveDays->Enable(bInactive);
        m_pInactiveDaysLabel->Enable(bInactive);
    }
    const bool bReal = m_pRealLastLogon->GetValue();
    m_pRealLastLogonPeriod->Enable(bReal);
    m_pRealLastLogonType->Enable(bReal);
    if (m_pRealLastLogonPeriod->GetSelection() == CustomPeriodIndex(PeriodList::RealLastLogon))
    {
        if (bReal && m_pFamily->GetSelection() != 1)
        {
            m_pRealLastLogonDays->Show();
            m_pRealLastLogonDaysLabel->Show();
        }
        m_pRealLastLogonDays->Enable(bReal);
        m_pRealLastLogonDaysLabel->Enable(bReal);
    }
    m_pNeverLoggedOnType->Enable(m_pNeverLoggedOn->GetValue());
    Layout();
}

void CSchedule_ReportType::UpdateActionReportControls()
{
    m_pAllActionType->Enable(m_pAllAction->GetValue());
    m_pDisabledType->Enable(m_pDisabled->GetValue());
    m_pMovedType->Enable(m_pMoved->GetValue());
    m_pDeletedType->Enable(m_pDeleted->GetValue());
    const bool bCustom = m_pActionPeriod->GetSelection() == CustomPeriodIndex(PeriodList::Action) &&
                         m_pFamily->GetSelection() == 1;
    m_pActionDays->Show(bCustom);
    m_pActionDaysLabel->Show(bCustom);
    Layout();
}

void CSchedule_ReportType::OnReportTypeChange(wxCommandEvent&)
{
    ShowFamily();
    Refresh();
}

void CSchedule_ReportType::OnAccountReportCheck(wxCommandEvent&)
{
    UpdateAccountReportControls();
}

void CSchedule_ReportType::OnActionReportCheck(wxCommandEvent&)
{
    UpdateActionReportControls();
}

void CSchedule_ReportType::OnPeriodChange(wxCommandEvent& event)
{
    const bool bAccount = m_pFamily->GetSelection() != 1;
    if (event.GetId() == IDC_SRT_INACTIVE_PERIOD)
    {
        const bool bCustom = bAccount && m_pInactivePeriod->GetSelection() == CustomPeriodIndex(PeriodList::Inactive);
        m_pInactiveDays->Show(bCustom);
        m_pInactiveDaysLabel->Show(bCustom);
    }
    else if (event.GetId() == IDC_SRT_REAL_LAST_LOGON_PERIOD)
    {
        const bool bCustom =
            bAccount && m_pRealLastLogonPeriod->GetSelection() == CustomPeriodIndex(PeriodList::RealLastLogon);
        m_pRealLastLogonDays->Show(bCustom);
        m_pRealLastLogonDaysLabel->Show(bCustom);
    }
    else
        UpdateActionReportControls();
    Layout();
}

void CSchedule_ReportType::OnSelectOUs(wxCommandEvent&)
{
    ScheduleSettings& schedule = m_pSheet->m_schedule;
    schedule.m_strOUText = m_pOUText->GetValue();
    CEnumOUs picker(this);
    picker.SetDomain(m_pSheet->GetDomainFolder(), m_pSheet->GetDomainName());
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
        for (size_t i = 0; i < picker.selectedOUNames.size() && i < picker.selectedOUDNs.size(); ++i)
        {
            schedule.m_units.push_back({picker.selectedOUNames[i], picker.selectedOUDNs[i]});
            strText += (i == 0 ? "" : ";") + picker.selectedOUNames[i];
        }
        schedule.m_strOUText = strText.empty() ? SCHEDULE_ALL_UNITS_TEXT : strText;
        m_pOUText->ChangeValue(schedule.m_strOUText);
    }
    Refresh();
}

void CSchedule_ReportType::ReadSelection(ReportSelection& s) const
{
    s.m_nFamily = m_pFamily->GetSelection() == 1 ? 1 : 0;
    s.m_bInactive = m_pInactive->GetValue();
    s.m_nInactivePeriod = m_pInactivePeriod->GetSelection();
    s.m_strInactiveDays = m_pInactiveDays->GetValue();
    s.m_strInactiveAccountType = m_pInactiveType->GetStringSelection();
    s.m_bNeverLoggedOn = m_pNeverLoggedOn->GetValue();
    s.m_strNeverLoggedOnAccountType = m_pNeverLoggedOnType->GetStringSelection();
    s.m_bRealLastLogon = m_pRealLastLogon->GetValue();
    s.m_nRealLastLogonPeriod = m_pRealLastLogonPeriod->GetSelection();
    s.m_strRealLastLogonDays = m_pRealLastLogonDays->GetValue();
    s.m_strRealLastLogonAccountType = m_pRealLastLogonType->GetStringSelection();
    s.m_strOUText = m_pOUText->GetValue();
    s.m_nActionPeriod = m_pActionPeriod->GetSelection();
    s.m_strActionDays = m_pActionDays->GetValue();
    s.m_bAllAction = m_pAllAction->GetValue();
    s.m_strAllActionAccountType = m_pAllActionType->GetStringSelection();
    s.m_bSetPassword = m_pSetPassword->GetValue();
    s.m_bDisabled = m_pDisabled->GetValue();
    s.m_strDisabledAccountType = m_pDisabledType->GetStringSelection();
    s.m_bMoved = m_pMoved->GetValue();
    s.m_strMovedAccountType = m_pMovedType->GetStringSelection();
    s.m_bDeleted = m_pDeleted->GetValue();
    s.m_strDeletedAccountType = m_pDeletedType->GetStringSelection();
    s.m_bDontSendBlank = m_pDontSendBlank->GetValue();
}

void CSchedule_ReportType::OnPageChanging(wxWizardEvent& event)
{
    if (!event.GetDirection())
        return;
    ReportSelection selection;
    ReadSelection(selection);
    const wxString strMessage = CheckReportSelection(selection);
    if (!strMessage.empty())
    {
        TqbMessageBox(strMessage, wxOK, this);
        event.Veto();
        return;
    }
    StoreReportSelection(selection, m_pSheet->m_schedule);
}
