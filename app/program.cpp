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

void CreateProgram() {
  Application->Initialize();
  Application->SetTitle("Quorvel Server");
  CreateForm(FormMain);
  CreateForm(FormDisplay);
  CreateForm(DM);
  CreateForm(FormPrt);
  CreateForm(FormCfg);
  CreateForm(FormListe);
  CreateForm(FormLaufzeit);
}
