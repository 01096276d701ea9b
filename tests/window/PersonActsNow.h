#pragma once

/// Makes this moment the time of the person's last key or click, as the click that opens a window in
/// the program is. GTK asks the X server for the keys with the time of the last key or click it has
/// seen, and the server ignores a request older than its last change of focus. A process that has
/// seen no key asks with "now" and always gets them; once a test has pressed keys, every later window
/// a test opens without a key or click would ask with that test's time, and after any focused window
/// had closed since, it would never get the keys. Whether false: GTK is not there to be told.
[[nodiscard]] bool PersonActsNow();
