// The port selection dialog: asks the user for a serial port when a port with ComNumber 0 and
// PromptForPort set is opened. It lists the ports 1 to 50 that can be opened now or are merely
// in use elsewhere.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/gui/combobox.h"
#include "platform/gui/extctrls.h"
#include "platform/gui/forms.h"
#include "platform/gui/stdctrls.h"

constexpr uint16_t kMaxSelectablePort = 50;

class TComSelectForm : public TForm {
public:
  explicit TComSelectForm(TComponent* AOwner);

  TLabel* Label1;
  TLabel* Label2;
  TBevel* Bevel1;
  TComboBox* PortsComboBox;
  TButton* OkBtn;
  TButton* AbortBtn;

  // Fills the list with the available ports and selects the first.
  void FormCreate(TObject* Sender);
  // The number of the selected item ("COM12" gives 12); 0 when none is selected.
  uint16_t SelectedComNumber() const;
};

// Shows the dialog modally: true with the chosen number, false when the user cancelled or
// there was no port to choose.
bool PromptForComPort(uint16_t& comNumber);

// Runs the dialog in place of ShowModal (tests answer it); empty: ShowModal.
using TComSelectModalRunner = std::function<TModalResult(TComSelectForm& form)>;
TComSelectModalRunner SetComSelectModalRunner(TComSelectModalRunner runner);

// Makes ports ask through this dialog (sets the com port's prompt hook).
void InstallComSelectDialog();
