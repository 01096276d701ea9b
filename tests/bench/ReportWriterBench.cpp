// Writes tables of 8 realistic cells with the report writers as PDF, CSV and HTML and prints rows
// per second and bytes per row, and the PDF's time against the CSV's: once with WinAnsi text
// only, once with one name beyond WinAnsi per row (the PDF then embeds a face). The goals' ratios
// are printed as "ratio NAME X" lines, the PDF's size as "pdf_bytes NAME N" and the CPU time of
// all its threads as "pdf_cpu_seconds NAME S".
// Usage: tqb_report_bench [rows ...]   (default 1000 10000 50000)
#include "core/reports/CReportTable.h"
#include "core/reports/ReportFiles.h"
#include "platform/files/FileRead.h"
#include "platform/files/ReportFile.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
using Row = std::vector<wxString>;

const std::vector<wxString> kTitles{"SAM Account Name", "Distinguished Name", "Type",          "Status",
                                    "Mail",             "Last Logon Time",    "Creation Date", "Inactive Days"};

std::vector<Row> MakeRows(int nRows, bool bBeyondWinAnsi)
{
    static const char* const kNames[] = {"Łukasz", "Dvořák", "Σοφία", "Дмитрий"};
    static const char* const kUnits[] = {"OU=Users", "OU=Sales,OU=Zürich", "OU=Computers,OU=Berlin",
                                         "OU=Service Accounts"};
    std::vector<Row> rows;
    rows.reserve(static_cast<size_t>(nRows));
    for (int i = 0; i < nRows; ++i)
    {
        const bool bComputer = i % 5 == 0;
        const wxString name = bComputer ? wxString::Format("WS-%05d$", i) : wxString::Format("jdoe%05d", i);
        // The one cell beyond WinAnsi replaces the first, so both tables have the same shape.
        rows.push_back({bBeyondWinAnsi ? wxString::FromUTF8(kNames[i % 4]) + wxString::Format("%05d", i) : name,
                        "CN=" + name + "," + wxString::FromUTF8(kUnits[i % 4]) + ",DC=corp,DC=example,DC=com",
                        bComputer ? "computer" : "user", i % 7 == 0 ? "Disable" : "Enable",
                        bComputer ? wxString() : name + "@corp.example.com",
                        wxString::Format("%02d/%02d/2024,%02d:%02d:%02d", 1 + i % 12, 1 + i % 28, i % 24, i % 60,
                                         (i * 7) % 60),
                        wxString::Format("%02d/%02d/2019,08:30:00", 1 + i % 12, 1 + i % 28),
                        wxString::Format("%d", (i * 37) % 900)});
    }
    return rows;
}

CReportTable MakeTable(const std::vector<Row>& rows)
{
    CReportTable table;
    for (size_t j = 0; j < kTitles.size(); ++j)
        table.InsertColumn(static_cast<int>(j), kTitles[j], 100);
    for (const Row& row : rows)
        table.AddRow(CReportRow(row.begin(), row.end()));
    return table;
}

ReportHeader Header(size_t nRows)
{
    ReportHeader header;
    header.m_strReportName = "Real Last Logon Report";
    header.m_strGeneratedOn = "03/14/2024,09:26:53";
    header.m_strDomainName = "CORP";
    header.m_strSelectedUnits = "All";
    header.m_strAccountType = "USER/COMPUTER";
    header.m_strPeriod = "All Days";
    header.m_strTotal = wxString::Format("%zu", nRows);
    return header;
}

// User and system time of every thread of the process so far.
double ProcessCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct Took
{
    double wall = 1e9; ///< seconds
    double cpu = 1e9;  ///< seconds of all threads: what a machine of few cores pays
};

// The writers every report uses, on the same table: best of three, so a stray hiccup of the
// machine does not count.
Took Seconds(ReportFormat format, const std::string& path, const CReportTable& table, bool& bOk)
{
    const ReportHeader header = Header(static_cast<size_t>(table.GetRowCount()));
    Took best;
    for (int i = 0; i < 3; ++i)
    {
        const double cpuStart = ProcessCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        bOk = static_cast<bool>(WriteReport(wxString::FromUTF8(path.c_str()), format, header, table)) && bOk;
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        best.wall = std::min(best.wall, took.count());
        best.cpu = std::min(best.cpu, ProcessCpuSeconds() - cpuStart);
    }
    return best;
}

long long FileSize(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? st.st_size : -1;
}
// One line of the table: the three writers on the same rows; then the ratios of the goals.
void MeasureRows(int nRows, bool bBeyondWinAnsi, const std::string& folder, bool& bOk)
{
    const std::string pdfPath = folder + "/report.pdf", csvPath = folder + "/report.csv",
                      htmlPath = folder + "/report.html";
    const CReportTable table = MakeTable(MakeRows(nRows, bBeyondWinAnsi));
    const Took pdfTook = Seconds(ReportFormat::Pdf, pdfPath, table, bOk);
    const double pdf = pdfTook.wall;
    const long long pdfBytes = FileSize(pdfPath);
    const double csv = Seconds(ReportFormat::Csv, csvPath, table, bOk).wall;
    const long long csvBytes = FileSize(csvPath);
    const double html = Seconds(ReportFormat::Html, htmlPath, table, bOk).wall;
    // The page count of the Pages object (read after the timing).
    long pages = -1;
    std::string bytes;
    if (ReadFileBytes(pdfPath, bytes, size_t(1) << 31))
    {
        const size_t at = bytes.find("/Count ", bytes.rfind("/Type /Pages "));
        if (at != std::string::npos)
            pages = std::atol(bytes.c_str() + at + 7);
    }
    const char* names = bBeyondWinAnsi ? "Unicode" : "WinAnsi";
    std::printf("%8d %-8s | %12.0f %10.1f %9ld | %12.0f %10.1f | %12.0f | %8.2fx\n", nRows, names, nRows / pdf,
                static_cast<double>(pdfBytes) / nRows, pages, nRows / csv, static_cast<double>(csvBytes) / nRows,
                nRows / html, pdf / csv);
    std::printf("ratio csv_rows_per_s.%s.%d %.0f\n", names, nRows, nRows / csv);
    std::printf("ratio csv_over_html.%s.%d %.2f\n", names, nRows, csv / html);
    std::printf("ratio pdf_over_csv.%s.%d %.2f\n", names, nRows, pdf / csv);
    std::printf("ratio pdf_rows_per_s.%s.%d %.0f\n", names, nRows, nRows / pdf);
    std::printf("pdf_bytes.%s.%d %lld\n", names, nRows, pdfBytes);
    std::printf("pdf_cpu_seconds.%s.%d %.3f\n", names, nRows, pdfTook.cpu);
}
} // namespace

int main(int argc, char** argv)
{
    std::vector<int> counts;
    for (int i = 1; i < argc; ++i)
        counts.push_back(std::atoi(argv[i]));
    if (counts.empty())
        counts = {1000, 10000, 50000};

    char folder[] = "/tmp/tqb-bench-XXXXXX";
    if (!mkdtemp(folder))
    {
        std::perror("mkdtemp");
        return 1;
    }
    std::printf("%8s %-8s | %12s %10s %9s | %12s %10s | %12s | %9s\n", "rows", "names", "PDF rows/s", "bytes/row",
                "pages", "CSV rows/s", "bytes/row", "HTML rows/s", "PDF/CSV");
    bool bOk = true;
    for (const int nRows : counts)
        for (const bool bBeyondWinAnsi : {false, true})
            MeasureRows(nRows, bBeyondWinAnsi, folder, bOk);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    if (!bOk)
    {
        std::fprintf(stderr, "a report could not be written\n");
        return 1;
    }
    return 0;
}
