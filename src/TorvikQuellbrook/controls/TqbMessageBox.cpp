#include "TorvikQuellbrook/controls/TqbMessageBox.h"

#include <cstdio>
#include <vector>

#include <glib-object.h>

#include <wx/app.h>
#include <wx/display.h>
#include <wx/msgdlg.h>
#include <wx/window.h>

#include "TorvikQuellbrook/controls/DialogFit.h"
#include "TorvikQuellbrook/controls/DialogPlace.h"
#include "TorvikQuellbrook/controls/GtkCall.h"
#include "core/reports/ProductInfo.h"

namespace
{
MessageBoxHook& Hook()
{
    static MessageBoxHook hook;
    return hook;
}

using TypeGetter = GType (*)();
using WidgetGetter = void* (*)(void*);
using ListGetter = GList* (*)(void*);
using IntSetter = void (*)(void*, int);
constexpr char GET_WIDGET_TYPE[] = "gtk_widget_get_type";
constexpr char GET_LABEL_TYPE[] = "gtk_label_get_type";
constexpr char GET_MESSAGE_AREA[] = "gtk_message_dialog_get_message_area";
constexpr char GET_CHILDREN[] = "gtk_container_get_children";
constexpr char SET_WRAP_MODE[] = "gtk_label_set_line_wrap_mode";
constexpr char SET_MAX_WIDTH_CHARS[] = "gtk_label_set_max_width_chars";
constexpr int kPangoWrapWordChar = 2;
// What the box needs beside its text (its icon and its edges) and above and below it (its caption,
// its button and its edges).
constexpr int kBoxBesideText = 120;
constexpr int kBoxAboveAndBelowText = 160;
// GTK's width of a box's text, in characters.
constexpr int kUsualLineChars = 60;

/// The box's text labels as GTK made them.
std::vector<void*> TextLabels(void* pBox)
{
    const auto labelType = GtkCall<TypeGetter, GET_LABEL_TYPE>();
    const auto messageArea = GtkCall<WidgetGetter, GET_MESSAGE_AREA>();
    const auto children = GtkCall<ListGetter, GET_CHILDREN>();
    std::vector<void*> labels;
    void* pArea = labelType && messageArea && children ? messageArea(pBox) : nullptr;
    if (!pArea)
        return labels;
    GList* pList = children(pArea);
    for (GList* p = pList; p; p = p->next)
        if (G_TYPE_CHECK_INSTANCE_TYPE(p->data, labelType()))
            labels.push_back(p->data);
    g_list_free(pList);
    return labels;
}

/// Wraps the box's text within the screen's width before the box takes its size: a long word (a
/// server's reply in one piece) is broken where it must be, and a text too long for the screen's
/// height at GTK's usual width takes the width it needs, up to the screen's.
void WrapTextToScreen(wxMessageDialog& box)
{
    const auto setWrapMode = GtkCall<IntSetter, SET_WRAP_MODE>();
    const auto setMaxWidth = GtkCall<IntSetter, SET_MAX_WIDTH_CHARS>();
    void* pBox = box.GetHandle();
    if (!pBox || !setWrapMode || !setMaxWidth)
        return;
    wxWindow* pOwner = box.GetParent() ? box.GetParent() : wxTheApp->GetTopWindow();
    const int nDisplay = wxDisplay::GetFromWindow(pOwner ? pOwner : &box);
    const wxRect area = wxDisplay(nDisplay == wxNOT_FOUND ? 0u : static_cast<unsigned>(nDisplay)).GetClientArea();
    const int nChars = static_cast<int>(box.GetMessage().length() + box.GetExtendedMessage().length());
    const int nLineChars = BoxLineChars(nChars, kUsualLineChars, area.width - kBoxBesideText,
                                        area.height - kBoxAboveAndBelowText, pOwner ? pOwner->GetCharWidth() : 8,
                                        pOwner ? pOwner->GetCharHeight() : 16);
    for (void* pLabel : TextLabels(pBox))
    {
        setWrapMode(pLabel, kPangoWrapWordChar);
        setMaxWidth(pLabel, nLineChars);
    }
}

/// The name under which a box keeps that its text is wrapped already.
constexpr char TEXT_WRAPPED[] = "tqb-text-wrapped";

/// Seen for every widget whose style GTK works out while the box runs: the box's first, as it is
/// about to show and before GTK sizes it, wraps its text.
extern "C" gboolean BoxStyled(GSignalInvocationHint*, guint nValues, const GValue* pValues, gpointer pDialog)
{
    auto* pBox = static_cast<wxMessageDialog*>(pDialog);
    auto* pWidget = static_cast<GObject*>(static_cast<void*>(pBox->GetHandle()));
    if (nValues > 0 && pWidget && g_value_get_object(&pValues[0]) == pWidget &&
        !g_object_get_data(pWidget, TEXT_WRAPPED))
    {
        g_object_set_data(pWidget, TEXT_WRAPPED, pWidget);
        WrapTextToScreen(*pBox);
    }
    return TRUE;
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
    const auto widgetType = GtkCall<TypeGetter, GET_WIDGET_TYPE>();
    const guint nSignal = widgetType ? g_signal_lookup("style-updated", widgetType()) : 0;
    const gulong nHook = nSignal ? g_signal_add_emission_hook(nSignal, 0, BoxStyled, &dialog, nullptr) : 0;
    // Centred on its owner with the window manager's frame counted, as the program's dialogs are.
    const int nAnswer = ShowNativeFitted(dialog);
    if (nHook)
        g_signal_remove_emission_hook(nSignal, nHook);
    return nAnswer;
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
