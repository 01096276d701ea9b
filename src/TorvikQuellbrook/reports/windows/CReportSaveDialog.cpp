#include "TorvikQuellbrook/reports/windows/CReportSaveDialog.h"

#include <glib-object.h>

#include <wx/filefn.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>

#include "TorvikQuellbrook/reports/ReportFiles.h"

namespace
{
extern "C" void FilterNotified(GObject*, GParamSpec*, gpointer pDialog)
{
    static_cast<CReportSaveDialog*>(pDialog)->OnFilterChanged();
}
}

CReportSaveDialog::CReportSaveDialog(wxWindow* pParent, const wxString& strName)
    : wxFileDialog(pParent, wxFileSelectorPromptStr, StartFolder(), strName, REPORT_SAVE_FILTER, wxFD_SAVE)
{
    // The chooser tells of a new type only through its "filter" property.
    if (gpointer pChooser = GetHandle())
        m_nFilterHandler = g_signal_connect(pChooser, "notify::filter", G_CALLBACK(FilterNotified), this);
}

CReportSaveDialog::~CReportSaveDialog()
{
    if (m_nFilterHandler && GetHandle())
        g_signal_handler_disconnect(GetHandle(), m_nFilterHandler);
}

wxString CReportSaveDialog::StartFolder()
{
    const wxString strDocuments = wxStandardPaths::Get().GetDocumentsDir();
    return wxDirExists(strDocuments) ? strDocuments : wxGetHomeDir();
}

void CReportSaveDialog::OnFilterChanged()
{
    const wxString strName = GetFilename();
    const wxString strRenamed = NameForSaveFilter(strName, GetFilterIndex());
    if (strRenamed != strName)
        SetFilename(strRenamed);
}
