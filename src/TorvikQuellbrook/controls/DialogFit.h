#pragma once
#include <wx/toplevel.h>

class wxDialog;

/// Gives a dialog about to show the size its content asks for, as far as the work area of the
/// display it opens on allows, and centres it on the window it belongs to: the main window for a
/// page's dialog, the opening dialog for one opened from a dialog. GTK and wxWidgets centre a
/// dialog on its parent, a page pane, or on the screen, and let it grow past the screen.
void FitOnOwner(wxTopLevelWindow& dialog);

/// The screen rectangle FitOnOwner gives a dialog that wants this size: for a native dialog,
/// which sizes and places itself.
[[nodiscard]] wxRect FittedOnOwner(const wxTopLevelWindow& dialog, const wxSize& wanted);

/// Fits a window that GTK has just mapped by the sizes the X server has for it: its size as GTK
/// shows it and the window manager's frame around it (its owner's while it has none yet, the frame
/// it is about to get, and fitted again as its own frame comes or changes), so that the whole window with its
/// frame lies in the work area, centred on its owner. GTK's sizes leave the frame out and its place
/// is the frame's corner.
void FitMappedWindow(wxTopLevelWindow& window);

/// Makes the dialog take the keyboard as it appears, window manager or not (without one, the keys
/// go wherever the pointer happens to be), and again as a drop-down of its closes; and makes Escape
/// close only what is innermost: a drop-down of the dialog's that is open (a date picker's calendar,
/// say) closes, not the dialog. Once per dialog.
void TakeKeysAsShown(wxTopLevelWindow& dialog);

/// Gives the keyboard back to the window a dialog or box that has just closed belonged to, when that
/// window is still shown: without a window manager nobody else would, and the keys would go wherever
/// the pointer happens to be. The window's keyboard order is taken again from its windows as they are
/// now (see RenewFocusChains): it may have been built while the dialog kept them disabled.
void GiveKeysBackToOwner(wxWindow* pOwner);

/// Asks for the keys for a top-level GTK widget's window as of now, which without a window manager
/// raises the window too: GTK dates its own request by the last key or click, which the X server
/// ignores once a drop-down or an inner dialog has taken the focus after that.
void FocusNow(void* pWidget);

/// Runs a native dialog (a message box) that makes its window only as it shows: the window is fitted
/// with its frame as it maps (see FitMappedWindow), and the keys go back to the owner after it.
int ShowNativeFitted(wxDialog& dialog);

/// A dialog whose ShowModal fits it first (see FitOnOwner), once its content is in, fits it again
/// with its frame as it maps (see FitMappedWindow), that takes its keys as it opens (see
/// TakeKeysAsShown) and gives them back to its owner as it closes.
template <class Base> class FittedDialog : public Base
{
public:
    using Base::Base;

    int ShowModal() override
    {
        FitOnOwner(*this);
        TakeKeysAsShown(*this);
        const int nResult = Base::ShowModal();
        GiveKeysBackToOwner(this->GetParent());
        return nResult;
    }
};
