#pragma once
#include <wx/datectrl.h>

/// The date picker of the performed-actions report. Its option members are composed into state
/// bits that the control keeps; the owner sets the members, then calls ApplyState.
class CGenericBCGPDateTimeCtrl : public wxDatePickerCtrl
{
public:
    /// The state bits ApplyState sets; 0x40 keeps its value.
    static constexpr int kApplyMask = 0xBF;

    CGenericBCGPDateTimeCtrl() = default;
    CGenericBCGPDateTimeCtrl(wxWindow* pParent, wxWindowID nId, const wxDateTime& date = wxDefaultDateTime,
                             const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize);
    CGenericBCGPDateTimeCtrl(const CGenericBCGPDateTimeCtrl&) = delete;
    CGenericBCGPDateTimeCtrl& operator=(const CGenericBCGPDateTimeCtrl&) = delete;

    /// The state bits of the option members: first flag 0x01, second 0x10, third 0x08; date mode
    /// 0 gives 0x02 and 0x04, 1 gives 0x02, 2 gives 0x04; time mode 0 gives 0x80, 1 gives 0x20.
    int ComposeState() const;
    /// Sets the composed bits under kApplyMask.
    void ApplyState() { SetState(ComposeState(), kApplyMask); }
    /// Sets the bits of the mask to those of nState, keeping the others.
    void SetState(int nState, int nMask) { m_nState = (m_nState & ~nMask) | (nState & nMask); }
    int GetState() const { return m_nState; }

    wxDateTime GetDate() const { return GetValue(); }
    void SetDate(const wxDateTime& date) { SetValue(date); }

    int m_nFirstFlag = 0;
    int m_nSecondFlag = 1;
    int m_nThirdFlag = 0;
    int m_nDateMode = 1;
    int m_nTimeMode = 1;

private:
    int m_nState = 0;
};
