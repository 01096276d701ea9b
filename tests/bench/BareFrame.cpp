// The yardstick of the window start benchmark: a bare wxWidgets frame, shown at once.
#include <wx/app.h>
#include <wx/frame.h>

class BareFrameApp : public wxApp
{
public:
    bool OnInit() override
    {
        (new wxFrame(nullptr, wxID_ANY, "Bare wxWidgets frame", wxDefaultPosition, wxSize(750, 660)))->Show();
        return true;
    }
};

wxIMPLEMENT_APP(BareFrameApp);
