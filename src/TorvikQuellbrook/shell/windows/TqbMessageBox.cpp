/*
 * Shows the program's message boxes, or passes them to a hook when one is set. Both public box
 * functions fill in missing icon, caption or owner and end in ShowBox. EchoMessageBox takes the
 * same call data but prints it and answers without a user.
 */
#include "TorvikQuellbrook/shell/windows/TqbMessageBox.h"

#include <cstdio>

#include <wx/app.h>
#include <wx/msgdlg.h>
#include <wx/window.h>

#include "TorvikQuellbrook/ProductInfo.h"

namespace
{
MessageBoxHook& Hook()
{
    static MessageBoxHook hook;
    return hook;
}

int ShowBox(const MessageBoxCall& call, wxWindow* pOwner)
{
    if (Hook())
        return Hook()(call);
    wxMessageDialog dialog(pOwner, call.m_strText, call.m_strCaption, call.m_nStyle);
    return dialog.ShowModal();
}
}

MessageBoxHook SetMessageBoxHook(MessageBoxHook hook)
{
    MessageBoxHook previous = std::move(Hook());
    Hook() = std::move(hook);
    return previous;
}

int TqbMessageBox(const wxString& strText, long nStyle, wxWindow* pOwner, const wxString& strCaption)
{
    // Without an icon flag wx may choose one of its own; wxICON_NONE asks for none.
    if (!(nStyle & wxICON_MASK))
        nStyle |= wxICON_NONE;
    // The owner falls back to the active window, then to the application's top window.
    if (!pOwner)
        pOwner = wxGetActiveWindow();
    if (!pOwner && wxTheApp)
        pOwner = wxTheApp->GetTopWindow();
    return ShowBox(MessageBoxCall{strText, strCaption.empty() ? APP_TITLE : strCaption, nStyle}, pOwner);
}

int TqbAppMessageBox(const wxString& strText, long nStyle)
{
    if (!(nStyle & wxICON_MASK))
        nStyle |= (nStyle & wxYES_NO) ? wxICON_QUESTION : wxICON_WARNING;
    wxWindow* pOwner = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    return ShowBox(MessageBoxCall{strText, APP_TITLE, nStyle}, pOwner);
}

int SafeAnswer(long nStyle)
{
    // Cancel is tested first, so a box with Yes, No and Cancel answers wxID_CANCEL, not wxID_NO.
    if (nStyle & wxCANCEL)
        return wxID_CANCEL;
    if (nStyle & wxYES_NO)
        return wxID_NO;
    return wxID_OK;
}

int EchoMessageBox(const MessageBoxCall& call)
{
    std::fprintf(stderr, "message box [%s]: %s\n", static_cast<const char*>(call.m_strCaption.utf8_str()),
                 static_cast<const char*>(call.m_strText.utf8_str()));
    std::fflush(stderr);
    return SafeAnswer(call.m_nStyle);
}
