// The main window program's entry point.
#include "TorvikQuellbrook/shell/CTorvikQuellbrookApp.h"

wxIMPLEMENT_APP(CTorvikQuellbrookApp);
