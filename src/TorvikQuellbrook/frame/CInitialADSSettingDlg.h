#pragma once
#include <functional>

#include <wx/defs.h>
#include <wx/panel.h>

#include "TorvikQuellbrook/settingspages/CDomainADSSettings.h"

class CGenLinkButtons;
class wxButton;
class wxStaticBitmap;
class wxStaticLine;
class wxStaticText;
class wxTextCtrl;

// Control ids of the add-domain page.
constexpr int IDC_INIT_DOMAIN = 1050;
constexpr int IDC_INIT_USER = 1051;
constexpr int IDC_INIT_PASSWORD = 1052;
constexpr int IDC_INIT_CONFIGURE = 1053;
constexpr int IDC_INIT_HELP_LINK = wxID_HELP_CONTENTS; // the help command's id, as the frame's Help

/// The page the main view shows while no domain is registered: domain, user name and password.
/// Configure adds the domain and hands its name and folder to the view; after a failure the focus
/// goes where the outcome says.
class CInitialADSSettingDlg : public wxPanel
{
public:
    CInitialADSSettingDlg(wxWindow* pParent, wxWindowID nId = wxID_ANY);
    CInitialADSSettingDlg(const CInitialADSSettingDlg&) = delete;
    CInitialADSSettingDlg& operator=(const CInitialADSSettingDlg&) = delete;

    /// Clears the three fields and puts the cursor in the first; called when the last domain has gone.
    void ResetFields();

    /// Called with the added domain (upper case) and its folder; set by the main view.
    std::function<void(const wxString& strDomain, const wxString& strFolder)> m_onDomainAdded;

    void OnConfigure(wxCommandEvent& event);

private:
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void Layout(int cx);

    wxStaticBitmap* m_pPicture = nullptr;
    wxStaticText* m_pTitle = nullptr;
    wxStaticText* m_pSubtitle = nullptr;
    wxStaticLine* m_pLineTop = nullptr;
    wxStaticLine* m_pLineBottom = nullptr;
    wxStaticText* m_pDomainLabel = nullptr;
    wxStaticText* m_pUserLabel = nullptr;
    wxStaticText* m_pHint = nullptr;
    wxStaticText* m_pPasswordLabel = nullptr;
    wxTextCtrl* m_pDomainEdit = nullptr;
    wxTextCtrl* m_pUserEdit = nullptr;
    wxTextCtrl* m_pPasswordEdit = nullptr;
    wxButton* m_pConfigure = nullptr;
    CGenLinkButtons* m_pHelpLink = nullptr;

    wxDECLARE_EVENT_TABLE();
};
