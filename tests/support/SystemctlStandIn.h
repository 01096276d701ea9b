#pragma once
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "support/ScopedEnvironment.h"
#include "support/TempFolder.h"

/// A stand-in for systemctl, first on the PATH while the object lives, so that no test ever runs
/// the real one. It records every call and answers as the test scripts it: "show" prints the
/// unit's load and active state, a verb can be made to fail, and a verb can change the state.
class SystemctlStandIn
{
public:
    SystemctlStandIn()
    {
        m_strFolder = m_temp.Path("bin");
        ::mkdir(m_strFolder.c_str(), 0755);
        const std::string script = m_strFolder + "/systemctl";
        std::ofstream out(script);
        out << "#!/bin/sh\n"
               "d='" << m_strFolder << "'\n"
               "line=\"\"\n"
               "for a in \"$@\"; do line=\"$line|$a\"; done\n"
               "echo \"${line#|}\" >> \"$d/calls\"\n"
               "verb=$1\n"
               "for f in \"$d/fail.$verb\" \"$d/fail.all\"; do\n"
               "  if [ -f \"$f\" ]; then cat \"$f\" >&2; exit \"$(cat \"$f.rc\")\"; fi\n"
               "done\n"
               "if [ -f \"$d/after.$verb\" ]; then cp \"$d/after.$verb\" \"$d/state\"; fi\n"
               "if [ \"$verb\" = show ]; then cat \"$d/state\"; echo ExecMainStatus=0; fi\n"
               "exit 0\n";
        out.close();
        ::chmod(script.c_str(), 0755);
        SetUnit("not-found", "inactive");
        const char* path = std::getenv("PATH");
        m_env.Set("PATH", m_strFolder + ":" + (path ? path : "/usr/bin:/bin"));
    }
    SystemctlStandIn(const SystemctlStandIn&) = delete;
    SystemctlStandIn& operator=(const SystemctlStandIn&) = delete;

    /// The folder holding the stand-in.
    const std::string& Folder() const { return m_strFolder; }

    /// What "show" answers from now on.
    void SetUnit(const std::string& loadState, const std::string& activeState)
    {
        WriteAllBytes(m_strFolder + "/state", StateText(loadState, activeState));
    }
    /// After the verb has run, "show" answers this.
    void SetUnitAfter(const std::string& verb, const std::string& loadState, const std::string& activeState)
    {
        WriteAllBytes(m_strFolder + "/after." + verb, StateText(loadState, activeState));
    }
    /// The verb ("all": every verb) fails with this text on standard error.
    void Fail(const std::string& verb, const std::string& text, int exitCode = 1)
    {
        WriteAllBytes(m_strFolder + "/fail." + verb, text + "\n");
        WriteAllBytes(m_strFolder + "/fail." + verb + ".rc", std::to_string(exitCode));
    }
    /// The calls so far, each its arguments joined by "|".
    std::vector<std::string> Calls() const
    {
        std::vector<std::string> calls;
        std::istringstream in(ReadAllBytes(m_strFolder + "/calls"));
        for (std::string line; std::getline(in, line);)
            calls.push_back(line);
        return calls;
    }
    void ClearCalls() { WriteAllBytes(m_strFolder + "/calls", ""); }

private:
    static std::string StateText(const std::string& loadState, const std::string& activeState)
    {
        return "LoadState=" + loadState + "\nActiveState=" + activeState + "\n";
    }

    TempFolder m_temp;
    std::string m_strFolder;
    ScopedEnvironment m_env;
};

/// The arguments of the stand-in's state query for a unit, as Calls() lists them.
inline std::string ShowCall(const std::string& unit)
{
    return "show|--property=LoadState|--property=ActiveState|--property=ExecMainStatus|" + unit;
}
