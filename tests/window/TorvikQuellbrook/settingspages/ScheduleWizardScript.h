#pragma once
#include <functional>
#include <utility>

#include <gtest/gtest.h>

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/datectrl.h>
#include <wx/listctrl.h>
#include <wx/radiobut.h>
#include <wx/timer.h>
#include <wx/toplevel.h>

#include "TorvikQuellbrook/settingspages/CEmailSetting_Add_Modify.h"
#include "TorvikQuellbrook/settingspages/CScheduleAdd_Modify.h"
#include "TorvikQuellbrook/settingspages/CScheduleDaily.h"
#include "TorvikQuellbrook/settingspages/CScheduledEmailSettings.h"
#include "TorvikQuellbrook/settingspages/CScheduledReportSheet.h"
#include "SettingsDialogScript.h"

// Driving the schedule wizard and its dialogs, which open one inside the other.

/// Works the next modal dialog of class T once it is shown, from inside the loop that runs it; a
/// dialog the steps leave open is cancelled, and a dialog that never opens stops the wait after
/// twenty seconds, so no fault hangs the run. Made before the click that opens the dialog.
template <typename T> class NextModal : public wxTimer
{
public:
    explicit NextModal(std::function<void(T&)> steps) : m_steps(std::move(steps)) { Start(20); }
    ~NextModal() override { Stop(); }
    void Notify() override
    {
        T* pDialog = nullptr;
        // The innermost: the dialogs open one inside the other, and some share a base class.
        for (wxWindow* pWindow : wxTopLevelWindows)
            if (T* pOpen = dynamic_cast<T*>(pWindow); pOpen && pOpen->IsModal())
                pDialog = pOpen;
        if (!pDialog || !pDialog->IsShown())
        {
            if (++m_nTicks > 1000)
                Stop();
            return;
        }
        Stop();
        m_bFound = true;
        m_steps(*pDialog);
        if (pDialog->IsModal())
        {
            m_bLeftOpen = true;
            pDialog->EndModal(wxID_CANCEL);
        }
    }
    bool m_bFound = false;
    bool m_bLeftOpen = false;

private:
    std::function<void(T&)> m_steps;
    int m_nTicks = 0;
};

template <typename W> W* Find(wxWindow& parent, int nId)
{
    return dynamic_cast<W*>(parent.FindWindow(nId));
}

/// Chooses an item as the user would, the list's handler told.
inline void Choose(wxWindow& parent, int nId, int nIndex)
{
    auto* pChoice = Find<wxChoice>(parent, nId);
    ASSERT_TRUE(pChoice) << nId;
    pChoice->SetSelection(nIndex);
    wxCommandEvent change(wxEVT_CHOICE, nId);
    change.SetEventObject(pChoice);
    change.SetInt(nIndex);
    pChoice->ProcessWindowEvent(change);
}

inline int Chosen(wxWindow& parent, int nId)
{
    auto* pChoice = Find<wxChoice>(parent, nId);
    return pChoice ? pChoice->GetSelection() : -2;
}

inline void SetStartDate(wxWindow& dialog, int nDay, wxDateTime::Month month, int nYear)
{
    auto* pPicker = Find<wxDatePickerCtrl>(dialog, 1204);
    ASSERT_TRUE(pPicker);
    pPicker->SetValue(wxDateTime(static_cast<wxDateTime::wxDateTime_t>(nDay), month, nYear));
}

/// The texts of a report list's rows, each as "column 0|column 1".
inline std::vector<wxString> Rows(wxListCtrl& list)
{
    std::vector<wxString> rows;
    for (long i = 0; i < list.GetItemCount(); ++i)
        rows.push_back(list.GetItemText(i, 0) + "|" + list.GetItemText(i, 1));
    return rows;
}

/// Fills the e-mail settings dialog with a server without authentication and saves it.
inline void SaveMailSettings(wxDialog& dialog, const wxString& strServer = "mail.quellbrook.test",
                             const wxString& strPort = "25")
{
    TypeInto(dialog, IDC_EMAIL_SERVER, strServer);
    TypeInto(dialog, IDC_EMAIL_PORT, strPort);
    Tick(dialog, IDC_EMAIL_AUTHENTICATION, false);
    TypeInto(dialog, IDC_EMAIL_SENDER, "reports@quellbrook.test");
    ClickOn(dialog, IDC_EMAIL_SAVE);
}

/// Takes the wizard from its first page to Finish: the schedule named strName, daily from 15
/// January 2024, as CSV, with the subject strSubject to admin@quellbrook.test.
inline void FinishWizard(CScheduledReportSheet& w, const wxString& strName, const wxString& strSubject = "Stale")
{
    ClickOn(w, wxID_FORWARD);
    TypeInto(*w.m_pPageSchedule, IDC_SAM_NAME, strName);
    NextModal<CScheduleDaily> daily([](CScheduleDaily& d) {
        SetStartDate(d, 15, wxDateTime::Jan, 2024);
        ClickOn(d, wxID_OK);
    });
    ClickOn(*w.m_pPageSchedule, IDC_SAM_DAILY);
    Tick(*w.m_pPageSchedule, IDC_SAM_CSV, true);
    ClickOn(w, wxID_FORWARD);
    TypeInto(*w.m_pPageEmail, IDC_SES_SUBJECT, strSubject);
    TypeInto(*w.m_pPageEmail, IDC_SES_RECIPIENTS, "admin@quellbrook.test");
    ClickOn(w, wxID_FORWARD);
}
