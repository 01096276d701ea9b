#pragma once
#include <functional>
#include <utility>

#include <wx/dialog.h>
#include <wx/timer.h>
#include <wx/toplevel.h>

/// Works a modal dialog while its ShowModal runs: polls for the shown modal dialog and hands it to
/// the test's steps; a dialog the steps leave open is cancelled, so that a fault cannot hang the run.
class ModalDriver : public wxTimer
{
public:
    explicit ModalDriver(std::function<void(wxDialog&)> steps) : m_steps(std::move(steps)) { Start(50); }
    ~ModalDriver() override { Stop(); }
    void Notify() override
    {
        for (wxWindow* pWindow : wxTopLevelWindows)
        {
            auto* pDialog = dynamic_cast<wxDialog*>(pWindow);
            if (!pDialog || !pDialog->IsModal() || !pDialog->IsShown())
                continue;
            Stop();
            m_bFound = true;
            m_steps(*pDialog);
            if (pDialog->IsModal())
            {
                m_bLeftOpen = true;
                pDialog->EndModal(wxID_CANCEL);
            }
            return;
        }
        if (++m_nTicks > 400)
            Stop();
    }
    bool m_bFound = false;
    bool m_bLeftOpen = false;

private:
    std::function<void(wxDialog&)> m_steps;
    int m_nTicks = 0;
};
