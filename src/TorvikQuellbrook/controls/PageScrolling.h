#pragma once
#include <functional>

class wxScrolledWindow;
class wxWindow;

/// Makes the page's scroll bars stay on screen whenever the page cannot show all of itself. GTK's
/// overlay bars show only while the pointer moves over the page, and a person who does not know
/// the page goes on would never see that it does.
void KeepScrollBarsShown(wxWindow& page);

/// Calls refit whenever the page's client area changes size while the page keeps its own: a bar
/// that comes or goes takes or gives back its room, and GTK sends no size event for that.
void RefitWhenBarsComeOrGo(wxWindow& page, std::function<void()> refit);

/// Makes the wheel scroll the page wherever the pointer is on it. Over a list GTK would change the
/// list's choice, and over a box of several lines GTK keeps the wheel even when the box has nothing
/// to scroll; such a box still scrolls its own lines while they do not fit it. Covers the controls
/// the page has when called.
void ScrollPageByWheelEverywhere(wxScrolledWindow& page);
