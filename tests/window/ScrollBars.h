/*
 * Finds where GTK has placed the horizontal or vertical bar of a scrolled window. The functions
 * are looked up by name through GtkCall; the bar's origin is translated into the other window and
 * joined with its allocated size.
 */
#pragma once
#include <wx/gdicmn.h>
#include <wx/window.h>

#include "TorvikQuellbrook/controls/GtkCall.h"

namespace scroll_bars
{
using BarGetter = void* (*)(void*);
using Translator = int (*)(void*, void*, int, int, int*, int*);
using SizeGetter = int (*)(void*);
using VisibleCheck = int (*)(void*);
inline constexpr char GET_HBAR[] = "gtk_scrolled_window_get_hscrollbar";
inline constexpr char GET_VBAR[] = "gtk_scrolled_window_get_vscrollbar";
inline constexpr char TRANSLATE[] = "gtk_widget_translate_coordinates";
inline constexpr char GET_WIDTH[] = "gtk_widget_get_allocated_width";
inline constexpr char GET_HEIGHT[] = "gtk_widget_get_allocated_height";
inline constexpr char IS_MAPPED[] = "gtk_widget_get_mapped";
}

/// A scroll bar of the scrolled window as GTK shows it, in the coordinates of another window (its
/// inner area, say); empty when the bar is not shown.
inline wxRect ShownScrollBar(wxWindow& scrolled, wxWindow& relativeTo, bool bSideways)
{
    using namespace scroll_bars;
    const auto getBar = bSideways ? GtkCall<BarGetter, GET_HBAR>() : GtkCall<BarGetter, GET_VBAR>();
    const auto translate = GtkCall<Translator, TRANSLATE>();
    const auto width = GtkCall<SizeGetter, GET_WIDTH>();
    const auto height = GtkCall<SizeGetter, GET_HEIGHT>();
    const auto mapped = GtkCall<VisibleCheck, IS_MAPPED>();
    void* pBar = getBar && scrolled.GetHandle() ? getBar(scrolled.GetHandle()) : nullptr;
    void* pTo = relativeTo.GetHandle();
    int x = 0, y = 0;
    // The order counts: the pointers are tested before mapped and translate are called through
    // them. Translation fails when the widgets have no common ancestor, and that too gives the
    // empty rectangle.
    if (!pBar || !pTo || !translate || !width || !height || !mapped || !mapped(pBar) ||
        !translate(pBar, pTo, 0, 0, &x, &y))
        return wxRect();
    // x and y are where the bar's own (0, 0) lies in the other window.
    return wxRect(x, y, width(pBar), height(pBar));
}
