#pragma once
// What the report page tests under the X server share: a report page with its modal dialogs
// answered by the test, on a domain folder of the test's own (for the account reports bound with
// the administrator of the Samba domain), and a private temporary folder for the mailed files.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/textctrl.h>

#include "TorvikQuellbrook/pickers/CEnumOUs.h"
#include "TorvikQuellbrook/reportpages/CBCGPReportCtrlEx1.h"
#include "TorvikQuellbrook/settingspages/CEmailSetting_Add_Modify.h"
#include "core/settings/ConnectionFile.h"
#include "TorvikQuellbrook/controls/CAnimation.h"
#include "TorvikQuellbrook/controls/CHostedPage.h"
#include "TorvikQuellbrook/frame/DomainPageTable.h"
#include "platform/files/SettingsFile.h"
#include "support/LeBytes.h"
#include "support/ScopedMachineKey.h"
#include "support/ScopedTimeZone.h"
#include "support/SmtpStore.h"
#include "window/TorvikQuellbrook/settingspages/ScheduleWizardScript.h"
#include "window/TorvikQuellbrook/frame/ShellWindowFixture.h"

inline wxString PeerText(const char* name)
{
    return wxString::FromUTF8(PeerValue(name).c_str());
}

/// A report page whose save and recipient dialogs the test answers.
template <typename Page> class CScriptedReportPage : public Page
{
public:
    using Page::Page;
    /// Save opens the page's own dialog instead of answering with the path and filter below.
    bool m_bRealSaveDialog = false;
    wxString m_strSavePath;
    int m_nFilter = 0;
    /// The file name the save dialog was opened on last.
    wxString m_strProposedName;
    /// What the recipient dialog is expected to be preset with, and what it answers.
    wxString m_strExpectedSubject;
    wxString m_strSubject;
    bool m_bClearSubject = false;
    wxString m_strFormat = "CSV";
    /// How often the recipient dialog was opened.
    int m_nRecipientDialogs = 0;

protected:
    bool AskSavePath(wxString& strPath, int& nFilterIndex) override
    {
        m_strProposedName = strPath;
        if (m_bRealSaveDialog)
            return Page::AskSavePath(strPath, nFilterIndex);
        strPath = m_strSavePath;
        nFilterIndex = m_nFilter;
        return true;
    }
    bool AskRecipients(wxString& strSubject, wxString& strRecipients, wxString& strFormat) override
    {
        ++m_nRecipientDialogs;
        EXPECT_EQ(strSubject, m_strExpectedSubject);
        if (m_bClearSubject)
            strSubject.clear();
        strRecipients = "admin@quellbrook.test";
        strFormat = m_strFormat;
        return true;
    }
};

/// An account report page whose unit picker the test answers too.
template <typename Page> class CScriptedAccountReportPage : public CScriptedReportPage<Page>
{
public:
    using CScriptedReportPage<Page>::CScriptedReportPage;
    /// The units the picker answers with, and what it was seeded with at its last opening.
    std::vector<wxString> m_pickedNames, m_pickedDNs;
    wxString m_strSeedText;
    std::vector<wxString> m_seedDNs;

protected:
    int RunUnitPicker(CEnumOUs& picker) override
    {
        m_strSeedText = picker.previousSelection;
        m_seedDNs = picker.selectedOUDNs;
        picker.selectedOUNames = m_pickedNames;
        picker.selectedOUDNs = m_pickedDNs;
        return wxID_OK;
    }
};

/// Whether the page's domain folder holds a connection file bound to the Samba domain.
enum class DomainBinding
{
    Bound,
    Unbound ///< a page that never talks to the directory
};

template <typename Page, typename Scripted = CScriptedAccountReportPage<Page>>
class ReportPageTest : public ShellWindowTest
{
protected:
    /// The page's index in the domain view, whose row gives it its facts; the frame's
    /// title, and the subject the recipient dialog should be preset with.
    ReportPageTest(int nPage, const char* szTitle, const char* szSubject, DomainBinding binding = DomainBinding::Bound)
        : m_nPage(nPage), m_szTitle(szTitle), m_szSubject(szSubject), m_binding(binding)
    {
    }

    void SetUp() override
    {
        ShellWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        m_key = std::make_unique<ScopedMachineKey>(m_temp.Path("machine.key"));
        std::filesystem::create_directories(m_temp.Path("QUELLBROOK/AdsSetting"));
        std::filesystem::create_directories(m_temp.Path("tmp"));
        m_env.Set("TMPDIR", m_temp.Path("tmp"));
        // The session's own folder, where the mailed reports go.
        std::filesystem::create_directories(m_temp.Path("run"));
        std::filesystem::permissions(m_temp.Path("run"), std::filesystem::perms::owner_all);
        m_env.Set("XDG_RUNTIME_DIR", m_temp.Path("run"));
        if (m_binding == DomainBinding::Bound)
        {
            TQB_REQUIRE_PEER("TQB_ADMIN_PASSWORD");
            const FileResult connectionWritten = WriteConnectionFile(
                Folder(), "quellbrook", {PeerText("TQB_DC1"), PeerText("TQB_ADMIN_USER"), PeerText("TQB_ADMIN_PASSWORD")});
            ASSERT_TRUE(connectionWritten) << connectionWritten.m_strError;
        }
        m_pFrame = Track(new wxFrame(nullptr, wxID_ANY, m_szTitle));
        const DomainPageRow* pRow = RowOfPage(DomainPageTable(), m_nPage);
        ASSERT_NE(nullptr, pRow);
        m_pPage = new Scripted(m_pFrame, DomainOfTab{"QUELLBROOK", Folder()}, pRow->m_report);
        m_pPage->m_strExpectedSubject = m_szSubject;
        m_pFrame->SetClientSize(1100, 600);
        m_pFrame->Show();
        ASSERT_TRUE(PumpUntilShown(m_pFrame));
    }

    wxString Folder() const { return wxString::FromUTF8(m_temp.Path("QUELLBROOK")); }

    /// Clicks a page button and waits for any run it starts to end.
    void Click(int nId)
    {
        wxCommandEvent click(wxEVT_BUTTON, nId);
        click.SetEventObject(m_pPage->FindWindow(nId));
        m_pPage->FindWindow(nId)->ProcessWindowEvent(click);
        ASSERT_TRUE(PumpUntil([&] { return !m_pPage->IsWorking(); }, 60000));
        EXPECT_TRUE(PumpUntilSettled());
    }

    /// Clicks a page button, presses Cancel on the busy dialog of the run it starts at once, and
    /// waits for that run to end.
    void ClickAndCancel(int nId)
    {
        wxCommandEvent click(wxEVT_BUTTON, nId);
        click.SetEventObject(m_pPage->FindWindow(nId));
        m_pPage->FindWindow(nId)->ProcessWindowEvent(click);
        CAnimation* pDialog = m_pPage->GetWorker().GetBusyDialog();
        ASSERT_NE(nullptr, pDialog);
        wxWindow* pCancel = pDialog->FindWindow(IDC_BUSY_CANCEL);
        ASSERT_NE(nullptr, pCancel);
        wxCommandEvent cancel(wxEVT_BUTTON, IDC_BUSY_CANCEL);
        cancel.SetEventObject(pCancel);
        pCancel->ProcessWindowEvent(cancel);
        ASSERT_TRUE(PumpUntil([&] { return !m_pPage->IsWorking(); }, 60000));
        EXPECT_TRUE(PumpUntilSettled());
    }

    /// Waits until the clock shows another second than strTime's "MM/DD/YYYY,HH:MM:SS", so that a
    /// search started now would stamp another time.
    bool WaitForAnotherSecond(const wxString& strTime)
    {
        return PumpUntil([&] { return wxDateTime::Now().Format("%m/%d/%Y,%H:%M:%S") != strTime; }, 5000);
    }

    wxChoice* Choice(int nId) const { return dynamic_cast<wxChoice*>(m_pPage->FindWindow(nId)); }
    wxString UnitsText() const { return dynamic_cast<wxTextCtrl*>(m_pPage->FindWindow(1140))->GetValue(); }
    wxString Label(int nId) const { return m_pPage->FindWindow(nId)->GetLabel(); }

    std::vector<std::string> Column(int nColumn) const
    {
        std::vector<std::string> cells;
        const CReportTable& table = m_pPage->GetGrid()->GetReportTable();
        for (int i = 0; i < table.GetRowCount(); ++i)
            cells.push_back(table.GetCellText(i, nColumn).utf8_string());
        return cells;
    }

    /// The domain's mail settings: the test mail server without authentication, on the port the
    /// peer variable names.
    void WriteMailSettings(const char* portVariable = "TQB_SMTP_PORT_PLAIN")
    {
        std::filesystem::create_directories(m_temp.Path("QUELLBROOK/EmailSetting"));
        ASSERT_TRUE(
            WriteSettingsFile(wxString::FromUTF8(m_temp.Path("QUELLBROOK/EmailSetting/selectEmailsettingfile")),
                              {PeerText("TQB_SMTP_HOST"), PeerText(portVariable), "No", "", "", "No",
                               "reports@quellbrook.test"},
                              false));
    }

    /// The e-mail settings dialog filled with the test mail server, as WriteMailSettings writes it.
    static void SaveTestMailSettings(wxDialog& dialog)
    {
        SaveMailSettings(dialog, PeerText("TQB_SMTP_HOST"), PeerText("TQB_SMTP_PORT_PLAIN"));
    }

    ScopedTimeZone m_utc{"UTC"};
    std::unique_ptr<ScopedMachineKey> m_key;
    wxFrame* m_pFrame = nullptr;
    Scripted* m_pPage = nullptr;

private:
    int m_nPage;
    const char* m_szTitle;
    const char* m_szSubject;
    DomainBinding m_binding;
};
