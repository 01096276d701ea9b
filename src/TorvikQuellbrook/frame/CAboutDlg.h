#pragma once
#include <wx/dialog.h>

#include "TorvikQuellbrook/controls/DialogFit.h"

// Control ids of the About box.
constexpr int IDC_ABOUT_VERSION = 1256;
constexpr int IDC_ABOUT_WEBSITE_LABEL = 1233;
constexpr int IDC_ABOUT_WEBSITE_LINK = 1172;
constexpr int IDC_ABOUT_SALES_LABEL = 1234;
constexpr int IDC_ABOUT_SALES_LINK = 1171;
constexpr int IDC_ABOUT_SUPPORT_LABEL = 1235;
constexpr int IDC_ABOUT_SUPPORT_LINK = 1253;
constexpr int IDC_ABOUT_OTHER_PRODUCTS = 1278;
constexpr int IDC_ABOUT_HOMEPAGE = 1276;
constexpr int IDC_ABOUT_LICENSE = 1277;

/// The About box: version, the publisher's addresses and the licence agreement.
class CAboutDlg : public FittedDialog<wxDialog>
{
public:
    explicit CAboutDlg(wxWindow* pParent);

private:
    void OnOtherProducts(wxCommandEvent& event);
    void OnHomepage(wxCommandEvent& event);
    /// The licence in the program folder.
    static wxString LicensePath();
    void OnLicense(wxCommandEvent& event);

    wxDECLARE_EVENT_TABLE();
};
