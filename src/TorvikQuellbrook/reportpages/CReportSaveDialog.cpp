#include "TorvikQuellbrook/reportpages/CReportSaveDialog.h"

#include <glib-object.h>

#include <wx/filefn.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>

#include "core/reports/ReportFiles.h"
#include "TorvikQuellbrook/controls/DialogFit.h"
#include "TorvikQuellbrook/controls/GtkCall.h"

namespace
{
extern "C" void FilterNotified(GObject*, GParamSpec*, gpointer pDialog)
{
    static_cast<CReportSaveDialog*>(pDialog)->OnFilterChanged();
}

extern "C" gboolean ChooserMapped(GObject*, void*, gpointer pDialog)
{
    static_cast<CReportSaveDialog*>(pDialog)->OnMapped();
    return FALSE;
}

// The chooser's name field as typed, a folder before the name included: wxWidgets hands out only
// the name of the file the field resolves to.
using CurrentNameGetter = char* (*)(void* pChooser);
using CurrentNameSetter = void (*)(void* pChooser, const char* szName);

constexpr char GET_CURRENT_NAME[] = "gtk_file_chooser_get_current_name";
constexpr char SET_CURRENT_NAME[] = "gtk_file_chooser_set_current_name";

using ChildrenGetter = GList* (*)(void* pContainer);
constexpr char GET_CHILDREN[] = "gtk_container_get_children";

/// The first widget of that type under pWidget, itself included.
void* FindWidgetOfType(void* pWidget, GType type)
{
    if (g_type_is_a(G_OBJECT_TYPE(pWidget), type))
        return pWidget;
    const ChildrenGetter children = GtkCall<ChildrenGetter, GET_CHILDREN>();
    const GType container = g_type_from_name("GtkContainer");
    if (!children || !container || !g_type_is_a(G_OBJECT_TYPE(pWidget), container))
        return nullptr;
    GList* pChildren = children(pWidget);
    void* pFound = nullptr;
    for (GList* pChild = pChildren; pChild && !pFound; pChild = pChild->next)
        pFound = FindWidgetOfType(pChild->data, type);
    g_list_free(pChildren);
    return pFound;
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

int CReportSaveDialog::ShowModal()
{
    const gulong nMapped =
        GetHandle() ? g_signal_connect_after(GetHandle(), "map-event", G_CALLBACK(ChooserMapped), this) : 0;
    const int nResult = wxFileDialog::ShowModal();
    if (nMapped)
        g_signal_handler_disconnect(GetHandle(), nMapped);
    return nResult;
}

void CReportSaveDialog::OnMapped()
{
    FitMappedWindow(*this);
    DropTypeListBelow();
}

void* CReportSaveDialog::TypeList() const
{
    const GType combo = g_type_from_name("GtkComboBox");
    return GetHandle() && combo ? FindWidgetOfType(GetHandle(), combo) : nullptr;
}

void CReportSaveDialog::DropTypeListBelow()
{
    // A list laid out in columns (one here) drops below its box, or above where there is no room
    // below; a plain one opens over its box at the chosen item and is cut at the screen's edge.
    if (void* pList = TypeList())
        g_object_set(pList, "wrap-width", 1, nullptr);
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
