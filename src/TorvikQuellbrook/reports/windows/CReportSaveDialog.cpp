/*
 * Shows GTK's save chooser for a report, adapts the typed name when another file type is picked,
 * and fits the window to its owner once it is on screen. Two GObject signals drive this: their C
 * callbacks get the dialog as user data and call OnFilterChanged and OnMapped. The GTK functions
 * are looked up by name at run time; when one is not found, the step that needs it is skipped and
 * the dialog still works.
 */
#include "TorvikQuellbrook/reports/windows/CReportSaveDialog.h"

#include <dlfcn.h>

#include <glib-object.h>

#include <wx/filefn.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>

#include "TorvikQuellbrook/reports/ReportFiles.h"
#include "TorvikQuellbrook/shell/windows/DialogFit.h"

namespace
{
// A "notify" signal passes the property's description as its second argument, so this callback
// takes three parameters where ChooserMapped takes two.
extern "C" void FilterNotified(GObject*, GParamSpec*, gpointer pDialog)
{
    static_cast<CReportSaveDialog*>(pDialog)->OnFilterChanged();
}

extern "C" void ChooserMapped(GObject*, gpointer pDialog)
{
    static_cast<CReportSaveDialog*>(pDialog)->OnMapped();
}

// The chooser's name field as typed, a folder before the name included. wxWidgets hands out only
// the name of the file the field resolves to, and the field is reached only through these two
// calls of GTK's, which is loaded with wxWidgets; its headers are not needed for them.
using CurrentNameGetter = char* (*)(void* pChooser);
using CurrentNameSetter = void (*)(void* pChooser, const char* szName);

// Searches the libraries already loaded in the process. The static keeps the first answer, null
// included, so callers must test it; the lookups below work the same way.
CurrentNameGetter GetCurrentNameCall()
{
    static const auto call = reinterpret_cast<CurrentNameGetter>(::dlsym(RTLD_DEFAULT, "gtk_file_chooser_get_current_name"));
    return call;
}

CurrentNameSetter SetCurrentNameCall()
{
    static const auto call = reinterpret_cast<CurrentNameSetter>(::dlsym(RTLD_DEFAULT, "gtk_file_chooser_set_current_name"));
    return call;
}

// The chooser's window, which wxWidgets leaves to GTK, reached the same way.
using WindowSizeGetter = void (*)(void* pWindow, int* pWidth, int* pHeight);
using WindowSizeSetter = void (*)(void* pWindow, int nWidth, int nHeight);

WindowSizeGetter GetWindowSizeCall()
{
    static const auto call = reinterpret_cast<WindowSizeGetter>(::dlsym(RTLD_DEFAULT, "gtk_window_get_size"));
    return call;
}

WindowSizeSetter ResizeWindowCall()
{
    static const auto call = reinterpret_cast<WindowSizeSetter>(::dlsym(RTLD_DEFAULT, "gtk_window_resize"));
    return call;
}

WindowSizeSetter MoveWindowCall()
{
    static const auto call = reinterpret_cast<WindowSizeSetter>(::dlsym(RTLD_DEFAULT, "gtk_window_move"));
    return call;
}
}

// StartFolder runs before the base class is built, so it must not use the dialog's state. The
// overwrite prompt is not requested, because CReportPage::OnSaveReport asks about the final path,
// extension included.
CReportSaveDialog::CReportSaveDialog(wxWindow* pParent, const wxString& strName)
    : wxFileDialog(pParent, wxFileSelectorPromptStr, StartFolder(), strName, REPORT_SAVE_FILTER, wxFD_SAVE)
{
    // The chooser tells of a new type only through its "filter" property.
    if (gpointer pChooser = GetHandle())
        m_nFilterHandler = g_signal_connect(pChooser, "notify::filter", G_CALLBACK(FilterNotified), this);
}

// Disconnects while the object is still whole, so that no later filter change can call into a
// destroyed dialog. A handler id of 0 means nothing was connected.
CReportSaveDialog::~CReportSaveDialog()
{
    if (m_nFilterHandler && GetHandle())
        g_signal_handler_disconnect(GetHandle(), m_nFilterHandler);
}

int CReportSaveDialog::ShowModal()
{
    // Connected to run after GTK's own "map" handling, when the window has a size to measure.
    const gulong nMapped =
        GetHandle() ? g_signal_connect_after(GetHandle(), "map", G_CALLBACK(ChooserMapped), this) : 0;
    const int nResult = wxFileDialog::ShowModal();
    // Removed after each showing; a second ShowModal would otherwise have two handlers.
    if (nMapped)
        g_signal_handler_disconnect(GetHandle(), nMapped);
    return nResult;
}

void CReportSaveDialog::OnMapped()
{
    const WindowSizeGetter getSize = GetWindowSizeCall();
    const WindowSizeSetter resize = ResizeWindowCall();
    const WindowSizeSetter move = MoveWindowCall();
    // All three calls are needed for the fitting, so if one is missing the window stays as GTK
    // placed it.
    if (!getSize || !resize || !move)
        return;
    int nWidth = 0;
    int nHeight = 0;
    getSize(GetHandle(), &nWidth, &nHeight);
    const wxRect placed = FittedOnOwner(*this, wxSize(nWidth, nHeight));
    resize(GetHandle(), placed.width, placed.height);
    move(GetHandle(), placed.x, placed.y);
}

// Documents folder if it exists on disk, otherwise the home folder.
wxString CReportSaveDialog::StartFolder()
{
    const wxString strDocuments = wxStandardPaths::Get().GetDocumentsDir();
    return wxDirExists(strDocuments) ? strDocuments : wxGetHomeDir();
}

wxString CReportSaveDialog::GetTypedName() const
{
    const CurrentNameGetter get = GetCurrentNameCall();
    if (!get || !GetHandle())
        return wxString();
    char* szTyped = get(GetHandle());
    const wxString strTyped = szTyped ? wxString::FromUTF8(szTyped) : wxString();
    // GTK hands over a newly allocated UTF-8 string that the caller must free; g_free accepts
    // null.
    g_free(szTyped);
    return strTyped;
}

// Runs on each change of the chooser's filter and passes the typed name and the new filter index
// to NameForSaveFilter.
void CReportSaveDialog::OnFilterChanged()
{
    const CurrentNameSetter set = SetCurrentNameCall();
    if (!set || !GetHandle())
        return;
    const wxString strTyped = GetTypedName();
    const wxString strRenamed = NameForSaveFilter(strTyped, GetFilterIndex());
    // The field is written only when the name really changes.
    if (strRenamed != strTyped)
        set(GetHandle(), strRenamed.utf8_str());
}
