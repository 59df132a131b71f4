// Building the configuration dialog: its pages and their controls.
#include "app/formcfg.h"
#include "app/button_glyphs.h"

#include <string>

#include "app/components/crypter_pc1.h"
#include "app/components/udp_morv.h"
#include "app/dm.h"
#include "app/form_def.h"
#include "app/formdisplay.h"
#include "app/formlaufzeit.h"
#include "ui/controls/smooth_label.h"

namespace {

// Stored texts must stay readable by the settings store.
constexpr int kStoredTextLength = 254;

using formdef::Make;

// Passes an empty name to Make, so any number of labels can be built without inventing a name for
// each. A label that the program has to reach later is made directly with a name instead, as
// LbImageSize is.
TLabel* NoteLabel(TFormCfg* form, TWinControl* parent, const std::string& text, int left, int top, bool bold = false) {
  TLabel* label = Make<TLabel>(form, parent, "");
  label->SetCaption(text);
  label->SetLeft(left);
  label->SetTop(top);
  if (bold) label->Font().SetStyle(fsBold);
  return label;
}

// The height is always 21, so callers give only the place and the width. A caller that needs
// another height sets it afterwards, as the EdP samples do.
TEdit* Edit(TFormCfg* form, TWinControl* parent, const std::string& name, int left, int top, int width) {
  TEdit* edit = Make<TEdit>(form, parent, name);
  edit->SetBounds(left, top, width, 21);
  return edit;
}

// Pairs the arrows with the edit that shows their number. The limits come before the position,
// because a start value such as 560 has to be judged against the range of this control and not
// against a default one. The edit is associated before the position is set, so that the start
// value appears in it. No bounds are given here, so the placement follows from the association,
// and the edit must already have its own.
TUpDown* UpDown(TFormCfg* form, TWinControl* parent, const std::string& name, TEdit* buddy, int min, int max,
                int position, int increment = 1) {
  TUpDown* updown = Make<TUpDown>(form, parent, name);
  updown->SetMin(min);
  updown->SetMax(max);
  updown->SetIncrement(increment);
  updown->SetAssociate(buddy);
  updown->SetPosition(position);
  return updown;
}

TCheckBox* Check(TFormCfg* form, TWinControl* parent, const std::string& name, const std::string& caption, int left,
                 int top, int width = 320) {
  TCheckBox* box = Make<TCheckBox>(form, parent, name);
  box->SetBounds(left, top, width, 17);
  box->SetCaption(caption);
  return box;
}

// The returned group serves as the parent of its controls, whose coordinates then count from the
// corner of the group and not of the page.
TGroupBox* Group(TFormCfg* form, TWinControl* parent, const std::string& name, const std::string& caption, int left,
                 int top, int width, int height) {
  TGroupBox* group = Make<TGroupBox>(form, parent, name);
  group->SetBounds(left, top, width, height);
  group->SetCaption(caption);
  return group;
}

// The style is set before the colour, so the list is complete when the colour is selected.
// cbCustomColor adds the entry for mixed colours at the top, which the note on the four-panel page
// refers to. The tag matters where several boxes share one handler; elsewhere it stays 0.
TColorBox* ColorBox(TFormCfg* form, TWinControl* parent, const std::string& name, int left, int top, TColor color,
                    int tag = 0) {
  TColorBox* box = Make<TColorBox>(form, parent, name);
  box->SetColorStyle(cbStandardColors | cbExtendedColors | cbCustomColor | cbPrettyNames);
  box->SetBounds(left, top, 170, 22);
  box->SetSelected(color);
  box->SetTag(tag);
  return box;
}

// A read-only sample on black whose font shows a colour.
TEdit* Sample(TFormCfg* form, TWinControl* parent, const std::string& name, const std::string& text, int left,
              int top, int width = 140) {
  TEdit* edit = Edit(form, parent, name, left, top, width);
  edit->SetText(text);
  // Read-only and out of the tab order, because the field only demonstrates a colour and is no
  // input.
  edit->SetReadOnly(true);
  edit->SetTabStop(false);
  edit->SetColor(clBlack);
  // White is just the start value. The page builder or a colour handler puts the chosen colour
  // over it.
  edit->Font().SetColor(clWhite);
  return edit;
}

// csDropDownList restricts the operator to the listed entries. Nothing is selected here, so the
// box shows no choice until other code sets one. The item list may be empty when the caller fills
// it afterwards, as for the serial ports.
TComboBox* Combo(TFormCfg* form, TWinControl* parent, const std::string& name, int left, int top, int width,
                 std::initializer_list<std::string> items) {
  TComboBox* box = Make<TComboBox>(form, parent, name);
  box->SetStyle(csDropDownList);
  box->SetBounds(left, top, width, 21);
  for (const auto& item : items) box->Items().Add(item);
  return box;
}

// Expects an empty list. "keine" takes index 0, so the index of each other entry equals its port
// number: "COM 3" is at index 3 and "COM 99" at index 99. An entry put in front or left out would
// break that match.
void AddComPorts(TComboBox* box) {
  box->Items().Add("keine");
  for (int n = 1; n <= 99; ++n) box->Items().Add("COM " + std::to_string(n));
  box->SetDropDownCount(16);
}

}  // namespace

// The order matters: first the button bar, the tree and the empty sheets, then the page builders,
// which need their sheet as a parent, then the form's events. FormCreate is called last but one,
// when every control exists and can be used, and finally the first page is made active.
TFormCfg::TFormCfg(TComponent* AOwner) : TForm(AOwner) {
  SetCaption("Konfiguration");
  Constraints().SetMinWidth(490);
  Constraints().SetMinHeight(340);
  SetBounds(0, 0, 490, 499);

  PnAbortOk = Make<TPanel>(this, this, "PnAbortOk");
  PnAbortOk->SetHeight(41);
  PnAbortOk->SetAlign(alBottom);
  PnAbortOk->SetCaption("");
  BBAbort = Make<TButton>(this, PnAbortOk, "BBAbort");
  BBAbort->SetBounds(10, 8, 90, 25);
  BBAbort->SetCaption("Abbrechen");
  // Cancel ties the button to Esc and the modal result closes the dialog with mrCancel. BBOk does
  // the same with Enter and mrOk, which tells the caller whether to apply the settings.
  BBAbort->SetCancel(true);
  BBAbort->SetModalResult(mrCancel);
  BBOk = Make<TButton>(this, PnAbortOk, "BBOk");
  // Placed from the right edge of the bar: 90 for the button and 15 for the margin. The bar must
  // therefore be aligned to the form before its client width is read.
  BBOk->SetBounds(PnAbortOk->ClientWidth() - 90 - 15, 8, 90, 25);
  BBOk->SetCaption("OK");
  BBOk->SetDefault(true);
  BBOk->SetModalResult(mrOk);

  TVConfig = Make<TTreeView>(this, this, "TVConfig");
  TVConfig->SetAlign(alLeft);
  TVConfig->SetWidth(110);
  TVConfig->SetReadOnly(true);
  TVConfig->SetShowLines(false);
  // The nodes stand in the same order as the sheets TS0 to TS6, so that a node's index is also its
  // page: "Netzwerk" is the third node and belongs to TS2. A new page needs its entry at the same
  // place in both lists.
  for (const char* node : {"LED-Screen", "Zeitanzeige", "Netzwerk", "COSA direkt", "Textanzeige", "4er Panel",
                           "LiveCam"})
    TVConfig->Items().Add(node);

  PCConfig = Make<TPageControl>(this, this, "PCConfig");
  PCConfig->SetAlign(alClient);
  PCConfig->SetStyle(tsFlatButtons);
  // Holds the addresses of the member pointers, so that the loop can fill the fields themselves.
  // The list must have exactly PageCount entries: one too many does not compile, while a larger
  // PageCount without a new entry leaves a null address that the loop would write through.
  TTabSheet** sheets[PageCount] = {&TS0, &TS1, &TS2, &TS3, &TS4, &TS5, &TS6};
  // Each sheet is owned by the form and joins the page control before its tab is hidden. With the
  // tabs hidden, the tree is the way to change pages.
  for (int i = 0; i < PageCount; ++i) {
    *sheets[i] = new TTabSheet(this);
    (*sheets[i])->SetName("TS" + std::to_string(i));
    (*sheets[i])->SetPageControl(PCConfig);
    (*sheets[i])->SetTabVisible(false);
  }

  BuildLedScreenPage();
  BuildRunningTimePage();
  BuildNetworkPage();
  BuildCosaPage();
  BuildTextTablePage();
  BuildQuadPanelPage();
  BuildCameraPage();

  // Connected only after the nodes and pages are built, so adding nodes cannot reach
  // TVConfigChange while controls are still missing.
  TVConfig->OnChange = [this](TObject* s, TTreeNode* n) { TVConfigChange(s, n); };
  OnShow = [this](TObject* s) { FormShow(s); };
  OnResize = [this](TObject* s) { FormResize(s); };
  OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
  FormCreate(this);
  PCConfig->SetActivePageIndex(0);
}

// Builds the page for the wall. Its change handlers act on the wall at once, so they are connected
// at the very end: the start values written by UpDown must not move or resize it.
void TFormCfg::BuildLedScreenPage() {
  TTabSheet* page = TS0;
  NoteLabel(this, page, "LED- Bildschirm", 8, 8, true);
  LbImageSize = Make<TLabel>(this, page, "LbImageSize");
  LbImageSize->SetBounds(140, 8, 100, 13);
  LbImageSize->SetCaption("256 x 160 Pixel");

  NoteLabel(this, page, "Xo", 8, 40);
  EdX0 = Edit(this, page, "EdX0", 30, 36, 50);
  // Negative values are allowed because a screen to the left of or above the main one has negative
  // desktop coordinates.
  UDX0 = UpDown(this, page, "UDX0", EdX0, -6000, 6000, 0);
  NoteLabel(this, page, "Yo", 110, 40);
  EdY0 = Edit(this, page, "EdY0", 132, 36, 50);
  UDY0 = UpDown(this, page, "UDY0", EdY0, -200, 700, 0);
  SBMoveScreenX = Make<TSpeedButton>(this, page, "SBMoveScreenX");
  SBMoveScreenX->SetBounds(214, 35, 80, 23);
  SBMoveScreenX->SetCaption("X +");
  SetButtonGlyph(SBMoveScreenX, TButtonGlyph::SecondScreen);
  SBMoveScreenX->SetHint("Display auf den zweiten Bildschirm schieben");
  SBMoveScreenX->SetShowHint(true);

  NoteLabel(this, page, "X:", 8, 72);
  EdX = Edit(this, page, "EdX", 30, 68, 50);
  UDX = UpDown(this, page, "UDX", EdX, 0, 2048, 560);
  NoteLabel(this, page, "Y:", 110, 72);
  EdY = Edit(this, page, "EdY", 132, 68, 50);
  UDY = UpDown(this, page, "UDY", EdY, 0, 2000, 315);

  CBShowFrame = Check(this, page, "CBShowFrame", "Display- Rahmen (Form) anzeigen", 8, 102);

  NoteLabel(this, page, "Farbe der gel\xF6schten Anzeige (zum Testen der LED- Wand):", 8, 132);
  const TColor swatches[] = {clBlack,  clRed,  clLime,   clBlue,    clMaroon, clGreen,      clNavy,
                             clOlive,  clPurple, clTeal, clGray,    clSilver, clYellow,     clFuchsia,
                             clAqua,   clWhite,  clMoneyGreen, clSkyBlue, clCream};
  // Panel names and ColorSwatches count from 1, the colour table from 0: Panel1 takes swatches[0],
  // black, and Panel19 takes swatches[18], cream. Slot 0 of ColorSwatches stays null, so loops
  // over it must start at 1. A pitch of 18 with a width of 17 leaves one pixel between neighbours;
  // the last panel starts at 8 + 18 * 18 = 332.
  for (int i = 1; i <= 19; ++i) {
    TPanel* swatch = Make<TPanel>(this, page, "Panel" + std::to_string(i));
    swatch->SetBounds(8 + (i - 1) * 18, 150, 17, 17);
    swatch->SetCaption("");
    swatch->SetBevelOuter(bvLowered);
    swatch->SetColor(swatches[i - 1]);
    swatch->SetCursor(crHandPoint);
    // All swatches share one handler, which can tell them apart only by the sender passed on here.
    swatch->OnClick = [this](TObject* s) { SetBlackscreenColor(s); };
    ColorSwatches[static_cast<std::size_t>(i)] = swatch;
  }

  // The literal is split after \xDF because a hex escape takes in every hex digit that follows:
  // joined to the "e" it would be read as one number too large for a character. Other captions are
  // split before "b" for the same reason. The umlauts are single bytes, not UTF-8.
  CBDistributeTextLines = Check(this, page, "CBDistributeTextLines",
                                "Textzeilen je nach Gr\xF6\xDF" "e des Fensters verteilen", 8, 182);
  // Checked and disabled: the operator sees the state but cannot change it.
  CBDistributeTextLines->SetChecked(true);
  CBDistributeTextLines->SetEnabled(false);

  NoteLabel(this, page, "Farbe Startuhr:", 8, 216);
  ColBClock = ColorBox(this, page, "ColBClock", 110, 212, clYellow);
  NoteLabel(this, page, "Starttext:", 8, 248);
  ColBClockText = ColorBox(this, page, "ColBClockText", 110, 244, clSkyBlue);
  ColBClockText->SetEnabled(false);

  SBMoveScreenX->OnClick = [this](TObject* s) { SBMoveScreenXClick(s); };
  EdX0->OnChange = [this](TObject* s) { EdX0Change(s); };
  EdY0->OnChange = [this](TObject* s) { EdY0Change(s); };
  EdX->OnChange = [this](TObject* s) { EdXChange(s); };
  EdY->OnChange = [this](TObject* s) { EdYChange(s); };
  CBShowFrame->OnClick = [this](TObject* s) { CBShowFrameClick(s); };
}

// Builds the page for the running time: output to a serial scoreboard, input from a serial timer,
// the time bar and the separate window. The two serial parts have their own port lists, so each
// port is chosen independently.
void TFormCfg::BuildRunningTimePage() {
  TTabSheet* page = TS1;
  NoteLabel(this, page, "Zus\xE4tzliche Ansteuerung einer seriellen Anzeigetafel", 8, 8, true);
  NoteLabel(this, page, "Typ:", 8, 32);
  CBScoreboardType =
      Combo(this, page, "CBScoreboardType", 90, 28, 200, {"kein serielles Scoreboard", "Favero 19200,8,odd,1"});
  NoteLabel(this, page, "Schnittstelle:", 8, 58);
  // Created with an empty list, which AddComPorts then fills; the second port box below is handled
  // alike.
  CBSerial = Combo(this, page, "CBSerial", 90, 54, 100, {});
  AddComPorts(CBSerial);

  NoteLabel(this, page, "Zeit lesen von serieller Schnittstelle", 8, 86, true);
  NoteLabel(this, page, "Typ:", 8, 110);
  CBSerZeitProtocol = Combo(this, page, "CBSerZeitProtocol", 90, 106, 200,
                            {"keine serielles Scoreboard", "Omega UNT 9600,7,e,1", "Timetronics 9600,8,n,1"});
  NoteLabel(this, page, "Schnittstelle:", 8, 136);
  CBSERZeitInterface = Combo(this, page, "CBSERZeitInterface", 90, 132, 100, {});
  AddComPorts(CBSERZeitInterface);
  NoteLabel(this, page, "Die Zeit kommt auch \xFC" "ber das JSON- Feld \"TIMESTR\".", 8, 160);

  GBZeitleiste = Group(this, page, "GBZeitleiste", "Darstellung Zeitleiste", 8, 182, 350, 92);
  // The three radio buttons share GBZeitleiste as their parent, which makes them exclude each
  // other. Their order on screen is the reverse of the mode numbers in PopupMode and SetPopupMode:
  // RBAuto is 2, RBPermanentEin 1 and RBPermanentAus 0.
  RBAuto = Make<TRadioButton>(this, GBZeitleiste, "RBAuto");
  RBAuto->SetBounds(8, 18, 220, 17);
  RBAuto->SetCaption("automatisch ein bei laufender Zeit");
  RBPermanentEin = Make<TRadioButton>(this, GBZeitleiste, "RBPermanentEin");
  RBPermanentEin->SetBounds(8, 40, 220, 17);
  RBPermanentEin->SetCaption("permanent eingeschaltet");
  RBPermanentAus = Make<TRadioButton>(this, GBZeitleiste, "RBPermanentAus");
  RBPermanentAus->SetBounds(8, 62, 220, 17);
  RBPermanentAus->SetCaption("permanent aus");
  // One button is checked from the start, so there is a defined mode, 0, before any settings are
  // read.
  RBPermanentAus->SetChecked(true);
  NoteLabel(this, GBZeitleiste, "auto aus nach", 236, 18);
  EdTimeDisplayAutoAus = Edit(this, GBZeitleiste, "EdTimeDisplayAutoAus", 236, 36, 40);
  // Seconds, from 1 to 30 with 8 at the start; the arrows cannot reach 0.
  UDTimeDisplayAutoAus = UpDown(this, GBZeitleiste, "UDTimeDisplayAutoAus", EdTimeDisplayAutoAus, 1, 30, 8);
  NoteLabel(this, GBZeitleiste, "s", 298, 40);

  GBSeparatesDisplay = Group(this, page, "GBSeparatesDisplay", "Separates Laufzeit- Display", 8, 282, 350, 100);
  CBShowFormLaufzeitFrame =
      Check(this, GBSeparatesDisplay, "CBShowFormLaufzeitFrame", "Display- Rahmen (Form) anzeigen", 8, 18);
  CBUseSeparateScoreboard = Check(this, GBSeparatesDisplay, "CBUseSeparateScoreboard",
                                  "Separates Laufzeit- Display statt PopUp verwenden", 8, 38);
  NoteLabel(this, GBSeparatesDisplay, "Xo", 8, 68);
  EdLaufzeitX = Edit(this, GBSeparatesDisplay, "EdLaufzeitX", 26, 64, 50);
  UDLaufzeitX = UpDown(this, GBSeparatesDisplay, "UDLaufzeitX", EdLaufzeitX, -6000, 6000, 20);
  NoteLabel(this, GBSeparatesDisplay, "Yo", 110, 68);
  EdLaufzeitY = Edit(this, GBSeparatesDisplay, "EdLaufzeitY", 128, 64, 50);
  UDLaufzeitY = UpDown(this, GBSeparatesDisplay, "UDLaufzeitY", EdLaufzeitY, -200, 700, 0);
  NoteLabel(this, GBSeparatesDisplay, "H\xF6he:", 212, 68);
  EdLaufzeitHeight = Edit(this, GBSeparatesDisplay, "EdLaufzeitHeight", 246, 64, 50);
  UDLaufzeitHeight = UpDown(this, GBSeparatesDisplay, "UDLaufzeitHeight", EdLaufzeitHeight, 0, 2000, 40);

  // Connected after the start values are in place, as on the LED page, so building the dialog does
  // not move or resize the running-time window.
  CBShowFormLaufzeitFrame->OnClick = [this](TObject* s) { CBShowFormLaufzeitFrameClick(s); };
  EdLaufzeitX->OnChange = [this](TObject* s) { EdLaufzeitXChange(s); };
  EdLaufzeitY->OnChange = [this](TObject* s) { EdLaufzeitYChange(s); };
  EdLaufzeitHeight->OnChange = [this](TObject* s) { EdLaufzeitHeightChange(s); };
}

// Builds the page for the network. The group boxes are kept only in local variables, since they
// are needed just as parents here; the controls whose values or captions matter later have fields.
void TFormCfg::BuildNetworkPage() {
  TTabSheet* page = TS2;
  NoteLabel(this, page, "Netzwerk und Fernsteuerung", 8, 8, true);

  TGroupBox* binary = Group(this, page, "GBBinary", "Bin\xE4r- Telegramme ", 8, 28, 350, 64);
  LbUdpBinary = Make<TLabel>(this, binary, "LbUdpBinary");
  LbUdpBinary->SetBounds(8, 18, 180, 13);
  LbUdpBinary->SetCaption("Rx: , Tx: ");
  NoteLabel(this, binary, "FTP:", 200, 18);
  NoteLabel(this, binary, "aktiv", 236, 18);
  CheckBox1 = Check(this, binary, "CheckBox1", "Encryption", 8, 38, 150);
  // Set by code and disabled, so it reports a state and offers no choice. CheckBox2 is disabled
  // too, but stays unchecked.
  CheckBox1->SetChecked(true);
  CheckBox1->SetEnabled(false);
  CBAllowBinaryRx = Check(this, binary, "CBAllowBinaryRx", "Rx erlauben", 200, 38, 140);

  TGroupBox* json = Group(this, page, "GBJson", "JSON Telegramme ", 8, 98, 350, 112);
  LbUdpJSON = Make<TLabel>(this, json, "LbUdpJSON");
  LbUdpJSON->SetBounds(8, 18, 180, 13);
  LbUdpJSON->SetCaption("Rx: , Tx: ");
  CheckBox2 = Check(this, json, "CheckBox2", "Encryption", 200, 18, 140);
  CheckBox2->SetEnabled(false);
  NoteLabel(this, json, "ID Prefix:", 8, 44);
  EdJsonIdPrefix = Edit(this, json, "EdJsonIdPrefix", 70, 40, 60);
  // Limits what can be typed to five characters. An empty prefix is a valid setting: according to
  // the hint, messages are filtered by prefix only when one is set.
  EdJsonIdPrefix->SetMaxLength(5);
  EdJsonIdPrefix->Font().SetStyle(fsBold);
  EdJsonIdPrefix->Font().SetColor(clNavy);
  EdJsonIdPrefix->SetHint("Ist der Prefix gesetzt, dann werden nur Messages mit korrektem Prefix angenommen.");
  EdJsonIdPrefix->SetShowHint(true);
  NoteLabel(this, json, "Key:", 150, 44);
  EdJsonKey = Edit(this, json, "EdJsonKey", 180, 40, 120);
  // The key comes from the constant in TCrypterPC1 and the field is disabled, so it cannot be
  // changed in the dialog. The password character keeps it from being shown as plain text.
  EdJsonKey->SetText(std::string(TCrypterPC1::JsonKey));
  EdJsonKey->SetPasswordChar('#');
  EdJsonKey->SetEnabled(false);
  NoteLabel(this, json, "Der Prefix dient der Absender- Erkennung", 8, 68);
  CBAllowJsonRx = Check(this, json, "CBAllowJsonRx", "Rx erlauben", 8, 88, 140);

  TGroupBox* quad = Group(this, page, "GBQuadPanel", "Quad-Panel- Steuerung", 8, 216, 350, 42);
  CBAllowQPanel = Check(this, quad, "CBAllowQPanel", "Umschalten auf 4er- Panel zulassen", 8, 18);

  TGroupBox* guard =
      Group(this, page, "GBSchutzzeit", "Schutzzeit gegen Umschalten auf Quad-Panel", 8, 264, 350, 80);
  EdTimeBlockTextScreen = Edit(this, guard, "EdTimeBlockTextScreen", 8, 20, 50);
  // The last argument makes the arrows move in steps of 15 seconds: 0, 15, 30 and so on, which
  // reaches 600 after 40 clicks. The clearing time below uses the same range and step.
  UDTimeBlockTextScreen = UpDown(this, guard, "UDTimeBlockTextScreen", EdTimeBlockTextScreen, 0, 600, 0, 15);
  NoteLabel(this, guard, "s  nach Auffrischen der Text- Screens", 84, 24);
  NoteLabel(this, guard, "einzelnes Quad-Panel l\xF6schen nach", 8, 52);
  EdTimeClearPanel = Edit(this, guard, "EdTimeClearPanel", 210, 48, 50);
  UDTimeClearPanel = UpDown(this, guard, "UDTimeClearPanel", EdTimeClearPanel, 0, 600, 0, 15);
  NoteLabel(this, guard, "s", 286, 52);
}

void TFormCfg::BuildCosaPage() {
  TTabSheet* page = TS3;
  NoteLabel(this, page, "Direkte Entgegennahme von COSA Win Liveboard Telegrammen", 8, 8, true);
  // Plain caption text: changing the number here does not change where telegrams are received. The
  // FTP state below is fixed text as well.
  NoteLabel(this, page, "Rx: 11991              mit CDC Framing  /  UTF8 Format", 8, 32);
  NoteLabel(this, page, "FTP:", 8, 52);
  NoteLabel(this, page, "inaktiv", 44, 52);
  CBReceiveFromCosa =
      Check(this, page, "CBReceiveFromCosa", "COSA Win Empfang freigeschaltet (CKTU- Format)", 8, 76, 340);
  CheckBox4 = Check(this, page, "CheckBox4", "Encryption", 8, 98, 150);
  CheckBox4->SetEnabled(false);
  TGroupBox* functions = Group(this, page, "GBFunktionen", "Funktionen ", 8, 122, 350, 80);
  NoteLabel(this, functions, "*  Anzeige l\xF6schen", 8, 18);
  NoteLabel(this, functions, "*  Startliste (8 Eintr\xE4ge)", 8, 36);
  NoteLabel(this, functions, "*  Ergebnisliste (8 Eintr\xE4ge)", 8, 54);
  NoteLabel(this, page, "Hintergrundbild dimmen:                    0: aus, 255: max", 8, 214);
  EdOpacity = Edit(this, page, "EdOpacity", 8, 232, 50);
  // The range is that of one byte, with 0 for no dimming and 255 for the strongest; the start
  // value 120 is a little under half.
  UDOpacity = UpDown(this, page, "UDOpacity", EdOpacity, 0, 255, 120);
  // Hooked to the arrows and not to the edit's OnChange, so a number typed into EdOpacity does not
  // come through this handler.
  UDOpacity->OnClick = [this](TObject* s, TUDBtnType b) { UDOpacityClick(s, b); };
}

// Builds the page for the text table. The three texts in the view group describe the columns by
// position, one character each, and their start values fit the five columns set in UDTCols.
void TFormCfg::BuildTextTablePage() {
  TTabSheet* page = TS4;
  NoteLabel(this, page, "Textanzeige in Tabellenform:", 8, 8, true);

  TGroupBox* head = Group(this, page, "GBHeader", "\xDC" "berschriftsbereich", 8, 28, 170, 72);
  EdHRows = Edit(this, head, "EdHRows", 8, 18, 40);
  // Minimum and maximum are both 1, so the heading has exactly one row.
  UDHRows = UpDown(this, head, "UDHRows", EdHRows, 1, 1, 1);
  NoteLabel(this, head, "Zeilen", 72, 22);
  EdHCols = Edit(this, head, "EdHCols", 8, 44, 40);
  UDHCols = UpDown(this, head, "UDHCols", EdHCols, 1, 2, 2);
  NoteLabel(this, head, "Spalten", 72, 48);
  // The heading's layout is shown but locked at one row and two columns. The list type is spelled
  // out because edits and up-downs have different pointer types, from which the loop could not
  // deduce a common one.
  for (TControl* c : std::initializer_list<TControl*>{EdHRows, UDHRows, EdHCols, UDHCols}) c->SetEnabled(false);

  TGroupBox* body = Group(this, page, "GBContents", "Tabellen- Inhalt", 188, 28, 170, 72);
  EdTRows = Edit(this, body, "EdTRows", 8, 18, 40);
  UDTRows = UpDown(this, body, "UDTRows", EdTRows, 1, 20, 8);
  NoteLabel(this, body, "Zeilen", 72, 22);
  EdTCols = Edit(this, body, "EdTCols", 8, 44, 40);
  // The limit of 12 matches ColumnWeightsFromText, which yields weights for columns 1 to 12. A
  // higher limit would need a larger array there.
  UDTCols = UpDown(this, body, "UDTCols", EdTCols, 1, 12, 5);
  NoteLabel(this, body, "Spalten", 72, 48);

  TGroupBox* colors = Group(this, page, "GBTableColors", "Farben   (Neustart erforderlich)", 8, 106, 350, 100);
  EdHeaderColor = Sample(this, colors, "EdHeaderColor", "\xDC" "berschriftszeile", 8, 18);
  CLBHeader = ColorBox(this, colors, "CLBHeader", 164, 18, clRed);
  PnDelimiterColor = Make<TPanel>(this, colors, "PnDelimiterColor");
  PnDelimiterColor->SetBounds(8, 44, 140, 21);
  PnDelimiterColor->SetCaption("Trennzeile");
  PnDelimiterColor->SetBevelOuter(bvLowered);
  CLBDelimiter = ColorBox(this, colors, "CLBDelimiter", 164, 44, clSilver);
  EdContentsColor = Sample(this, colors, "EdContentsColor", "Tabellen- Inhalt", 8, 70);
  CLBContents = ColorBox(this, colors, "CLBContents", 164, 70, clWhite);
  // The samples take their first colours by hand, because the boxes have no handlers yet. The
  // separator shows its colour as the panel's background, the two texts show theirs as the font
  // colour.
  EdHeaderColor->Font().SetColor(CLBHeader->Selected());
  PnDelimiterColor->SetColor(CLBDelimiter->Selected());
  EdContentsColor->Font().SetColor(CLBContents->Selected());

  TGroupBox* view = Group(this, page, "GBTableView", "Tabellen- Ansicht", 8, 212, 350, 136);
  NoteLabel(this, view, "Spaltenbreiten (prozentual, 1..9):", 8, 22);
  EdColWidths = Edit(this, view, "EdColWidths", 220, 18, 110);
  // One digit per column: the weights are 1, 1, 9, 3 and 1, 15 in all, so the third column has
  // 9/15 or 60 percent. If the column count is raised to 6 without a sixth digit,
  // ColumnWeightsFromText gives that column 5.0, not 1.
  EdColWidths->SetText("11931");
  NoteLabel(this, view, "Ausrichtung Spalten-Inhalt (LMR):", 8, 48);
  EdAlign = Edit(this, view, "EdAlign", 220, 44, 110);
  EdAlign->SetCharCase(ecUpperCase);
  EdAlign->SetText("RRLLR");
  NoteLabel(this, view, "Anpassung Spaltenbreite (FV%):", 8, 74);
  EdMatchX = Edit(this, view, "EdMatchX", 220, 70, 110);
  EdMatchX->SetCharCase(ecUpperCase);
  // Read by position like the widths: the third column is the variable one and the fourth takes a
  // maximum width. The label below allows only one V.
  EdMatchX->SetText("FFV%F");
  // The limit comes from the settings store, not from the table: only the first 12 characters of
  // the widths can count.
  for (TEdit* e : {EdColWidths, EdAlign, EdMatchX}) e->SetMaxLength(kStoredTextLength);
  NoteLabel(this, view, "je 1 Zeichen je Spalte", 8, 98);
  NoteLabel(this, view, "** Matching: F:full; %:max. Breite; V:variabel [nur1x]", 8, 114);

  CLBHeader->OnChange = [this](TObject* s) { CLHeaderColorChange(s); };
  CLBDelimiter->OnChange = [this](TObject* s) { CLBDelimiterChange(s); };
  CLBContents->OnChange = [this](TObject* s) { CLBContentsChange(s); };
}

// Builds the page for the four-panel view: a colour list on top, a sketch of the whole wall and a
// sketch of one panel below it.
void TFormCfg::BuildQuadPanelPage() {
  TTabSheet* page = TS5;
  NoteLabel(this, page, "4- geteilte Anzeige:", 8, 8, true);

  TGroupBox* colors = Group(this, page, "GBQuadColors", "Farben (Neustart erforderlich)", 8, 26, 350, 250);
  const int x0 = 8, x1 = 164;
  auto row = [](int n) { return 16 + n * 23; };
  EdQHeaderC = Sample(this, colors, "EdQHeaderC", "\xDC" "berschriftszeile", x0, row(0));
  // The ten colour boxes share one handler and have distinct tags: 0 for the heading, 99 for the
  // separator, 1 to 7 for the fields and 91 for the background of field 1. Keep a new tag
  // different from these.
  CoBF0 = ColorBox(this, colors, "CoBF0", x1, row(0), clRed, 0);
  PnQuadHeader = Make<TPanel>(this, colors, "PnQuadHeader");
  PnQuadHeader->SetBounds(x0, row(1), 140, 21);
  PnQuadHeader->SetCaption("Trennzeile");
  PnQuadHeader->SetBevelOuter(bvLowered);
  CoBB99 = ColorBox(this, colors, "CoBB99", x1, row(1), clSilver, 99);
  const char* fields[] = {"", "WbName", "Startnummer", "Versuch/Durchgang", "Land/Verein", "Name, Vorname",
                          "Platz", "Leistung"};
  for (int f = 1; f <= 7; ++f) {
    const int r = f == 1 ? 2 : f + 2;
    EdCP[static_cast<std::size_t>(f)] = Sample(this, colors, "EdCP" + std::to_string(f), fields[f], x0, row(r));
    CoBF[static_cast<std::size_t>(f)] =
        ColorBox(this, colors, "CoBF" + std::to_string(f), x1, row(r), clWhite, f);
  }
  NoteLabel(this, colors, "Hintergrund WbName", x0, row(3) + 4);
  CoBB1 = ColorBox(this, colors, "CoBB1", x1, row(3), static_cast<TColor>(28348), 91);

  TGroupBox* whole = Group(this, page, "GBGesamtansicht", "Gesamtansicht", 8, 280, 170, 96);
  EdQHeader = Sample(this, whole, "EdQHeader", "\xDC" "berschrift", 8, 18, 154);
  for (int p = 1; p <= 4; ++p) {
    TPanel* panel = Make<TPanel>(this, whole, "PnGesamt" + std::to_string(p));
    // Lays the panels out in two rows of two: odd numbers at the left, 1 and 2 above. Panel 3 is
    // thus placed at 8, 68 and panel 4 at 86, 68.
    panel->SetBounds(p % 2 == 1 ? 8 : 86, p <= 2 ? 44 : 68, 76, 22);
    panel->SetCaption("Panel " + std::to_string(p));
  }

  TGroupBox* each = Group(this, page, "GBJedesPanel", "Jedes Panel enth\xE4lt:", 188, 280, 170, 158);
  const char* short_[] = {"", "WbName", "StNr", "V.x", "Verein", "Name", "Platz", "Leistung"};
  for (int f = 1; f <= 7; ++f) {
    TEdit* e = Sample(this, each, "EdP" + std::to_string(f), short_[f], 8, 16 + (f - 1) * 19, 154);
    // Overrides the height of 21 from Edit, since the lines are only 19 apart and would overlap.
    e->SetHeight(18);
    EdP[static_cast<std::size_t>(f)] = e;
  }

  NoteLabel(this, page, "Hinweis:", 8, 376, true);
  NoteLabel(this, page, "Mischfarben lassen sich mit dem", 8, 390);
  NoteLabel(this, page, "obersten Eintrag der Farbbox", 8, 403);
  NoteLabel(this, page, "einstellen.", 8, 416);
  NoteLabel(this, page, "Weitere Einstellungen: \"Netzwerk\"", 8, 431);

  for (TColorBox* box : {CoBF0, CoBB99, CoBF[1], CoBF[2], CoBF[3], CoBF[4], CoBF[5], CoBF[6], CoBF[7], CoBB1})
    box->OnChange = [this](TObject* s) { CLQuadHeaderChange(s); };
  // Calls the handler once for each box, because the start colours were selected before it was
  // connected and the samples are still white. This has to come last, when all samples of the page
  // exist.
  for (TColorBox* box : {CoBF0, CoBB99, CoBF[1], CoBB1, CoBF[2], CoBF[3], CoBF[4], CoBF[5], CoBF[6], CoBF[7]})
    CLQuadHeaderChange(box);
}

// Builds the page for the camera. The three texts are limited to what the settings store can read
// back: 254 characters for the address and user, but 127 for the password, which doubles to 254
// when stored.
void TFormCfg::BuildCameraPage() {
  TTabSheet* page = TS6;
  NoteLabel(this, page, "Live CAM (IP- Kamera, MJPEG)", 8, 8, true);
  NoteLabel(this, page, "URL MPEG Stream", 8, 36);
  EdIPCamURL = Edit(this, page, "EdIPCamURL", 8, 52, 340);
  NoteLabel(this, page, "Access User:", 8, 90);
  EdIPCamUser = Edit(this, page, "EdIPCamUser", 90, 86, 150);
  NoteLabel(this, page, "Pwd:", 8, 118);
  EdIPCamPasswd = Edit(this, page, "EdIPCamPasswd", 90, 114, 150);
  // Masks the password on screen only; the text of the control remains the plain one.
  EdIPCamPasswd->SetPasswordChar('*');
  EdIPCamURL->SetMaxLength(kStoredTextLength);
  EdIPCamUser->SetMaxLength(kStoredTextLength);
  // Stored enciphered as hexadecimal text: two characters per byte.
  EdIPCamPasswd->SetMaxLength(kStoredTextLength / 2);
}
