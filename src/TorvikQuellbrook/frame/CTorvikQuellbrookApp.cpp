#include "TorvikQuellbrook/frame/CTorvikQuellbrookApp.h"

#include <wx/utils.h>

#include "core/reports/ProductInfo.h"
#include "core/reports/MailDataFile.h"
#include "TorvikQuellbrook/frame/DesktopSettings.h"
#include "TorvikQuellbrook/frame/CAboutDlg.h"
#include "TorvikQuellbrook/frame/CMainFrame.h"
#include "TorvikQuellbrook/controls/ModalOnTop.h"
#include "TorvikQuellbrook/controls/ModalTips.h"
#include "TorvikQuellbrook/controls/TqbMessageBox.h"
#include "TorvikQuellbrook/pickers/PickerShared.h"
#include "TorvikQuellbrook/settingspages/CDomainADSSettings.h"
#include "platform/adsi/DirectoryThread.h"
#include "platform/service/InstanceLock.h"
#include "platform/files/Profile.h"
#include "platform/files/ProgramFolder.h"
#include "platform/files/FileIo.h"

wxBEGIN_EVENT_TABLE(CTorvikQuellbrookApp, wxApp)
    EVT_MENU(ID_APP_ABOUT, CTorvikQuellbrookApp::OnAppAbout)
wxEND_EVENT_TABLE()

CTorvikQuellbrookApp::CTorvikQuellbrookApp()
{
    SetAppName("TorvikQuellbrook");
    SetAppDisplayName(APP_TITLE);
}

CTorvikQuellbrookApp::~CTorvikQuellbrookApp() = default;

CTorvikQuellbrookApp& CTorvikQuellbrookApp::Get()
{
    return *static_cast<CTorvikQuellbrookApp*>(wxApp::GetInstance());
}

bool CTorvikQuellbrookApp::Initialize(int& argc, wxChar** argv)
{
    KeepGtkSettingsInMemoryWithoutSessionBus();
    // The window never waits on a directory; where asked, a call that would is stopped loudly.
    if (wxGetEnv(NO_DIRECTORY_ON_WINDOW_THREAD_VARIABLE, nullptr))
        ForbidDirectoryCallsOnThisThread();
    if (!wxApp::Initialize(argc, argv))
        return false;
    KeepModalWindowsOnTop();
    PutTipsAsideWhileModal();
    return true;
}

void ConnectWindowLayers()
{
    SetPickerConnectionEditor(EditDomainConnection);
}

bool CTorvikQuellbrookApp::OnInit()
{
    ConnectWindowLayers();
    if (wxGetEnv(MESSAGEBOX_ECHO_VARIABLE, nullptr))
        SetMessageBoxHook(EchoMessageBox);

    m_pInstanceLock = std::make_unique<CInstanceLock>();
    // A lock file this account may not use is another account's instance, as a mutex it may not open.
    if (m_pInstanceLock->State() == InstanceLockState::HeldByAnother ||
        m_pInstanceLock->State() == InstanceLockState::Refused)
    {
        TqbMessageBox("Another instance of Torvik Quellbrook is already running.", wxOK);
        return false;
    }

    // A send killed before its sender read the data file leaves it behind.
    RemoveLeftOverMailDataFiles(GetProgramFolder());

    // Command-line arguments are not read: the registration switches of the program's first
    // platform have no meaning here, and the document a file name would open holds nothing.
    OpenProfile();

    auto* pFrame = new CMainFrame();
    SetTopWindow(pFrame);
    pFrame->Maximize(true);
    pFrame->Show(true);
    pFrame->Raise();
    return true;
}

int CTorvikQuellbrookApp::OnExit()
{
    // The private folder of the mailed reports, when it had to be made for this run.
    RemoveAccountTempFolder();
    CloseProfile();
    m_pInstanceLock.reset();
    return wxApp::OnExit();
}

void CTorvikQuellbrookApp::OnAppAbout(wxCommandEvent&)
{
    CAboutDlg dialog(GetTopWindow());
    dialog.ShowModal();
}
