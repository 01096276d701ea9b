#pragma once
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

/// Deflates the content streams of one PDF's pages on worker threads while the layout of the next
/// pages goes on, and hands the pages back in the order they came, so the file is the same as if
/// each had been deflated in turn. Made and used by one PDF writer, from one thread.
class CPdfPageDeflater
{
public:
    /// One page: what the writer needs to put it into the file, its content, and what the
    /// compression made of it.
    struct Page
    {
        unsigned m_nPageObject = 0;
        unsigned m_nContentObject = 0;
        std::string m_strPageObject; ///< the page object, written right before the content
        std::string m_strContent;
        std::string m_strCompressed;
        bool m_bCompressed = false;
    };
    /// Fills out with one complete zlib stream of the content; false when there is none. Called on
    /// the workers, several pages at once.
    using Compress = std::function<bool(const std::string& content, std::string& out)>;

    CPdfPageDeflater(Compress compress, unsigned nWorkers);
    /// Lets a page in progress finish, drops those not begun, and waits for the workers.
    ~CPdfPageDeflater();
    CPdfPageDeflater(const CPdfPageDeflater&) = delete;
    CPdfPageDeflater& operator=(const CPdfPageDeflater&) = delete;

    /// A page whose strings keep the room of a page written earlier, to fill and Add.
    std::unique_ptr<Page> NewPage();
    void Add(std::unique_ptr<Page> page);
    /// The oldest page once it is deflated. Without bAll, only while it is done or too many pages
    /// wait (which bounds the memory); with bAll, every page in turn. Null when none is to be taken.
    std::unique_ptr<Page> TakeOldest(bool bAll);
    /// Gives a written page's strings back for a later page.
    void Recycle(std::unique_ptr<Page> page);

private:
    struct Slot
    {
        std::unique_ptr<Page> m_page;
        bool m_bDone = false;
    };
    void Work();
    /// Whether the oldest nPages pages are all deflated; with the lock held.
    bool OldestDone(size_t nPages) const;

    Compress m_compress;
    std::mutex m_mutex;
    std::condition_variable m_workAdded;
    std::condition_variable m_workDone;
    std::deque<Slot> m_slots;      ///< oldest first
    size_t m_nNextToStart = 0;     ///< index into m_slots of the first page no worker has taken
    bool m_bStop = false;
    size_t m_nBacklog;             ///< pages that may wait before TakeOldest waits for the oldest
    size_t m_nWriterWaitsFor = 0;  ///< oldest pages TakeOldest sleeps till done; 0 while it runs
    std::vector<std::unique_ptr<Page>> m_spare;
    std::vector<std::thread> m_workers;
};
