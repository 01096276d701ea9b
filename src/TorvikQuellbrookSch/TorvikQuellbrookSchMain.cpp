// Headless program: links wxBase only and needs no display.
#include <wx/init.h>

#include "TorvikQuellbrook/reports/MailDataFile.h"
#include "platform/ProgramFolder.h"

int main(int argc, char** argv)
{
    wxInitializer init(argc, argv);
    if (!init.IsOk())
        return 1;
    // A send killed before its sender read the data file leaves it behind.
    RemoveLeftOverMailDataFiles(GetProgramFolder());
    return 0;
}
