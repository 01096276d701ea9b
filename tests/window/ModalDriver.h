#pragma once
#include <functional>
#include <utility>
#include <vector>

#include <wx/dialog.h>
#include <wx/modalhook.h>
#include <wx/timer.h>
#include <wx/toplevel.h>

/// Works a modal dialog while its ShowModal runs: polls for the shown modal dialog and hands it to
/// the test's steps; a dialog the steps leave open is cancelled, so that a fault cannot hang the run.
/// The native dialogs (the file dialog) are no top-level windows of wxWidgets: they are seen as
/// their ShowModal begins.
class ModalDriver : public wxTimer
{
public:
    /// ready: whether the dialog may be worked yet (a native one fills itself in after it shows).
    explicit ModalDriver(std::function<void(wxDialog&)> steps, std::function<bool(wxDialog&)> ready = {})
        : m_steps(std::move(steps)), m_ready(std::move(ready))
    {
        m_entered.Register();
        Start(50);
    }
    ~ModalDriver() override
    {
        Stop();
        m_entered.Unregister();
    }
    void Notify() override
    {
        std::vector<wxWindow*> candidates(wxTopLevelWindows.begin(), wxTopLevelWindows.end());
        if (m_entered.m_pDialog)
            candidates.push_back(m_entered.m_pDialog);
        for (wxWindow* pWindow : candidates)
        {
            auto* pDialog = dynamic_cast<wxDialog*>(pWindow);
            if (!pDialog || !pDialog->IsModal() || !pDialog->IsShown())
                continue;
            if (m_ready && !m_ready(*pDialog))
            {
                // Never ready: closed, so that the run goes on to fail.
                if (++m_nTicks > 400)
                {
                    Stop();
                    m_bLeftOpen = true;
                    pDialog->EndModal(wxID_CANCEL);
                }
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
            return;
        }
        if (++m_nTicks > 400)
            Stop();
    }
    bool m_bFound = false;
    bool m_bLeftOpen = false;

private:
    /// The dialog whose ShowModal runs now, native ones included.
    struct EnteredDialog : wxModalDialogHook
    {
        int Enter(wxDialog* pDialog) override
        {
            m_pDialog = pDialog;
            return wxID_NONE;
        }
        void Exit(wxDialog* pDialog) override
        {
            if (pDialog == m_pDialog)
                m_pDialog = nullptr;
        }
        wxDialog* m_pDialog = nullptr;
    };
    EnteredDialog m_entered;
    std::function<void(wxDialog&)> m_steps;
    std::function<bool(wxDialog&)> m_ready;
    int m_nTicks = 0;
};
