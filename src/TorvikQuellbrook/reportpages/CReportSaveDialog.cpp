#include "TorvikQuellbrook/reportpages/CReportSaveDialog.h"

#include <dlfcn.h>

#include <glib-object.h>

#include <wx/filefn.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>

#include "core/reports/ReportFiles.h"
#include "TorvikQuellbrook/controls/DialogFit.h"

namespace
{
extern "C" void FilterNotified(GObject*, GParamSpec*, gpointer pDialog)
{
    static_cast<CReportSaveDialog*>(pDialog)->OnFilterChanged();
}

extern "C" void ChooserMapped(GObject*, gpointer pDialog)
{
    static_cast<CReportSaveDialog*>(pDialog)->OnMapped();
}

// The chooser's name field as typed, a folder before the name included, and its window's size and
// place: wxWidgets hands out only the name of the file the field resolves to and leaves the window
// to GTK. They are reached through these calls of GTK's, which is loaded with wxWidgets; its
// headers are not needed for them.
using CurrentNameGetter = char* (*)(void* pChooser);
using CurrentNameSetter = void (*)(void* pChooser, const char* szName);
using WindowSizeGetter = void (*)(void* pWindow, int* pWidth, int* pHeight);
using WindowSizeSetter = void (*)(void* pWindow, int nWidth, int nHeight);

/// GTK's function of that name, looked up once; null when GTK has none.
template <typename Call, const char* szName> Call GtkCall()
{
    static const auto call = reinterpret_cast<Call>(::dlsym(RTLD_DEFAULT, szName));
    return call;
}

constexpr char GET_CURRENT_NAME[] = "gtk_file_chooser_get_current_name";
constexpr char SET_CURRENT_NAME[] = "gtk_file_chooser_set_current_name";
constexpr char GET_WINDOW_SIZE[] = "gtk_window_get_size";
constexpr char RESIZE_WINDOW[] = "gtk_window_resize";
constexpr char MOVE_WINDOW[] = "gtk_window_move";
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

int CReportSaveDialog::ShowModal()
{
    const gulong nMapped =
        GetHandle() ? g_signal_connect_after(GetHandle(), "map", G_CALLBACK(ChooserMapped), this) : 0;
    const int nResult = wxFileDialog::ShowModal();
    if (nMapped)
        g_signal_handler_disconnect(GetHandle(), nMapped);
    return nResult;
}

void CReportSaveDialog::OnMapped()
{
    const WindowSizeGetter getSize = GtkCall<WindowSizeGetter, GET_WINDOW_SIZE>();
    const WindowSizeSetter resize = GtkCall<WindowSizeSetter, RESIZE_WINDOW>();
    const WindowSizeSetter move = GtkCall<WindowSizeSetter, MOVE_WINDOW>();
    if (!getSize || !resize || !move)
        return;
    int nWidth = 0;
    int nHeight = 0;
    getSize(GetHandle(), &nWidth, &nHeight);
    const wxRect placed = FittedOnOwner(*this, wxSize(nWidth, nHeight));
    resize(GetHandle(), placed.width, placed.height);
    move(GetHandle(), placed.x, placed.y);
}

wxString CReportSaveDialog::StartFolder()
{
    const wxString strDocuments = wxStandardPaths::Get().GetDocumentsDir();
    return wxDirExists(strDocuments) ? strDocuments : wxGetHomeDir();
}

wxString CReportSaveDialog::GetTypedName() const
{
    const CurrentNameGetter get = GtkCall<CurrentNameGetter, GET_CURRENT_NAME>();
    if (!get || !GetHandle())
        return wxString();
    char* szTyped = get(GetHandle());
    const wxString strTyped = szTyped ? wxString::FromUTF8(szTyped) : wxString();
    g_free(szTyped);
    return strTyped;
}

void CReportSaveDialog::OnFilterChanged()
{
    const CurrentNameSetter set = GtkCall<CurrentNameSetter, SET_CURRENT_NAME>();
    if (!set || !GetHandle())
        return;
    const wxString strTyped = GetTypedName();
    const wxString strRenamed = NameForSaveFilter(strTyped, GetFilterIndex());
    if (strRenamed != strTyped)
        set(GetHandle(), strRenamed.utf8_str());
}
