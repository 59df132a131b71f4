/*
 * Builds forms in code and checks how the controls behave as seen by event handlers, by the layout
 * and by the Qt widgets beneath. User actions are played by helpers such as SendClick and SendKey,
 * while setters stand for changes made by the program, and several tests depend on the two having
 * different effects. Controls are owned by their form, so most tests leave the freeing to it.
 * Effects that arrive through the event queue need pumping before they are checked. Handlers for
 * message boxes and dialogs apply beyond a single form, so each test that installs one puts the
 * earlier one back.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/graphics/image_list.h"
#include "platform/gui/buttons.h"
#include "platform/gui/comctrls.h"
#include "platform/gui/dialogs.h"
#include "platform/gui/extctrls.h"
#include "platform/gui/forms.h"
#include "platform/gui/input.h"
#include "platform/gui/menus.h"
#include "platform/gui/stdctrls.h"
#include "platform/kernel/application.h"
#include "tests/support/paint_counter.h"
#include "tests/support/pump.h"

namespace {

// A form freed at the end of the test.
struct FormFixture : ::testing::Test {
  std::unique_ptr<TForm> form = std::make_unique<TForm>(nullptr);
  // The tests below count on this size: the layout tests work from a width of 400, and the page
  // test samples the middle at 200, 150.
  void SetUp() override { form->SetBounds(10, 10, 400, 300); }
};

// Records each message box and answers it with OK, so that no test waits for a user. The handler
// holds this object's address, so the object must not move while it is installed; the destructor
// restores the earlier handler.
struct RecordedBoxes {
  std::vector<TMessageBoxRequest> requests;
  TMessageBoxHandler previous;
  RecordedBoxes() {
    previous = SetMessageBoxHandler([this](const TMessageBoxRequest& r) {
      requests.push_back(r);
      return IDOK;
    });
  }
  ~RecordedBoxes() { SetMessageBoxHandler(previous); }
};

}  // namespace

using SpeedButtons = FormFixture;

// Buttons with the same non-zero group index and the same parent act as one group. The test
// separates Click(), which only runs the handler, from a real press, which also changes which
// button is down.
TEST_F(SpeedButtons, GroupButtonsExcludeEachOtherAndStayDown) {
  TPanel* bar = new TPanel(form.get());
  bar->SetParent(form.get());
  bar->SetAlign(alTop);
  std::vector<TSpeedButton*> b;
  int clicks = 0;
  for (int i = 0; i < 3; ++i) {
    b.push_back(new TSpeedButton(form.get()));
    b[i]->SetParent(bar);
    b[i]->SetBounds(i * 25, 2, 23, 22);
    b[i]->SetGroupIndex(10);
    b[i]->OnClick = [&](TObject*) { ++clicks; };
  }
  TSpeedButton* loose = new TSpeedButton(form.get());
  loose->SetParent(bar);
  loose->SetLeft(100);
  form->Show();

  b[0]->Click();  // from code: runs the handler, does not press
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(b[0]->Down());

  SendClick(b[0]);
  EXPECT_TRUE(b[0]->Down());
  SendClick(b[1]);
  EXPECT_TRUE(b[1]->Down());
  EXPECT_FALSE(b[0]->Down());
  SendClick(b[1]);  // pressing a down button keeps it down, and still clicks
  EXPECT_TRUE(b[1]->Down());
  // One call from code plus three presses make four; the press on the button that was already down
  // counts too.
  EXPECT_EQ(clicks, 4);

  b[2]->SetAllowAllUp(true);  // spreads to the whole group
  EXPECT_TRUE(b[1]->AllowAllUp());
  // b[1] was the one button down. With all-up allowed for the group, pressing it again releases it
  // and leaves none down.
  SendClick(b[1]);
  EXPECT_FALSE(b[1]->Down());

  b[1]->SetDown(true);
  // Setting the state from code also excludes the others: b[2] going down brings b[1] up.
  b[2]->SetDown(true);
  EXPECT_FALSE(b[1]->Down());

  SendClick(loose);  // group 0: never down
  EXPECT_FALSE(loose->Down());
  loose->SetDown(true);
  EXPECT_FALSE(loose->Down());

  // A click that is released outside the button does not count.
  const int before = clicks;
  b[0]->DispatchMouseDown(mbLeft, 0, 5, 5, false);
  // Positions are relative to the button. It is 23 wide, so a release at x = 40 lies outside it.
  b[0]->DispatchMouseUp(mbLeft, 0, 40, 5);
  EXPECT_EQ(clicks, before);
}

using Keys = FormFixture;

// A key is tried as a menu short-cut first, then by the form if KeyPreview is on, then by the
// focused control. F3 stops at the menu, F10 at the form, and A gets through to the edit. The log
// shows key codes: 114 for F3, 121 for F10 and 65 for A.
TEST_F(Keys, ShortCutsThenKeyPreviewThenFocusedControl) {
  std::vector<std::string> log;
  auto* menu = new TMainMenu(form.get());
  auto* help = new TMenuItem(form.get());
  help->SetCaption("&Hilfe");
  auto* monitor = new TMenuItem(form.get());
  monitor->SetCaption("Kontrollmonitor anzeigen");
  monitor->SetShortCut(ShortCut(VK_F3, 0));
  monitor->OnClick = [&](TObject*) { log.push_back("menu F3"); };
  help->Add(monitor);
  menu->Items()->Add(help);
  form->SetMenu(menu);

  auto* edit = new TEdit(form.get());
  edit->SetParent(form.get());
  edit->OnKeyDown = [&](TObject*, std::uint16_t& key, TShiftState) { log.push_back("edit " + std::to_string(key)); };
  form->OnKeyDown = [&](TObject*, std::uint16_t& key, TShiftState) {
    log.push_back("form " + std::to_string(key));
    // The key is passed by reference, and setting it to 0 swallows it, so the edit never sees F10
    // while the preview is on.
    if (key == VK_F10) key = 0;
  };
  form->Show();
  edit->SetFocus();

  form->SetKeyPreview(true);
  SendKey(edit, VK_F3);
  SendKey(edit, VK_F10);
  SendKey(edit, 'A');
  EXPECT_EQ(log, (std::vector<std::string>{"menu F3", "form 121", "form 65", "edit 65"}));

  log.clear();
  form->SetKeyPreview(false);
  SendKey(edit, VK_F10);
  EXPECT_EQ(log, (std::vector<std::string>{"edit 121"}));

  log.clear();
  monitor->SetEnabled(false);  // a disabled entry's short-cut passes the key on
  SendKey(edit, VK_F3);
  EXPECT_EQ(log, (std::vector<std::string>{"edit 114"}));
}

using Layout = FormFixture;

// The top panel takes 33 pixels and the status bar 19 at the bottom, which it does without being
// given an alignment. The client panel gets what is left between them, whatever order the controls
// were made in.
TEST_F(Layout, AlignedChildrenFillTheClientAreaAndAnchorsFollowResizes) {
  auto* top = new TPanel(form.get());
  top->SetParent(form.get());
  top->SetHeight(33);
  top->SetAlign(alTop);
  auto* status = new TStatusBar(form.get());
  status->SetParent(form.get());
  auto* client = new TPanel(form.get());
  client->SetParent(form.get());
  client->SetAlign(alClient);
  auto* exit = new TSpeedButton(form.get());
  exit->SetParent(top);
  exit->SetBounds(400 - 23 - 10, 5, 23, 22);
  // The button starts at 400 - 23 - 10 = 367, ten pixels from the right edge. The right anchor
  // keeps that gap, so at a width of 500 its left edge moves to 467.
  exit->SetAnchors(akTop | akRight);

  const int ch = form->ClientHeight();
  EXPECT_EQ(top->BoundsRect(), Bounds(0, 0, 400, 33));
  EXPECT_EQ(status->BoundsRect(), Bounds(0, ch - 19, 400, 19));
  EXPECT_EQ(client->BoundsRect(), Bounds(0, 33, 400, ch - 33 - 19));

  form->SetWidth(500);
  EXPECT_EQ(client->Width(), 500);
  EXPECT_EQ(exit->Left(), 500 - 23 - 10);

  top->SetVisible(false);  // hidden aligned controls give their room away
  EXPECT_EQ(client->Top(), 0);

  // Sets the inside height, not the outer one. The status bar must follow to 200 - 19 = 181.
  form->SetClientHeight(200);
  EXPECT_EQ(form->ClientHeight(), 200);
  EXPECT_EQ(status->Top(), 200 - 19);
}

TEST_F(Layout, ConstraintsLimitTheFormSize) {
  form->Constraints().SetMinWidth(349);
  form->Constraints().SetMinHeight(115);
  form->Constraints().SetMaxWidth(800);
  // Both sizes are below their minimum, so 100 x 50 becomes 349 x 115. Later the width of 2000 is
  // cut to 800; no maximum height is set.
  form->SetBounds(0, 0, 100, 50);
  EXPECT_EQ(form->Width(), 349);
  EXPECT_EQ(form->Height(), 115);
  form->SetWidth(2000);
  EXPECT_EQ(form->Width(), 800);
}

using Labels = FormFixture;

TEST_F(Labels, AutoSizeMatchesCanvasTextExtent) {
  auto* label = new TLabel(form.get());
  label->SetParent(form.get());
  label->Font().SetName("Arial Narrow");
  label->Font().SetHeight(-32);
  label->Font().SetStyle(fsBold);
  label->SetCaption("00:00:00");
  // The bitmap is there only to lend a canvas for measuring, so its size of 1 x 1 does not matter.
  TBitmap b(1, 1);
  b.Canvas().Font() = label->Font();
  EXPECT_EQ(label->Width(), b.Canvas().TextWidth("00:00:00"));
  EXPECT_EQ(label->Height(), b.Canvas().TextHeight("00:00:00"));

  label->SetCaption("");  // measures as a blank, never 0 x 0
  EXPECT_EQ(label->Width(), b.Canvas().TextWidth(" "));

  auto* right = new TLabel(form.get());
  right->SetParent(form.get());
  right->SetAlignment(taRightJustify);
  // The right edge is at 100 + 50 = 150. When the caption changes the width, Left has to move so
  // that the sum stays 150.
  right->SetBounds(100, 0, 50, 13);
  right->SetCaption("kelmor and more");
  EXPECT_EQ(right->Left() + right->Width(), 150);  // keeps its right edge

  auto* accel = new TLabel(form.get());
  accel->SetParent(form.get());
  accel->SetCaption("&Beenden");
  EXPECT_EQ(accel->DisplayText(), "Beenden");
}

// Copying takes in the look, the position, the tag and the event handlers. The name is given
// separately afterwards, and the prototype has to keep its own. The double click on the clone
// proves that the handler came along.
TEST_F(Labels, ClonedLabelTakesEveryPublishedProperty) {
  auto* panel = new TPanel(form.get());
  panel->SetParent(form.get());
  panel->Font().SetName("Tahoma");
  int dbl = 0;
  auto* proto = new TLabel(form.get());
  proto->SetParent(panel);
  proto->SetName("LbContents");
  proto->SetAutoSize(false);
  proto->SetBounds(7, 9, 120, 20);
  proto->SetCaption("LbContents");
  proto->Font().SetName("Liberation Sans Narrow");
  proto->Font().SetHeight(-11);
  proto->Font().SetColor(clWhite);
  proto->SetTransparent(true);
  proto->SetAlignment(taRightJustify);
  proto->SetTag(5);
  proto->OnDblClick = [&](TObject*) { ++dbl; };

  auto* clone = new TLabel(form.get());
  clone->SetParent(panel);
  clone->AssignProperties(*proto);
  clone->SetName("LbContentsX1Y1");
  EXPECT_EQ(proto->Name(), "LbContents");
  EXPECT_EQ(clone->Caption(), "LbContents");
  EXPECT_EQ(clone->BoundsRect(), proto->BoundsRect());
  EXPECT_EQ(clone->Font(), proto->Font());
  // The prototype's font was set directly, so it no longer follows the panel, and the clone must
  // take over that state as well as the font.
  EXPECT_FALSE(clone->ParentFont());
  EXPECT_TRUE(clone->Transparent());
  EXPECT_FALSE(clone->AutoSize());
  EXPECT_EQ(clone->Alignment(), taRightJustify);
  EXPECT_EQ(clone->Tag(), 5);
  form->Show();
  SendDblClick(clone);
  EXPECT_EQ(dbl, 1);

  // A prototype that follows its parent's font gives a clone that does too.
  auto* plain = new TLabel(form.get());
  plain->SetParent(panel);
  auto* copy = new TLabel(form.get());
  // The parent here is the form and not the Tahoma panel. If the font itself had been copied, the
  // name would be Tahoma; following the new parent gives the form's font instead.
  copy->SetParent(form.get());
  copy->AssignProperties(*plain);
  EXPECT_TRUE(copy->ParentFont());
  EXPECT_EQ(copy->Font().Name(), form->Font().Name());
}

using Forms = FormFixture;

// Close asks OnCloseQuery first and does nothing more when that refuses, so the form stays
// visible. Once it agrees, OnClose gets the action to take, and caHide hides the form without
// freeing it.
TEST_F(Forms, CloseAsksTheQueryAndHides) {
  int shows = 0, hides = 0;
  form->OnShow = [&](TObject*) { ++shows; };
  form->OnHide = [&](TObject*) { ++hides; };
  bool allow = false;
  form->OnCloseQuery = [&](TObject*, bool& canClose) { canClose = allow; };
  form->Show();
  EXPECT_EQ(shows, 1);
  EXPECT_TRUE(form->Showing());
  form->Close();
  EXPECT_TRUE(form->Visible());
  allow = true;
  // Starts at a value other than the expected one, so caHide can only have come from the handler
  // being called.
  TCloseAction seen = caNone;
  form->OnClose = [&](TObject*, TCloseAction& action) { seen = action; };
  form->Close();
  EXPECT_EQ(seen, caHide);
  EXPECT_FALSE(form->Visible());
  EXPECT_EQ(hides, 1);

  form->Show();
  // allow is still true here, so the query lets this close through too.
  form->Widget()->close();  // a close from the window manager takes the same road
  EXPECT_FALSE(form->Visible());
}

// A form's caption is shown only in its title bar: a new one (the display's clock sets one every
// second) retitles the window and repaints nothing inside it.
TEST_F(Forms, ANewCaptionRetitlesTheWindowAndRepaintsNothingInside) {
  auto* inside = new PaintCounter(form.get());
  inside->SetParent(form.get());
  inside->SetAlign(alClient);
  form->Show();
  ASSERT_TRUE(PumpUntil([&] { return inside->paints > 0; }));
  // Paints left over from showing the form have to run out first, or they would be counted against
  // the caption.
  for (int i = 0; i < 5; ++i) Application->ProcessMessages();
  const int before = inside->paints;

  form->SetCaption("12:00:01");
  // Gives an unwanted repaint the chance to arrive before the count is compared.
  for (int i = 0; i < 5; ++i) Application->ProcessMessages();
  EXPECT_EQ(form->Widget()->windowTitle().toStdString(), "12:00:01");
  EXPECT_EQ(inside->paints, before);

  // The control's own changes still reach the screen.
  inside->Invalidate();
  // Also proves that the counter still works, so the unchanged count above means something.
  EXPECT_TRUE(PumpUntil([&] { return inside->paints > before; }));
}

// Qt hides a widget when its window flags change, so each style change on a visible form has to
// show it again. That is why Showing is checked after both the change and the return to normal.
TEST_F(Forms, BorderAndStayOnTopReachTheWindowAndPositionIsAbsolute) {
  form->SetBorderStyle(bsNone);
  form->SetFormStyle(fsStayOnTop);
  form->Show();
  EXPECT_TRUE(form->Widget()->windowFlags() & Qt::FramelessWindowHint);
  EXPECT_TRUE(form->Widget()->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_TRUE(form->Showing());  // changing flags does not leave it hidden
  form->SetFormStyle(fsNormal);
  form->SetBorderStyle(bsSizeable);
  EXPECT_FALSE(form->Widget()->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_TRUE(form->Showing());

  // Left of a second monitor: right of the first one, not clamped into it.
  form->SetBounds(Screen->Width(), 0, 320, 200);
  EXPECT_EQ(form->Left(), Screen->Width());
  // Qt's geometry leaves out the window frame, so a border may push x further right than the
  // form's Left.
  EXPECT_GE(form->Widget()->geometry().x(), Screen->Width());
}

// ShowModal does not return until a result is set, so the click has to come from inside its loop.
// OnShow posts a message to the button, and the button's window procedure turns that into a click,
// whose ModalResult ends the loop.
TEST_F(Forms, ModalFormRunsUntilAResultIsSet) {
  auto* ok = new TButton(form.get());
  ok->SetParent(form.get());
  ok->SetModalResult(mrOk);
  auto* timer = new TPanel(form.get());
  (void)timer;
  form->OnShow = [&](TObject*) { PostMessage(ok->Handle(), WM_NULL); };
  // The old procedure is captured by value before it is replaced. Calling through ok->WindowProc
  // instead would have the new one call itself without end.
  ok->WindowProc = [&, old = ok->WindowProc](TMessage& m) {
    old(m);
    if (m.Msg == WM_NULL) SendClick(ok);
  };
  EXPECT_EQ(form->ShowModal(), mrOk);
  EXPECT_FALSE(form->Visible());
}

// An exception leaving a handler must not escape from SendClick. It is turned into an error box,
// both for the library's own Exception and for a standard one, and the second click shows that
// input is still handled.
TEST_F(Forms, ExceptionsOfHandlersEndInAMessageBoxAndTheProgramGoesOn) {
  RecordedBoxes boxes;
  auto* button = new TButton(form.get());
  button->SetParent(form.get());
  button->OnClick = [](TObject*) { throw Exception("Kaputt"); };
  form->Show();
  SendClick(button);
  ASSERT_EQ(boxes.requests.size(), 1u);
  // The box adds a full stop to the message, so "Kaputt" is shown as "Kaputt."
  EXPECT_EQ(boxes.requests[0].Text, "Kaputt.");
  EXPECT_TRUE(boxes.requests[0].Flags & MB_ICONERROR);
  button->OnClick = [](TObject*) { throw std::runtime_error("std"); };
  SendClick(button);
  EXPECT_EQ(boxes.requests.size(), 2u);
}

using Pages = FormFixture;

// The first sheet becomes active without being asked for. An index beyond the last sheet leaves no
// active page instead of picking the nearest one.
TEST_F(Pages, SheetsAreChosenByIndexAndFillTheDisplayArea) {
  auto* pc = new TPageControl(form.get());
  pc->SetParent(form.get());
  pc->SetAlign(alClient);
  std::vector<TTabSheet*> sheets;
  for (int i = 0; i < 3; ++i) {
    sheets.push_back(new TTabSheet(form.get()));
    sheets[i]->SetPageControl(pc);
    sheets[i]->SetTabVisible(false);
  }
  EXPECT_EQ(pc->ActivePageIndex(), 0);
  pc->SetActivePageIndex(2);
  EXPECT_EQ(pc->ActivePage(), sheets[2]);
  EXPECT_TRUE(sheets[2]->Visible());
  EXPECT_FALSE(sheets[0]->Visible());
  pc->SetActivePageIndex(7);
  EXPECT_EQ(pc->ActivePage(), nullptr);
  pc->SetActivePageIndex(1);

  // With the tabs hidden, the display area keeps a margin of 4 pixels left, right and below, and 6
  // above.
  EXPECT_EQ(sheets[1]->BoundsRect(), Rect(4, 6, pc->Width() - 4, pc->Height() - 4));
  // A replaced window procedure can widen the display area to the whole control.
  pc->WindowProc = [pc, old = pc->WindowProc](TMessage& m) {
    // The old procedure has to run first, since it fills in the rectangle that is widened here.
    // Its left of 4 and top of 6 both go back to 0.
    old(m);
    if (m.Msg == TCM_ADJUSTRECT && m.WParam == 0) {
      auto* r = reinterpret_cast<TRect*>(m.LParam);
      *r = Rect(r->Left - 4, r->Top - 6, r->Right + 4, r->Bottom + 4);
    }
  };
  // Replacing the procedure moves nothing by itself; the sheets get their new bounds when the
  // layout runs again.
  pc->Realign();
  EXPECT_EQ(sheets[1]->BoundsRect(), Rect(0, 0, pc->Width(), pc->Height()));
}

TEST_F(Pages, RenderedFormShowsOnlyTheActiveSheet) {
  // Black is none of the sheet colours, so a sheet that fails to show cannot pass for the right
  // one.
  form->SetColor(clBlack);
  auto* pc = new TPageControl(form.get());
  pc->SetParent(form.get());
  pc->SetAlign(alClient);
  TColor colours[] = {clRed, clLime, clBlue};
  for (TColor c : colours) {
    auto* sheet = new TTabSheet(form.get());
    sheet->SetPageControl(pc);
    sheet->SetTabVisible(false);
    auto* panel = new TPanel(form.get());
    panel->SetParent(sheet);
    panel->SetAlign(alClient);
    panel->SetBevelOuter(bvNone);
    panel->SetColor(c);
  }
  form->Show();
  for (int i = 0; i < 3; ++i) {
    pc->SetActivePageIndex(i);
    TBitmap shot;
    GrabControl(form.get(), shot);
    // The middle of the 400 x 300 form lies well inside the sheet, away from the page control's
    // margins.
    EXPECT_EQ(shot.Canvas().Pixel(200, 150), colours[i]) << i;
  }
}

// The position and the edit's text are tied both ways: setting the position writes the text, and
// reading the position reads the text back. Values set from code are held within the limits, so
// 1000 becomes 700.
TEST(UpDown, PositionFollowsItsEditAndStepsCanBeRefused) {
  TForm form(nullptr);
  auto* edit = new TEdit(&form);
  edit->SetParent(&form);
  auto* ud = new TUpDown(&form);
  ud->SetParent(&form);
  ud->SetMin(-200);
  ud->SetMax(700);
  ud->SetAssociate(edit);
  ud->SetPosition(1000);
  EXPECT_EQ(ud->Position(), 700);
  EXPECT_EQ(edit->Text(), "700");
  edit->SetText("-15");
  EXPECT_EQ(ud->Position(), -15);
  edit->SetText("abc");
  // The fallback is 700, the last position set through the control, and not the -15 read from the
  // text in between.
  EXPECT_EQ(ud->Position(), 700);  // not a number: the last position

  std::vector<int> seen;
  bool allow = true;
  // Runs before the step, so it still sees the old position, and clearing the flag refuses the
  // step. SetPosition does not ask: the two entries, 120 and 121, come from the two steps, the
  // refused one included.
  ud->OnChanging = [&](TObject*, bool& a) {
    seen.push_back(ud->Position());
    a = allow;
  };
  ud->SetPosition(120);
  ud->Step(btNext);
  EXPECT_EQ(ud->Position(), 121);
  allow = false;
  ud->Step(btNext);
  EXPECT_EQ(ud->Position(), 121);
  EXPECT_EQ(seen, (std::vector<int>{120, 121}));
}

TEST(Dialogs, HeadlessBoxesAnswerAtOnceAndHandlersRecord) {
  // Without a handler, the offscreen platform does not wait for a user.
  EXPECT_EQ(MessageBox(0, "Frage?", "Test", MB_YESNO), IDYES);
  EXPECT_EQ(MessageDlg("Fehler", mtError, mbOK), mrOk);

  std::vector<std::string> chosen;
  // The handler plays the user: it sees the file name and title as set, picks a file, and its
  // return value becomes the result of Execute.
  TOpenDialogHandler previous = SetOpenDialogHandler([&](TOpenDialog& d) {
    chosen.push_back(d.FileName() + "|" + d.Title());
    d.SetFileName("/tmp/pic.jpg");
    return true;
  });
  TOpenDialog dialog(nullptr);
  dialog.SetFileName("*.jpg");
  dialog.SetTitle("Bild laden ...");
  EXPECT_TRUE(dialog.Execute());
  EXPECT_EQ(dialog.FileName(), "/tmp/pic.jpg");
  EXPECT_EQ(chosen, (std::vector<std::string>{"*.jpg|Bild laden ..."}));
  // The handler refers to the local list, so it must be removed before the test ends. The last
  // Execute also needs it gone to reach the headless default.
  SetOpenDialogHandler(previous);
  EXPECT_FALSE(dialog.Execute());  // headless default: nothing chosen
}

// The form owns all three components, but the panel is the label's parent. Deleting the panel
// takes the label with it, and both must leave the form's lists, or the form would free them a
// second time at the end.
TEST(Controls, FreeingAParentFreesItsChildren) {
  TForm form(nullptr);
  auto* panel = new TPanel(&form);
  panel->SetParent(&form);
  auto* label = new TLabel(&form);
  label->SetName("Inner");
  label->SetParent(panel);
  auto* popup = new TPopupMenu(&form);
  label->SetPopupMenu(popup);
  delete popup;
  // The label only refers to the menu, so the reference must be cleared when the menu is freed
  // first.
  EXPECT_EQ(label->PopupMenu(), nullptr);
  delete panel;
  EXPECT_EQ(form.FindComponent("Inner"), nullptr);
  EXPECT_EQ(form.ControlCount(), 0);
}

TEST(Menus, ItemsShowTheirPictureFromTheMenusImages) {
  TForm form(nullptr);
  auto* images = new TCustomImageList(&form);
  images->SetSize(8, 8);
  TBitmap red(8, 8);
  red.Canvas().Brush().SetColor(clRed);
  red.Canvas().FillRect(Rect(0, 0, 8, 8));
  images->Add(red, nullptr);
  auto* popup = new TPopupMenu(&form);
  popup->SetImages(images);
  // The list holds a single picture, so only index 0 has something to show; 5 must give an empty
  // icon and not an error.
  const int indexes[] = {0, -1, 5};  // shown, none, beyond the list
  for (int index : indexes) {
    auto* item = new TMenuItem(popup);
    item->SetCaption("kind");
    item->SetImageIndex(index);
    popup->Items()->Add(item);
  }
  popup->Popup(10, 10);
  QMenu* shown = popup->ShownMenu();
  ASSERT_NE(shown, nullptr);
  ASSERT_EQ(shown->actions().size(), 3);
  EXPECT_FALSE(shown->actions()[0]->icon().isNull());
  EXPECT_EQ(shown->actions()[0]->icon().pixmap(8, 8).toImage().pixelColor(4, 4), QColor(Qt::red));
  EXPECT_TRUE(shown->actions()[1]->icon().isNull());
  EXPECT_TRUE(shown->actions()[2]->icon().isNull());
  popup->CloseUp();
  delete images;
  // The menu does not own its images, so freeing the list has to clear the reference.
  EXPECT_EQ(popup->Images(), nullptr);
}

// Automatic hot keys mark the first letter or digit no other item of the level has taken; items
// with their own keep it, and a menu left manual shows its captions as they are.
TEST(Menus, AutomaticHotKeysTakeTheFirstFreeLetterOfEachCaption) {
  using Captions = std::vector<std::string>;
  const struct {
    Captions in, out;
  } cases[] = {
      {{"Equal", "Not equal", "Contains"}, {"&Equal", "&Not equal", "&Contains"}},
      {{"Begins", "Bigger", "bIGGEST"}, {"&Begins", "B&igger", "bI&GGEST"}},
      {{"Less", "&Lower", "-", "L"}, {"L&ess", "&Lower", "-", "L"}},  // "L" has nothing free
      {{"&& more", "1 to 9", "&&"}, {"&& &more", "&1 to 9", "&&"}},
  };
  for (const auto& c : cases) EXPECT_EQ(WithAutoHotKeys(c.in), c.out);

  TForm form(nullptr);
  for (TMenuAutoFlag flag : {maAutomatic, maManual}) {
    auto* popup = new TPopupMenu(&form);
    popup->SetAutoHotkeys(flag);
    for (const char* caption : {"Equal", "Empty"}) {
      auto* item = new TMenuItem(popup);
      item->SetCaption(caption);
      popup->Items()->Add(item);
    }
    popup->Popup(10, 10);
    QMenu* shown = popup->ShownMenu();
    ASSERT_NE(shown, nullptr);
    // E goes to "Equal", so "Empty" gets its second letter; in manual mode its caption stays as it
    // was.
    EXPECT_EQ(shown->actions()[1]->text(), flag == maAutomatic ? "E&mpty" : "Empty");
    popup->CloseUp();
  }
}

TEST(Image, PicturePlacementFollowsCentreProportionalAndStretch) {
  // A picture of pw x ph is placed in a control of cw x ch. In the first case 200 x 100 doubles to
  // 400 x 200, and centring leaves (400 - 200) / 2 = 100 above. In the second, 100 x 400 is halved
  // to 50 x 200, with 175 on the left. Without stretch, proportional only shrinks: 800 x 100
  // becomes 400 x 50, while 200 x 100 keeps its size.
  struct Case {
    int pw, ph, cw, ch;
    bool center, proportional, stretch;
    TRect expected;
  } cases[] = {
      {200, 100, 400, 400, true, true, true, Rect(0, 100, 400, 300)},    // landscape, fitted
      {100, 400, 400, 200, true, true, true, Rect(175, 0, 225, 200)},    // portrait, fitted
      {200, 100, 400, 400, true, true, false, Rect(100, 150, 300, 250)},  // smaller: not enlarged
      {800, 100, 400, 400, false, true, false, Rect(0, 0, 400, 50)},     // larger: shrunk
      {200, 100, 400, 400, false, false, true, Rect(0, 0, 400, 400)},     // stretched out of shape
      {200, 100, 400, 400, false, false, false, Rect(0, 0, 200, 100)},    // as it is
  };
  for (const Case& k : cases) {
    TImage image(nullptr);
    image.SetBounds(0, 0, k.cw, k.ch);
    TBitmap b;
    // Only the size of the picture matters here; nothing is drawn, and the test compares the
    // rectangle alone.
    b.SetSize(k.pw, k.ph);
    image.Picture().SetGraphic(&b);
    image.SetCenter(k.center);
    image.SetProportional(k.proportional);
    image.SetStretch(k.stretch);
    const TRect r = image.DestRect();
    EXPECT_EQ(r, k.expected) << k.pw << "x" << k.ph << " in " << k.cw << "x" << k.ch << ": " << r.Left << ","
                             << r.Top << "," << r.Right << "," << r.Bottom;
  }
}

namespace {

// A form that counts the paints that reach it and tells when it is gone.
class PaintCountingForm : public TForm {
public:
  // Both counters are references to the test's own variables, so they can still be read after the
  // form is gone. They must outlive the form.
  PaintCountingForm(int& paints, bool& gone) : TForm(nullptr), paints_(paints), gone_(gone) {}
  ~PaintCountingForm() override { gone_ = true; }

protected:
  void Paint() override { ++paints_; }

private:
  int& paints_;
  bool& gone_;
};

// The event is handled before this returns, so a click handler runs inside the call. Qt's last
// button argument is the state after the event, which is why a release names the left button but
// reports none held.
void SendMouse(QWidget* widget, QEvent::Type type, QPoint at) {
  QMouseEvent event(type, QPointF(at), QPointF(widget->mapToGlobal(at)), Qt::LeftButton,
                    type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &event);
}

}  // namespace

// A form freed from inside its own click handler: its window's deletion waits for the dispatch
// to end, its client area goes with the window later, and paint events for the client area are
// still queued. None of them may reach the freed form.
TEST(FormBridge, AFormFreedInItsClickHandlerIsNotPaintedByQueuedEvents) {
  int paints = 0;
  bool gone = false;
  auto* form = new PaintCountingForm(paints, gone);
  form->SetBounds(20, 20, 200, 150);
  form->Show();
  QWidget* client = form->ClientWidget();
  ASSERT_NE(client, nullptr);
  // A QPointer turns null when its widget is destroyed, so the test can watch both widgets go
  // without touching freed memory.
  QPointer<QWidget> window = form->Widget();
  QPointer<QWidget> clientAlive = client;
  ASSERT_TRUE(PumpUntil([&] { return paints > 0; }));
  const int paintsWhileAlive = paints;

  // Three paint events and an update are left waiting when the form goes. The delete comes last,
  // because the handler is stored in the form it frees.
  form->OnClick = [&](TObject*) {
    for (int i = 0; i < 3; ++i)
      QCoreApplication::postEvent(client, new QPaintEvent(QRect(0, 0, 50, 50)));
    client->update();
    delete form;
  };
  SendMouse(client, QEvent::MouseButtonPress, QPoint(10, 10));
  SendMouse(client, QEvent::MouseButtonRelease, QPoint(10, 10));
  // The form itself is gone as soon as the release has been handled; its widgets may take until
  // the pumping below.
  ASSERT_TRUE(gone);

  ASSERT_TRUE(PumpUntil([&] { return window.isNull() && clientAlive.isNull(); }));
  PumpFor(50);  // a window in which no queued paint may reach the freed form
  // The count was taken before the click, so a paint that got through to the form at any later
  // point would show here.
  EXPECT_EQ(paints, paintsWhileAlive);
  EXPECT_TRUE(window.isNull());
  EXPECT_TRUE(clientAlive.isNull());
}
