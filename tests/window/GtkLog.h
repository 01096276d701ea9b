#pragma once
#include <string>
#include <vector>

/// Keeps every critical and warning message of GTK, GDK and GLib the window tests cause (and still
/// prints it): such a line on the console is a fault of the window that caused it.
void RecordGtkMessages();

/// The messages kept so far, oldest first.
std::vector<std::string> GtkMessages();
