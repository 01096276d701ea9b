#pragma once
// GTK keeps what its file chooser learns (the last folder, the type, the window's size) in the
// desktop's settings store, which it reaches over the session bus. Without a bus every write fails
// and says so on the terminal, a burst each time the chooser opens or its type changes.

/// True when GLib finds a session bus: the address in DBUS_SESSION_BUS_ADDRESS, or else the bus
/// socket in XDG_RUNTIME_DIR that a desktop session puts there.
[[nodiscard]] bool SessionBusReachable();

/// Without a session bus, GTK's settings are kept in memory for this run (GSETTINGS_BACKEND=memory);
/// a backend the user named is kept. Before GTK starts: the store is chosen on first use.
void KeepGtkSettingsInMemoryWithoutSessionBus();
