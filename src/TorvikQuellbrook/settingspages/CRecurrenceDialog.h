#pragma once
#include <wx/datetime.h>
#include <wx/dialog.h>

#include "TorvikQuellbrook/controls/DialogFit.h"

class wxChoice;
class wxDatePickerCtrl;
class wxSizer;

/// The common part of the daily, weekly and monthly recurrence dialogs: the start time lists, the
/// start date picker, the hint band and OK and Cancel. In modify mode the caller sets the hour,
/// minute and start date texts and m_bModify before ShowModal; after wxID_OK the hour and minute
/// texts and the start date hold the choice.
class CRecurrenceDialog : public FittedDialog<wxDialog>
{
public:
    wxString m_strHour;
    wxString m_strMinute;
    /// In, modify mode: "MM/DD/YYYY".
    wxString m_strStartDate;
    /// Out: the picked day.
    wxDateTime m_dtStart;
    bool m_bModify = false;

    wxChoice* m_pHour = nullptr;
    wxChoice* m_pMinute = nullptr;
    wxDatePickerCtrl* m_pStartDate = nullptr;

protected:
    CRecurrenceDialog(wxWindow* pParent, const wxString& strTitle, int nHourId, int nMinuteId, int nHintId,
                      const wxString& strHint);

    /// Lays the dialog out with the dialog's own controls under the start date and time.
    void LayOut(const wxString& strDateLabel, wxSizer* pChoice);

    /// Sets the dialog's own controls when it opens (after the time and the date).
    virtual void InitChoice() {}
    /// Reads and checks the dialog's own controls on OK; false (after its message) keeps it open.
    virtual bool AcceptChoice() { return true; }

private:
    void OnInitDialog(wxInitDialogEvent& event);
    void OnOK(wxCommandEvent& event);
    void OnPaint(wxPaintEvent& event);

    wxWindow* m_pHint = nullptr;
};
