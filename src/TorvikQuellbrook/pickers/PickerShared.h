#pragma once
#include <functional>

#include <wx/string.h>

#include "core/settings/ConnectionFile.h"

class wxDialog;
class wxSize;
class wxWindow;

/// Opens a domain's connection in its edit dialog, owned by pOwner, for the administrator to correct.
using EditConnection = std::function<void(wxWindow* pOwner, const ConnectionSettings& settings)>;

/// Sets what a unit picker opens when its domain's account cannot bind. The settings pages own that
/// dialog and sit above the pickers, so they give it as the program starts.
void SetPickerConnectionEditor(EditConnection editConnection);

/// What a picker does when its domain's stored account cannot bind.
enum class PickerBindFailure
{
    /// The unit pickers: an error box owned by the picker, then the domain's settings in the edit dialog.
    EditSettings,
    /// The exclusion picker: a plain box, nothing more.
    MessageOnly,
};

/// Reads the connection file of a picker's domain folder (empty values when it cannot be read)
/// and test-binds its account. When the bind fails, the user is told the quoted domain name
/// followed by the bind error, and the failure action runs; the result is then false.
bool BindPickerDomain(wxWindow* pPicker, const wxString& strDomainFolder, PickerBindFailure failure,
                      ConnectionSettings& settings);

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
