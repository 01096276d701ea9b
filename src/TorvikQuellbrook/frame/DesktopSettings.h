#pragma once
#include <string>

// GTK keeps what its file chooser learns (the last folder, the type, the window's size) in the
// desktop's settings store, which it reaches over the session bus. Without a bus every write fails
// and says so on the terminal, a burst each time the chooser opens or its type changes.

/// True when a session bus answers: a socket of the address in DBUS_SESSION_BUS_ADDRESS takes a
/// connection, or, without an address, the bus socket in XDG_RUNTIME_DIR that a desktop session
/// puts there does. An address of no local socket (tcp:, autolaunch:) is left to GLib, as found.
[[nodiscard]] bool SessionBusReachable();

/// Whether one bus address ("unix:path=...", "unix:abstract=...", entries apart by ";") names a
/// socket that takes a connection; addresses that are no local socket count as answering.
[[nodiscard]] bool BusAddressAnswers(const std::string& strAddress);

/// Without a session bus, GTK's settings are kept in memory for this run (GSETTINGS_BACKEND=memory);
/// a backend the user named is kept. Before GTK starts: the store is chosen on first use.
void KeepGtkSettingsInMemoryWithoutSessionBus();
