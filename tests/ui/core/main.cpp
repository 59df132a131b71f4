// The user-interface core tests run on the shared headless rig.
#include "tests/support/ui_rig.h"

int main(int argc, char** argv) { return RunUiTests(argc, argv); }
