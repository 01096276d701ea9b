/*
 * Lets the user choose all months or some of them and turns the choice into a text and three
 * month-length flags. The caller's members are read when the dialog is initialised, not in the
 * constructor, so they can be set in between. The two radio buttons drive the twelve check boxes
 * through ApplyAllOrSelected. OK gathers the ticks, refuses an empty choice and otherwise fills
 * the result members before closing.
 */
#include "TorvikQuellbrook/settingspages/CSelectMonths.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>

#include "core/settings/ScheduleEntry.h"
#include "TorvikQuellbrook/controls/DialogHeader.h"
#include "TorvikQuellbrook/controls/TqbMessageBox.h"

namespace
{
const char* const MONTH_NAMES[12] = {"January", "February", "March",     "April",   "May",      "June",
                                     "July",    "August",   "September", "October", "November", "December"};
}

CSelectMonths::CSelectMonths(wxWindow* pParent) : FittedDialog(pParent, wxID_ANY, "Select Months")
{
    auto* pHint = new wxStaticText(this, IDC_MONTHS_HINT, "Please select the months you would like the task to run.");
    pHint->SetBackgroundColour(*wxWHITE);
    pHint->SetForegroundColour(*wxBLACK);

    // wxRB_GROUP starts a new group and the next radio button joins it, so exactly one of the two
    // is on.
    m_pAll = new wxRadioButton(this, IDC_MONTHS_ALL, "All", wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    m_pSelected = new wxRadioButton(this, IDC_MONTHS_SELECTED, "Selected");
    auto* pColumns = new wxBoxSizer(wxHORIZONTAL);
    for (int nColumn = 0; nColumn < 2; ++nColumn)
    {
        auto* pColumn = new wxBoxSizer(wxVERTICAL);
        // Column 0 takes indexes 0 to 5, January to June; column 1 takes 6 to 11, so July gets id
        // 1206 + 6 = 1212.
        for (int i = nColumn * 6; i < nColumn * 6 + 6; ++i)
        {
            m_months[i] = new wxCheckBox(this, IDC_MONTH_JANUARY + i, MONTH_NAMES[i]);
            pColumn->Add(m_months[i], 0, wxBOTTOM, 6);
        }
        pColumns->Add(pColumn, 1, wxLEFT, 24);
    }

    auto* pButtons = new wxBoxSizer(wxHORIZONTAL);
    pButtons->AddStretchSpacer();
    pButtons->Add(new wxButton(this, wxID_OK, "OK"));
    pButtons->Add(new wxButton(this, wxID_CANCEL, "Cancel"), 0, wxLEFT, 8);

    auto* pTop = new wxBoxSizer(wxVERTICAL);
    pTop->Add(MakeDialogHeaderBand(pHint, RECURRENCE_HEADER_HEIGHT), 0, wxEXPAND);
    pTop->Add(m_pAll, 0, wxLEFT | wxTOP, 16);
    pTop->Add(m_pSelected, 0, wxLEFT | wxTOP, 16);
    pTop->Add(pColumns, 0, wxEXPAND | wxTOP | wxRIGHT, 10);
    pTop->Add(new wxStaticLine(this), 0, wxEXPAND | wxTOP, 8);
    pTop->Add(pButtons, 0, wxEXPAND | wxALL, 12);
    SetSizerAndFit(pTop);

    Bind(wxEVT_INIT_DIALOG, &CSelectMonths::OnInitDialog, this);
    Bind(wxEVT_RADIOBUTTON, &CSelectMonths::OnAllOrSelected, this, IDC_MONTHS_ALL);
    Bind(wxEVT_RADIOBUTTON, &CSelectMonths::OnAllOrSelected, this, IDC_MONTHS_SELECTED);
    Bind(wxEVT_BUTTON, &CSelectMonths::OnOK, this, wxID_OK);
    Bind(wxEVT_PAINT, &CSelectMonths::OnPaint, this);
}

void CSelectMonths::OnInitDialog(wxInitDialogEvent&)
{
    if (!m_bModify || m_strMonths == EVERY_MONTH_TEXT)
    {
        m_pAll->SetValue(true);
        // SetValue sends no radio event, so the boxes are brought into line by hand.
        ApplyAllOrSelected();
        return;
    }
    const MonthTicks ticks = MonthsFromText(m_strMonths);
    for (size_t i = 0; i < ticks.size(); ++i)
        m_months[i]->SetValue(ticks[i]);
    // ApplyAllOrSelected is not called here, since it would clear the ticks just set; the boxes
    // are still enabled from their creation.
    m_pSelected->SetValue(true);
}

void CSelectMonths::OnAllOrSelected(wxCommandEvent&)
{
    ApplyAllOrSelected();
}

void CSelectMonths::ApplyAllOrSelected()
{
    // "Selected" always starts from an empty choice.
    const bool bAll = m_pAll->GetValue();
    for (wxCheckBox* pMonth : m_months)
    {
        pMonth->SetValue(bAll);
        pMonth->Enable(!bAll);
    }
}

void CSelectMonths::OnOK(wxCommandEvent&)
{
    MonthTicks ticks{};
    bool bAny = false;
    // The assignment runs first: each box's state is stored in ticks and then or-ed into bAny.
    for (size_t i = 0; i < ticks.size(); ++i)
        bAny |= ticks[i] = m_months[i]->GetValue();
    m_strMonths.clear();
    if (!m_pAll->GetValue() && !bAny)
    {
        TqbMessageBox(SELECT_ONE_MONTH_TEXT, wxOK, this);
        // Returning without EndModal keeps the dialog open for another try.
        return;
    }
    if (m_pAll->GetValue())
        ticks.fill(true);
    m_strMonths = MonthsText(ticks);
    // With January, June and December ticked, the 31-day and 30-day flags are set and the February
    // flag is not.
    const MonthLengths lengths = LengthsOfMonths(ticks);
    m_b31 = lengths.m_b31;
    m_b30 = lengths.m_b30;
    m_bFebruary = lengths.m_bFebruary;
    EndModal(wxID_OK);
}

void CSelectMonths::OnPaint(wxPaintEvent&)
{
    // The same height as the hint's band in the sizer, so the painted header and the band cover
    // the same strip.
    PaintDialogHeader(*this, RECURRENCE_HEADER_HEIGHT);
}
