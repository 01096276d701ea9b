/*
 * Builds a report's whole content in memory, the mark first and then the encoded text, and passes
 * it to WriteFileBytes.
 */
#include "platform/files/ReportFile.h"

#include "platform/text/Utf16.h"

std::string ReportFileBytes(const wxString& strText)
{
    std::string bytes(REPORT_FILE_BYTE_ORDER_MARK);
    AppendUtf16LE(bytes, strText.wx_str(), strText.length());
    return bytes;
}

FileResult WriteReportFile(const wxString& strPath, const wxString& strText, FileCreation creation)
{
    return WriteFileBytes(strPath, ReportFileBytes(strText), creation);
}
