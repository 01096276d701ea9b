/*
 * Builds the small wait window, plays its clip and turns a click or Escape into one cancel
 * request. The owner fills in the public members first, since Create reads them to decide whether
 * Cancel shows. Both ways of cancelling meet in OnCancelClicked, which records the request,
 * disables the button and tells the owner page. The window stays open after that, until its owner
 * ends it.
 */
#include "TorvikQuellbrook/controls/CAnimation.h"

#include <wx/animate.h>
#include <wx/button.h>
#include <wx/filename.h>
#include <wx/stattext.h>

#include "TorvikQuellbrook/controls/PrivateMessages.h"
#include "TorvikQuellbrook/controls/WindowThread.h"
#include "platform/files/ProgramFolder.h"

wxAnimation LoadBusyClip()
{
    const wxString strClip = GetProgramFolder() + BUSY_CLIP_FILE_NAME;
    wxAnimation clip;
    if (wxFileName::FileExists(strClip) && clip.LoadFile(strClip, wxANIMATION_TYPE_GIF) && clip.IsOk())
        return clip;
    return wxAnimation();
}

bool CAnimation::Create(wxWindow* pParent)
{
    // Checked before anything is built, so a refused call leaves no half-made window and both
    // control pointers null.
    if (!CheckWindowThread("CAnimation::Create"))
        return false;
    // No caption and so no close box; a thin border.
    if (!wxDialog::Create(pParent, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, wxBORDER_SIMPLE))
        return false;
    SetBackgroundColour(*wxWHITE);
    SetClientSize(ConvertDialogToPixels(wxSize(174, 58)));
    auto place = [this](wxWindow* pWindow, int x, int y, int w, int h) {
        pWindow->SetSize(wxRect(ConvertDialogToPixels(wxPoint(x, y)), ConvertDialogToPixels(wxSize(w, h))));
    };
    auto* pText = new wxStaticText(this, IDC_BUSY_TEXT, BUSY_TEXT);
    place(pText, 8, 3, 48, 8);
    m_pAnimation = new wxAnimationCtrl(this, IDC_BUSY_ANIMATION, wxNullAnimation);
    m_pAnimation->SetBackgroundColour(*wxWHITE);
    place(m_pAnimation, 65, 14, 46, 40);
    m_pCancel = new wxButton(this, IDC_BUSY_CANCEL, "Cancel");
    place(m_pCancel, 117, 37, 50, 14);
    // Without an owner page there is nobody to tell, so the button stays hidden even when
    // cancelling is allowed.
    m_pCancel->Show(m_bCancellable && m_pOwnerPage);

    const wxAnimation clip = LoadBusyClip();
    if (clip.IsOk())
    {
        m_pAnimation->SetAnimation(clip);
        m_pAnimation->Play();
    }

    // With no escape or affirmative id the dialog has no button of its own choosing to press for
    // Escape or Enter; OnCharHook alone decides.
    SetEscapeId(wxID_NONE);
    SetAffirmativeId(wxID_NONE);
    Bind(wxEVT_CHAR_HOOK, &CAnimation::OnCharHook, this);
    Bind(wxEVT_CLOSE_WINDOW, &CAnimation::OnClose, this);
    Bind(wxEVT_BUTTON, &CAnimation::OnCancelClicked, this, IDC_BUSY_CANCEL);
    CentreOnScreen();
    return true;
}

bool CAnimation::IsPlaying() const
{
    // The pointer is null until Create has run.
    return m_pAnimation && m_pAnimation->IsPlaying();
}

void CAnimation::OnCharHook(wxKeyEvent& event)
{
    // Escape ends the wait as Cancel does; every other key (Enter, Alt+F4, Space on the button) is
    // swallowed.
    if (event.GetKeyCode() == WXK_ESCAPE && !event.HasAnyModifiers())
        PressCancel();
}

bool CAnimation::PressCancel()
{
    // A button already pressed is disabled, so a second Escape returns false here and sends no
    // second message.
    if (!m_pCancel || !m_pCancel->IsShown() || !m_pCancel->IsEnabled())
        return false;
    wxCommandEvent click(wxEVT_BUTTON, IDC_BUSY_CANCEL);
    click.SetEventObject(m_pCancel);
    OnCancelClicked(click);
    return true;
}

void CAnimation::OnClose(wxCloseEvent& event)
{
    // Only the owner ends the window (it destroys it); a close request is refused.
    if (event.CanVeto())
        event.Veto();
    else
        Destroy();
}

void CAnimation::OnCancelClicked(wxCommandEvent&)
{
    if (!CheckWindowThread("CAnimation::OnCancelClicked"))
        return;
    // Set before the check below, so the request is recorded even when no message can be sent.
    m_bCancelRequested = true;
    if (!m_bCancellable || !m_pOwnerPage)
        return;
    m_pCancel->Disable();
    SendPrivateMessage(m_pOwnerPage, WM_REPORT_CANCEL);
}
