#include "app/formprt.h"

TFormPrt* FormPrt = nullptr;

TFormPrt::TFormPrt(TComponent* AOwner) : TForm(AOwner) {
  SetCaption("Protokoll ...");
  SetPosition(poDefaultPosOnly);
  SetClientWidth(867);
  SetClientHeight(541);
  HSLBPrt = new TListBox(this);
  HSLBPrt->SetName("HSLBPrt");
  HSLBPrt->SetParent(this);
  HSLBPrt->SetAlign(alClient);
  HSLBPrt->Font().SetName("Courier New");
  HSLBPrt->Font().SetHeight(-11);
  HSLBPrt->SetItemHeight(14);
}

TFormPrt::~TFormPrt() {
  if (FormPrt == this) FormPrt = nullptr;
}
