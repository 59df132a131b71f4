/*
 * Builds a borderless, stay-on-top, maximized form, first giving it the bounds of Over when there
 * is one.
 */
#include "platform/gui/full_screen_form.h"

TForm* CreateFullScreenForm(TComponent* Owner, const TCustomForm* Over) {
  auto* form = new TForm(Owner);
  if (Over != nullptr) form->SetBoundsRect(Over->BoundsRect());
  form->SetPosition(poDesigned);
  form->SetBorderStyle(bsNone);
  form->SetFormStyle(fsStayOnTop);
  form->SetWindowState(wsMaximized);
  return form;
}
