#include "platform/adsi/LdapWaits.h"

#include <cerrno>

#include <ldap.h>
#include <poll.h>
#include <sys/socket.h>

std::chrono::milliseconds LdapReplyLimit()
{
    return NetworkWaitLimits().m_ldapReply;
}

timeval LdapOperationTimeout()
{
    const auto ms = LdapReplyLimit().count();
    return timeval{static_cast<time_t>(ms / 1000), static_cast<suseconds_t>((ms % 1000) * 1000)};
}

namespace
{
// libldap bounds the connect and every wait for an answer, but not the TLS handshake of LDAPS:
// against a server that takes the connection and then says nothing, it retries its read for
// ever; and a wait for an answer that comes a byte at a time restarts on every byte. A layer
// under the TLS layer waits at most the reply limit for the socket before each read or write,
// and no read or write goes on once the step has run out: either fails it outright, which ends
// the handshake (or the answer). The wait goes in short slices, so that a stop ends it too.
bool SocketReady(Sockbuf_IO_Desc* sbiod, short nEvents)
{
    int fd = -1;
    if (ber_sockbuf_ctrl(sbiod->sbiod_sb, LBER_SB_OPT_GET_FD, &fd) != 1 || fd < 0)
        return true; // nothing to wait on: let the layer below answer
    const auto* watch = static_cast<const LdapWaitWatch*>(sbiod->sbiod_pvt);
    const auto deadline = std::chrono::steady_clock::now() + LdapReplyLimit();
    pollfd p{fd, nEvents, 0};
    int n;
    for (;;)
    {
        if (watch ? watch->StopRequested() : ProgramStopRequested())
        {
            errno = ECANCELED;
            return false;
        }
        if (watch && watch->StepRanOut())
        {
            errno = ETIMEDOUT;
            return false;
        }
        n = poll(&p, 1, kStopSliceMilliseconds);
        if (n < 0 && errno == EINTR)
            continue;
        if (n != 0 || std::chrono::steady_clock::now() >= deadline)
            break;
    }
    if (n == 0)
        errno = ETIMEDOUT;
    return n != 0;
}

ber_slen_t TimedRead(Sockbuf_IO_Desc* sbiod, void* buf, ber_len_t len)
{
    return SocketReady(sbiod, POLLIN) ? LBER_SBIOD_READ_NEXT(sbiod, buf, len) : -1;
}

// Written here rather than by the layer below, so that a write to a connection the server has
// closed fails with EPIPE instead of raising SIGPIPE, which would end the whole program.
ber_slen_t TimedWrite(Sockbuf_IO_Desc* sbiod, void* buf, ber_len_t len)
{
    if (!SocketReady(sbiod, POLLOUT))
        return -1;
    int fd = -1;
    if (ber_sockbuf_ctrl(sbiod->sbiod_sb, LBER_SB_OPT_GET_FD, &fd) != 1 || fd < 0)
        return LBER_SBIOD_WRITE_NEXT(sbiod, buf, len);
    return send(fd, buf, len, MSG_NOSIGNAL);
}

int PassControl(Sockbuf_IO_Desc* sbiod, int nOption, void* arg)
{
    return LBER_SBIOD_CTRL_NEXT(sbiod, nOption, arg);
}

// The layer keeps the watch of the connection it serves, for its stop check.
int SetUpTimedIo(Sockbuf_IO_Desc* sbiod, void* arg)
{
    sbiod->sbiod_pvt = arg;
    return 0;
}

Sockbuf_IO g_timedIo = {SetUpTimedIo, nullptr, PassControl, TimedRead, TimedWrite, nullptr};

int OnConnected(LDAP*, Sockbuf* sb, LDAPURLDesc*, sockaddr*, ldap_conncb* ctx)
{
    // Just above the socket, below the TLS layer (whose level is LBER_SBIOD_LEVEL_TRANSPORT).
    return ber_sockbuf_add_io(sb, &g_timedIo, LBER_SBIOD_LEVEL_PROVIDER + 1, ctx->lc_arg);
}

void OnClosing(LDAP*, Sockbuf*, ldap_conncb*) {}
}

std::unique_ptr<ldap_conncb> TimedIoCallbacks(const LdapWaitWatch* pWatch)
{
    return std::unique_ptr<ldap_conncb>(new ldap_conncb{OnConnected, OnClosing, const_cast<LdapWaitWatch*>(pWatch)});
}
