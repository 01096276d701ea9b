// Writes tables of 8 realistic cells as PDF and as the CSV of the report-file format and prints
// rows per second and bytes per row of each, and the PDF's time against the CSV's: once with
// WinAnsi text only, once with one name beyond WinAnsi per row (the PDF then embeds a face).
// Usage: tqb_report_bench [rows ...]   (default 1000 10000 50000)
#include "TorvikQuellbrook/reports/CPelvanePdfParser.h"
#include "TorvikQuellbrook/reports/ReportFiles.h"
#include "platform/files/FileIo.h"
#include "platform/files/ReportFile.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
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

bool WritePdf(const std::string& path, const std::vector<Row>& rows)
{
    CPelvanePdfParser pdf;
    if (!pdf.BeginDocument(path))
        return false;
    pdf.WriteTitleBlockWithPeriod("Real Last Logon Report", "03/14/2024,09:26:53", "CORP", "All", "All Days",
                                  wxString::Format("%zu", rows.size()), "USER/COMPUTER", "");
    pdf.WriteTableHeader(kTitles);
    for (const Row& row : rows)
        pdf.WriteTableRow(row);
    return pdf.EndDocument();
}

bool WriteCsv(const std::string& path, const std::vector<Row>& rows)
{
    wxString text;
    text << "Software Name :\tTorvik Quellbrook : www.torvikquellbrook.example\n"
         << "Report Name :\tReal Last Logon Report\n"
         << "Generated on :\t\"03/14/2024,09:26:53\"\n";
    for (size_t j = 0; j < kTitles.size(); ++j)
        text << (j ? "\t" : "") << kTitles[j];
    text << "\n";
    for (const Row& row : rows)
    {
        for (size_t j = 0; j < row.size(); ++j)
            text << (j ? "\t" : "") << CsvQuote(row[j]);
        text << "\n";
    }
    return static_cast<bool>(WriteReportFile(path, text));
}

double Seconds(bool (*write)(const std::string&, const std::vector<Row>&), const std::string& path,
               const std::vector<Row>& rows, bool& bOk)
{
    // Best of three, so a stray hiccup of the machine does not count.
    double best = 1e9;
    for (int i = 0; i < 3; ++i)
    {
        const auto start = std::chrono::steady_clock::now();
        bOk = write(path, rows) && bOk;
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    return best;
}

long long FileSize(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? st.st_size : -1;
}
// One line of the table: both writers on the same rows.
void MeasureRows(int nRows, bool bBeyondWinAnsi, const std::string& pdfPath, const std::string& csvPath, bool& bOk)
{
    const std::vector<Row> rows = MakeRows(nRows, bBeyondWinAnsi);
    const double pdf = Seconds(WritePdf, pdfPath, rows, bOk);
    const long long pdfBytes = FileSize(pdfPath);
    const double csv = Seconds(WriteCsv, csvPath, rows, bOk);
    const long long csvBytes = FileSize(csvPath);
    // The page count of the Pages object (read after the timing).
    long pages = -1;
    std::string bytes;
    if (ReadFileBytes(pdfPath, bytes))
    {
        const size_t at = bytes.find("/Count ", bytes.rfind("/Type /Pages "));
        if (at != std::string::npos)
            pages = std::atol(bytes.c_str() + at + 7);
    }
    std::printf("%8d %-8s | %12.0f %10.1f %9ld | %12.0f %10.1f | %8.2fx\n", nRows,
                bBeyondWinAnsi ? "Unicode" : "WinAnsi", nRows / pdf, static_cast<double>(pdfBytes) / nRows, pages,
                nRows / csv, static_cast<double>(csvBytes) / nRows, pdf / csv);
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
    const std::string pdfPath = std::string(folder) + "/report.pdf";
    const std::string csvPath = std::string(folder) + "/report.csv";

    std::printf("%8s %-8s | %12s %10s %9s | %12s %10s | %9s\n", "rows", "names", "PDF rows/s", "bytes/row", "pages",
                "CSV rows/s", "bytes/row", "PDF/CSV");
    bool bOk = true;
    for (const int nRows : counts)
        for (const bool bBeyondWinAnsi : {false, true})
            MeasureRows(nRows, bBeyondWinAnsi, pdfPath, csvPath, bOk);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    if (!bOk)
    {
        std::fprintf(stderr, "a report could not be written\n");
        return 1;
    }
    return 0;
}
