#pragma once
#include <wx/filedlg.h>

/// The report pages' save dialog: CSV, HTML or PDF, opened in the user's documents folder on the
/// report's name. Choosing another type gives the name that type's extension, as save dialogs
/// do; GTK's own chooser leaves the name as it is, so the written type would not follow the choice.
/// A folder typed into the name field stays there: the file goes where the user said.
class CReportSaveDialog : public wxFileDialog
{
public:
    CReportSaveDialog(wxWindow* pParent, const wxString& strName);
    CReportSaveDialog(const CReportSaveDialog&) = delete;
    CReportSaveDialog& operator=(const CReportSaveDialog&) = delete;
    ~CReportSaveDialog() override;

    /// Shows the chooser fitted to the screen and centred on the main window (see FitOnOwner): GTK
    /// gives it a size of its own as it maps, which is larger than a small screen without a
    /// window manager, and puts it in the middle of the screen.
    int ShowModal() override;
    /// Called as GTK maps the chooser.
    void OnMapped();
    /// The chooser's list of types (a GTK combo box), null before GTK has made it.
    [[nodiscard]] void* TypeList() const;

    /// The folder the dialog opens in: the documents folder, else the home folder.
    static wxString StartFolder();

    /// Gives the name in the dialog the extension of the type chosen now (see NameForSaveFilter),
    /// keeping a folder typed before it.
    void OnFilterChanged();
    /// The name field's text as typed, a folder before the name included.
    wxString GetTypedName() const;

private:
    /// The chooser fills a small screen, its type list at the screen's bottom: opened over the list's
    /// box as GTK opens it, the types below the chosen one would lie off the screen, behind a scroll
    /// arrow. The list is made to open below its box, or above it where there is no room below.
    void DropTypeListBelow();

    unsigned long m_nFilterHandler = 0;
};
