/*
 * Shows a time panel in a borderless window that stays on top, with the window's own background
 * left out. The constructor builds the controls and connects the events. Showing the window takes
 * its place and height from FormCfg, and mouse movement writes them back there. A resize only
 * starts a timer, whose tick fixes the proportions and fits the font. A double click or one of
 * three function keys brings the main window forward.
 */
#include "app/formlaufzeit.h"

#include "app/formcfg.h"
#include "app/formdisplay.h"
#include "app/formmain.h"
#include "app/text_fitting.h"
#include "platform/gui/color_key.h"

TFormLaufzeit* FormLaufzeit = nullptr;

TFormLaufzeit::TFormLaufzeit(TComponent* AOwner) : TForm(AOwner) {
  SetCaption("Laufzeit");
  SetColor(clBlack);
  // Stands over the wall's picture: its text is smoothed like the wall's.
  SetTextRendering(TTextRendering::trGreyscale);
  SetFormStyle(fsStayOnTop);
  // The form sees keys before the focused control does, so FormKeyDown works wherever the focus
  // is.
  SetKeyPreview(true);
  Constraints().SetMinWidth(70);
  Constraints().SetMinHeight(40);
  SetBounds(0, 0, 298, 214);
  PnLaufzeit = new TPanel(this);
  PnLaufzeit->SetName("PnLaufzeit");
  PnLaufzeit->SetParent(this);
  PnLaufzeit->SetBevelOuter(bvNone);
  PnLaufzeit->SetCaption("");
  // The panel takes the form's black and is therefore left out together with it; the navy value
  // panel remains visible.
  PnLaufzeit->SetParentColor(true);
  PnLaufzeit->SetBounds(0, 0, 298, 214);
  ImLaufzeit = new TImage(this);
  ImLaufzeit->SetName("ImLaufzeit");
  ImLaufzeit->SetParent(PnLaufzeit);
  ImLaufzeit->SetBounds(0, 0, 32, 32);
  ImLaufzeit->SetTransparent(true);
  ImLaufzeit->SetAutoSize(true);
  PnLaufzeitWert = new TPanel(this);
  PnLaufzeitWert->SetName("PnLaufzeitWert");
  PnLaufzeitWert->SetParent(PnLaufzeit);
  PnLaufzeitWert->SetBounds(4, 6, 289, 199);
  PnLaufzeitWert->SetAlignment(taRightJustify);
  PnLaufzeitWert->SetBevelInner(bvLowered);
  PnLaufzeitWert->SetBevelWidth(2);
  PnLaufzeitWert->SetBorderWidth(2);
  PnLaufzeitWert->SetBorderStyle(bsSingle);
  PnLaufzeitWert->SetCaption("00:00:00,00 ");
  PnLaufzeitWert->SetColor(clNavy);
  PnLaufzeitWert->Font().SetName("Arial");
  PnLaufzeitWert->Font().SetStyle(fsBold);
  PnLaufzeitWert->Font().SetColor(clCream);
  TimerResize = new TTimer(this);
  TimerResize->SetName("TimerResize");
  TimerResize->SetEnabled(false);
  TimerResize->SetInterval(33);
  TimerResize->OnTimer = [this](TObject* s) { TimerResizeTimer(s); };
  OnResize = [this](TObject* s) { FormResize(s); };
  OnShow = [this](TObject* s) { FormShow(s); };
  // The panels cover the window: what happens over them counts as over the window.
  for (TControl* c : std::initializer_list<TControl*>{this, PnLaufzeit, PnLaufzeitWert, ImLaufzeit}) {
    c->OnMouseMove = [this](TObject* s, TShiftState sh, int x, int y) { FormMouseMove(s, sh, x, y); };
    // The form is skipped here because its own double click is connected below.
    if (c != this) c->OnDblClick = [this](TObject* s) { FormDblClick(s); };
  }
  OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
  OnDblClick = [this](TObject* s) { FormDblClick(s); };
  OnKeyDown = [this](TObject* s, std::uint16_t& k, TShiftState sh) { FormKeyDown(s, k, sh); };
  FormCreate(this);
}

TFormLaufzeit::~TFormLaufzeit() {
  // Clears the global pointer only if it refers to this window, so destroying another instance
  // leaves it valid.
  if (FormLaufzeit == this) FormLaufzeit = nullptr;
}

void TFormLaufzeit::FormCreate(TObject*) {
  SetBorderStyle(bsNone);
  // Only the time panel shows: the window's black parts are left out.
  SetColorKey(this, true, Color());
}

void TFormLaufzeit::FormShow(TObject*) {
  if (FormCfg != nullptr) {
    SetLeft(FormCfg->UDLaufzeitX->Position());
    SetTop(FormCfg->UDLaufzeitY->Position());
    // Only the height is restored; the width follows from it in TimerResizeTimer.
    SetHeight(FormCfg->UDLaufzeitHeight->Position());
  }
  for (TControl* c : std::initializer_list<TControl*>{this, PnLaufzeit, PnLaufzeitWert}) c->SetDoubleBuffered(true);
}

// Leaves the work to the timer, so several size changes within its 33 ms are handled by one tick.
void TFormLaufzeit::FormResize(TObject*) { TimerResize->SetEnabled(true); }

void TFormLaufzeit::FormMouseMove(TObject*, TShiftState, int, int) {
  if (FormCfg == nullptr) return;
  // Written on every movement, with or without a button held, so the settings follow the window
  // after it has been dragged.
  FormCfg->UDLaufzeitX->SetPosition(Left());
  FormCfg->UDLaufzeitY->SetPosition(Top());
  FormCfg->UDLaufzeitHeight->SetPosition(Height());
}

void TFormLaufzeit::TimerResizeTimer(TObject*) {
  // The height leads: 100 pixels high gives 300 wide.
  SetWidth(3 * Height());
  PnLaufzeit->SetBounds(PnLaufzeit->Left(), PnLaufzeit->Top(), ClientWidth(), ClientHeight());
  PnLaufzeitWert->SetHeight(PnLaufzeit->Height() - 15);
  PnLaufzeitWert->SetWidth(PnLaufzeit->Width() - 9);
  // A full time is measured, so the font size does not depend on what was showing.
  PnLaufzeitWert->SetCaption("00:00:00,00");
  TFont& font = PnLaufzeitWert->Font();
  font.SetSize(FontSizeForHeight(font, PnLaufzeitWert->Height(), PnLaufzeitWert->Caption()));
  font.SetSize(FontSizeForWidth(font, PnLaufzeitWert->Width(), PnLaufzeitWert->Caption()));
  PnLaufzeit->SetBounds(0, 0, PnLaufzeit->Width(), PnLaufzeit->Height());
  // Switched off last, because SetWidth above can raise another resize that switches the timer on
  // again; switched off first, it could keep ticking.
  TimerResize->SetEnabled(false);
  UpdateColorKey(this);
}

void TFormLaufzeit::FormClose(TObject*, TCloseAction&) {}

void TFormLaufzeit::FormDblClick(TObject*) {
  // A display window that stays on top could cover the main window, so it goes back to normal
  // first.
  if (FormDisplay != nullptr && FormDisplay->FormStyle() != fsNormal) FormDisplay->SetFormStyle(fsNormal);
  if (FormMain != nullptr) {
    FormMain->Show();
    FormMain->BringToFront();
    FormMain->Repaint();
  }
}

void TFormLaufzeit::FormKeyDown(TObject* Sender, std::uint16_t& Key, TShiftState) {
  if (Key == VK_F10 || Key == VK_F11 || Key == VK_F12) {
    FormDblClick(Sender);
    // A key of 0 counts as handled, which keeps F10 from also activating the menu.
    Key = 0;
  }
}
