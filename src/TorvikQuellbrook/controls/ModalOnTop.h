#pragma once

/// Keeps the innermost modal window of the program (a dialog, a message box, a file chooser) above
/// the windows it holds disabled, and with the keys, with or without a window manager. Without one
/// nothing else does: a window of the program asked for the keys while a modal window is over it
/// (wxWidgets' SetFocus on it or on one of its controls presents the window) is raised over the
/// modal window, which then takes every click where nobody sees it, and the program looks dead. So
/// whenever another window of the program becomes the active one, or a control of it gets the focus,
/// while a modal window is up, the modal window is raised and given the keys again. Called once, as
/// the program starts.
void KeepModalWindowsOnTop();

