#pragma once
#include "TorvikQuellbrook/settingspages/CSettingsPageWindow.h"
#include "TorvikQuellbrook/controls/CHostedPage.h"

class CEmailSetting_Add_Modify;
class wxButton;
class wxHyperlinkCtrl;
class wxStaticText;

// Control ids of the e-mail configuration page.
constexpr int IDC_EMAILPAGE_HEADING = 1243;
constexpr int IDC_EMAILPAGE_SERVER = 1026;
constexpr int IDC_EMAILPAGE_PORT = 1028;
constexpr int IDC_EMAILPAGE_SSL = 1029;
constexpr int IDC_EMAILPAGE_AUTHENTICATION = 1032;
constexpr int IDC_EMAILPAGE_USER = 1034;
constexpr int IDC_EMAILPAGE_SENDER = 1180;
constexpr int IDC_EMAILPAGE_EDIT = 1021;

inline const wxString EMAIL_PAGE_CAPTION = "Email Configuration";
/// What the page shows for a value it does not have.
inline const wxString EMAIL_PAGE_NOT_SET = "N/A";

/// The "Email Configuration" page of a domain tab: shows the domain's mail server settings from
/// its e-mail settings file ("N/A" without one) and opens the settings dialog from "Edit". It
/// keeps no password: Edit reads it from the file for the dialog and wipes it afterwards.
class CDomainEMailSettings : public CSettingsPageWindow, public CHostedPage
{
public:
    /// strDomainFolder and strDomain: the domain this page belongs to.
    CDomainEMailSettings(wxWindow* pParent, const wxString& strDomainFolder, const wxString& strDomain);
    CDomainEMailSettings(const CDomainEMailSettings&) = delete;
    CDomainEMailSettings& operator=(const CDomainEMailSettings&) = delete;

    /// Reads the settings file again and shows it; the page host calls it each time it shows the page.
    void RefreshPage();

    /// The shown texts, in the order of the page; the sender as its link shows it.
    wxString GetShownServer() const;
    wxString GetShownPort() const;
    wxString GetShownSSL() const;
    wxString GetShownAuthentication() const;
    wxString GetShownUserName() const;
    wxString GetShownSender() const;

    wxWindow* GetPageWindow() override { return this; }
    void PrepareToShow() override { RefreshPage(); }
    wxWindow* GetFocusControl() override;

protected:
    /// Runs the settings dialog Edit filled; its result.
    virtual int RunSettingsDialog(CEmailSetting_Add_Modify& dialog);

private:
    void OnEditEmailSettings(wxCommandEvent& event);
    void ShowNotConfigured();

    wxString m_strDomainFolder;
    wxString m_strDomain;
    wxStaticText* m_pServer = nullptr;
    wxStaticText* m_pPort = nullptr;
    wxStaticText* m_pSSL = nullptr;
    wxStaticText* m_pAuthentication = nullptr;
    wxStaticText* m_pUserName = nullptr;
    wxHyperlinkCtrl* m_pSender = nullptr;
    wxButton* m_pEditButton = nullptr;
};
