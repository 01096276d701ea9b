// The main window program's entry point.
#include "TorvikQuellbrook/shell/windows/CTorvikQuellbrookApp.h"

wxIMPLEMENT_APP(CTorvikQuellbrookApp);
