// Times the main window's start beside a bare wxWidgets frame's, side by side in one run: each round
// starts, in turn, the bare frame and the real main program over program folders with no domain,
// one domain and TQB_BENCH_DOMAINS domains (default 3; the test domain and copies of its folder under
// other names), on the X display of DISPLAY without a window manager.
// For each start it takes, from the start of the process,
//   shown:    the X server mapping the program's window of that title, and
//   answered: the window answering a ping sent once it was shown, which it does when its event loop
//             next runs, so after the work it did on the way to its first paint.
// A second yardstick, a frame furnished with the toolkit pieces the main window shows (menus, a toolbar
// of icons, a status bar, a tab with a caption, a box and a button) and no code of ours, tells what
// those pieces cost any window.
// Prints the median of TQB_BENCH_ROUNDS rounds (default 10) of each, the furnished frame and the main
// window with one domain against the bare frame, and what each further domain adds. Exits 1 when a window did not show
// within 30 s or a domain could not be made.
// With TQB_BENCH_EARLIER set to another build of the main program, that build starts too, in the
// same rounds over the same folders: a change's before and after side by side.
// Run inside the peers' namespace with peers.env in the environment (a real domain to bind).
// Usage: [TQB_BENCH_EARLIER=path/to/TorvikQuellbrook] tqb_window_start_bench
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/settings/AddDomain.h"
#include "core/settings/ConnectionFile.h"
#include "platform/files/ProgramFolder.h"
#include "platform/process/ProcessRunner.h"
#include "platform/service/InstanceLock.h"
#include "platform/service/SchedulerService.h"
#include "support/PeerEnv.h"
#include "support/ScopedEnvironment.h"
#include "support/SystemctlStandIn.h"
#include "support/TempFolder.h"

// Last: its macros (Success, None, Status) would change the names of the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace
{
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

int EnvNumber(const char* name, int nFallback)
{
    const char* value = std::getenv(name);
    return value && *value ? std::atoi(value) : nFallback;
}

double Seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Start
{
    bool m_bShown = false;
    double m_dShown = 0;
    double m_dAnswered = 0;
};

/// Watches the X server for the windows the started programs map.
class XWatch
{
public:
    XWatch() : m_pDisplay(XOpenDisplay(nullptr))
    {
        if (!m_pDisplay)
            return;
        m_root = DefaultRootWindow(m_pDisplay);
        m_pidAtom = XInternAtom(m_pDisplay, "_NET_WM_PID", False);
        m_protocolsAtom = XInternAtom(m_pDisplay, "WM_PROTOCOLS", False);
        m_pingAtom = XInternAtom(m_pDisplay, "_NET_WM_PING", False);
        // Maps of the root's children, and the pings' answers, which go to the root.
        XSelectInput(m_pDisplay, m_root, SubstructureNotifyMask);
        XSync(m_pDisplay, False);
    }
    ~XWatch()
    {
        if (m_pDisplay)
            XCloseDisplay(m_pDisplay);
    }
    bool IsOpen() const { return m_pDisplay != nullptr; }

    /// Starts the program and waits for its window of that title to show and then to answer.
    Start Time(const std::string& program, const std::string& title)
    {
        XSync(m_pDisplay, True); // what came before this start does not count
        Start start;
        const Clock::time_point t0 = Clock::now();
        int nPid = 0;
        if (StartQuietProcess({wxString::FromUTF8(program)}, ProgramLookup::AsGiven, &nPid) != 0)
            return start;
        const Clock::time_point limit = t0 + std::chrono::seconds(30);
        Window shown = 0;
        while (Clock::now() < limit)
        {
            XEvent event;
            if (!NextEvent(event, limit))
                break;
            if (!shown && event.type == MapNotify && IsWindowOf(event.xmap.window, nPid, title))
            {
                shown = event.xmap.window;
                start.m_dShown = Seconds(Clock::now() - t0);
                Ping(shown);
            }
            else if (shown && event.type == ClientMessage && event.xclient.message_type == m_protocolsAtom &&
                     static_cast<Atom>(event.xclient.data.l[0]) == m_pingAtom &&
                     static_cast<Window>(event.xclient.data.l[2]) == shown)
            {
                start.m_dAnswered = Seconds(Clock::now() - t0);
                start.m_bShown = true;
                break;
            }
        }
        EndChild(nPid);
        return start;
    }

private:
    bool NextEvent(XEvent& event, Clock::time_point limit)
    {
        while (!XPending(m_pDisplay))
        {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(limit - Clock::now()).count();
            if (left <= 0)
                return false;
            pollfd fd{ConnectionNumber(m_pDisplay), POLLIN, 0};
            ::poll(&fd, 1, static_cast<int>(left));
        }
        XNextEvent(m_pDisplay, &event);
        return true;
    }

    bool IsWindowOf(Window window, int nPid, const std::string& title)
    {
        Atom type = 0;
        int nFormat = 0;
        unsigned long nItems = 0, nAfter = 0;
        unsigned char* pData = nullptr;
        bool bOurs = false;
        if (XGetWindowProperty(m_pDisplay, window, m_pidAtom, 0, 1, False, XA_CARDINAL, &type, &nFormat, &nItems,
                               &nAfter, &pData) == Success &&
            pData && nItems == 1)
            bOurs = static_cast<int>(*reinterpret_cast<unsigned long*>(pData)) == nPid;
        if (pData)
            XFree(pData);
        if (!bOurs)
            return false;
        char* pName = nullptr;
        const bool bTitled = XFetchName(m_pDisplay, window, &pName) && pName && title == pName;
        if (pName)
            XFree(pName);
        return bTitled;
    }

    void Ping(Window window)
    {
        XEvent ping{};
        ping.xclient.type = ClientMessage;
        ping.xclient.window = window;
        ping.xclient.message_type = m_protocolsAtom;
        ping.xclient.format = 32;
        ping.xclient.data.l[0] = static_cast<long>(m_pingAtom);
        ping.xclient.data.l[1] = CurrentTime;
        ping.xclient.data.l[2] = static_cast<long>(window);
        XSendEvent(m_pDisplay, window, False, NoEventMask, &ping);
        XFlush(m_pDisplay);
    }

    Display* m_pDisplay;
    Window m_root = 0;
    Atom m_pidAtom = 0, m_protocolsAtom = 0, m_pingAtom = 0;
};

/// The name beside the main program under which the earlier build is copied into a program folder.
constexpr char EARLIER_NAME[] = "TorvikQuellbrook-earlier";

/// A program folder of its own: a copy of the main program and of what the build puts beside it,
/// and of the earlier build when one is given.
bool MakeProgramFolder(const std::string& folder, const char* szEarlier)
{
    std::error_code ec;
    fs::create_directories(folder, ec);
    const fs::path bin = fs::path(TQB_MAIN_BINARY).parent_path();
    for (const char* name : {"TorvikQuellbrook", "EvtCol.gif", "Help- Torvik Quellbrook.chm"})
        if (fs::exists(bin / name))
            fs::copy_file(bin / name, fs::path(folder) / name, fs::copy_options::overwrite_existing, ec);
    if (szEarlier && !ec)
        fs::copy_file(szEarlier, fs::path(folder) / EARLIER_NAME, fs::copy_options::overwrite_existing, ec);
    return !ec;
}
}

int main()
{
    const int nRounds = std::max(1, EnvNumber("TQB_BENCH_ROUNDS", 10));
    const int nDomains = std::max(2, EnvNumber("TQB_BENCH_DOMAINS", 3));
    const char* szEarlier = std::getenv("TQB_BENCH_EARLIER");
    if (szEarlier && !*szEarlier)
        szEarlier = nullptr;
    XWatch watch;
    if (!watch.IsOpen())
    {
        std::fprintf(stderr, "no X display: set DISPLAY\n");
        return 1;
    }
    const wxString strDns = PeerValue("TQB_DOMAIN_DNS"), strUser = PeerValue("TQB_ADMIN_USER"),
                   strPassword = PeerValue("TQB_ADMIN_PASSWORD");
    if (strDns.empty())
    {
        std::fprintf(stderr, "no test domain: source peers.env\n");
        return 1;
    }

    TempFolder temp;
    ScopedEnvironment env;
    for (const char* name : {"home", "config", "locks", "units"})
        ::mkdir(temp.Path(name).c_str(), 0700);
    env.Set("HOME", temp.Path("home"));
    env.Set("XDG_CONFIG_HOME", temp.Path("config"));
    env.Set(LOCK_FOLDER_VARIABLE, temp.Path("locks"));
    env.Set(UNIT_FOLDER_VARIABLE, temp.Path("units"));
    // The service is there and runs: the window starts without a word about it.
    WriteAllBytes(temp.Path("units/TorvikQBKService.service"), "[Unit]\nDescription=TorvikQBKService\n");
    SystemctlStandIn systemctl;
    systemctl.SetUnit("loaded", "active");

    const std::string none = temp.Path("none"), one = temp.Path("one"), many = temp.Path("many");
    for (const std::string& folder : {none, one, many})
        if (!MakeProgramFolder(folder, szEarlier))
        {
            std::fprintf(stderr, "cannot copy the program into %s\n", folder.c_str());
            return 1;
        }
    for (const std::string& folder : {one, many})
    {
        SetProgramFolder(wxString::FromUTF8(folder));
        const DomainSetupOutcome outcome = AddDomain(strDns, strUser, strPassword, AddDomainForm::Page);
        if (!outcome)
        {
            std::fprintf(stderr, "the test domain could not be added: %s\n", outcome.m_strMessage.utf8_str().data());
            return 1;
        }
        if (folder != many)
            continue;
        // Further domains: copies of its folder under other names, each naming its own domain.
        for (int n = 1; n < nDomains; ++n)
        {
            const std::string name = "EXTRA" + std::to_string(n);
            const std::string copy = folder + "/info/" + name;
            std::error_code ec;
            fs::copy(outcome.m_strFolder.utf8_string(), copy, fs::copy_options::recursive, ec);
            const FileResult written =
                ec ? FileResult::Failure(wxString::FromUTF8(ec.message()))
                   : WriteConnectionFile(wxString::FromUTF8(copy), wxString::FromUTF8(name), outcome.m_account);
            if (!written)
            {
                std::fprintf(stderr, "cannot make %s: %s\n", copy.c_str(), written.m_strError.utf8_str().data());
                return 1;
            }
        }
    }
    SetProgramFolder(wxString());

    struct Case
    {
        std::string m_label;
        std::string m_program;
        std::string m_title;
        std::vector<double> m_shown, m_answered;
    };
    std::vector<Case> cases{
        {"bare wxWidgets frame", TQB_BARE_FRAME_BINARY, "Bare wxWidgets frame", {}, {}},
        {"furnished wxWidgets frame", TQB_FURNISHED_FRAME_BINARY, "Furnished wxWidgets frame", {}, {}}};
    // The main window's cases are 2, 3 and 4, the earlier build's (when given) 5, 6 and 7.
    for (const std::string& program : {std::string("TorvikQuellbrook"), std::string(EARLIER_NAME)})
    {
        if (program == EARLIER_NAME && !szEarlier)
            break;
        const std::string label = program == EARLIER_NAME ? "earlier build" : "main window";
        cases.push_back({label + ", no domain", none + "/" + program, "Torvik Quellbrook", {}, {}});
        cases.push_back({label + ", 1 domain", one + "/" + program, "Torvik Quellbrook", {}, {}});
        cases.push_back(
            {label + ", " + std::to_string(nDomains) + " domains", many + "/" + program, "Torvik Quellbrook", {}, {}});
    }
    for (int nRound = 0; nRound < nRounds; ++nRound)
        for (Case& c : cases)
        {
            const Start start = watch.Time(c.m_program, c.m_title);
            if (!start.m_bShown)
            {
                std::fprintf(stderr, "%s: no window titled \"%s\" showed and answered within 30 s\n", c.m_label.c_str(),
                             c.m_title.c_str());
                return 1;
            }
            c.m_shown.push_back(start.m_dShown);
            c.m_answered.push_back(start.m_dAnswered);
        }

    std::printf("median of %d rounds, seconds from the start    shown  answered\n", nRounds);
    for (const Case& c : cases)
        std::printf("  %-44s %6.3f  %6.3f\n", c.m_label.c_str(), Median(c.m_shown), Median(c.m_answered));
    const double dBare = Median(cases[0].m_answered);
    std::printf("furnished frame / bare frame (answered): %.2f\n", Median(cases[1].m_answered) / dBare);
    for (size_t nFirst = 2; nFirst + 2 < cases.size(); nFirst += 3)
    {
        const std::string label = nFirst == 2 ? "main window" : "earlier build";
        const double dOne = Median(cases[nFirst + 1].m_answered), dMany = Median(cases[nFirst + 2].m_answered);
        std::printf("%s with 1 domain / bare frame (answered): %.2f (shown: %.2f)\n", label.c_str(), dOne / dBare,
                    Median(cases[nFirst + 1].m_shown) / Median(cases[0].m_shown));
        std::printf("%s: each further domain adds (answered): %.3f s\n", label.c_str(),
                    (dMany - dOne) / (nDomains - 1));
    }
    return 0;
}
