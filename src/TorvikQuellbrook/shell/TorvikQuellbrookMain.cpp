// The main window program's entry point.
#include <wx/app.h>

class CTorvikQuellbrookApp : public wxApp
{
public:
    bool OnInit() override { return false; }
};

wxIMPLEMENT_APP(CTorvikQuellbrookApp);
