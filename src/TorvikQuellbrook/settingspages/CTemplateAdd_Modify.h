#pragma once
#include <wx/dialog.h>

#include "core/settings/AlertTemplateFile.h"
#include "TorvikQuellbrook/controls/DialogFit.h"

class CGenericListCtrl;
class wxButton;
class wxTextCtrl;

// Control ids of the alert mail template dialog.
constexpr int IDC_TEMPLATE_HEADING = 1397;
constexpr int IDC_TEMPLATE_NAME = 1069;
constexpr int IDC_TEMPLATE_COLUMNS = 1334;
constexpr int IDC_TEMPLATE_SAVE = 1065;
constexpr int IDC_TEMPLATE_CANCEL = 1067;

inline const wxString TEMPLATE_DIALOG_CAPTION = "Create new alert template";
inline const wxString TEMPLATE_DIALOG_MODIFY_CAPTION = "Modify alert template";

/// "Create new alert template": names an alert mail template and ticks the account columns its
/// mail shows; OK writes the template file of the domain. In modify mode the name is fixed and the
/// ticks come from the template's column line.
class CTemplateAdd_Modify : public FittedDialog<wxDialog>
{
public:
    /// strDomainFolder: the folder of the domain whose template this is.
    CTemplateAdd_Modify(wxWindow* pParent, const wxString& strDomainFolder);
    CTemplateAdd_Modify(const CTemplateAdd_Modify&) = delete;
    CTemplateAdd_Modify& operator=(const CTemplateAdd_Modify&) = delete;

    /// Set before ShowModal to change an existing template.
    bool m_bModify = false;
    /// In (modify): the template's name; after wxID_OK: the name it was saved under.
    wxString m_strName;
    /// In (modify): the file's column line; after wxID_OK: the line written.
    wxString m_strColumnLine;

    /// Ticks the rows the column line names, clears the others.
    void ReadTemplateColumns(const wxString& strColumnLine);

    CGenericListCtrl* GetColumnList() const { return m_pColumns; }

private:
    void OnInitDialog(wxInitDialogEvent& event);
    void OnSave(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnPaint(wxPaintEvent& event);
    AlertTemplateTicks TickedRows() const;

    wxString m_strDomainFolder;
    wxTextCtrl* m_pNameEdit = nullptr;
    CGenericListCtrl* m_pColumns = nullptr;
    wxButton* m_pSaveButton = nullptr;
};
