// A started program for the application tests: every form made as the program entry makes them,
// the start-up sequence run, and every outside effect (message boxes, browser, help viewer, file
// dialogs, the single-instance lock) recorded or kept inside the test's own temp directory. The
// program starts with setup_: its FTP server on ports of the system's choice, the datagram links
// on the program's own ports unless a test sets others before ProgramTest::SetUp.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/components/help_hook.h"
#include "app/components/just_one.h"
#include "app/dm.h"
#include "app/formcfg.h"
#include "app/formdisplay.h"
#include "app/formmain.h"
#include "app/program.h"
#include "media/backends/media_backends.h"
#include "platform/kernel/application.h"
#include "platform/gui/dialogs.h"
#include "platform/media/capture_media_layer.h"
#include "platform/os/shell.h"
#include "tests/support/loopback_peer.h"
#include "tests/support/pump.h"
#include "ui/grid/data/grid_data.h"
#include "ui/grid/interact/grid_interaction.h"

// A datagram port the system has just given out; never one of the program's own ports, which a
// program started by another test may hold.
inline std::uint16_t FreeProgramPort() {
  const TProgramSetup defaults;
  return FreeUdpPort({defaults.BinaryRxPort, defaults.BinaryTxPort, defaults.JsonPort, defaults.CosaRxPort,
                      defaults.CosaTxPort});
}

class ProgramTest : public ::testing::Test {
protected:
  std::filesystem::path dir_;
  std::unique_ptr<TPreviousInstance> instance_;
  std::vector<TMessageBoxRequest> boxes;
  std::vector<std::string> shellOpened;
  std::vector<std::string> helpShown;
  int helpClosed = 0;
  std::string pictureToChoose;
  // When the program's forms began to be made (its timers start from then on).
  SteadyClock::time_point created_;
  TProgramSetup setup_ = [] {
    TProgramSetup setup;
    setup.FtpDefaultPort = 0;
    setup.FtpDefaultDataPort = 0;
    return setup;
  }();

  void SetUp() override {
    // The program's grids have their mouse, editing and data features, as the program entry
    // registers them.
    RegisterGridInteractionWithGrid();
    RegisterGridDataWithGrid();
    const char* tmp = std::getenv("TMPDIR");
    dir_ = std::filesystem::path(tmp ? tmp : "/tmp") /
           (std::string("program_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    // The settings file of this test alone.
    ::setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
    instance_ = std::make_unique<TPreviousInstance>("QuorvelServer", dir_.string());
    TFormMain::InstanceGuard = instance_.get();
    SetMessageBoxHandler([this](const TMessageBoxRequest& r) {
      boxes.push_back(r);
      return IDOK;
    });
    SetShellOpenHandler([this](const std::string& target) {
      shellOpened.push_back(target);
      return true;
    });
    SetHelpViewer([this](const std::string& file, int context) {
      helpShown.push_back(file + "#" + std::to_string(context));
      return 0;
    });
    SetHelpCloser([this] { ++helpClosed; });
    SetOpenDialogHandler([this](TOpenDialog& d) {
      if (pictureToChoose.empty()) return false;
      d.SetFileName(pictureToChoose);
      return true;
    });
    created_ = SteadyClock::now();
    // As the program entry does: every camera road of the camera library.
    RegisterMediaBackends();
    RegisterCaptureMedia();
    CreateProgram(setup_);
  }

  // Runs the message loop until the start-up sequence is over.
  void Start() { ASSERT_TRUE(PumpUntil([] { return FormMain->TimerKeepFront->Enabled(); })); }

  void TearDown() override {
    Application->DestroyComponents();
    TFormMain::InstanceGuard = nullptr;
    SetMessageBoxHandler(nullptr);
    SetShellOpenHandler(nullptr);
    SetHelpViewer(nullptr);
    SetHelpCloser(nullptr);
    SetOpenDialogHandler(nullptr);
    instance_.reset();
  }
};
