/*
 * Applies the configuration dialog's settings to the wall display and the running-time window as
 * soon as a control changes, without waiting for the dialog to close. The change handlers read the
 * up-down controls and check boxes and set the target form directly; they do nothing while that
 * form does not exist. The tree on the dialog picks the page through ShowTab, whose own tabs stay
 * hidden. The popup mode is not stored separately: it is read from and written to three radio
 * buttons.
 */
#include "app/formcfg.h"

#include <string>

#include "app/components/crypter_pc1.h"
#include "app/components/udp_morv.h"
#include "app/dm.h"
#include "app/formdisplay.h"
#include "app/formlaufzeit.h"
#include "ui/controls/smooth_label.h"
#include "platform/base/swallow.h"

TFormCfg* FormCfg = nullptr;

namespace {

std::string PortsText(const TUDPMorv* socket) {
  return "Rx: " + std::to_string(socket->RxPort()) + ", Tx: " + std::to_string(socket->TxPort());
}

}  // namespace

// Character i gives the weight of column i; index 0 is unused and stays 0. A digit counts as its
// value, so "0" gives weight 0, any other character counts as 1, and columns past the end of the
// text get 5. "37x" gives 3, 7 and 1 for columns 1 to 3 and 5 for columns 4 to 12.
std::array<double, 13> ColumnWeightsFromText(const std::string& Text) {
  std::array<double, 13> weights{};
  for (std::size_t i = 1; i <= 12; ++i) {
    if (Text.size() < i) {
      weights[i] = 5.0;
    } else {
      const char c = Text[i - 1];
      weights[i] = c >= '0' && c <= '9' ? c - '0' : 1;
    }
  }
  return weights;
}

// Clears the global only when it points to this instance, so destroying another dialog leaves the
// current one reachable. Other code tests FormCfg for null before using it.
TFormCfg::~TFormCfg() {
  if (FormCfg == this) FormCfg = nullptr;
}

// ---- handlers

void TFormCfg::FormCreate(TObject*) {
  // The width of the first monitor, or of the whole screen if no monitor is listed, is kept in the
  // button's tag; SBMoveScreenXClick later takes it as the new X position.
  const int width = Screen->MonitorCount() > 0 ? Screen->Monitors(0).Width : Screen->Width();
  SBMoveScreenX->SetTag(width);
  SBMoveScreenX->SetCaption("X +" + std::to_string(width));
}

void TFormCfg::FormShow(TObject*) {
  ShowTab(0);
  if (DM != nullptr) {
    if (DM->UDPMorvBin != nullptr) LbUdpBinary->SetCaption(PortsText(DM->UDPMorvBin));
    if (DM->UDPJson != nullptr) LbUdpJSON->SetCaption(PortsText(DM->UDPJson));
  }
  TVConfig->SetSelected(TVConfig->Items().GetFirstNode());
  // The dialog may not be able to take the focus yet; a failure here must not stop it from being
  // shown.
  Swallow("configuration dialog: focus", [&] { if (TVConfig->CanFocus()) TVConfig->SetFocus(); });
}

void TFormCfg::FormResize(TObject*) {
  BBOk->SetLeft(ClientWidth() - BBOk->Width() - 15);
  // Stretches the field to 10 pixels before the page's right edge: a page 400 wide with the field
  // at 120 gives 270. A page too narrow for that leaves the width as it was.
  const int width = TS6->ClientWidth() - EdIPCamURL->Left() - 10;
  if (width > 0) EdIPCamURL->SetWidth(width);
}

void TFormCfg::FormClose(TObject*, TCloseAction&) {}

// Hides every tab so that the tree is the way to change pages, then activates the wanted one. An
// index out of range falls back to page 0.
void TFormCfg::ShowTab(int Index) {
  Swallow("configuration dialog: page", [&] {
    for (int i = 0; i < PCConfig->PageCount(); ++i) PCConfig->Pages(i)->SetTabVisible(false);
    if (Index < 0 || Index >= PCConfig->PageCount()) Index = 0;
    PCConfig->SetActivePageIndex(Index);
  });
}

void TFormCfg::TVConfigChange(TObject*, TTreeNode* Node) {
  // The node's position in the whole tree is used as the page number, so the order of the nodes
  // must match the order of the pages. Adding or moving one means doing the same to the other.
  if (Node != nullptr) ShowTab(Node->AbsoluteIndex());
}

void TFormCfg::SBMoveScreenXClick(TObject*) { UDX0->SetPosition(static_cast<int>(SBMoveScreenX->Tag())); }

void TFormCfg::EdX0Change(TObject*) {
  if (FormDisplay != nullptr) FormDisplay->SetLeft(UDX0->Position());
}

void TFormCfg::EdY0Change(TObject*) {
  if (FormDisplay != nullptr) FormDisplay->SetTop(UDY0->Position());
}

void TFormCfg::EdXChange(TObject*) {
  if (FormDisplay != nullptr) FormDisplay->SetWidth(UDX->Position());
}

void TFormCfg::EdYChange(TObject*) {
  if (FormDisplay != nullptr) FormDisplay->SetHeight(UDY->Position());
}

void TFormCfg::SetBlackscreenColor(TObject* Sender) {
  auto* swatch = dynamic_cast<TControl*>(Sender);
  if (swatch == nullptr || FormDisplay == nullptr) return;
  FormDisplay->PnEmpty->SetColor(swatch->Color());
  // A hidden display gets the colour but keeps its page; a visible one switches to the empty page
  // so that the colour can be seen at once.
  if (FormDisplay->Visible()) FormDisplay->PCDisplay->SetActivePageIndex(dpEmpty);
}

void TFormCfg::CBShowFrameClick(TObject*) {
  if (FormDisplay == nullptr) return;
  // Changing the border style alters the room left for the contents, so the client size is noted
  // first and put back afterwards; the frame then grows outwards instead of shrinking the picture.
  const int width = FormDisplay->ClientWidth();
  const int height = FormDisplay->ClientHeight();
  FormDisplay->SetBorderStyle(CBShowFrame->Checked() ? bsSizeable : bsNone);
  FormDisplay->SetClientWidth(width);
  FormDisplay->SetClientHeight(height);
  FormDisplay->ResizeContents();
}

void TFormCfg::CLHeaderColorChange(TObject*) { EdHeaderColor->Font().SetColor(CLBHeader->Selected()); }

void TFormCfg::CLBDelimiterChange(TObject*) { PnDelimiterColor->SetColor(CLBDelimiter->Selected()); }

void TFormCfg::CLBContentsChange(TObject*) { EdContentsColor->Font().SetColor(CLBContents->Selected()); }

// The sender's tag picks the target: 0 the header's text, 1 to 7 the text of that column, 91 the
// background of column 1, 99 the header panel. A box with tag 3 colours EdCP[3].
void TFormCfg::CLQuadHeaderChange(TObject* Sender) {
  if (auto* box = dynamic_cast<TColorBox*>(Sender)) {
    const TColor color = box->Selected();
    const auto tag = box->Tag();
    if (tag == 0)
      EdQHeaderC->Font().SetColor(color);
    else if (tag >= 1 && tag <= 7)
      EdCP[static_cast<std::size_t>(tag)]->Font().SetColor(color);
    else if (tag == 91)
      EdCP[1]->SetColor(color);
    else if (tag == 99)
      PnQuadHeader->SetColor(color);
  }
  // Runs for any sender, even null, so a call without a colour box just copies the present colours
  // from the EdCP fields to the EdP fields.
  for (std::size_t f = 1; f <= 7; ++f) EdP[f]->Font().SetColor(EdCP[f]->Font().Color());
  EdP[1]->SetColor(EdCP[1]->Color());
  EdQHeader->Font().SetColor(EdQHeaderC->Font().Color());
}

void TFormCfg::CBShowFormLaufzeitFrameClick(TObject*) {
  if (FormLaufzeit == nullptr) return;
  FormLaufzeit->SetBorderStyle(CBShowFormLaufzeitFrame->Checked() ? bsSizeable : bsNone);
  // Calls the resize handler by hand so that the contents are fitted to the changed frame even if
  // the window's size stays the same.
  if (FormLaufzeit->OnResize) FormLaufzeit->OnResize(FormLaufzeit);
}

void TFormCfg::EdLaufzeitXChange(TObject*) {
  if (FormLaufzeit != nullptr) FormLaufzeit->SetLeft(UDLaufzeitX->Position());
}

void TFormCfg::EdLaufzeitYChange(TObject*) {
  if (FormLaufzeit != nullptr) FormLaufzeit->SetTop(UDLaufzeitY->Position());
}

void TFormCfg::EdLaufzeitHeightChange(TObject*) {
  if (FormLaufzeit != nullptr) FormLaufzeit->SetHeight(UDLaufzeitHeight->Position());
}

void TFormCfg::UDOpacityClick(TObject*, TUDBtnType) {
  const auto opacity = static_cast<std::uint8_t>(UDOpacity->Position());
  for (TFormDisplay* d : {FormDisplay, FormControlMonitor}) {
    if (d == nullptr) continue;
    // Both ends of the fill get the same opacity, so the overlay is even, and both displays are
    // set so that they match.
    d->QvSmooLb->Fill().SetOpacity(opacity);
    d->QvSmooLb->Fill().SetOpacityTo(opacity);
  }
}

// Mode 0 is also the answer when no button is checked.
int TFormCfg::PopupMode() const {
  if (RBPermanentEin->Checked()) return 1;
  if (RBAuto->Checked()) return 2;
  return 0;
}

// An unknown mode leaves the buttons as they are. The numbers must agree with those PopupMode
// returns.
void TFormCfg::SetPopupMode(int Mode) {
  switch (Mode) {
    case 0: RBPermanentAus->SetChecked(true); break;
    case 1: RBPermanentEin->SetChecked(true); break;
    case 2: RBAuto->SetChecked(true); break;
    default: break;
  }
}
