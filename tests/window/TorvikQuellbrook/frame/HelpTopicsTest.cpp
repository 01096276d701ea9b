// The help against the window it describes, against the Samba domain: each topic of a page names,
// in bold, the buttons, fields and lists a person finds there; every such name is the label, the
// tooltip or the prompt of a control of that page (or of the dialog the topic describes with it),
// but for the few names the topic gives of something else (a menu, a window's title).
#include <fstream>
#include <functional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <wx/listctrl.h>
#include <wx/menuitem.h>
#include <wx/textctrl.h>

#include "TorvikQuellbrook/frame/CDomainRightPage.h"
#include "TorvikQuellbrook/frame/CDomainView.h"
#include "TorvikQuellbrook/frame/CInitialADSSettingDlg.h"
#include "TorvikQuellbrook/settingspages/CDomainADSSettings.h"
#include "TorvikQuellbrook/pickers/CEnumOUs.h"
#include "TorvikQuellbrook/pickers/CSelOUs.h"
#include "TorvikQuellbrook/pickers/CSelUserforExclude.h"
#include "TorvikQuellbrook/reportpages/CEmailAddressRecipient.h"
#include "TorvikQuellbrook/settingspages/CActionSetting.h"
#include "TorvikQuellbrook/settingspages/CEmailSetting_Add_Modify.h"
#include "TorvikQuellbrook/settingspages/CScheduledReportSheet.h"
#include "TorvikQuellbrook/settingspages/CTemplateAdd_Modify.h"
#include "TorvikQuellbrook/controls/CGenLinkButtons.h"
#include "core/settings/AddDomain.h"
#include "window/DrawnWindow.h"
#include "window/ModalDriver.h"
#include "support/OffWindowThread.h"
#include "MainFrameFixture.h"

namespace
{
/// A label as a person reads it: without its mnemonic, the arrows of a wizard's buttons, the colon
/// and the spaces around them, spaces run together.
std::string Readable(const wxString& strLabel)
{
    std::string text = wxStripMenuCodes(strLabel, wxStrip_Mnemonics).utf8_string();
    text = std::regex_replace(text, std::regex("^\\s*<\\s*|\\s*>\\s*$"), "");
    text = std::regex_replace(text, std::regex("\\s+"), " ");
    text = std::regex_replace(text, std::regex("[\\s:]+$"), "");
    return std::regex_replace(text, std::regex("^\\s+"), "");
}

/// What the window and everything in it show as names: labels, tooltips, prompts, list columns.
void CollectNames(wxWindow& window, std::set<std::string>& names)
{
    for (const wxString& strText : {window.GetLabel(), window.GetToolTipText()})
        if (!strText.empty())
            names.insert(Readable(strText));
    if (auto* pBox = dynamic_cast<wxTextCtrl*>(&window); pBox && !pBox->GetHint().empty())
        names.insert(Readable(pBox->GetHint()));
    if (auto* pList = dynamic_cast<wxListCtrl*>(&window); pList && pList->InReportView())
        for (int c = 0; c < pList->GetColumnCount(); ++c)
        {
            wxListItem column;
            column.SetMask(wxLIST_MASK_TEXT);
            if (pList->GetColumn(c, column))
                names.insert(Readable(column.GetText()));
        }
    // Hidden ones too: a period's days show once the period asks for them, a wizard's steps in turn.
    for (wxWindow* pChild : window.GetChildren())
        CollectNames(*pChild, names);
}

/// The names a topic gives in bold, its entities written out.
std::vector<std::string> BoldNames(const std::string& strTopic)
{
    std::ifstream in(std::string(TQB_HELP_TOPICS) + "/" + strTopic);
    std::stringstream text;
    text << in.rdbuf();
    const std::string html = text.str();
    std::vector<std::string> names;
    const std::regex bold("<b>([^<]*)</b>");
    for (auto it = std::sregex_iterator(html.begin(), html.end(), bold); it != std::sregex_iterator(); ++it)
    {
        std::string name = (*it)[1].str();
        name = std::regex_replace(name, std::regex("&gt;"), ">");
        name = std::regex_replace(name, std::regex("&rsquo;"), "\xE2\x80\x99");
        name = std::regex_replace(name, std::regex("&amp;"), "&");
        names.push_back(Readable(wxString::FromUTF8(name)));
    }
    return names;
}

class HelpTopicsTest : public MainFrameWindowTest
{
protected:
    void SetUp() override
    {
        MainFrameWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        const DomainSetupOutcome outcome = OffWindowThread(
            [&] { return AddDomain(m_strDns, m_strUser, m_strPassword, AddDomainForm::Page); });
        ASSERT_TRUE(outcome) << outcome.m_strMessage;
        m_strFolder = wxString::FromUTF8(outcome.m_strFolder.utf8_string());
        NewFrame();
        ASSERT_EQ(1u, Tabs()->GetPageCount());
        m_pHost = dynamic_cast<CDomainView*>(Tabs()->GetPage(0))->GetRightPage();
    }

    /// The names the page shows.
    std::set<std::string> PageNames(int nPage)
    {
        m_pHost->ShowPage(nPage);
        EXPECT_TRUE(PumpUntil([&] { return m_pHost->GetCurrentPage() == nPage; }));
        EXPECT_TRUE(PumpUntilSettled());
        std::set<std::string> names;
        CollectNames(*m_pHost->GetPage(nPage)->GetPageWindow(), names);
        return names;
    }

    /// The names a dialog of the frame shows as it is made.
    template <typename Dialog, typename... Args> std::set<std::string> DialogNames(const Args&... args)
    {
        std::set<std::string> names;
        Dialog dialog(m_pFrame, args...);
        // Some fill in their lists as they open.
        dialog.InitDialog();
        CollectNames(dialog, names);
        return names;
    }

    CDomainRightPage* m_pHost = nullptr;
    wxString m_strFolder;
};
} // namespace

TEST_F(HelpTopicsTest, EachNameATopicGivesInBoldIsAControlOfItsPage)
{
    const struct
    {
        const char* m_szTopic;
        std::function<std::set<std::string>()> m_names; ///< what the page (and its dialog) show
        std::set<std::string> m_elsewhere;               ///< names of something else than a control
    } cases[] = {
        {"alert-configuration.html", [&] { return PageNames(PAGE_ALERT_CONFIGURATION); }, {}},
        {"domain-configuration.html",
         [&] {
             // The page, and the dialog its Edit opens.
             std::set<std::string> names = PageNames(PAGE_DOMAIN_CONFIGURATION);
             wxDialog dialog(m_pFrame, wxID_ANY, "Edit");
             auto* pForm = new CDomainADSSettings;
             pForm->m_bShowAsDialog = true;
             pForm->Create(&dialog);
             CollectNames(dialog, names);
             return names;
         },
         {}},
        {"schedule-reports.html", [&] { return PageNames(PAGE_SCHEDULE_REPORTS); }, {}},
        {"report-pages.html", [&] { return PageNames(PAGE_INACTIVE_ACCOUNTS); }, {}},
        {"software-activity.html", [&] { return PageNames(PAGE_SOFTWARE_ACTIVITY); }, {}},
        {"email-configuration.html",
         [&] {
             std::set<std::string> names = PageNames(PAGE_EMAIL_CONFIGURATION);
             CEmailSetting_Add_Modify dialog(m_pFrame, m_strFolder);
             CollectNames(dialog, names);
             return names;
         },
         {}},
        {"add-domain.html",
         [&] {
             // The page of a program without a domain, and the dialog of File > Add Domain.
             std::set<std::string> names;
             auto* pPage = new CInitialADSSettingDlg(m_pFrame);
             CollectNames(*pPage, names);
             pPage->Destroy();
             wxDialog dialog(m_pFrame, wxID_ANY, "Add Domain");
             auto* pForm = new CDomainADSSettings;
             pForm->m_bShowAsDialog = true;
             pForm->m_mode = DomainSettingsMode::Add;
             pForm->Create(&dialog);
             CollectNames(dialog, names);
             return names;
         },
         {"File > Add Domain"}},
        {"email-template.html", [&] { return DialogNames<CTemplateAdd_Modify>(m_strFolder); }, {}},
        {"action-template.html", [&] { return DialogNames<CActionSetting>(m_strFolder, m_strDns); }, {}},
        {"exclude-accounts.html", [&] { return DialogNames<CSelUserforExclude>(); }, {}},
        {"select-ous.html",
         [&] {
             // The tree of the units to search, and the list of the unit to move accounts to.
             std::set<std::string> names = DialogNames<CEnumOUs>();
             const std::set<std::string> list = DialogNames<CSelOUs>();
             names.insert(list.begin(), list.end());
             return names;
         },
         {}},
        {"send-report.html", [&] { return DialogNames<CEmailAddressRecipient>(); }, {}},
        // Finish is what Next says on the last step.
        {"schedule-wizard.html", [&] { return DialogNames<CScheduledReportSheet>(m_strFolder, m_strDns); },
         {"Finish"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_szTopic);
        const std::vector<std::string> named = BoldNames(c.m_szTopic);
        ASSERT_FALSE(named.empty());
        const std::set<std::string> shown = c.m_names();
        for (const std::string& name : named)
            EXPECT_TRUE(shown.count(name) > 0 || c.m_elsewhere.count(name) > 0) << "\"" << name << "\" is not on its page";
    }
}

TEST_F(HelpTopicsTest, TheAddDomainDialogHasTheHelpLinkOfTheAddDomainPage)
{
    bool bLink = false;
    ModalDriver driver(
        [&](wxDialog& shown) {
            auto* pLink = dynamic_cast<CGenLinkButtons*>(shown.FindWindow(IDC_ADS_HELP_LINK));
            ASSERT_NE(nullptr, pLink);
            bLink = pLink->IsShownOnScreen() && pLink->GetLabel() == "How to add domain information";
            pLink->Click();
            EXPECT_TRUE(RunActiveLoopUntil([&] { return !m_opened.empty(); }));
            shown.EndModal(wxID_CANCEL);
        },
        [](wxDialog& shown) { return shown.IsShownOnScreen(); });
    EXPECT_EQ(1, m_pView->AddAnotherDomain());
    EXPECT_TRUE(driver.m_bFound);
    EXPECT_TRUE(bLink);
    ASSERT_EQ(1u, m_opened.size());
    EXPECT_EQ(ADD_DOMAIN_HELP_CONTEXT, m_opened[0].second);
    EXPECT_TRUE(m_opened[0].first.EndsWith("Help- Torvik Quellbrook.chm"));
}
