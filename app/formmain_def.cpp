// Building the main window: its toolbar, status bar, menus, hidden debug panel, components and
// timers, and the wiring of their events to the handlers (formmain.cpp).
#include "app/formmain.h"
#include "app/button_glyphs.h"

#include "app/components/about.h"
#include "app/components/just_one.h"
#include "app/components/regstry.h"
#include "app/form_def.h"
#include "ui/grid/interaction_settings.h"
#include "ui/grid/string_grid.h"

namespace {

using formdef::Make;

// Appends the new item to its parent, so the order of the calls is the order of the entries on
// screen. Headings and separators leave out the click and so get an empty handler; without a
// shortcut the item carries scNone. The form is the owner of the item, the parent only its place
// in the menu.
TMenuItem* Item(TFormMain* form, TMenuItem* parent, const char* name, const char* caption,
                std::function<void(TObject*)> click = nullptr, TShortCut shortCut = scNone) {
  auto* item = new TMenuItem(form);
  item->SetName(name);
  item->SetCaption(caption);
  item->SetShortCut(shortCut);
  item->OnClick = std::move(click);
  parent->Add(item);
  return item;
}

}  // namespace

// The build steps depend on each other: the bounds come first because BuildControls places the
// exit button from ClientWidth(), and BuildControls precedes BuildMenus because the popup menu is
// attached to that button. Keep this order when adding a step.
TFormMain::TFormMain(TComponent* AOwner) : TForm(AOwner) {
  SetCaption("Quorvel Server Autoscale");
  Font().SetName("Arial");
  Font().SetHeight(-11);
  SetKeyPreview(true);
  Constraints().SetMinWidth(349);
  Constraints().SetMinHeight(115);
  SetBounds(100, 100, 428, 543);
  BuildControls();
  BuildMenus();
  BuildDebugPanel();
  Regstry1 = Make<TRegstry>(this, nullptr, "Regstry1");
  About = Make<TAboutBoxDlg>(this, nullptr, "About");
  About->SetComments("Stadion-Anzeigeserver f\xFCr LED-W\xE4nde");
  About->SetCopyright("Copyright \xA9 ZOLT");
  JustOne321 = new TJustOne32(this, InstanceGuard);
  JustOne321->SetName("JustOne321");
  TimerWaitForNet = NewTimer(this, "TimerWaitForNet", 1000, true);
  TimerWaitForNet->OnTimer = [this](TObject* s) { TimerWaitForNetTimer(s); };
  // This tick opens and closes the serial ports, while the scoreboard tick below returns at once
  // as long as the scoreboard port is closed. The two therefore need no fixed order between them.
  // The port state goes to the second status bar panel, which BuildControls has created by now.
  TimerKeepFront = NewTimer(this, "TimerKeepFront", 300, false);
  TimerKeepFront->OnTimer = [this](TObject* s) { TimerKeepFrontTimer(s); };
  TimerSerialScoreboard = NewTimer(this, "TimerSerialScoreboard", 300, true);
  TimerSerialScoreboard->OnTimer = [this](TObject* s) { TimerSerialScoreboardTimer(s); };

  OnShow = [this](TObject* s) { FormShow(s); };
  OnHide = [this](TObject* s) { FormHide(s); };
  OnResize = [this](TObject* s) { FormResize(s); };
  // Closing the window passes through here first: FormCloseQuery saves the settings and then lets
  // the close go ahead, even when the save failed.
  OnCloseQuery = [this](TObject* s, bool& c) { FormCloseQuery(s, c); };
  OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
  OnDblClick = [this](TObject* s) { FormDblClick(s); };
  OnKeyDown = [this](TObject* s, std::uint16_t& k, TShiftState sh) { FormKeyDown(s, k, sh); };
  // Called by hand and last, so that it finds the controls, menus, components, timers and event
  // handlers above in place.
  FormCreate(this);
}

// Builds the toolbar from left to right, then the status bar and a hidden label. The running
// position in left ties the calls together, so moving one call moves its button.
void TFormMain::BuildControls() {
  PSButton = Make<TPanel>(this, this, "PSButton");
  PSButton->SetHeight(33);
  PSButton->SetAlign(alTop);
  PSButton->SetCaption("");
  // The panel covers the top of the form and takes the mouse there, so its double click is passed
  // to the same handler as the form's own.
  PSButton->OnDblClick = [this](TObject* s) { FormDblClick(s); };
  int left = 4;
  // Captures left by reference and is therefore only usable inside this method. The click handler
  // is moved into the button and holds nothing but the form pointer.
  auto button = [&](const char* name, const char* hint, int group, std::function<void(TObject*)> click) {
    auto* b = Make<TSpeedButton>(this, PSButton, name);
    b->SetBounds(left, 4, 25, 25);
    b->SetHint(hint);
    b->SetShowHint(true);
    b->SetGroupIndex(group);
    b->SetFlat(true);
    b->OnClick = std::move(click);
    // 25 pixels of button and 2 of gap: the buttons start at 4, 31, 58 and so on. After the nine
    // calls below left is 247, where the text button begins.
    left += 27;
    return b;
  };
  // The five buttons of group 10 exclude one another: pressing one releases the one that was down.
  // Group 0, used further on, makes a plain push button with no such link.
  SBClearScreen = button("SBClearScreen", "Bildschirm l\xF6schen", 10, [this](TObject* s) { SBClearScreenClick(s); });
  SBLoadPicture = button("SBLoadPicture", "Bild anzeigen", 10, [this](TObject* s) { SBLoadPictureClick(s); });
  SBShowDigitalClock =
      button("SBShowDigitalClock", "Digitaluhr anzeigen", 10, [this](TObject* s) { SBShowDigitalClockClick(s); });
  SBShowDigitalClock->SetCaption("hh");
  SetButtonGlyph(SBClearScreen, TButtonGlyph::ClearScreen);
  SetButtonGlyph(SBLoadPicture, TButtonGlyph::Picture);
  SetButtonGlyph(SBShowDigitalClock, TButtonGlyph::DigitalClock);
  SBShowAnalogClock =
      button("SBShowAnalogClock", "Analoguhr anzeigen", 10, [this](TObject* s) { SBShowAnalogClockClick(s); });
  SetButtonGlyph(SBShowAnalogClock, TButtonGlyph::AnalogClock);
  SBMJPEG = button("SBMJPEG", "IP- Kamera", 10, [this](TObject* s) { SBMJPEGClick(s); });
  SetButtonGlyph(SBMJPEG, TButtonGlyph::IPCamera);
  SBShowDisplayForm =
      button("SBShowDisplayForm", "Display anzeigen ...", 0, [this](TObject* s) { SBShowDisplayFormClick(s); });
  // Hiding the button does not give back its place: it keeps 139 to 164, and the configuration
  // button still starts at 166.
  SBShowDisplayForm->SetVisible(false);
  SetButtonGlyph(SBShowDisplayForm, TButtonGlyph::ShowDisplay);
  SBConfig = button("SBConfig", "Konfiguration", 0, [this](TObject* s) { Konfiguration1Click(s); });
  SetButtonGlyph(SBConfig, TButtonGlyph::Configuration);
  SBLeft = button("SBLeft", "Bildseite", 0, [this](TObject* s) { SBNextPrevScreenClick(s); });
  // Both page buttons share one handler, and the tag is what tells them apart: -1 for the left
  // one, 1 for the right one.
  SBLeft->SetTag(-1);
  SetButtonGlyph(SBLeft, TButtonGlyph::PageLeft);
  SBNext = button("SBNext", "Bildseite", 0, [this](TObject* s) { SBNextPrevScreenClick(s); });
  SBNext->SetTag(1);
  SetButtonGlyph(SBNext, TButtonGlyph::PageRight);
  BtnText2List = Make<TButton>(this, PSButton, "BtnText2List");
  BtnText2List->SetBounds(left, 4, 60, 25);
  BtnText2List->SetCaption("Text2List");
  BtnText2List->OnClick = [this](TObject* s) { BtnText2ListClick(s); };
  SBExit = Make<TSpeedButton>(this, PSButton, "SBExit");
  SBExit->SetBounds(ClientWidth() - 25 - 10, 4, 25, 25);
  // The position is worked out once, 10 pixels from the right edge. Anchoring to the right keeps
  // that distance when the window is resized.
  SBExit->SetAnchors(akTop | akRight);
  SBExit->SetHint("Beenden");
  SBExit->SetShowHint(true);
  SBExit->SetFlat(true);
  SBExit->OnClick = [this](TObject* s) { SBExitClick(s); };
  SetButtonGlyph(SBExit, TButtonGlyph::Exit);

  SBar = Make<TStatusBar>(this, this, "SBar");
  // The order fixes the indexes used elsewhere: panel 0 shows the settings messages, panel 1 the
  // state of the serial ports.
  SBar->Panels().Add()->SetWidth(200);
  SBar->Panels().Add()->SetWidth(50);

  LbTestSize = Make<TLabel>(this, this, "LbTestSize");
  LbTestSize->SetAutoSize(true);
  LbTestSize->SetBounds(8, 40, 60, 13);
  LbTestSize->SetCaption("LbTestSize");
  LbTestSize->SetVisible(false);
}

// Needs the exit button from BuildControls, because the popup menu is hung on it at the end.
void TFormMain::BuildMenus() {
  MainMenu1 = Make<TMainMenu>(this, nullptr, "MainMenu1");
  TMenuItem* root = MainMenu1->Items();
  Datei1 = Item(this, root, "Datei1", "&Datei");
  // Runs the same handler as the exit button in the toolbar, so both ways out behave alike.
  Beenden1 = Item(this, Datei1, "Beenden1", "&Beenden", [this](TObject* s) { SBExitClick(s); });
  Konfiguration1 = Item(this, root, "Konfiguration1", "Konfiguration", [this](TObject* s) { Konfiguration1Click(s); });
  Hilfe1 = Item(this, root, "Hilfe1", "&Hilfe");
  Hilfe2 = Item(this, Hilfe1, "Hilfe2", "&Hilfe", [this](TObject* s) { Hilfe2Click(s); }, ShortCut(VK_F1, 0));
  KontrollmonitorAnzeigen = Item(this, Hilfe1, "KontrollmonitorAnzeigen", "Kontrollmonitor anzeigen",
                                 [this](TObject* s) { KontrollmonitorAnzeigenClick(s); }, ShortCut(VK_F3, 0));
  // A caption of a single dash makes a separator line. Its pointer is dropped because the form
  // owns the item and nothing here refers to it again.
  Item(this, Hilfe1, "N1", "-");
  ProblemWunschanHelpDeskmelden1 =
      Item(this, Hilfe1, "ProblemWunschanHelpDeskmelden1", "Problem/Wunsch an HelpDesk melden",
           [this](TObject* s) { ProblemWunschanHelpDeskmelden1Click(s); });
  Item(this, Hilfe1, "N2", "-");
  // The ampersand also ends the hexadecimal escape. With the b directly after \xDC, the letters b
  // and e would be read as further hexadecimal digits.
  ber1 = Item(this, Hilfe1, "ber1", "\xDC&ber", [this](TObject* s) { ber1Click(s); });
  SetMenu(MainMenu1);

  PMExit = Make<TPopupMenu>(this, nullptr, "PMExit");
  TMenuItem* popup = PMExit->Items();
  Ansicht1 = Item(this, popup, "Ansicht1", "Ansicht");
  // Disabled and without a handler, the entry serves as the heading of the popup menu.
  Ansicht1->SetEnabled(false);
  Item(this, popup, "N3", "-");
  ShowFormListe = Item(this, popup, "ShowFormListe", "Tabellendaten", [this](TObject* s) { ShowFormListeClick(s); });
  Protokollbox1 = Item(this, popup, "Protokollbox1", "Protokollbox", [this](TObject* s) { Protokollbox1Click(s); });
  Item(this, popup, "N4", "-");
  SeparatesZeitdisplayanzeigen1 = Item(this, popup, "SeparatesZeitdisplayanzeigen1", "Separates Zeitdisplay anzeigen",
                                       [this](TObject* s) { SeparatesZeitdisplayanzeigen1Click(s); });
  // The popup opens with a right click on the exit button; the left click still goes to
  // SBExitClick.
  SBExit->SetPopupMenu(PMExit);
}

// Lays the panel out in rows from top to bottom, with small helpers for the edits, up-downs,
// captions and buttons. Aligned to the client area, it fills the space the toolbar and status bar
// leave, so its bounds are only a start.
void TFormMain::BuildDebugPanel() {
  GBDebugPanel = Make<TGroupBox>(this, this, "GBDebugPanel");
  GBDebugPanel->SetCaption("Debug- Panel");
  GBDebugPanel->SetBounds(0, 33, 428, 440);
  GBDebugPanel->SetAlign(alClient);
  auto edit = [this](const char* name, int left, int top, int width, const char* text) {
    TEdit* e = Make<TEdit>(this, GBDebugPanel, name);
    e->SetBounds(left, top, width, 21);
    e->SetText(text);
    return e;
  };
  // The range is set before the edit is attached and the position is given, so the starting
  // position 0 already lies within the limits.
  auto updown = [this](const char* name, TEdit* buddy, int max) {
    TUpDown* u = Make<TUpDown>(this, GBDebugPanel, name);
    u->SetMin(0);
    u->SetMax(max);
    u->SetAssociate(buddy);
    u->SetPosition(0);
    return u;
  };
  auto caption = [this](const char* name, int left, int top, const char* text) {
    TLabel* l = Make<TLabel>(this, GBDebugPanel, name);
    l->SetCaption(text);  // the label sizes itself to its caption
    l->SetLeft(left);
    l->SetTop(top);
    return l;
  };
  LbX = caption("LbX", 16, 27, "X:");
  EdX = edit("EdX", 30, 24, 50, "0");
  UDX = updown("UDX", EdX, 2048);
  LbY = caption("LbY", 116, 27, "Y:");
  EdY = edit("EdY", 130, 24, 50, "0");
  UDY = updown("UDY", EdY, 2000);
  // Shared with the button helper by reference, so that the code below can begin a new row by
  // assigning to it. The helper places buttons at a height of 52; those of other rows are moved
  // afterwards.
  int left = 8;
  auto button = [&](const char* name, const char* hint, std::function<void(TObject*)> click) {
    auto* b = Make<TSpeedButton>(this, GBDebugPanel, name);
    b->SetBounds(left, 52, 25, 25);
    b->SetHint(hint);
    b->SetShowHint(true);
    b->OnClick = std::move(click);
    left += 27;
    return b;
  };
  SBPictClock = button("SBPictClock", "Hintergrund Clock", [this](TObject* s) { SBPictLoad(s); });
  // The four background buttons share SBPictLoad and differ by their tags, 1 to 4. A further
  // background needs a tag of its own.
  SBPictClock->SetTag(1);
  SetButtonGlyph(SBPictClock, TButtonGlyph::BackgroundClock);
  // The literal is split because b and a are hexadecimal digits: written in one piece, the escape
  // would run on past \xDF and no longer fit a character.
  SBPictFBall = button("SBPictFBall", "Hintergrund Fu\xDF" "ball", [this](TObject* s) { SBPictLoad(s); });
  SBPictFBall->SetTag(2);
  SetButtonGlyph(SBPictFBall, TButtonGlyph::BackgroundFootball);
  SBPictABall = button("SBPictABall", "Hintergrund American Football", [this](TObject* s) { SBPictLoad(s); });
  SBPictABall->SetTag(3);
  SetButtonGlyph(SBPictABall, TButtonGlyph::BackgroundAmericanFootball);
  SBPictTextList = button("SBPictTextList", "Hintergrund Textliste", [this](TObject* s) { SBPictLoad(s); });
  SBPictTextList->SetTag(4);
  SetButtonGlyph(SBPictTextList, TButtonGlyph::BackgroundTextList);
  LbColWidths = caption("LbColWidths", 8, 80, "Spaltenbreiten:");
  // The starting texts for widths, alignment and matching have five characters each, the same
  // number as the default column count in the settings.
  EdColWidths = edit("EdColWidths", 8, 94, 80, "11911");
  LbAlign = caption("LbAlign", 96, 80, "Spalten Align:");
  EdAlign = edit("EdAlign", 96, 94, 80, "RRLLR");
  EdAlign->SetCharCase(ecUpperCase);
  LbMatchX = caption("LbMatchX", 184, 80, "MatchX (ffv%f):");
  EdMatchX = edit("EdMatchX", 184, 94, 80, "FFV%F");
  // Typed letters are turned into capitals, so ffv%f as given in the caption arrives as FFV%F.
  EdMatchX->SetCharCase(ecUpperCase);
  left = 272;
  SBSend1 = button("SBSend1", "Senden via JSON", [this](TObject* s) { SBSend1Click(s); });
  SBSend1->SetBounds(272, 92, 60, 25);
  SBSend1->SetCaption("Senden");
  SetButtonGlyph(SBSend1, TButtonGlyph::Send);
  EdTopL = edit("EdTopL", 8, 120, 250, "");
  EdTopR = edit("EdTopR", 266, 120, 100, "");
  QSG = Make<TQvStringGrid>(this, GBDebugPanel, "QSG");
  QSG->SetBounds(8, 148, 412, 244);
  QSG->SetRowCount(8);
  // With no fixed rows or columns and with goEditing set, the cells of the first row and column
  // can be edited like the others.
  QSG->SetFixedRows(0);
  QSG->SetFixedCols(0);
  QSG->SetDefaultColWidth(40);
  QSG->SetOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRangeSelect | goEditing);
  QSG->Font().SetName("Tahoma");
  QSG->Font().SetHeight(-11);
  QSG->Font().SetColor(clNavy);
  QSG->ColumnSize()->SetStretchColumn(0);
  left = 8;
  SBShowPicture = button("SBShowPicture", "Hintergrund Clock", [this](TObject* s) { SBShowPictureClick(s); });
  // Moves the button from the helper's row to the one below the grid, which ends at 148 + 244 =
  // 392.
  SBShowPicture->SetTop(400);
  SetButtonGlyph(SBShowPicture, TButtonGlyph::Picture);
  SBShowVideo = button("SBShowVideo", "Hintergrund Fu\xDF" "ball", [this](TObject* s) { SBShowVideoClick(s); });
  SBShowVideo->SetTop(400);
  SetButtonGlyph(SBShowVideo, TButtonGlyph::Video);
  SBWettbewerb = button("SBWettbewerb", "", [this](TObject* s) { SBWettbewerbClick(s); });
  // The helper has already moved left on: 8, 35, 62 and now 89. The button therefore spans 89 to
  // 169 and ends well before the send button at 300.
  SBWettbewerb->SetBounds(left, 400, 80, 25);
  SBWettbewerb->SetCaption("Wettbewerb");
  SetButtonGlyph(SBWettbewerb, TButtonGlyph::Competition);
  SBSendList = button("SBSendList", "Senden via JSON", [this](TObject* s) { SBSendListClick(s); });
  SBSendList->SetBounds(300, 400, 60, 25);
  SBSendList->SetCaption("Senden");
  SetButtonGlyph(SBSendList, TButtonGlyph::Send);
}
