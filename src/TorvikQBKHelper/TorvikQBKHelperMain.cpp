// Headless program: links wxBase only and needs no display.
#include <wx/init.h>

int main(int argc, char** argv)
{
    wxInitializer init(argc, argv);
    return init.IsOk() ? 0 : 1;
}
