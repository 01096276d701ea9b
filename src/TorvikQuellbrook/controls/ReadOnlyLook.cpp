/*
 * Gives a text box the face colour and hides its caret by one of two GTK routes. A multi-line box
 * holds a text view with a caret switch, while a single-line entry gets a style provider that
 * makes the caret transparent. If a GTK function is missing the caret stays, but the colour is set
 * all the same.
 */
#include "TorvikQuellbrook/controls/ReadOnlyLook.h"

#include <wx/settings.h>
#include <wx/textctrl.h>

#include "TorvikQuellbrook/controls/GtkCall.h"

namespace
{
using ProviderMaker = void* (*)();
using ProviderLoader = int (*)(void*, const char*, long, void**);
using ContextGetter = void* (*)(void*);
using ProviderAdder = void (*)(void*, void*, unsigned);
using ChildGetter = void* (*)(void*);
using CursorSetter = void (*)(void*, int);
constexpr char NEW_PROVIDER[] = "gtk_css_provider_new";
constexpr char LOAD_PROVIDER[] = "gtk_css_provider_load_from_data";
constexpr char STYLE_CONTEXT[] = "gtk_widget_get_style_context";
constexpr char ADD_PROVIDER[] = "gtk_style_context_add_provider";
constexpr char BIN_CHILD[] = "gtk_bin_get_child";
constexpr char SET_CURSOR_VISIBLE[] = "gtk_text_view_set_cursor_visible";
// GTK_STYLE_PROVIDER_PRIORITY_APPLICATION
constexpr unsigned kApplicationPriority = 600;

/// The style that hides an entry's caret, made once.
void* NoCaretStyle()
{
    // The static runs the lambda on the first call only, so one provider is shared by the entries,
    // and a null from a failed attempt is kept and not tried again.
    static void* const pProvider = [] () -> void* {
        const auto make = GtkCall<ProviderMaker, NEW_PROVIDER>();
        const auto load = GtkCall<ProviderLoader, LOAD_PROVIDER>();
        if (!make || !load)
            return nullptr;
        void* pMade = make();
        // The length of -1 tells GTK that the text ends at its null character.
        if (pMade && !load(pMade, "entry { caret-color: transparent; }", -1, nullptr))
            return nullptr;
        return pMade;
    }();
    return pProvider;
}
}

void LookReadOnly(wxTextCtrl& box)
{
    box.SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    void* pWidget = box.GetHandle();
    // Without a native widget only the colour has been set, so the box must be created before this
    // is called.
    if (!pWidget)
        return;
    if (box.IsMultiLine())
    {
        // The text view inside the box's scrolled window has a switch of its own for the caret.
        const auto child = GtkCall<ChildGetter, BIN_CHILD>();
        const auto setCursorVisible = GtkCall<CursorSetter, SET_CURSOR_VISIBLE>();
        if (void* pView = child ? child(pWidget) : nullptr; pView && setCursorVisible)
            setCursorVisible(pView, 0);
        return;
    }
    const auto context = GtkCall<ContextGetter, STYLE_CONTEXT>();
    const auto add = GtkCall<ProviderAdder, ADD_PROVIDER>();
    // Added to this entry's own style context, so the program's editable entries keep their caret.
    if (void* pStyle = NoCaretStyle(); pStyle && context && add)
        add(context(pWidget), pStyle, kApplicationPriority);
}
