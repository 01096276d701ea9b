#include "TorvikQuellbrook/controls/ModalTips.h"

#include <algorithm>
#include <vector>

#include <wx/dialog.h>
#include <wx/modalhook.h>
#include <wx/tooltip.h>
#include <wx/utils.h>
#include <wx/weakref.h>

namespace
{
/// A tip taken off its control for the run of one modal window.
struct TipAside
{
    const wxDialog* m_pModal = nullptr;
    wxWeakRef<wxWindow> m_pControl;
    wxString m_strTip;
};

class TipsAside : public wxModalDialogHook
{
    int Enter(wxDialog* pModal) override
    {
        wxPoint pointer;
        wxWindow* pControl = wxFindWindowAtPointer(pointer);
        // Taking the tip off hides it at once: GTK asks the control again and finds nothing to show.
        if (pControl && !pModal->IsDescendant(pControl) && pControl->GetToolTip())
        {
            m_aside.push_back({pModal, pControl, pControl->GetToolTipText()});
            pControl->UnsetToolTip();
        }
        return wxID_NONE;
    }

    void Exit(wxDialog* pModal) override
    {
        for (TipAside& tip : m_aside)
            if (tip.m_pModal == pModal && tip.m_pControl && !tip.m_pControl->GetToolTip())
                tip.m_pControl->SetToolTip(tip.m_strTip);
        m_aside.erase(std::remove_if(m_aside.begin(), m_aside.end(),
                                     [pModal](const TipAside& tip) { return tip.m_pModal == pModal; }),
                      m_aside.end());
    }

    std::vector<TipAside> m_aside;
};
} // namespace

void PutTipsAsideWhileModal()
{
    // Kept for the whole run: the toolkit's list of hooks holds it to its end.
    (new TipsAside)->Register();
}
