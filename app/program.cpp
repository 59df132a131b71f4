#include "app/program.h"

#include "app/dm.h"
#include "app/formcfg.h"
#include "app/formdisplay.h"
#include "app/formlaufzeit.h"
#include "app/formliste.h"
#include "app/formmain.h"
#include "app/formprt.h"
#include "platform/kernel/application.h"
#include "platform/gui/forms.h"
#include "serial/dialog/com_select_form.h"
#include "serial/winsock/ser_socket.h"
#include "ui/style/xp_theme.h"

void CreateProgram(const TProgramSetup& Setup) {
  Application->Initialize();
  Application->SetTitle("Quorvel Server");
  InitThemeLibrary();  // the visual-styles binding lives from here to the program's end
  // A port without a number asks the user (the settings normally give every port one).
  InstallComSelectDialog();
  // The serial library's TCP device layer starts with the program (no port here uses it).
  StartDeviceSocket();
  CreateForm(FormMain);
  CreateForm(FormDisplay);
  CreateForm(DM, Setup);
  CreateForm(FormPrt);
  CreateForm(FormCfg);
  CreateForm(FormListe);
  CreateForm(FormLaufzeit);
}
