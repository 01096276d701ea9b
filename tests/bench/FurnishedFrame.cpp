// The second yardstick of the window start benchmark: a frame furnished as the main window is, with
// no code of ours: maximised, a menu bar, a toolbar of stock icons with labels, a status bar, and a
// tab holding a caption in a font of a pixel height, a box and a button. What it takes over the bare
// frame is what showing those toolkit pieces costs any window.
#include <wx/app.h>
#include <wx/artprov.h>
#include <wx/aui/auibar.h>
#include <wx/aui/auibook.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

class FurnishedFrameApp : public wxApp
{
public:
    bool OnInit() override
    {
        auto* pFrame = new wxFrame(nullptr, wxID_ANY, "Furnished wxWidgets frame", wxDefaultPosition, wxSize(750, 660));
        auto* pMenus = new wxMenuBar;
        for (const char* szMenu : {"&File", "&View", "&Help"})
        {
            auto* pMenu = new wxMenu;
            for (int n = 0; n < 4; ++n)
                pMenu->Append(wxID_ANY, wxString::Format("Item %d", n + 1));
            pMenus->Append(pMenu, szMenu);
        }
        pFrame->SetMenuBar(pMenus);

        auto* pSizer = new wxBoxSizer(wxVERTICAL);
        auto* pTools = new wxAuiToolBar(pFrame, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                        wxAUI_TB_TEXT | wxAUI_TB_HORZ_LAYOUT);
        const wxArtID icons[] = {wxART_NEW, wxART_DELETE, wxART_FILE_OPEN, wxART_PRINT, wxART_HELP, wxART_INFORMATION};
        for (const wxArtID& icon : icons)
            pTools->AddTool(wxID_ANY, "Tool", wxArtProvider::GetBitmap(icon, wxART_TOOLBAR, wxSize(24, 24)));
        pTools->Realize();
        pSizer->Add(pTools, 0, wxEXPAND);

        auto* pTabs = new wxAuiNotebook(pFrame);
        auto* pPage = new wxPanel(pTabs);
        auto* pPageSizer = new wxBoxSizer(wxVERTICAL);
        auto* pCaption = new wxStaticText(pPage, wxID_ANY, "A caption");
        pCaption->SetFont(wxFont(wxFontInfo(wxSize(0, 15)).Family(wxFONTFAMILY_SWISS).FaceName("Verdana").Bold()));
        pPageSizer->Add(pCaption, 0, wxALL, 10);
        pPageSizer->Add(new wxTextCtrl(pPage, wxID_ANY, "A box"), 0, wxALL, 10);
        pPageSizer->Add(new wxButton(pPage, wxID_ANY, "A button"), 0, wxALL, 10);
        pPage->SetSizer(pPageSizer);
        pTabs->AddPage(pPage, "DOMAIN");
        pSizer->Add(pTabs, 1, wxEXPAND);
        pFrame->SetSizer(pSizer);
        pFrame->CreateStatusBar();

        pFrame->Maximize(true);
        pFrame->Show();
        return true;
    }
};

wxIMPLEMENT_APP(FurnishedFrameApp);
