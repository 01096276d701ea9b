#pragma once

/// True on the window thread. Elsewhere it fails a wx check naming the caller (a test or a debug
/// run sees the fault) and returns false, so that the caller can refuse instead of touching a window.
bool CheckWindowThread(const char* szWhere);
