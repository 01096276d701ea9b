#pragma once
#include <string>

#include <wx/string.h>

#include "platform/files/FileWrite.h"

// Report files (CSV and HTML) are UTF-16LE text that starts with the byte-order mark FF FE. The
// text after it is written exactly as given: line ends are whatever the text holds, nothing is
// translated and no terminating zero is added.

/// The first bytes of every report file.
inline const std::string REPORT_FILE_BYTE_ORDER_MARK("\xFF\xFE", 2);

/// The bytes of a report file holding this text.
std::string ReportFileBytes(const wxString& strText);

/// Writes a report file: the byte-order mark, then the text.
FileResult WriteReportFile(const wxString& strPath, const wxString& strText,
                           FileCreation creation = FileCreation::CreateOrTruncate);
