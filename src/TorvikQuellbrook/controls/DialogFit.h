#pragma once
#include <wx/toplevel.h>

/// Gives a dialog about to show the size its content asks for, as far as the work area of the
/// display it opens on allows, and centres it on the window it belongs to: the main window for a
/// page's dialog, the opening dialog for one opened from a dialog. GTK and wxWidgets centre a
/// dialog on its parent, a page pane, or on the screen, and let it grow past the screen.
void FitOnOwner(wxTopLevelWindow& dialog);

/// The screen rectangle FitOnOwner gives a dialog that wants this size: for a native dialog,
/// which sizes and places itself.
[[nodiscard]] wxRect FittedOnOwner(const wxTopLevelWindow& dialog, const wxSize& wanted);

/// A dialog whose ShowModal fits it first (see FitOnOwner), once its content is in.
template <class Base> class FittedDialog : public Base
{
public:
    using Base::Base;

    int ShowModal() override
    {
        FitOnOwner(*this);
        return Base::ShowModal();
    }
};
