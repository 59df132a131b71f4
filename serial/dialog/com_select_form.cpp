/*
 * Lets the user replace an unusable port number by choosing from a list of available ports.
 * PromptForComPort builds the form, whose constructor fills the list, runs it modally and turns
 * the selected text back into a number. InstallComSelectDialog must be called before ports can
 * reach this dialog through their hook.
 */
#include "serial/dialog/com_select_form.h"

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/kernel/application.h"
#include "serial/com_port.h"
#include "serial/port_probe.h"

namespace {

TComSelectModalRunner gRunner;

// The form owns the label and frees it.
TLabel* NewLabel(TForm* form, const char* name, int left, int top, const char* caption) {
  auto* label = new TLabel(form);
  label->SetName(name);
  label->SetParent(form);
  label->SetLeft(left);
  label->SetTop(top);
  label->SetCaption(caption);
  return label;
}

// The modal result closes the dialog on a click, so the buttons need no handlers.
TButton* NewButton(TForm* form, const char* name, int left, const char* caption, TModalResult result) {
  auto* button = new TButton(form);
  button->SetName(name);
  button->SetParent(form);
  button->SetBounds(left, 95, 85, 27);
  button->SetCaption(caption);
  button->SetModalResult(result);
  return button;
}

}  // namespace

TComSelectForm::TComSelectForm(TComponent* AOwner) : TForm(AOwner) {
  SetName("ComSelectForm");
  SetCaption("Select Port");
  SetBorderStyle(bsDialog);
  SetBorderIcons(biSystemMenu);
  SetPosition(poScreenCenter);
  SetClientWidth(220);
  SetClientHeight(131);
  SetColor(clBtnFace);
  Font().SetName("MS Sans Serif");
  Font().SetHeight(-11);
  Font().SetColor(clBlack);

  Bevel1 = new TBevel(this);
  Bevel1->SetName("Bevel1");
  Bevel1->SetParent(this);
  Bevel1->SetBounds(8, 8, 201, 42);
  Label1 = NewLabel(this, "Label1", 18, 14, "The configured serial port is not valid.");
  Label2 = NewLabel(this, "Label2", 18, 30, "Please choose another port.");

  // Tab order: OK, Cancel, the list.
  OkBtn = NewButton(this, "OkBtn", 8, "OK", mrOk);
  OkBtn->SetDefault(true);
  AbortBtn = NewButton(this, "AbortBtn", 124, "Cancel", mrAbort);

  PortsComboBox = new TComboBox(this);
  PortsComboBox->SetName("PortsComboBox");
  PortsComboBox->SetParent(this);
  PortsComboBox->SetStyle(csDropDownList);
  PortsComboBox->SetBounds(8, 64, 201, PortsComboBox->Height());

  // Has to come last, because it fills PortsComboBox.
  FormCreate(this);
}

void TComSelectForm::FormCreate(TObject*) {
  for (uint16_t n = 1; n <= kMaxSelectablePort; ++n)
    if (IsPortAvailable(n)) PortsComboBox->Items().Add("COM" + std::to_string(n));
  PortsComboBox->SetItemIndex(0);
}

// Skips the three letters of "COM" that FormCreate put before the number; shorter text gives 0,
// which PromptForComPort treats as no choice.
uint16_t TComSelectForm::SelectedComNumber() const {
  const int index = PortsComboBox->ItemIndex();
  if (index < 0) return 0;
  const std::string& text = PortsComboBox->Items()[index];
  return text.size() > 3 ? static_cast<uint16_t>(std::atoi(text.c_str() + 3)) : 0;
}

// comNumber is written only on success, so the caller's value survives a cancel.
bool PromptForComPort(uint16_t& comNumber) {
  std::unique_ptr<TComSelectForm> form(new TComSelectForm(Application));
  const TModalResult result = gRunner ? gRunner(*form) : form->ShowModal();
  // Cancel gives mrAbort, but any result other than mrOk counts as cancelled.
  if (result != mrOk) return false;
  // With no port to choose, OK has nothing to hand back: as cancelled.
  const uint16_t chosen = form->SelectedComNumber();
  if (chosen == 0) return false;
  comNumber = chosen;
  return true;
}

// Returns the previous runner so that the caller can put it back afterwards.
TComSelectModalRunner SetComSelectModalRunner(TComSelectModalRunner runner) {
  TComSelectModalRunner previous = std::move(gRunner);
  gRunner = std::move(runner);
  return previous;
}

void InstallComSelectDialog() { ComPortPromptHook = PromptForComPort; }
