#pragma once

class wxSizer;
class wxWindow;

/// The height of the white header band of the settings dialogs; the black rule lies under it.
constexpr int DIALOG_HEADER_HEIGHT = 50;
/// The band of the recurrence dialogs and the month selection.
constexpr int RECURRENCE_HEADER_HEIGHT = 40;

/// Paints the header of a dialog (call from its paint handler): the client area white from the
/// top down to the band's height, then a one-pixel black rule.
void PaintDialogHeader(wxWindow& window, int nHeight = DIALOG_HEADER_HEIGHT);

/// A sizer of the band's height holding the heading text centred vertically, to put first in the
/// dialog's layout.
wxSizer* MakeDialogHeaderBand(wxWindow* pHeading, int nHeight = DIALOG_HEADER_HEIGHT);
