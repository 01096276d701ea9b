#pragma once
#include <wx/string.h>

/// The application title: frame title and the caption of message boxes that name none.
inline const wxString APP_TITLE = "Torvik Quellbrook";

/// The version line of the About box.
inline const wxString APP_VERSION_TEXT = "Version 14.05.01";

/// The product's web address (host form, no scheme): it ends the software-name line of the CSV
/// and HTML reports and the product line at the top of every PDF page.
inline const wxString PRODUCT_WEB_ADDRESS = "www.torvikquellbrook.example";

// The publisher's addresses, shown and opened by the About box and the status bar.
inline const wxString COMPANY_WEBSITE_URL = "https://www.torvikquellbrook.example/";
inline const wxString PRODUCT_HOMEPAGE_URL = "https://www.torvikquellbrook.example/torvik-quellbrook/";
inline const wxString OTHER_PRODUCTS_URL = "https://www.torvikquellbrook.example/products/";
inline const wxString SALES_MAIL_ADDRESS = "sales@torvikquellbrook.example";
inline const wxString SUPPORT_MAIL_ADDRESS = "support@torvikquellbrook.example";

/// The licence agreement the About box opens, in the program folder.
inline const wxString LICENSE_FILE_NAME = "license.rtf";
