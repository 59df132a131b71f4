// The program entry of the display server.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "app/components/help_kit.h"
#include "app/components/just_one.h"
#include "app/program.h"
#include "media/backends/media_backends.h"
#include "platform/kernel/application.h"
#include "platform/gui/gui_runtime.h"
#include "platform/media/capture_media_layer.h"
#include "serial/winsock/ser_socket.h"
#include "ui/dropdown/dropdown.h"
#include "ui/grid/data/grid_data.h"
#include "ui/grid/interact/grid_interaction.h"

int main(int argc, char** argv) {
  TGuiRuntime gui(argc, argv);
  // The program speaks German, Qt's own texts in its boxes and dialogs too.
  TGuiRuntime::LoadQtTranslations("de");
  PreviousInstance().CheckPrevious();
  HelpKitStart(Application->ExeName(), std::vector<std::string>(argv + 1, argv + argc));
  try {
    // Grids take the mouse, edit their cells in place and have their data features from the first
    // one on.
    RegisterGridInteractionWithGrid();
    RegisterGridDataWithGrid();
    // The grid's control look takes its header and footer looks from the drop-downs.
    RegisterDropDownAppearancesWithGrid();
    // Cameras find every road the camera library builds.
    RegisterMediaBackends();
    // The capture panel writes its files and records its sound through the media layer.
    RegisterCaptureMedia();
    CreateProgram();
    Application->Run();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "Quorvel Server: %s\n", Application->ExceptionMessage(e).c_str());
    StopDeviceSocket();
    HelpKitStop();
    return 1;
  }
  StopDeviceSocket();
  HelpKitStop();
  return 0;
}
