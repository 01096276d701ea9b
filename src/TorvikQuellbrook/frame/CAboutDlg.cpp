/*
 * Builds the About box: a painted title band, the version, a grid of address links, and buttons
 * for web pages and the licence file. Sizers lay everything out in the constructor. Links and
 * buttons alike end in DesktopOpen; the hyperlink handler does not skip its event, so the control
 * does not also open the address itself.
 */
#include "TorvikQuellbrook/frame/CAboutDlg.h"

#include <wx/button.h>
#include <wx/dcbuffer.h>
#include <wx/filefn.h>
#include <wx/hyperlink.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>

#include "core/reports/ProductInfo.h"
#include "TorvikQuellbrook/controls/DesktopOpen.h"
#include "TorvikQuellbrook/controls/LookColours.h"
#include "platform/files/ProgramFolder.h"

namespace
{
// Height in pixels. The width is left at -1 because the outer sizer stretches the band across the
// box.
constexpr int kBandHeight = 64;

// The band across the top of the box, in the colours of the current look.
class CAboutBand : public wxPanel
{
public:
    explicit CAboutBand(wxWindow* pParent)
        : wxPanel(pParent, wxID_ANY, wxDefaultPosition, wxSize(-1, kBandHeight))
    {
        // wxAutoBufferedPaintDC requires this style; it also stops the background being erased
        // before each paint, which would flicker.
        SetBackgroundStyle(wxBG_STYLE_PAINT);
        Bind(wxEVT_PAINT, &CAboutBand::OnPaint, this);
    }

private:
    void OnPaint(wxPaintEvent&)
    {
        wxAutoBufferedPaintDC dc(this);
        const LookColours colours = CurrentLookColours();
        const wxRect rect = GetClientRect();
        dc.GradientFillLinear(rect, colours.m_clrCaptionTop, colours.m_clrCaptionBottom, wxSOUTH);
        dc.SetFont(wxFontInfo(16).Bold().FaceName("Verdana"));
        dc.SetTextForeground(colours.m_clrCaptionText);
        const wxSize text = dc.GetTextExtent(APP_TITLE);
        // Centred vertically: in a band 64 high, a text 24 high starts at (64 - 24) / 2 = 20.
        dc.DrawText(APP_TITLE, 16, (rect.height - text.GetHeight()) / 2);
    }
};

wxHyperlinkCtrl* AddressLink(wxWindow* pParent, int nId, const wxString& strText, const wxString& strUrl)
{
    auto* pLink = new wxHyperlinkCtrl(pParent, nId, strText, strUrl);
    // The shown text may differ from the target, as with the mail links, so the tooltip gives the
    // full target.
    pLink->SetToolTip(strUrl);
    return pLink;
}
}

wxBEGIN_EVENT_TABLE(CAboutDlg, wxDialog)
    EVT_BUTTON(IDC_ABOUT_OTHER_PRODUCTS, CAboutDlg::OnOtherProducts)
    EVT_BUTTON(IDC_ABOUT_HOMEPAGE, CAboutDlg::OnHomepage)
    EVT_BUTTON(IDC_ABOUT_LICENSE, CAboutDlg::OnLicense)
wxEND_EVENT_TABLE()

CAboutDlg::CAboutDlg(wxWindow* pParent)
    : FittedDialog(pParent, wxID_ANY, "About Torvik Quellbrook")
{
    SetBackgroundColour(CurrentLookColours().m_clrFace);
    const wxFont labelFont(wxFontInfo(wxSize(0, 13)).Bold().FaceName("Verdana"));
    // Creates a bold label as a child of the dialog. It captures by reference, which is fine
    // because it is called only inside this constructor.
    auto label = [&](int nId, const wxString& strText) {
        auto* pLabel = new wxStaticText(this, nId, strText);
        pLabel->SetFont(labelFont);
        return pLabel;
    };

    // Two columns, 12 pixels apart, with 8 between rows. Cells fill in the order they are added,
    // so each label must be followed directly by its link.
    auto* pAddresses = new wxFlexGridSizer(2, wxSize(12, 8));
    pAddresses->Add(label(IDC_ABOUT_WEBSITE_LABEL, "Company Website :"), 0, wxALIGN_CENTER_VERTICAL);
    pAddresses->Add(AddressLink(this, IDC_ABOUT_WEBSITE_LINK, COMPANY_WEBSITE_URL, COMPANY_WEBSITE_URL));
    pAddresses->Add(label(IDC_ABOUT_SALES_LABEL, "Sales Email :"), 0, wxALIGN_CENTER_VERTICAL);
    // The link shows the bare address; the "mailto:" prefix goes only into the target, so that the
    // desktop starts a mail program.
    pAddresses->Add(AddressLink(this, IDC_ABOUT_SALES_LINK, SALES_MAIL_ADDRESS, "mailto:" + SALES_MAIL_ADDRESS));
    pAddresses->Add(label(IDC_ABOUT_SUPPORT_LABEL, "Support Email :"), 0, wxALIGN_CENTER_VERTICAL);
    pAddresses->Add(
        AddressLink(this, IDC_ABOUT_SUPPORT_LINK, SUPPORT_MAIL_ADDRESS, "mailto:" + SUPPORT_MAIL_ADDRESS));

    auto* pButtons = new wxBoxSizer(wxHORIZONTAL);
    pButtons->Add(new wxButton(this, IDC_ABOUT_OTHER_PRODUCTS, "Other Products"));
    pButtons->Add(new wxButton(this, IDC_ABOUT_HOMEPAGE, "Software Homepage"), 0, wxLEFT, 8);
    auto* pLicense = new wxButton(this, IDC_ABOUT_LICENSE, "License Agreement");
    // Offered only where there is a licence to open: the desktop takes a missing file without a word.
    pLicense->Enable(wxFileExists(LicensePath()));
    pButtons->Add(pLicense, 0, wxLEFT, 8);

    auto* pOk = new wxButton(this, wxID_OK, "OK");
    pOk->SetDefault();
    SetEscapeId(wxID_OK); // Esc and the close box close the box too

    auto* pBody = new wxBoxSizer(wxVERTICAL);
    pBody->Add(label(IDC_ABOUT_VERSION, APP_VERSION_TEXT), 0, wxBOTTOM, 12);
    pBody->Add(pAddresses, 0, wxBOTTOM, 16);
    pBody->Add(pButtons);

    auto* pTop = new wxBoxSizer(wxVERTICAL);
    pTop->Add(new CAboutBand(this), 0, wxEXPAND);
    pTop->Add(pBody, 0, wxALL, 16);
    pTop->Add(new wxStaticLine(this), 0, wxEXPAND | wxLEFT | wxRIGHT, 8);
    pTop->Add(pOk, 0, wxALIGN_RIGHT | wxALL, 8);
    // Must come after all the controls are in the sizers, since it sizes the box to their combined
    // minimum.
    SetSizerAndFit(pTop);

    // The links open through the desktop seam like every other address.
    Bind(wxEVT_HYPERLINK, [](wxHyperlinkEvent& event) { DesktopOpen(event.GetURL()); });
}

void CAboutDlg::OnOtherProducts(wxCommandEvent&)
{
    DesktopOpen(OTHER_PRODUCTS_URL);
}

void CAboutDlg::OnHomepage(wxCommandEvent&)
{
    DesktopOpen(PRODUCT_HOMEPAGE_URL);
}

wxString CAboutDlg::LicensePath()
{
    // Nothing is put between the two parts, so the folder text has to end with its own separator.
    return GetExeFolder() + LICENSE_FILE_NAME;
}

void CAboutDlg::OnLicense(wxCommandEvent&)
{
    // Tested again here because the file can disappear while the box is open, after the button was
    // enabled.
    if (wxFileExists(LicensePath()))
        DesktopOpen(LicensePath());
}
