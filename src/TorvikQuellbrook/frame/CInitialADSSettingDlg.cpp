#include "TorvikQuellbrook/frame/CInitialADSSettingDlg.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/dcbuffer.h>
#include <wx/statbmp.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "core/settings/AddDomain.h"
#include "core/settings/DomainEntryCheck.h"
#include "TorvikQuellbrook/settingspages/CDomainADSSettings.h"
#include "TorvikQuellbrook/controls/CGenLinkButtons.h"
#include "TorvikQuellbrook/controls/CaptionBand.h"
#include "TorvikQuellbrook/controls/PageKeys.h"
#include "TorvikQuellbrook/controls/TqbMessageBox.h"

wxBEGIN_EVENT_TABLE(CInitialADSSettingDlg, wxPanel)
    EVT_PAINT(CInitialADSSettingDlg::OnPaint)
    EVT_SIZE(CInitialADSSettingDlg::OnSize)
    EVT_BUTTON(IDC_INIT_CONFIGURE, CInitialADSSettingDlg::OnConfigure)
wxEND_EVENT_TABLE()

CInitialADSSettingDlg::CInitialADSSettingDlg(wxWindow* pParent, wxWindowID nId)
    : wxPanel(pParent, nId, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxCLIP_CHILDREN)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetBackgroundColour(*wxWHITE);

    m_pPicture = new wxStaticBitmap(this, 1236, wxArtProvider::GetBitmap(wxART_HARDDISK, wxART_OTHER, wxSize(42, 42)));
    m_pTitle = new wxStaticText(this, 1165, "Active Directory Domain Information");
    m_pTitle->SetFont(wxFont(wxFontInfo(wxSize(0, 26)).Family(wxFONTFAMILY_SWISS).FaceName("Arial").Bold()));
    m_pSubtitle = new wxStaticText(this, 1139, "Set the parameters to configure domain information.");
    m_pSubtitle->SetFont(wxFont(wxFontInfo(wxSize(0, 16)).Family(wxFONTFAMILY_SWISS).FaceName("Verdana").Bold()));
    m_pLineTop = new wxStaticLine(this, 1237);
    m_pLineBottom = new wxStaticLine(this, 1238);
    m_pDomainLabel = new wxStaticText(this, 1233, "Domain/Server Name :");
    m_pDomainEdit = new wxTextCtrl(this, IDC_INIT_DOMAIN);
    m_pUserLabel = new wxStaticText(this, 1234, "User Name :");
    m_pUserEdit = new wxTextCtrl(this, IDC_INIT_USER);
    m_pHint = new wxStaticText(this, 1254, "(" + USER_FORMS_TEXT + ")", wxDefaultPosition, wxDefaultSize,
                               wxST_NO_AUTORESIZE);
    m_pPasswordLabel = new wxStaticText(this, 1235, "Password :");
    m_pPasswordEdit = new wxTextCtrl(this, IDC_INIT_PASSWORD, wxString(), wxDefaultPosition, wxDefaultSize, wxTE_PASSWORD);
    m_pConfigure = new wxButton(this, IDC_INIT_CONFIGURE, "Configure");
    m_pConfigure->SetBitmap(wxArtProvider::GetBitmap(wxART_TICK_MARK, wxART_BUTTON, wxSize(16, 16)));
    m_pConfigure->SetToolTip("Configure");
    // Return in the fields presses Configure whenever the page shows, also after the last domain
    // went: the frame keeps no default that a page shown meanwhile could have taken.
    PressMainButtonOnReturn(*this, [this] { return m_pConfigure; });
    for (wxWindow* pStatic : std::initializer_list<wxWindow*>{m_pTitle, m_pSubtitle, m_pDomainLabel, m_pUserLabel,
                                                                m_pHint, m_pPasswordLabel, m_pPicture})
        pStatic->SetBackgroundColour(*wxWHITE);

    m_pHelpLink = MakeAddDomainHelpLink(this, IDC_INIT_HELP_LINK);
    Layout(GetClientSize().GetWidth());
    // Typing goes to the first field from the start.
    m_pDomainEdit->SetFocus();
}

void CInitialADSSettingDlg::ResetFields()
{
    if (m_pHelpLink)
    {
        m_pHelpLink->SetSize(GetClientSize().GetWidth() - 240, 55, 230, 20);
        m_pHelpLink->Refresh();
    }
    m_pDomainEdit->Clear();
    m_pUserEdit->Clear();
    m_pPasswordEdit->Clear();
    m_pDomainEdit->SetFocus();
    Refresh();
}

void CInitialADSSettingDlg::OnConfigure(wxCommandEvent&)
{
    if (!m_onDomainAdded)
        return;
    const WorkerOutcome<DomainSetupOutcome> added = AddDomainBehindBusyDialog(
        this, m_pDomainEdit->GetValue(), m_pUserEdit->GetValue(), m_pPasswordEdit->GetValue(), AddDomainForm::Page);
    if (!added.m_bCompleted)
        return;
    const DomainSetupOutcome& outcome = added.m_result;
    if (outcome)
    {
        m_onDomainAdded(outcome.m_strDomain, outcome.m_strFolder);
        return;
    }
    // Cancelled: the fields stay as typed for another try.
    if (added.m_bStopped)
        return;
    if (outcome.m_result == DomainSetupResult::EntryRefused)
        TqbAppMessageBox(outcome.m_strMessage, wxOK | wxICON_WARNING);
    else
        TqbMessageBox(outcome.m_strMessage, wxOK | wxICON_ERROR, this);
    Refresh();
    switch (outcome.m_focus)
    {
    case DomainFocus::DomainName:
        m_pDomainEdit->SetFocus();
        break;
    case DomainFocus::UserName:
        m_pUserEdit->SetFocus();
        break;
    case DomainFocus::ActionButton:
        m_pConfigure->SetFocus();
        break;
    case DomainFocus::Unchanged:
        break;
    }
}

void CInitialADSSettingDlg::OnSize(wxSizeEvent& event)
{
    Layout(event.GetSize().GetWidth());
    Refresh();
    event.Skip();
}

void CInitialADSSettingDlg::Layout(int cx)
{
    const int q = cx / 4;
    auto place = [](wxWindow* pWindow, int x, int y, int w, int h) {
        if (pWindow)
            pWindow->SetSize(x, y, w, h);
    };
    place(m_pHelpLink, cx - 240, 55, 230, 20);
    place(m_pPicture, 5, 30, 42, 42);
    place(m_pTitle, 70, 30, 600, 36);
    place(m_pSubtitle, q + 50, 200, 400, 20);
    place(m_pLineTop, q, 225, q + 300, 1);
    place(m_pLineBottom, q, 440, q + 300, 1);
    place(m_pDomainLabel, q + 50, 270, 160, 20);
    place(m_pDomainEdit, q + 220, 265, 225, 26);
    place(m_pUserLabel, q + 50, 320, 160, 20);
    place(m_pUserEdit, q + 220, 315, 225, 26);
    place(m_pHint, q + 220, 343, 360, 20);
    place(m_pPasswordLabel, q + 50, 370, 160, 20);
    place(m_pPasswordEdit, q + 220, 365, 225, 26);
    place(m_pConfigure, q + 260, 405, 110, 28);
}

void CInitialADSSettingDlg::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    const wxSize size = GetClientSize();
    PaintCaptionBand(dc, size, true);
    dc.SetFont(wxFont(wxFontInfo(wxSize(0, 15)).Family(wxFONTFAMILY_SWISS).FaceName("Arial").Bold()));
    dc.SetTextForeground(*wxBLACK);
    dc.DrawLabel("Add Domain Information", wxRect(20, 5, size.x - 30, CAPTION_BAND_HEIGHT - 5), wxALIGN_CENTRE_VERTICAL);
    dc.SetPen(*wxBLACK_PEN);
    dc.DrawLine(0, 75, size.x, 75);
}
