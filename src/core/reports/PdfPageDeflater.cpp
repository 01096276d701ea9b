#include "core/reports/PdfPageDeflater.h"

#include <algorithm>

namespace
{
// Waking a sleeping worker costs about as much as deflating a page, so a worker is woken for a few
// pages at a time; pages that would wait longer are handed on as soon as the writer waits.
const size_t kPagesPerWake = 4;
} // namespace

CPdfPageDeflater::CPdfPageDeflater(Compress compress, unsigned nWorkers)
    // Room for the workers to go on with a wake's worth of pages while the writer sleeps for another.
    : m_compress(std::move(compress)), m_nBacklog(2 * static_cast<size_t>(nWorkers) + 2 * kPagesPerWake)
{
    for (unsigned i = 0; i < nWorkers; ++i)
        m_workers.emplace_back([this] { Work(); });
}

CPdfPageDeflater::~CPdfPageDeflater()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bStop = true;
    }
    m_workAdded.notify_all();
    for (std::thread& worker : m_workers)
        worker.join();
}

std::unique_ptr<CPdfPageDeflater::Page> CPdfPageDeflater::NewPage()
{
    if (m_spare.empty())
        return std::make_unique<Page>();
    std::unique_ptr<Page> page = std::move(m_spare.back());
    m_spare.pop_back();
    return page;
}

void CPdfPageDeflater::Add(std::unique_ptr<Page> page)
{
    bool bWake = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_slots.push_back(Slot{std::move(page), false});
        bWake = m_slots.size() - m_nNextToStart >= kPagesPerWake;
    }
    if (bWake)
        m_workAdded.notify_one();
}

std::unique_ptr<CPdfPageDeflater::Page> CPdfPageDeflater::TakeOldest(bool bAll)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;)
    {
        if (m_slots.empty())
            return nullptr;
        if (m_slots.front().m_bDone)
        {
            std::unique_ptr<Page> page = std::move(m_slots.front().m_page);
            m_slots.pop_front();
            --m_nNextToStart;
            return page;
        }
        if (!bAll && m_slots.size() <= m_nBacklog)
            return nullptr;
        // Pages short of a wake's worth may wait for no worker.
        if (m_nNextToStart < m_slots.size())
            m_workAdded.notify_all();
        // The writer sleeps till a few pages are done, not one: waking it for every page would
        // cost about as much as the page when the workers are the slower side.
        m_nWriterWaitsFor = std::min(kPagesPerWake, m_slots.size());
        m_workDone.wait(lock, [this] { return OldestDone(m_nWriterWaitsFor); });
        m_nWriterWaitsFor = 0;
    }
}

bool CPdfPageDeflater::OldestDone(size_t nPages) const
{
    for (size_t i = 0; i < nPages; ++i)
        if (!m_slots[i].m_bDone)
            return false;
    return true;
}

void CPdfPageDeflater::Recycle(std::unique_ptr<Page> page)
{
    page->m_strPageObject.clear();
    page->m_strContent.clear();
    page->m_strCompressed.clear();
    page->m_bCompressed = false;
    m_spare.push_back(std::move(page));
}

void CPdfPageDeflater::Work()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;)
    {
        m_workAdded.wait(lock, [this] { return m_bStop || m_nNextToStart < m_slots.size(); });
        if (m_bStop)
            return;
        // The page itself is not moved while it is out: only a done page leaves the queue.
        Page& page = *m_slots[m_nNextToStart++].m_page;
        lock.unlock();
        bool bCompressed = false;
        try
        {
            bCompressed = m_compress(page.m_strContent, page.m_strCompressed);
        }
        catch (...)
        {
            // Out of memory: the page gets an empty content stream, as when deflate cannot start.
            bCompressed = false;
        }
        lock.lock();
        page.m_bCompressed = bCompressed;
        for (Slot& slot : m_slots)
            if (slot.m_page.get() == &page)
                slot.m_bDone = true;
        if (m_nWriterWaitsFor > 0 && OldestDone(m_nWriterWaitsFor))
            m_workDone.notify_one();
    }
}
