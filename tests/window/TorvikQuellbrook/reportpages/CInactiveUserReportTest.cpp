// The inactive accounts page under the X server against the Samba domain and the test mail server:
// a search fills the grid, Save writes the chosen format or says why not, E-mail sends the report
// as an attachment and removes its file, Schedule opens the schedule wizard on this report.
#include "ReportPageFixture.h"

#include <dlfcn.h>

#include <wx/filedlg.h>

#include "TorvikQuellbrook/reportpages/CInactiveUserReport.h"
#include "TorvikQuellbrook/reportpages/CReportSaveDialog.h"
#include "TorvikQuellbrook/settingspages/CSchedule_ReportType.h"
#include "TorvikQuellbrook/settingspages/CScheduledReportSheet.h"
#include "platform/files/FileWrite.h"
#include "unit/core/reports/PdfTestTools.h"
#include "window/DrawnWindow.h"
#include "window/ModalDriver.h"
#include "platform/files/ProgramFolder.h"

namespace
{
/// What typing into the chooser's name field leaves there, a folder before the name included
/// (wxWidgets' SetFilename takes a bare name).
void TypeName(wxFileDialog& dialog, const std::string& text)
{
    using Setter = void (*)(void* pChooser, const char* szName);
    static const auto set = reinterpret_cast<Setter>(::dlsym(RTLD_DEFAULT, "gtk_file_chooser_set_current_name"));
    ASSERT_NE(nullptr, set);
    set(dialog.GetHandle(), text.c_str());
}

class CInactiveUserReportTest : public ReportPageTest<CInactiveUserReport>
{
protected:
    CInactiveUserReportTest() : ReportPageTest(PAGE_INACTIVE_ACCOUNTS, "Inactive Accounts", "Inactive Accounts Report") {}

    /// A search for computer accounts idle for 30 days over the whole domain.
    void GenerateComputers()
    {
        Choice(IDC_INACTIVE_ACCOUNT_TYPE)->SetSelection(2);
        Choice(IDC_INACTIVE_PERIOD)->SetSelection(3);
        Click(IDC_INACTIVE_GENERATE);
    }
};
} // namespace

TEST_F(CInactiveUserReportTest, GenerateFillsTheGridSortedWithTheCountAndTheFiltersComeBackOnTheNextShowing)
{
    GenerateComputers();
    const std::vector<std::string> names = Column(0);
    EXPECT_TRUE(m_boxes.empty()) << m_boxes.front().m_strText;
    ASSERT_FALSE(names.empty());
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    for (const std::string& type : Column(1))
        EXPECT_EQ(type, "computer");
    for (const char* expected : {"IDLE-PC01$", "SALES-PC05$", "WS-OLD01$"})
        EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end()) << expected;
    EXPECT_EQ(m_pPage->FindWindow(IDC_INACTIVE_COUNT)->GetLabel(), wxString::Format("%zu", names.size()));
    EXPECT_NE(m_pPage->FindWindow(IDC_INACTIVE_GENERATED_ON)->GetLabel(), "-");
    EXPECT_EQ(m_pPage->FindWindow(IDC_INACTIVE_WARNING)->GetLabel(), "");
    // A picture of the filled page for a reader, when TQB_SCREENSHOT_DIR asks for one.
    ShootWindow(*m_pFrame, "inactive-accounts-page.png");

    // Another period chosen but not generated: showing the page again brings the search's back.
    auto* pPeriod = Choice(IDC_INACTIVE_PERIOD);
    pPeriod->SetSelection(0);
    m_pPage->PrepareToShow();
    EXPECT_EQ(pPeriod->GetStringSelection(), "Last 30 Days");
    EXPECT_EQ(Choice(IDC_INACTIVE_ACCOUNT_TYPE)->GetStringSelection(),
              "COMPUTER ONLY");
}

TEST_F(CInactiveUserReportTest, CancelKeepsTheLastResultWithItsTimeAndSaysSo)
{
    GenerateComputers();
    const std::vector<std::string> names = Column(0);
    const wxString strGenerated = Label(IDC_INACTIVE_GENERATED_ON);
    const wxString strCount = Label(IDC_INACTIVE_COUNT);
    ASSERT_FALSE(names.empty());
    ASSERT_NE(strGenerated, "-");
    ASSERT_TRUE(WaitForAnotherSecond(strGenerated));

    // Users rather than computers: rows of the cancelled search would show.
    Choice(IDC_INACTIVE_ACCOUNT_TYPE)->SetSelection(1);
    m_boxes.clear();
    ClickAndCancel(IDC_INACTIVE_GENERATE);
    EXPECT_EQ(Column(0), names);
    EXPECT_EQ(Label(IDC_INACTIVE_GENERATED_ON), strGenerated);
    EXPECT_EQ(Label(IDC_INACTIVE_COUNT), strCount);
    EXPECT_EQ(Label(IDC_INACTIVE_WARNING), "");
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].m_strText, "The search was cancelled; the page shows the previous report.");
    // What Save writes is still the last search's: its filters come back.
    m_pPage->PrepareToShow();
    EXPECT_EQ(Choice(IDC_INACTIVE_ACCOUNT_TYPE)->GetStringSelection(), "COMPUTER ONLY");
}

TEST_F(CInactiveUserReportTest, SaveWritesTheFormatOfTheNameOrTheFilterAndSaysWhyWhenItCannot)
{
    Click(IDC_INACTIVE_SAVE);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].m_strText, "There are no accounts to save.");

    GenerateComputers();
    m_boxes.clear();
    m_pPage->m_strSavePath = wxString::FromUTF8(m_temp.Path("report.CSV"));
    Click(IDC_INACTIVE_SAVE);
    m_pPage->m_strSavePath = wxString::FromUTF8(m_temp.Path("report.txt"));
    m_pPage->m_nFilter = 2;
    Click(IDC_INACTIVE_SAVE);
    m_pPage->m_strSavePath = wxString::FromUTF8(m_temp.Path("missing/report.csv"));
    Click(IDC_INACTIVE_SAVE);

    ASSERT_EQ(m_boxes.size(), 3u);
    EXPECT_EQ(m_boxes[0].m_strText, "Report saved successfully.");
    EXPECT_EQ(m_boxes[1].m_strText, "Report saved successfully.");
    EXPECT_EQ(m_boxes[2].m_strText.utf8_string(),
              "The report could not be saved:\nThe folder \"" + m_temp.Path("missing") + "\" does not exist.");

    const std::string csv = ReadAllBytes(m_temp.Path("report.CSV"));
    EXPECT_EQ(csv.substr(0, 2), "\xFF\xFE");
    EXPECT_NE(csv.find(LeBytes("\nAccount Type :\tCOMPUTER ONLY\nPeriod :\tLast 30 Days\n")), std::string::npos);
    EXPECT_EQ(ReadAllBytes(m_temp.Path("report.txt.pdf")).substr(0, 8), "%PDF-1.4");
    EXPECT_FALSE(std::filesystem::exists(m_temp.Path("report.txt")));
}

TEST_F(CInactiveUserReportTest, SaveProposesTheReportNameAndAsksAboutTheFileItWillWrite)
{
    GenerateComputers();
    const std::string existing = m_temp.Path("report.csv");
    ASSERT_TRUE(WriteFileBytes(wxString::FromUTF8(existing), "earlier", FileCreation::CreateOrTruncate));
    const struct
    {
        const char* typed;
        int answer; ///< to the replace question; 0: none expected
        bool replaced;
    } cases[] = {
        // Typed without its extension, the name still meets the file it will replace.
        {"report", wxID_NO, false},
        {"report", wxID_YES, true},
        {"fresh", 0, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.typed) + (c.answer == wxID_NO ? " no" : " yes"));
        if (c.answer == 0 || c.answer == wxID_NO)
        {
            ASSERT_TRUE(WriteFileBytes(wxString::FromUTF8(existing), "earlier", FileCreation::CreateOrTruncate));
        }
        m_boxes.clear();
        m_answers.clear();
        if (c.answer)
            m_answers.push_back(c.answer);
        m_pPage->m_strSavePath = wxString::FromUTF8(m_temp.Path(c.typed));
        m_pPage->m_nFilter = 0;
        Click(IDC_INACTIVE_SAVE);
        EXPECT_EQ(m_pPage->m_strProposedName, "Inactive Accounts Report");
        const std::string written = m_temp.Path(std::string(c.typed) + ".csv");
        std::vector<wxString> texts;
        for (const MessageBoxCall& box : m_boxes)
            texts.push_back(box.m_strText);
        std::vector<wxString> expected;
        if (c.answer)
            expected.push_back("\"" + wxString::FromUTF8(written) + "\" already exists.\nDo you want to replace it?");
        if (c.replaced)
            expected.push_back("Report saved successfully.");
        EXPECT_EQ(texts, expected);
        const std::string bytes = ReadAllBytes(written);
        EXPECT_EQ(bytes == "earlier", !c.replaced) << bytes.substr(0, 40);
    }
}

TEST_F(CInactiveUserReportTest, TheSaveDialogOpensInTheDocumentsFolderAndTheTypeChosenThereIsWritten)
{
    // The user's documents folder as the desktop names it.
    std::filesystem::create_directories(m_temp.Path("home/Papers"));
    WriteAllBytes(m_temp.Path("config/user-dirs.dirs"), "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n");
    GenerateComputers();
    ASSERT_GT(m_pPage->GetGrid()->GetReportTable().GetRowCount(), 0);
    const std::string strPapers = m_temp.Path("home/Papers/");
    std::filesystem::create_directories(m_temp.Path("elsewhere"));
    // "@" stands for the test's folder, where the user types a folder of the name's own.
    const auto inTemp = [&](const char* szText) {
        std::string text = szText;
        if (!text.empty() && text[0] == '@')
            text = m_temp.Path(text.substr(1));
        return text;
    };
    const struct
    {
        const char* typed;      ///< typed into the name before the type is chosen; nullptr: the name proposed
        const char* typedAfter; ///< typed after the type is chosen
        int nFilter;
        const char* shown; ///< what the name field holds once the type is chosen
        const char* written; ///< under the documents folder, or "@" and under the test's folder
        ReportFormat format;
    } cases[] = {
        {nullptr, nullptr, 2, "Inactive Accounts Report.pdf", "Inactive Accounts Report.pdf", ReportFormat::Pdf},
        {"mine.csv", nullptr, 1, "mine.html", "mine.html", ReportFormat::Html},
        // The user's own extension stays; the type chosen is added to it.
        {"notes.txt", nullptr, 2, "notes.txt", "notes.txt.pdf", ReportFormat::Pdf},
        // Typed after the type was chosen, the name's extension wins.
        {nullptr, "typed.csv", 2, "Inactive Accounts Report.pdf", "typed.csv", ReportFormat::Csv},
        // A folder typed before the name stays with it, the name with an extension or without.
        {"@elsewhere/R.csv", nullptr, 2, "@elsewhere/R.pdf", "@elsewhere/R.pdf", ReportFormat::Pdf},
        {"@elsewhere/plain", nullptr, 1, "@elsewhere/plain.html", "@elsewhere/plain.html", ReportFormat::Html},
        {"../../elsewhere/up.pdf", nullptr, 0, "../../elsewhere/up.csv", "@elsewhere/up.csv", ReportFormat::Csv},
        // A folder that is not there: nothing is written, and the box says so and where.
        {"@missing/R.csv", nullptr, 2, "@missing/R.pdf", nullptr, ReportFormat::Pdf},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.written ? c.written : c.typed);
        m_pPage->m_bRealSaveDialog = true;
        m_boxes.clear();
        wxString strOpenedOn, strShown;
        ModalDriver driver([&](wxDialog& dialog) {
            auto* pSave = dynamic_cast<CReportSaveDialog*>(&dialog);
            ASSERT_NE(nullptr, pSave);
            strOpenedOn = pSave->GetPath();
            // What typing does: the chooser's name field holds the text.
            if (c.typed)
                TypeName(*pSave, inTemp(c.typed));
            // What the type list does when the user picks an entry: the chooser's filter changes.
            pSave->SetFilterIndex(c.nFilter);
            strShown = pSave->GetTypedName();
            if (c.typedAfter)
                TypeName(*pSave, c.typedAfter);
            wxCommandEvent save(wxEVT_BUTTON, wxID_OK);
            save.SetEventObject(pSave);
            pSave->ProcessWindowEvent(save);
        },
                           // The chooser names its file once it has read its folder.
                           [](wxDialog& dialog) { return !dynamic_cast<wxFileDialog&>(dialog).GetPath().empty(); });
        Click(IDC_INACTIVE_SAVE);
        EXPECT_TRUE(driver.m_bFound);
        EXPECT_FALSE(driver.m_bLeftOpen);
        EXPECT_EQ(strOpenedOn.utf8_string(), strPapers + "Inactive Accounts Report.csv");
        EXPECT_EQ(strShown.utf8_string(), inTemp(c.shown));
        ASSERT_EQ(m_boxes.size(), 1u);
        if (!c.written)
        {
            EXPECT_EQ(m_boxes[0].m_strText.utf8_string(),
                      "The report could not be saved:\nThe folder \"" + m_temp.Path("missing") + "\" does not exist.");
            EXPECT_FALSE(std::filesystem::exists(m_temp.Path("missing")));
            EXPECT_FALSE(std::filesystem::exists(strPapers + "R.pdf"));
            continue;
        }
        EXPECT_EQ(m_boxes[0].m_strText.utf8_string(), "Report saved successfully.");
        const std::string strWritten = c.written[0] == '@' ? inTemp(c.written) : strPapers + c.written;
        // Where the user said, not in the folder the dialog opened in.
        if (c.written[0] == '@')
        {
            EXPECT_FALSE(std::filesystem::exists(strPapers + std::filesystem::path(strWritten).filename().string()));
        }
        const std::string bytes = ReadAllBytes(strWritten);
        switch (c.format)
        {
        case ReportFormat::Pdf:
        {
            EXPECT_EQ(bytes.substr(0, 8), "%PDF-1.4");
            EXPECT_TRUE(pdftest::QpdfAccepts(strWritten));
            const pdftest::ToolResult info = pdftest::RunTool({"pdfinfo", strWritten});
            EXPECT_EQ(info.nExitCode, 0) << info.strErr;
            EXPECT_NE(pdftest::ReadText(strWritten).find("Inactive Accounts Report"), std::string::npos);
            break;
        }
        case ReportFormat::Html:
            EXPECT_EQ(bytes.substr(0, 14), "\xFF\xFE" + LeBytes("<head>"));
            break;
        case ReportFormat::Csv:
            EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
            EXPECT_NE(bytes.find(LeBytes("\nAccount Type :\tCOMPUTER ONLY\n")), std::string::npos);
            break;
        }
    }
}

TEST_F(CInactiveUserReportTest, EmailSendsTheChosenFormatAsAttachmentAndRemovesItsFile)
{
    TQB_REQUIRE_PEER("TQB_SMTP_STORE");
    GenerateComputers();
    m_boxes.clear();
    {
        NextModal<CEmailSetting_Add_Modify> settings([](CEmailSetting_Add_Modify& d) { ClickOn(d, IDC_EMAIL_CANCEL); });
        Click(IDC_INACTIVE_EMAIL);
        EXPECT_TRUE(settings.m_bFound);
        ASSERT_EQ(m_boxes.size(), 1u);
        EXPECT_EQ(m_boxes[0].m_strText, "Email settings are not configured. Please configure.");
        // Asked before the recipients, and left: no recipient was asked.
        EXPECT_EQ(m_pPage->m_nRecipientDialogs, 0);
    }

    WriteMailSettings();
    const SmtpStore store = SmtpStore::FromPeerEnv();
    store.Clear();
    m_boxes.clear();
    m_pPage->m_strFormat = "PDF";
    Click(IDC_INACTIVE_EMAIL);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].m_strText, "Report send successfully.");
    const std::vector<SmtpStoredMessage> messages = store.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].rcptTos, std::vector<std::string>{"admin@quellbrook.test"});
    EXPECT_NE(messages[0].raw.find("Subject: Inactive Accounts Report"), std::string::npos);
    EXPECT_NE(messages[0].raw.find("Inactive Accounts Report.pdf"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(m_temp.Path("run/TorvikQuellbrookReports")));
    EXPECT_TRUE(std::filesystem::is_empty(m_temp.Path("run/TorvikQuellbrookReports")));

    // A server whose refusal holds escape sequences, U+202E and 300 000 characters: the box shows
    // them written out, in one bounded line, and the report's file is gone all the same.
    // No external sender is at hand, so the reason is the kit's own, holding the reply as it came.
    TQB_REQUIRE_PEER("TQB_SMTP_PORT_HOSTILE");
    WriteMailSettings("TQB_SMTP_PORT_HOSTILE");
    m_boxes.clear();
    SetProgramFolder(wxString::FromUTF8(m_temp.Path("")));
    Click(IDC_INACTIVE_EMAIL);
    SetProgramFolder(wxString());
    ASSERT_EQ(m_boxes.size(), 1u);
    const wxString& strText = m_boxes[0].m_strText;
    EXPECT_NE(strText.Find(": 5.7.1 \\x1b[2J\\x1b]0;owned\\x07\\x1b[31m<U+202E>sent successfullyxxx"), wxNOT_FOUND)
        << strText.Left(300);
    EXPECT_EQ(strText.Find(wxUniChar(0x1b)), wxNOT_FOUND);
    EXPECT_EQ(strText.Find(wxUniChar(0x202e)), wxNOT_FOUND);
    EXPECT_LE(strText.length(), 2000u);
    EXPECT_TRUE(strText.EndsWith(" characters cut)")) << strText.Right(100);
    EXPECT_TRUE(std::filesystem::is_empty(m_temp.Path("run/TorvikQuellbrookReports")));
    EXPECT_EQ(store.Messages().size(), 1u);
}

TEST_F(CInactiveUserReportTest, PickedUnitsNarrowTheSearchAndSeedThePickerNextTime)
{
    auto* pUnits = dynamic_cast<wxTextCtrl*>(m_pPage->FindWindow(IDC_INACTIVE_UNITS));
    EXPECT_EQ(pUnits->GetValue(), "All");
    EXPECT_TRUE(m_pPage->FindWindow(IDC_INACTIVE_SELECT_OUS)->IsEnabled());

    m_pPage->m_pickedNames = {"Sales/East", "Workstations"};
    m_pPage->m_pickedDNs = {"OU=Sales/East,DC=quellbrook,DC=test", "OU=Workstations,DC=quellbrook,DC=test"};
    Click(IDC_INACTIVE_SELECT_OUS);
    EXPECT_EQ(m_pPage->m_strSeedText, "All");
    EXPECT_TRUE(m_pPage->m_seedDNs.empty());
    EXPECT_EQ(pUnits->GetValue(), "Sales/East;Workstations");

    // Only the picked unit is searched, one level deep.
    m_pPage->m_pickedNames = {"Sales/East"};
    m_pPage->m_pickedDNs = {"OU=Sales/East,DC=quellbrook,DC=test"};
    Click(IDC_INACTIVE_SELECT_OUS);
    EXPECT_EQ(m_pPage->m_strSeedText, "Sales/East;Workstations");
    EXPECT_EQ(m_pPage->m_seedDNs, (std::vector<wxString>{"OU=Sales/East,DC=quellbrook,DC=test",
                                                         "OU=Workstations,DC=quellbrook,DC=test"}));
    GenerateComputers();
    EXPECT_EQ(Column(0), (std::vector<std::string>{"SALES-PC05$"}));

    // Nothing picked: the whole domain again, and the picker forgets the old units.
    m_pPage->m_pickedNames.clear();
    m_pPage->m_pickedDNs.clear();
    Click(IDC_INACTIVE_SELECT_OUS);
    EXPECT_EQ(pUnits->GetValue(), "All");
    Click(IDC_INACTIVE_SELECT_OUS);
    EXPECT_EQ(m_pPage->m_strSeedText, "All");
    EXPECT_TRUE(m_pPage->m_seedDNs.empty());
}

TEST_F(CInactiveUserReportTest, ScheduleOpensTheWizardOnThisReportWithTheFiltersOnScreen)
{
    EXPECT_TRUE(m_pPage->FindWindow(IDC_INACTIVE_SCHEDULE)->IsShown());
    Choice(IDC_INACTIVE_ACCOUNT_TYPE)->SetSelection(1);
    wxChoice* pPeriod = Choice(IDC_INACTIVE_PERIOD);
    pPeriod->SetSelection(4);
    wxCommandEvent change(wxEVT_CHOICE, IDC_INACTIVE_PERIOD);
    change.SetEventObject(pPeriod);
    pPeriod->ProcessWindowEvent(change);

    // Without mail settings the settings dialog comes first; leaving it ends the schedule.
    {
        NextModal<CEmailSetting_Add_Modify> settings([](CEmailSetting_Add_Modify& d) { ClickOn(d, IDC_EMAIL_CANCEL); });
        NextModal<CScheduledReportSheet> wizard([](CScheduledReportSheet& w) { ClickOn(w, wxID_CANCEL); });
        Click(IDC_INACTIVE_SCHEDULE);
        EXPECT_TRUE(settings.m_bFound);
        EXPECT_FALSE(wizard.m_bFound);
        ASSERT_EQ(m_boxes.size(), 1u);
        EXPECT_EQ(m_boxes[0].m_strText, "Email settings are not configured. Please configure.");
    }

    std::filesystem::create_directories(m_temp.Path("QUELLBROOK/EmailSetting"));
    std::filesystem::create_directories(m_temp.Path("QUELLBROOK/ScheduleSetting"));
    WriteAllBytes(m_temp.Path("QUELLBROOK/EmailSetting/selectEmailsettingfile"),
                  LeBytes("mail.quellbrook.test\n25\nNo\n\n\nNo\nreports@quellbrook.test"));
    m_boxes.clear();
    {
        NextModal<CScheduledReportSheet> wizard([](CScheduledReportSheet& w) { ClickOn(w, wxID_CANCEL); });
        Click(IDC_INACTIVE_SCHEDULE);
        EXPECT_FALSE(wizard.m_bFound);
        ASSERT_EQ(m_boxes.size(), 1u);
        EXPECT_EQ(m_boxes[0].m_strText, "Plese enter the no. of days.");
    }

    TypeInto(*m_pPage, IDC_INACTIVE_DAYS, "12");
    m_boxes.clear();
    wxString strTitle, strDays;
    bool bTicked = false, bFixed = false;
    int nPeriod = -1, nType = -1;
    NextModal<CScheduledReportSheet> wizard([&](CScheduledReportSheet& w) {
        wxWindow& page1 = *w.m_pPageReportType;
        strTitle = w.GetTitle();
        bTicked = IsTicked(page1, IDC_SRT_INACTIVE);
        bFixed = !page1.FindWindow(IDC_SRT_INACTIVE)->IsEnabled();
        nPeriod = Chosen(page1, IDC_SRT_INACTIVE_PERIOD);
        nType = Chosen(page1, IDC_SRT_INACTIVE_TYPE);
        strDays = TypedIn(page1, IDC_SRT_INACTIVE_DAYS);
        ClickOn(w, wxID_CANCEL);
    });
    Click(IDC_INACTIVE_SCHEDULE);
    EXPECT_TRUE(wizard.m_bFound);
    EXPECT_EQ(strTitle, "Schedule Report - Inactive Accounts Report");
    EXPECT_TRUE(bTicked);
    EXPECT_TRUE(bFixed);
    EXPECT_EQ(nPeriod, 4);
    EXPECT_EQ(nType, 1);
    EXPECT_EQ(strDays, "12");
    // Cancelled: no message.
    EXPECT_TRUE(m_boxes.empty());
}
