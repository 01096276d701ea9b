// Headless tool: prints the service's unit for a program folder, so that the installer writes the
// very bytes the main program writes.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/service/SchedulerService.h"

int main(int argc, char** argv)
{
    const bool bAccount = argc == 3 && std::strcmp(argv[2], "--service-account") == 0;
    if (argc < 2 || argc > 3 || (argc == 3 && !bAccount))
    {
        std::fputs("usage: TorvikQBKUnit PROGRAM_FOLDER [--service-account]\n", stderr);
        return 2;
    }
    const std::string text = ServiceUnitText(wxString::FromUTF8(argv[1]), SCHEDULER_SERVICE_NAME, bAccount).utf8_string();
    if (text.empty())
    {
        std::fprintf(stderr, "TorvikQBKUnit: %s cannot be named in a unit file\n", argv[1]);
        return 1;
    }
    return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0 ? 0 : 1;
}
