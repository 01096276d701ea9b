#pragma once

class wxWindow;

/// Has the keyboard's order through the window and everything under it (GTK's focus chains) taken
/// again from its children on the next idle. wxWidgets builds a container's chain from the children
/// that can take the focus at that moment: one built while the top-level window was disabled
/// (behind a modal or a busy dialog) leaves every child out, and Tab then passes over that container, and
/// all it holds, until its children change.
void RenewFocusChains(wxWindow& window);
