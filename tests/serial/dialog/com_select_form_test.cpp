// The port selection dialog over a fixture of pseudo-terminal ports: ports 1, 3 and 51 exist,
// port 3 is held open elsewhere, every other number names a missing device (so no test opens
// a real serial device).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/os/serial_device.h"
#include "serial/com_port.h"
#include "serial/dialog/com_select_form.h"
#include "serial/errors.h"
#include "serial/port_probe.h"
#include "tests/support/config_home.h"
#include "tests/support/pty_pair.h"
#include "tests/support/pump.h"

namespace {

class ComSelect : public ::testing::Test {
protected:
  // The order matters: the loop first points numbers 1 to 60 at missing paths, and the three
  // MapPort calls after it replace 1, 3 and 51. Going on to 60 covers numbers past the dialog's
  // limit of 50 as well. Port 3 must be held before a form is built, or a probe would find it
  // free.
  void SetUp() override {
    for (uint16_t n = 1; n <= 60; ++n) settings.MapPort(n, "/nonexistent/qv-test-port-" + std::to_string(n));
    settings.MapPort(1, port1.SlavePath());
    settings.MapPort(3, port3.SlavePath());
    settings.MapPort(51, port51.SlavePath());
    ASSERT_TRUE(holder.Open(port3.SlavePath()));
    InstallComSelectDialog();
  }
  // The runner, the hook and the two flags live outside the fixture object, so a value left by one
  // test would still be in force in the next.
  void TearDown() override {
    SetComSelectModalRunner(nullptr);
    ComPortPromptHook = nullptr;
    ProbeWithDispatcher = true;
    ShowPortsInUse = true;
  }

  // Builds a fresh form on each call, because the list has to reflect the flags as they are at
  // that moment.
  std::vector<std::string> Listed() {
    TComSelectForm form(nullptr);
    std::vector<std::string> items;
    for (int i = 0; i < form.PortsComboBox->Items().Count(); ++i) items.push_back(form.PortsComboBox->Items()[i]);
    return items;
  }

  // Members are destroyed in reverse order: the holder goes before the pseudo-terminals, and the
  // port mapping goes last.
  ScopedConfigHome settings;
  PtyPair port1, port3, port51;
  TSerialDevice holder;  // holds port 3 "in another program"
};

TEST_F(ComSelect, ListsPortsThatOpenOrAreInUseUpTo50) {
  struct Case {
    bool withDispatcher, inUse;
    std::vector<std::string> items;
  };
  // All four flag combinations: the way of probing must not change the list, while hiding ports in
  // use drops COM3 only. COM51 is missing from every row.
  const Case cases[] = {
      {true, true, {"COM1", "COM3"}},
      {false, true, {"COM1", "COM3"}},
      {true, false, {"COM1"}},
      {false, false, {"COM1"}},
  };
  for (const Case& k : cases) {
    ProbeWithDispatcher = k.withDispatcher;
    ShowPortsInUse = k.inUse;
    EXPECT_EQ(Listed(), k.items) << k.withDispatcher << k.inUse;
  }
  // The last row leaves both flags false. They are set back here because the form below needs COM3
  // as its second entry.
  ProbeWithDispatcher = true;
  ShowPortsInUse = true;
  EXPECT_FALSE(IsPortAvailable(0));
  EXPECT_TRUE(IsPortAvailable(51));  // it exists, the dialog just never asks beyond 50

  TComSelectForm form(nullptr);
  EXPECT_EQ(form.PortsComboBox->ItemIndex(), 0);
  EXPECT_EQ(form.SelectedComNumber(), 1);
  // Index 1 gives 3, not 2: the number comes from the chosen entry, not from its position in the
  // list.
  form.PortsComboBox->SetItemIndex(1);
  EXPECT_EQ(form.SelectedComNumber(), 3);
  EXPECT_EQ(form.Caption(), "Select Port");
  EXPECT_EQ(form.Label1->Caption(), "The configured serial port is not valid.");
  EXPECT_EQ(form.OkBtn->ModalResult(), mrOk);
  EXPECT_EQ(form.AbortBtn->ModalResult(), mrAbort);
  EXPECT_TRUE(form.OkBtn->Default());
}

TEST_F(ComSelect, OpeningWithoutANumberAsksAndTakesTheChoice) {
  std::vector<std::string> seen;
  // Stands in for the user while the dialog is modal: it notes the offered ports, picks the first
  // and clicks OK. The value it returns is what the caller sees as the dialog's answer.
  SetComSelectModalRunner([&](TComSelectForm& form) {
    for (int i = 0; i < form.PortsComboBox->Items().Count(); ++i) seen.push_back(form.PortsComboBox->Items()[i]);
    form.PortsComboBox->SetItemIndex(0);
    form.OkBtn->Click();
    return form.ModalResult();
  });
  TSerComPort port;
  port.SetAutoOpen(false);
  port.SetOpen(true);
  EXPECT_TRUE(port.Open());
  EXPECT_EQ(port.ComNumber(), 1);
  EXPECT_EQ(seen, (std::vector<std::string>{"COM1", "COM3"}));
  port.SetOpen(false);
}

TEST_F(ComSelect, CancelCloseBoxOrNothingToChooseLeaveThePortWithoutANumber) {
  struct Case {
    const char* name;
    bool emptyList;
    // Plays the user and returns the modal result; the close box case answers without touching a
    // button.
    std::function<TModalResult(TComSelectForm&)> answer;
  };
  const Case cases[] = {
      {"cancel", false,
       [](TComSelectForm& f) {
         f.AbortBtn->Click();
         return f.ModalResult();
       }},
      {"close box", false, [](TComSelectForm&) { return mrCancel; }},
      {"OK on an empty list", true,
       [](TComSelectForm& f) {
         f.OkBtn->Click();
         return f.ModalResult();
       }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // With port 1 remapped to a missing device and the busy port 3 hidden, nothing is left to
    // list. Neither change is undone inside the loop, so this case has to stay last.
    if (k.emptyList) {
      settings.MapPort(1, "/nonexistent/qv-test-port-1");
      ShowPortsInUse = false;
    }
    SetComSelectModalRunner(k.answer);
    TSerComPort port;
    port.SetAutoOpen(false);
    // OK alone is not enough: without a selected entry it ends in the same exception as a cancel,
    // and the number stays 0.
    EXPECT_THROW(port.SetOpen(true), ENoPortSelected);
    EXPECT_FALSE(port.Open());
    EXPECT_EQ(port.ComNumber(), 0);
  }
}

}  // namespace
