#pragma once

class wxTextCtrl;

/// Gives a read-only box the look of one: the face colour behind its text instead of an entry's
/// white, and no caret when it has the focus. Its text can still be selected and copied, and Tab
/// still stops on it for that. GTK draws a read-only box as an editable one.
void LookReadOnly(wxTextCtrl& box);
