#pragma once
#include <array>

#include <wx/dialog.h>

#include "TorvikQuellbrook/controls/DialogFit.h"

class wxCheckBox;
class wxRadioButton;

// Control ids of the month selection dialog.
constexpr int IDC_MONTHS_HINT = 1401;
constexpr int IDC_MONTH_JANUARY = 1206; ///< the months follow in calendar order up to 1217
constexpr int IDC_MONTHS_ALL = 1218;
constexpr int IDC_MONTHS_SELECTED = 1219;

/// "Select Months": every month, or chosen months, for a monthly recurrence. The caller may set
/// the month text with the modify flag before ShowModal; after wxID_OK it reads the month text
/// ("every" or "Jan,June,Dec") and the three month-length flags.
class CSelectMonths : public FittedDialog<wxDialog>
{
public:
    explicit CSelectMonths(wxWindow* pParent = nullptr);

    wxString m_strMonths;
    bool m_b31 = false;       ///< a month of 31 days is chosen
    bool m_b30 = false;       ///< a month of 30 days is chosen
    bool m_bFebruary = false; ///< February is chosen
    /// The caller hands in m_strMonths.
    bool m_bModify = false;

private:
    void OnInitDialog(wxInitDialogEvent& event);
    void OnAllOrSelected(wxCommandEvent& event);
    void ApplyAllOrSelected();
    void OnOK(wxCommandEvent& event);
    void OnPaint(wxPaintEvent& event);

    std::array<wxCheckBox*, 12> m_months{};
    wxRadioButton* m_pAll = nullptr;
    wxRadioButton* m_pSelected = nullptr;
};
