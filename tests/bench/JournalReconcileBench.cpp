// Times the settling of a journal of changes against the test domain: N records (default 1000,
// TQB_BENCH_RECORDS) of disables a stopped pass left open, half of them of accounts the directory
// shows disabled (each gets its day-file line) and half of accounts still enabled (each record is
// dropped), read back over one connection. Prints the time of writing the records (each flushed to
// disk) and of settling them, in total and per record. Run inside the peers' namespace with
// peers.env in the environment; it makes its own unit and removes it, but the accounts it made and
// deleted stay in the controllers' databases as tombstones and slow tree deletes down: run it on
// peers started for it, not on those the test suite is to run against.
// Usage: tqb_journal_bench
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "core/reports/ActionLog.h"
#include "TorvikQuellbrookSch/ActionJournal.h"
#include "TorvikQuellbrookSch/JournalSettle.h"
#include "TorvikQuellbrookSch/SchedulerRuntime.h"
#include "platform/files/ProgramFolder.h"
#include "platform/adsi/AdsSession.h"
#include "support/LdapAdmin.h"
#include "support/TempFolder.h"

namespace
{
using Clock = std::chrono::steady_clock;

std::string Env(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

double Seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}
}

int main()
{
    if (Env("TQB_ADMIN_PASSWORD").empty())
    {
        std::fprintf(stderr, "peers.env is not in the environment\n");
        return 2;
    }
    const int nRecords = std::atoi(Env("TQB_BENCH_RECORDS").empty() ? "1000" : Env("TQB_BENCH_RECORDS").c_str());
    TempFolder root;
    if (!root.IsMade())
        return 2;
    SetProgramFolder(wxString::FromUTF8(root.Path("prog")));
    const std::string domainFolder = root.Path("prog/info/QUELLBROOK");
    std::filesystem::create_directories(domainFolder);

    const std::string unit = "OU=TqbJournalBench" + std::to_string(getpid()) + "," + DomainBaseDN();
    LdapAdmin admin(Env("TQB_DC1"));
    if (!admin.IsOpen() || !admin.Add(unit, {{"objectClass", {"organizationalUnit"}}}))
    {
        std::fprintf(stderr, "unit: %s\n", admin.LastError().c_str());
        return 2;
    }
    auto started = Clock::now();
    const CDateTime runStart = CDateTime::Now();
    std::vector<JournalEntry> entries;
    for (int i = 0; i < nRecords; ++i)
    {
        const std::string sam = "tqbj" + std::to_string(getpid() % 100000) + "n" + std::to_string(i);
        const std::string dn = "CN=" + sam + "," + unit;
        // Every other one as the stopped pass left it: disabled, its line never written.
        if (!admin.Add(dn, {{"objectClass", {"user"}}, {"sAMAccountName", {sam}},
                            {"userAccountControl", {i % 2 ? "512" : "514"}}}))
        {
            std::fprintf(stderr, "account %d: %s\n", i, admin.LastError().c_str());
            admin.DeleteTree(unit);
            return 2;
        }
        JournalEntry entry;
        entry.m_kind = ActionLogKind::Disable;
        entry.m_strDayFile = ActionLogDayFileName(runStart);
        entry.m_record = {wxString::FromUTF8(sam), "user", wxString::FromUTF8(dn), wxString(), "Disable",
                          ActionLogTime(runStart), "Never logon", "30"};
        // As this build's pass writes it: the account is made after runStart, which a record read by
        // its DN alone would take for another object that took the name.
        entry.m_strGuid = wxString::FromUTF8(admin.Guid(dn));
        entries.push_back(entry);
    }
    std::printf("%d accounts made in %.1f s\n", nRecords, Seconds(started));

    const wxString strJournal = ActionJournalPath(GetProgramFolder(), "QUELLBROOK");
    {
        CActionJournal journal(strJournal);
        started = Clock::now();
        for (JournalEntry& entry : entries)
            if (!journal.Begin(entry))
            {
                std::fprintf(stderr, "the journal cannot be written\n");
                return 2;
            }
        const double writing = Seconds(started);
        std::printf("writing %d records, each flushed: %.3f s, %.3f ms a record\n", nRecords, writing,
                    writing * 1000.0 / nRecords);
    }

    AdsSession session(wxString::FromUTF8(Env("TQB_DC1")), wxString::FromUTF8(Env("TQB_ADMIN_USER")),
                       wxString::FromUTF8(Env("TQB_ADMIN_PASSWORD")));
    int nNotes = 0;
    started = Clock::now();
    const JournalReconciliation done =
        ReconcileActionJournal(strJournal, DomainFolderRef{"QUELLBROOK", wxString::FromUTF8(domainFolder)}, session,
                               CSystemClock(), [&](const wxString&) { ++nNotes; });
    const double settling = Seconds(started);
    std::printf("settling %d records: %.3f s, %.3f ms a record (%d logged, %d dropped, %d kept, %d notes)\n",
                nRecords, settling, settling * 1000.0 / nRecords, done.m_nLogged, done.m_nDropped, done.m_nKept,
                nNotes);
    admin.DeleteTree(unit);
    SetProgramFolder(wxString());
    return done.m_nLogged == (nRecords + 1) / 2 && done.m_nDropped == nRecords / 2 ? 0 : 1;
}
