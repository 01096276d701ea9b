#include "platform/mail/VmimeSetup.h"

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include <netdb.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vmime/platforms/posix/posixHandler.hpp>
#include <vmime/vmime.hpp>

// Apart from the message and the send: both need vmime set up and its texts converted, and the
// host name lookup is a wait of its own with its own bound.

namespace
{
// As vmime decides whether a name is fully qualified.
bool IsQualifiedName(const std::string& name)
{
    if (name.size() >= 9 && strncasecmp(name.c_str(), "localhost", 9) == 0)
        return false;
    const size_t dot = name.find('.');
    return dot != std::string::npos && dot > 0 && dot != name.size() - 1;
}

// The canonical name of the machine's short host name, looked up once per process beside the
// caller: a resolver that never answers keeps only its own thread.
struct HostNameLookup
{
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_bDone = false;
    bool m_bWaited = false;
    std::string m_strCanonical;
};

constexpr std::chrono::seconds kHostNameLookupWait(2);

std::string LookedUpHostName(const std::string& strShort)
{
    static const std::shared_ptr<HostNameLookup> lookup = [&strShort] {
        auto state = std::make_shared<HostNameLookup>();
        std::thread([state, strShort] {
            addrinfo hints{};
            hints.ai_family = AF_UNSPEC;
            hints.ai_socktype = SOCK_STREAM;
            hints.ai_flags = AI_CANONNAME;
            addrinfo* info = nullptr;
            std::string canonical;
            if (::getaddrinfo(strShort.c_str(), nullptr, &hints, &info) == 0)
            {
                for (const addrinfo* at = info; at; at = at->ai_next)
                    if (at->ai_canonname && IsQualifiedName(at->ai_canonname))
                    {
                        canonical = at->ai_canonname;
                        break;
                    }
                ::freeaddrinfo(info);
            }
            const std::lock_guard<std::mutex> guard(state->m_mutex);
            state->m_strCanonical = canonical;
            state->m_bDone = true;
            state->m_done.notify_all();
        }).detach();
        return state;
    }();
    std::unique_lock<std::mutex> guard(lookup->m_mutex);
    // Only the first mail waits, and only a little; the later ones take what is known by then.
    if (!lookup->m_bWaited)
    {
        lookup->m_bWaited = true;
        lookup->m_done.wait_for(guard, kHostNameLookupWait, [&] { return lookup->m_bDone; });
    }
    return lookup->m_strCanonical.empty() ? strShort : lookup->m_strCanonical;
}

// vmime names this machine in EHLO and in a Message-ID after its host name, and looks a short host
// name up for its canonical form on every call, unbounded: on a network whose DNS does not answer
// every mail waited for it several times. Here the short name stands in until the one lookup has
// answered, as it does in vmime when the lookup fails.
class BoundedHostNameHandler : public vmime::platforms::posix::posixHandler
{
public:
    const vmime::string getHostName() const override
    {
        char name[256] = {};
        (void)::gethostname(name, sizeof(name) - 1);
        const std::string strShort = name[0] ? name : "localhost";
        return IsQualifiedName(strShort) ? strShort : LookedUpHostName(strShort);
    }
};
}

void InitVmime()
{
    static std::once_flag once;
    std::call_once(once, [] { vmime::platform::setHandler<BoundedHostNameHandler>(); });
}

std::string LenientUtf8(const wxString& text)
{
    std::string out;
    out.reserve(text.length());
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it)
    {
        unsigned long c = (*it).GetValue();
        if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF)
            c = 0xFFFD;
        if (c < 0x80)
            out += static_cast<char>(c);
        else if (c < 0x800)
        {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
        else if (c < 0x10000)
        {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
        else
        {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

wxString FromVmime(const std::string& text)
{
    return wxString::FromUTF8(text.data(), text.size());
}
