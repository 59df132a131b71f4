// The program entry's work: the application title and the forms in their order (main window,
// wall display, data module, protocol window, configuration dialog, list window, running-time
// window). The main window's creation runs before the data module and the dialog exist. The
// setup goes to the data module (the program entry starts with the defaults).
#pragma once

#include "app/program_setup.h"

void CreateProgram(const TProgramSetup& Setup = {});
