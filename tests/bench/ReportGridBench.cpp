// Fills the report grid's table with rows of 8 cells, sorts it by a text and by an integer column,
// filters it by one search box and writes every row as HTML; prints each step's time per size and
// how it grew against n log n.
// Usage: tqb_grid_bench [rows ...]   (default 10000 100000)
#include "core/reports/CReportTable.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

struct Figures
{
    int m_nRows = 0;
    double m_make = 0, m_fill = 0, m_sortText = 0, m_sortInteger = 0, m_filter = 0, m_html = 0;
    int m_nFiltered = 0;
    size_t m_nHtmlChars = 0;
};

Figures Run(int nRows)
{
    static const char* const kUnits[] = {"OU=Users", "OU=Sales,OU=Zürich", "OU=Computers,OU=Berlin",
                                         "OU=Service Accounts"};
    Figures f;
    f.m_nRows = nRows;
    CReportTable table;
    const char* const titles[] = {"Name", "Type", "Distinguished Name", "Created", "Mail", "Last Logon",
                                  "Inactive Days", "Age (Days)"};
    for (const char* title : titles)
        table.InsertColumn(table.GetColumnCount(), title, 100);

    // The rows as a search worker hands them over, made before the clock runs for the grid.
    Clock::time_point start = Clock::now();
    std::vector<CReportRow> rows;
    rows.reserve(static_cast<size_t>(nRows));
    for (int i = 0; i < nRows; ++i)
    {
        // Scrambled so that the sorts have work to do.
        const int k = static_cast<int>((static_cast<long long>(i) * 7919) % nRows);
        const bool bComputer = k % 5 == 0;
        const wxString name = bComputer ? wxString::Format("WS-%06d$", k) : wxString::Format("jdoe%06d", k);
        CReportRow row = table.CreateRow();
        row[0] = name;
        row[1] = bComputer ? "computer" : "user";
        row[2] = "CN=" + name + "," + wxString::FromUTF8(kUnits[k % 4]) + ",DC=corp,DC=example,DC=com";
        row[3] = wxString::Format("%02d/%02d/2019,08:30:00", 1 + k % 12, 1 + k % 28);
        row[4] = bComputer ? wxString() : name + "@corp.example.com";
        row[5] = wxString::Format("%02d/%02d/2024,%02d:%02d:%02d", 1 + k % 12, 1 + k % 28, k % 24, k % 60, k % 60);
        row[6] = static_cast<int32_t>((k * 37) % 900);
        row[7] = static_cast<int32_t>(1000 + k % 3000);
        rows.push_back(std::move(row));
    }
    f.m_make = Seconds(start);

    start = Clock::now();
    table.AddRows(std::move(rows));
    f.m_fill = Seconds(start);

    start = Clock::now();
    table.SortByColumn(2, true);
    f.m_sortText = Seconds(start);

    start = Clock::now();
    table.SortByColumn(6, false);
    f.m_sortInteger = Seconds(start);

    start = Clock::now();
    table.SetFilter(2, "ou=sales");
    f.m_filter = Seconds(start);
    f.m_nFiltered = table.GetRowCount();
    table.ClearFilters();

    start = Clock::now();
    wxString strHtml;
    for (int r = 0; r < table.GetRowCount(); ++r)
        table.ExportRowToHtml(r, strHtml);
    f.m_html = Seconds(start);
    f.m_nHtmlChars = strHtml.length();
    return f;
}
}

int main(int argc, char** argv)
{
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty())
        sizes = {10000, 100000};

    std::vector<Figures> runs;
    std::printf("%8s %9s %9s %11s %11s %9s %9s %10s\n", "rows", "make s", "fill s", "sort text s", "sort int s", "filter s",
                "html s", "filtered");
    for (int nRows : sizes)
    {
        const Figures f = Run(nRows);
        runs.push_back(f);
        std::printf("%8d %9.3f %9.3f %11.3f %11.3f %9.3f %9.3f %10d\n", f.m_nRows, f.m_make, f.m_fill, f.m_sortText, f.m_sortInteger,
                    f.m_filter, f.m_html, f.m_nFiltered);
    }
    // Growth from the first size to the last, against what n log n would give.
    if (runs.size() >= 2)
    {
        const Figures& a = runs.front();
        const Figures& b = runs.back();
        const double nlogn = (b.m_nRows * std::log(double(b.m_nRows))) / (a.m_nRows * std::log(double(a.m_nRows)));
        auto ratio = [](double x, double y) { return x > 0 ? y / x : 0.0; };
        std::printf("growth %d -> %d rows (n log n: x%.1f): fill x%.1f, sort text x%.1f, sort int x%.1f, "
                    "filter x%.1f, html x%.1f\n",
                    a.m_nRows, b.m_nRows, nlogn, ratio(a.m_fill, b.m_fill), ratio(a.m_sortText, b.m_sortText),
                    ratio(a.m_sortInteger, b.m_sortInteger), ratio(a.m_filter, b.m_filter), ratio(a.m_html, b.m_html));
    }
    return 0;
}
