// One bind through the directory layer in a process of its own, from whatever folder it is started
// in: libldap reads its settings once a process, so what a program started there trusts shows only
// in a new process. Arguments: the server and the user; the password comes in TQB_PROBE_PASSWORD so
// that it is not on the command line. Prints the bind's HRESULT in hex; exits 0 when it bound.
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/adsi/AdsObject.h"

int main(int argc, char** argv)
{
    const char* pszPassword = std::getenv("TQB_PROBE_PASSWORD");
    if (argc != 3 || !pszPassword)
    {
        std::fprintf(stderr, "usage: TQB_PROBE_PASSWORD=... %s SERVER USER\n", argv[0]);
        return 2;
    }
    std::unique_ptr<AdsObject> rootDse;
    const HRESULT hr = ADsOpenObject("LDAP://" + wxString::FromUTF8(argv[1]) + "/rootDSE", wxString::FromUTF8(argv[2]),
                                     wxString::FromUTF8(pszPassword), ADS_SECURE_AUTHENTICATION, rootDse);
    std::printf("%08x\n", static_cast<unsigned>(hr));
    return SUCCEEDED(hr) ? 0 : 1;
}
