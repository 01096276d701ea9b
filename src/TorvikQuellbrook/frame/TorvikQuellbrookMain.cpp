// The main window program's entry point.
#include "TorvikQuellbrook/frame/CTorvikQuellbrookApp.h"

wxIMPLEMENT_APP(CTorvikQuellbrookApp);
