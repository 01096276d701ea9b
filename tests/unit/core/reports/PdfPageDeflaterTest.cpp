// The page deflater: pages come back in the order they went in, each with its own result, however
// few there are for the workers to be woken for.
#include "core/reports/PdfPageDeflater.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <string>
#include <vector>

namespace
{
// Stands in for deflate: the content reversed, so a page given another page's result shows.
bool Reverse(const std::string& content, std::string& out)
{
    out.assign(content.rbegin(), content.rend());
    return true;
}

std::string ContentOf(int nPage)
{
    std::string content;
    for (int i = 0; i < 50; ++i)
        content += "page " + std::to_string(nPage) + " line " + std::to_string(i) + "\n";
    return content;
}

// As the PDF writer does: each page added, then the pages that are done taken; the rest at the end.
std::vector<std::string> RunPages(unsigned nWorkers, int nPages)
{
    CPdfPageDeflater deflater(Reverse, nWorkers);
    std::vector<std::string> results;
    const auto take = [&](bool bAll) {
        while (std::unique_ptr<CPdfPageDeflater::Page> page = deflater.TakeOldest(bAll))
        {
            results.push_back(page->m_bCompressed ? page->m_strCompressed : "(not compressed)");
            deflater.Recycle(std::move(page));
        }
    };
    for (int i = 0; i < nPages; ++i)
    {
        std::unique_ptr<CPdfPageDeflater::Page> page = deflater.NewPage();
        page->m_strContent = ContentOf(i);
        deflater.Add(std::move(page));
        take(false);
    }
    take(true);
    return results;
}
} // namespace

TEST(PdfPageDeflater, PagesComeBackInOrderWithTheirOwnResult)
{
    const struct
    {
        unsigned nWorkers;
        int nPages;
    } cases[] = {{1, 1}, {1, 3}, {1, 4}, {1, 5}, {1, 300}, {3, 1}, {3, 2}, {3, 9}, {3, 300}};
    for (const auto& c : cases)
    {
        std::future<std::vector<std::string>> run = std::async(std::launch::async, RunPages, c.nWorkers, c.nPages);
        if (run.wait_for(std::chrono::seconds(60)) != std::future_status::ready)
        {
            // A page no worker was woken for: the suite would wait for ever.
            std::fprintf(stderr, "%u workers, %d pages: the deflater does not give the pages back\n", c.nWorkers,
                         c.nPages);
            std::abort();
        }
        const std::vector<std::string> results = run.get();
        ASSERT_EQ(results.size(), static_cast<size_t>(c.nPages)) << c.nWorkers << " workers";
        for (int i = 0; i < c.nPages; ++i)
        {
            const std::string content = ContentOf(i);
            EXPECT_EQ(results[static_cast<size_t>(i)], std::string(content.rbegin(), content.rend()))
                << c.nWorkers << " workers, " << c.nPages << " pages, page " << i;
        }
    }
}
