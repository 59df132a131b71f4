// The program entry's work: the application title and the forms in their order (main window,
// wall display, data module, protocol window, configuration dialog, list window, running-time
// window). The main window's creation runs before the data module and the dialog exist.
#pragma once

void CreateProgram();
