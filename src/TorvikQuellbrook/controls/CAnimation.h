#pragma once
#include <wx/dialog.h>

class wxAnimation;
class wxAnimationCtrl;
class wxButton;

constexpr int IDC_BUSY_TEXT = 1257;
constexpr int IDC_BUSY_ANIMATION = 1248;
constexpr int IDC_BUSY_CANCEL = 1301;

inline const wxString BUSY_TEXT = "Please wait....";
/// The busy clip, in the program folder.
inline const wxString BUSY_CLIP_FILE_NAME = "EvtCol.gif";

/// The busy clip read from the program folder; not IsOk() when the file is missing or unreadable.
wxAnimation LoadBusyClip();

/// The small "Please wait...." window shown while a report page's worker runs: it plays the busy
/// clip and, when the work can be cancelled, offers Cancel, which sends WM_REPORT_CANCEL to the
/// owner page; Escape presses Cancel. No other key and no close box end it; its owner closes it
/// when the work is done.
class CAnimation : public wxDialog
{
public:
    CAnimation() = default;
    CAnimation(const CAnimation&) = delete;
    CAnimation& operator=(const CAnimation&) = delete;

    /// Creates the window from the members set before (the owner's contract: cancellable only
    /// with an owner page); the clip starts playing and repeats until the window goes.
    bool Create(wxWindow* pParent = nullptr);

    /// Whether the clip file was found and is playing; a missing clip leaves the area blank.
    bool IsPlaying() const;

    /// The owner allows cancelling: the Cancel button is shown.
    bool m_bCancellable = false;
    /// Set by a click on Cancel; the owner reads it once the window has gone.
    bool m_bCancelRequested = false;
    /// Receives WM_REPORT_CANCEL.
    wxWindow* m_pOwnerPage = nullptr;

    void OnCancelClicked(wxCommandEvent& event);
    /// Presses Cancel when the window offers it and it has not been pressed yet; false otherwise.
    bool PressCancel();

private:
    void OnCharHook(wxKeyEvent& event);
    void OnClose(wxCloseEvent& event);

    wxAnimationCtrl* m_pAnimation = nullptr;
    wxButton* m_pCancel = nullptr;
};
