#pragma once
#include <memory>

#include <wx/app.h>

class CInstanceLock;

/// Gives the windows of the lower layers what they open from the higher ones: the pickers the
/// settings pages' edit dialog of a domain's connection. Called once, as the program starts.
void ConnectWindowLayers();

/// The main program: one instance per machine, the user's profile, and the maximized frame.
class CTorvikQuellbrookApp : public wxApp
{
public:
    CTorvikQuellbrookApp();
    ~CTorvikQuellbrookApp() override;
    CTorvikQuellbrookApp(const CTorvikQuellbrookApp&) = delete;
    CTorvikQuellbrookApp& operator=(const CTorvikQuellbrookApp&) = delete;

    /// The running application object.
    static CTorvikQuellbrookApp& Get();

    /// Before GTK starts: its settings kept in memory where no session bus is there; with
    /// NO_DIRECTORY_ON_WINDOW_THREAD_VARIABLE set, a directory call on this thread aborts the program.
    bool Initialize(int& argc, wxChar** argv) override;
    bool OnInit() override;
    int OnExit() override;

    /// Command id of the current application look; set by the frame.
    unsigned m_nAppLook = 0;

private:
    void OnAppAbout(wxCommandEvent& event);

    std::unique_ptr<CInstanceLock> m_pInstanceLock;

    wxDECLARE_EVENT_TABLE();
};
