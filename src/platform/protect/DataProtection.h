#pragma once
#include <string>

#include <wx/string.h>

// Local-machine data protection: data sealed with one key per machine (libsodium's secret box),
// which every program on the machine that may read the key file can open, and no other machine can.

/// The environment variable that names the key file in place of the default path.
constexpr const char* kMachineKeyVariable = "TORVIKQB_MACHINE_KEY";
constexpr const char* kDefaultMachineKeyPath = "/etc/torvik-quellbrook/machine.key";
/// The group that may read the key file (the administrators of the system and its service).
constexpr const char* kMachineKeyGroup = "torvikqb";
/// The key file's mode: written by its owner only, read by its group.
constexpr unsigned kMachineKeyMode = 0640;

/// The key file in use.
wxString MachineKeyPath();

/// Seals data with the machine key, making the key file (mode 0640, group torvikqb when the
/// group exists) when there is none yet. False with the reason when no key can be read or made.
bool ProtectData(const std::string& plain, std::string& sealed, wxString& strError);

/// Opens sealed data. False with the reason when there is no key, the data was sealed with
/// another key, or it is damaged.
bool UnprotectData(const std::string& sealed, std::string& plain, wxString& strError);
