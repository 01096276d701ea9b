// Built into every program and test only under ThreadSanitizer (TQB_SANITIZE=thread).
//
// vmime resolves a server's name with getaddrinfo_a, and the C library runs that lookup on a helper
// thread it starts from inside itself, past ThreadSanitizer's pthread_create interceptor. The
// sanitizer never learns of that thread, so its allocator has no state for it and the helper's
// first malloc crashes the process. Defined in the program, this getaddrinfo_a is found before the
// C library's: it resolves at once on the calling thread and leaves the outcome where gai_error
// reads it. gai_suspend then finds no request queued and says all are done.
#include <netdb.h>

extern "C" int getaddrinfo_a(int /*mode*/, struct gaicb* list[], int nItems, struct sigevent* /*notify*/)
{
    for (int i = 0; i < nItems; ++i)
        if (gaicb* pRequest = list[i])
            pRequest->__return =
                getaddrinfo(pRequest->ar_name, pRequest->ar_service, pRequest->ar_request, &pRequest->ar_result);
    return 0;
}
