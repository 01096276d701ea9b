#include "platform/files/ReportFile.h"

#include "platform/text/Utf16.h"

std::string ReportFileBytes(const wxString& strText)
{
    return std::string("\xFF\xFE", 2) + ToUtf16LE(strText);
}

FileResult WriteReportFile(const wxString& strPath, const wxString& strText, FileCreation creation)
{
    return WriteFileBytes(strPath, ReportFileBytes(strText), creation);
}
