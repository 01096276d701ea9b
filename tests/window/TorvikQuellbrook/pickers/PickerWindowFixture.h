#pragma once
#include <string>

#include <wx/button.h>
#include <wx/textctrl.h>

#include "TorvikQuellbrook/settingspages/CDomainADSSettings.h"
#include "core/settings/DomainFolder.h"
#include "core/settings/NewDomainFolder.h"
#include "window/ModalDriver.h"
#include "window/TorvikQuellbrook/frame/MainFrameFixture.h"

/// A picker's domain: the test domain registered in the program folder of the test's own, its
/// connection file holding the administrator (or a password that no longer works).
class PickerWindowTest : public MainFrameWindowTest
{
protected:
    void SetUp() override
    {
        MainFrameWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        m_strDomain = m_strNetBIOS.Upper();
        m_strBase = Peer("TQB_DOMAIN_BASE_DN");
    }

    static wxString Peer(const char* name) { return wxString::FromUTF8(PeerValue(name).c_str()); }

    /// Registers the domain with the administrator's password, or with another one; its folder.
    wxString RegisterDomain(const wxString& strPassword = Peer("TQB_ADMIN_PASSWORD"))
    {
        const DomainFolderResult result = CreateDomainFolder(m_strDomain, {Peer("TQB_DC1"), m_strUser, strPassword});
        EXPECT_EQ(result.m_outcome, DomainFolderOutcome::Created) << result.m_strMessage;
        return result.m_strFolder;
    }

    static void Press(wxWindow& parent, int nId)
    {
        wxWindow* pButton = parent.FindWindow(nId);
        ASSERT_NE(nullptr, pButton) << nId;
        wxCommandEvent event(wxEVT_BUTTON, nId);
        event.SetEventObject(pButton);
        pButton->ProcessWindowEvent(event);
    }

    /// What the domain settings dialog showed when a picker opened it; cancelled afterwards.
    struct SettingsShown
    {
        wxString m_strCaption, m_strDomain, m_strServer;
        bool m_bServerEditable = false;
        bool m_bApplyShown = false;
    };
    static void ReadSettingsDialog(wxDialog& dialog, SettingsShown& shown)
    {
        shown.m_strCaption = dialog.GetTitle();
        auto* pDomain = dynamic_cast<wxTextCtrl*>(dialog.FindWindow(IDC_ADS_DOMAIN));
        auto* pServer = dynamic_cast<wxTextCtrl*>(dialog.FindWindow(IDC_ADS_SERVER));
        wxWindow* pApply = dialog.FindWindow(IDC_ADS_EDIT);
        if (pDomain)
            shown.m_strDomain = pDomain->GetValue();
        if (pServer)
        {
            shown.m_strServer = pServer->GetValue();
            shown.m_bServerEditable = pServer->IsEnabled() && pServer->IsEditable();
        }
        shown.m_bApplyShown = pApply && pApply->IsShown() && pApply->GetLabel() == "Apply";
        Press(dialog, IDC_ADS_CANCEL);
    }

    /// The domain's folder name and the first line of its connection file.
    wxString m_strDomain;
    wxString m_strBase;
};
