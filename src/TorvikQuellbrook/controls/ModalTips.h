#pragma once

/// Puts aside the tooltip of the control under the pointer while a modal window (a dialog, a message
/// box, a file chooser) it opened runs, and gives it back when the modal window ends. GTK shows a tip
/// again whenever the pointer rests on its control, so the tip of the button just pressed would stand
/// over the dialog, on its buttons, for as long as the dialog is open. Called once, as the program
/// starts.
void PutTipsAsideWhileModal();
