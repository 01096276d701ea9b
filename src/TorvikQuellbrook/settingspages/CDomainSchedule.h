#pragma once
#include <vector>

#include "core/settings/ScheduleAccountStruct.h"
#include "TorvikQuellbrook/settingspages/CSettingsPageWindow.h"
#include "TorvikQuellbrook/controls/CHostedPage.h"

class wxBitmapButton;
class wxChoice;
class wxStaticText;
class wxTextCtrl;

// Control ids of the schedule list page.
constexpr int IDC_SCHEDULE_HEADING = 1243;
constexpr int IDC_SCHEDULE_LIST = 1037;
constexpr int IDC_SCHEDULE_ADD = 1308;
constexpr int IDC_SCHEDULE_MODIFY = 1309;
constexpr int IDC_SCHEDULE_REMOVE = 1307;
constexpr int IDC_SCHEDULE_DESCRIPTION = 1303;
constexpr int IDC_SCHEDULE_REPORT_TYPE = 1380;
constexpr int IDC_SCHEDULE_UNITS = 1156;
constexpr int IDC_SCHEDULE_TIMES = 1155;
constexpr int IDC_SCHEDULE_REPORTS = 1046;
constexpr int IDC_SCHEDULE_RECIPIENTS = 1151;
constexpr int IDC_SCHEDULE_FORMATS = 1347;
constexpr int IDC_SCHEDULE_DONT_SEND_BLANK = 1348;
constexpr int IDC_SCHEDULE_SUBJECT = 1153;

inline const wxString SCHEDULE_PAGE_CAPTION = "Schedule Reports";
inline const wxString MSG_NO_SCHEDULE = "No schedule available.";
inline const wxString MSG_NO_SCHEDULE_TO_MODIFY = "No schedule available please add and then modify.";
inline const wxString MSG_REMOVE_LISTED_SCHEDULE = "Do you want to remove selected schedule ?";
/// The schedule's file is not what the page listed: the page reads the list again and does nothing.
inline const wxString MSG_SCHEDULE_GONE = "The file of the schedule \"%s\" no longer exists. The list has been read again.";
inline const wxString MSG_SCHEDULE_CHANGED =
    "The file of the schedule \"%s\" has changed since it was listed. The list has been read again.";
inline const wxString MSG_SCHEDULE_DAMAGED =
    "The file of the schedule \"%s\" is damaged or cannot be read, so it cannot be modified.";

/// The "Schedule Reports" page of a domain tab: the domain's schedules in a drop-down with the
/// details of the chosen one, and buttons that add one through the schedule wizard, modify the
/// chosen one in the wizard and remove it with its file. The records mirror the drop-down entry
/// for entry; they are read from the files each time the page is shown.
class CDomainSchedule : public CSettingsPageWindow, public CHostedPage
{
public:
    CDomainSchedule(wxWindow* pParent, const DomainOfTab& domain);
    CDomainSchedule(const CDomainSchedule&) = delete;
    CDomainSchedule& operator=(const CDomainSchedule&) = delete;

    /// Reads the domain's schedule files again and shows the last one.
    void RefreshPage();
    /// Rebuilds the records and the drop-down from the files.
    void LoadScheduleList();

    void AddSchedule();
    void ModifySchedule();
    void RemoveSchedule();
    /// Shows the record of the drop-down's selected entry, or the empty display when there is none.
    void OnSelChangeSchedule();

    const std::vector<ListedSchedule>& GetRecords() const { return m_listSchedules; }

    wxWindow* GetPageWindow() override { return this; }
    void PrepareToShow() override { RefreshPage(); }
    wxWindow* GetFocusControl() override;
    void ForwardMouseWheel(wxMouseEvent& event) override;

private:
    void ShowRecord(const ScheduleAccountStruct& record);
    void ShowEmpty();
    /// False, with the user told and the list read again, when the file is not as listed.
    bool ListedFileUnchanged(const ListedSchedule& listed);

    DomainOfTab m_domain;
    std::vector<ListedSchedule> m_listSchedules;
    wxChoice* m_comboSchedules = nullptr;
    wxBitmapButton* m_btnAddSchedule = nullptr;
    wxBitmapButton* m_btnModifySchedule = nullptr;
    wxBitmapButton* m_btnRemoveSchedule = nullptr;
    wxTextCtrl* m_pDescription = nullptr;
    wxTextCtrl* m_pReportType = nullptr;
    wxTextCtrl* m_pUnits = nullptr;
    wxTextCtrl* m_pTimes = nullptr;
    wxTextCtrl* m_pReports = nullptr;
    wxTextCtrl* m_pRecipients = nullptr;
    wxStaticText* m_pFormats = nullptr;
    wxStaticText* m_pDontSendBlank = nullptr;
    wxStaticText* m_pSubject = nullptr;
};
