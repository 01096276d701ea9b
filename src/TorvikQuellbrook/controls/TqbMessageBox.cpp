#include "TorvikQuellbrook/controls/TqbMessageBox.h"

#include <cstdio>

#include <wx/app.h>
#include <wx/msgdlg.h>
#include <wx/window.h>

#include "TorvikQuellbrook/controls/DialogFit.h"
#include "core/reports/ProductInfo.h"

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
    {
        // wxYES and wxID_YES are both numbers: a hook answering a style flag would pass where the
        // real box's answer fails.
        const int nAnswer = Hook()(call);
        wxASSERT_MSG(IsButtonOf(call.m_nStyle, nAnswer),
                     wxString::Format("a box showing \"%s\" cannot answer %d", call.m_strText, nAnswer));
        return nAnswer;
    }
    wxMessageDialog dialog(pOwner, call.m_strText, call.m_strCaption, call.m_nStyle);
    // Centred on its owner with the window manager's frame counted, as the program's dialogs are.
    return ShowNativeFitted(dialog);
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
    if (!(nStyle & wxICON_MASK))
        nStyle |= wxICON_NONE;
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

bool IsButtonOf(long nStyle, int nAnswer)
{
    switch (nAnswer)
    {
    case wxID_OK:
        // A box told of no button shows OK.
        return (nStyle & wxOK) != 0 || (nStyle & (wxYES_NO | wxCANCEL)) == 0;
    case wxID_YES:
    case wxID_NO:
        return (nStyle & wxYES_NO) == wxYES_NO;
    case wxID_CANCEL:
        return (nStyle & wxCANCEL) != 0;
    case wxID_HELP:
        return (nStyle & wxHELP) != 0;
    }
    return false;
}

int SafeAnswer(long nStyle)
{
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
