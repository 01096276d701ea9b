#pragma once
#include <dlfcn.h>

#include <functional>
#include <utility>

#include <wx/dialog.h>
#include <wx/modalhook.h>
#include <wx/timer.h>

/// Works a native message box, which wxWidgets does not know as shown, from its own loop: once GTK
/// has mapped it, the step runs every nTickMs until it says it is done, and the box is then answered
/// OK (unless a key of the step's has answered it first). No loop runs inside a step: the box's
/// loop, which GTK runs, delivers what the step set going.
class NativeBoxDriver : public wxTimer, public wxModalDialogHook
{
public:
    explicit NativeBoxDriver(std::function<bool(wxDialog&)> step, int nTickMs = 20) : m_step(std::move(step))
    {
        Register();
        Start(nTickMs);
    }
    ~NativeBoxDriver() override
    {
        Stop();
        Unregister();
    }
    int Enter(wxDialog* pDialog) override
    {
        m_pBox = pDialog;
        return wxID_NONE;
    }
    void Exit(wxDialog*) override { m_pBox = nullptr; }
    /// Whether the driver has answered the box and the box's loop has ended.
    bool AnsweredAndClosed() const { return m_bAnswered && !m_pBox; }
    void Notify() override
    {
        using WidgetCheck = int (*)(void*);
        static const auto mapped = reinterpret_cast<WidgetCheck>(::dlsym(RTLD_DEFAULT, "gtk_widget_get_mapped"));
        if (!m_pBox || !m_pBox->GetHandle() || !mapped || !mapped(m_pBox->GetHandle()))
            return;
        if (!m_step(*m_pBox))
            return;
        Stop();
        using Responder = void (*)(void* pDialog, int nResponse);
        static const auto respond = reinterpret_cast<Responder>(::dlsym(RTLD_DEFAULT, "gtk_dialog_response"));
        if (respond)
            respond(m_pBox->GetHandle(), -5); // GTK_RESPONSE_OK
        m_bAnswered = true;
    }

private:
    std::function<bool(wxDialog&)> m_step;
    wxDialog* m_pBox = nullptr;
    bool m_bAnswered = false;
};
