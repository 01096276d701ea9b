/*
 * Translates the picker's option members into one number of state bits; it changes nothing itself,
 * and the bits take effect in the kept state once ApplyState is called.
 */
#include "TorvikQuellbrook/controls/CGenericBCGPDateTimeCtrl.h"

CGenericBCGPDateTimeCtrl::CGenericBCGPDateTimeCtrl(wxWindow* pParent, wxWindowID nId, const wxDateTime& date,
                                                   const wxPoint& pos, const wxSize& size)
    : wxDatePickerCtrl(pParent, nId, date, pos, size, wxDP_DROPDOWN | wxDP_SHOWCENTURY)
{
}

int CGenericBCGPDateTimeCtrl::ComposeState() const
{
    // The default members give 0x10 | 0x02 | 0x20 = 0x32. A mode outside the listed cases adds no
    // bit.
    int nState = 0;
    if (m_nFirstFlag)
        nState |= 0x01;
    if (m_nSecondFlag)
        nState |= 0x10;
    if (m_nThirdFlag)
        nState |= 0x08;
    switch (m_nDateMode)
    {
    case 0: nState |= 0x02 | 0x04; break;
    case 1: nState |= 0x02; break;
    case 2: nState |= 0x04; break;
    default: break;
    }
    switch (m_nTimeMode)
    {
    case 0: nState |= 0x80; break;
    case 1: nState |= 0x20; break;
    default: break;
    }
    return nState;
}
