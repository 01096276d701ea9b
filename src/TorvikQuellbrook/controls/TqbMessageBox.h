#pragma once
#include <functional>

#include <wx/string.h>

class wxWindow;

// Every message box of the program goes through here, so that a test can see it and answer it.
// Styles are wxMessageDialog's (wxOK, wxYES_NO, wxCANCEL, wxICON_...); the answer is the id of the
// button pressed (wxID_OK, wxID_YES, wxID_NO, wxID_CANCEL).

/// What a box was asked to show.
struct MessageBoxCall
{
    wxString m_strText;
    wxString m_strCaption;
    long m_nStyle = 0; ///< buttons and icon, the icon as it is shown
};

/// Answers a box instead of showing it.
using MessageBoxHook = std::function<int(const MessageBoxCall&)>;

/// Replaces the shown boxes by the hook (an empty hook shows them again); returns the previous one.
/// A hook must answer as the real box would, with a button's id: any other answer is a failed check.
MessageBoxHook SetMessageBoxHook(MessageBoxHook hook);

/// A box owned by the active window, captioned with the application title unless a caption is
/// given, with no icon unless the style names one.
int TqbMessageBox(const wxString& strText, long nStyle = wxOK, wxWindow* pOwner = nullptr,
                  const wxString& strCaption = wxString());

/// The application's own box: captioned with the application title; given no icon, it shows the
/// question icon when it asks Yes or No and the warning icon otherwise.
int TqbAppMessageBox(const wxString& strText, long nStyle = wxOK);

/// Whether nAnswer is the id of a button a box of nStyle shows: what a real box can answer.
bool IsButtonOf(long nStyle, int nAnswer);

/// The button that changes nothing: Cancel when there is one, else No, else OK.
int SafeAnswer(long nStyle);

/// Set in the environment, boxes are written to standard error and answered with SafeAnswer
/// instead of being shown; lets a test see the boxes of a program it starts.
inline const char* const MESSAGEBOX_ECHO_VARIABLE = "TORVIKQB_MESSAGEBOX_ECHO";

/// The hook MESSAGEBOX_ECHO_VARIABLE puts in place: one line "message box [caption]: text" per box.
int EchoMessageBox(const MessageBoxCall& call);
