#pragma once
#include <functional>
#include <utility>

#include <wx/string.h>

#include "core/settings/ConnectionFile.h"
#include "core/settings/DomainFolderBind.h"
#include "TorvikQuellbrook/controls/CReportWorker.h"

class wxDialog;
class wxSize;
class wxWindow;

/// Opens a domain's connection in its edit dialog, owned by pOwner, for the administrator to correct.
using EditConnection = std::function<void(wxWindow* pOwner, const ConnectionSettings& settings)>;

/// Sets what a unit picker opens when its domain's account cannot bind. The settings pages own that
/// dialog and sit above the pickers: the program's start gives it (ConnectWindowLayers); until then a
/// failed bind is only told.
void SetPickerConnectionEditor(EditConnection editConnection);

/// What a picker does when its domain's stored account cannot bind.
enum class PickerBindFailure
{
    /// The unit pickers: an error box owned by the picker, then the domain's settings in the edit dialog.
    EditSettings,
    /// The exclusion picker: a plain box, nothing more.
    MessageOnly,
};

/// Tells the user of a picker's failed bind (the quoted domain name followed by the bind error) and
/// runs the failure action.
void TellPickerBindFailure(wxWindow* pPicker, const DomainFolderBind& bind, PickerBindFailure failure);

/// What a picker found before it shows.
template <typename Items> struct PickerListing
{
    /// Cancel was pressed while the domain was bound or listed (or the work failed, which was
    /// shown): the picker does not show.
    bool m_bCancelled = false;
    DomainFolderBind m_bind;
    /// The listing after a good bind; a failed one leaves the picker's list empty.
    bool m_bListed = false;
    Items m_items{};
};

/// Binds the account of a picker's domain folder and, when it bound, lists with it (list is one of
/// the listings of OUListings.h), in a worker behind the busy dialog with Cancel. A failed bind is
/// told and its failure action run here.
template <typename Items, typename List>
PickerListing<Items> BindAndListPickerDomain(wxWindow* pPicker, const wxString& strDomainFolder,
                                             PickerBindFailure failure, List list)
{
    WorkerOutcome<PickerListing<Items>> outcome = WaitForWork<PickerListing<Items>>(
        pPicker,
        [strDomainFolder, list](CWorkerRun&) {
            PickerListing<Items> found;
            found.m_bind = BindDomainFolder(strDomainFolder);
            if (found.m_bind.m_bBound)
                found.m_bListed = list(found.m_items, found.m_bind.m_settings.m_account);
            return found;
        },
        true);
    PickerListing<Items> found = std::move(outcome.m_result);
    found.m_bCancelled = !outcome.m_bCompleted || outcome.m_bStopped;
    if (!found.m_bCancelled && !found.m_bind.m_bBound)
        TellPickerBindFailure(pPicker, found.m_bind, failure);
    return found;
}

/// The pickers' header band: the top nRows pixel rows of the client area white across its whole
/// width, the next row black.
void PaintPickerBand(wxWindow& picker, int nRows);

/// The instruction text standing on the band: black on white.
void StyleInstruction(wxWindow& instruction);

/// The band's height in pixels, down to its black row.
constexpr int PICKER_BAND_ROWS = 60;

/// Lays a picker of one list out: the instruction on the band, the list under it with the room
/// there is (at least listMin), a rule, and OK and Cancel centred below; the picker as large as
/// that. The design's dialog units grow with GTK's fonts past the main window.
void LayOutListPicker(wxDialog& picker, wxWindow& instruction, wxWindow& list, const wxSize& listMin,
                      wxWindow& ok, wxWindow& cancel);
