// The mini-HTML tests run on the shared headless rig (pinned font, fixed style).
#include "tests/support/ui_rig.h"

int main(int argc, char** argv) { return RunUiTests(argc, argv); }
