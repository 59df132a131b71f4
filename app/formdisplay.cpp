/*
 * Runs the display window's life once its controls exist: start values, showing, resizing,
 * clearing and teardown. Two global pointers tell the instances apart, and IsWall compares against
 * the first, so one class serves both the audience and the operator. FormCreate needs the finished
 * pages; it makes the runtime labels and puts its own window procedure in front of the page
 * control's, which the destructor takes out again before FormDestroy frees the labels and the
 * clock bitmap. A resize does not lay out at once but restarts a timer, whose tick calls
 * ResizeContents.
 */
#include "app/formdisplay.h"

#include <filesystem>
#include <type_traits>

#include "app/dm.h"
#include "app/formcfg.h"
#include "app/formmain.h"
#include "capture/qxcap32.h"
#include "media/camera/vs_camera.h"
#include "media/view/vs_camview.h"
#include "platform/graphics/bitmap.h"
#include "slideshow/slideshow.h"
#include "ui/controls/smooth_label.h"

TFormDisplay* FormDisplay = nullptr;
TFormDisplay* FormControlMonitor = nullptr;

namespace {

std::string ProgramDirectory() {
  std::string dir = std::filesystem::path(Application->ExeName()).parent_path().string();
  // The slash lets callers append a bare file name: "/opt/show/display" gives "/opt/show/", while
  // "/display" gives "/" and gets no second slash.
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}

}  // namespace

TFormDisplay::~TFormDisplay() {
  // The page control outlives this part of the form (the base form frees it later) and must
  // not call back into it then.
  if (PCDisplay != nullptr) PCDisplay->WindowProc = pcDisplayOldWindowProc_;
  // The destroy handler runs while the form is whole.
  FormDestroy(this);
  if (FormControlMonitor == this) FormControlMonitor = nullptr;
  if (FormDisplay == this) FormDisplay = nullptr;
}

bool TFormDisplay::IsWall() const { return this == FormDisplay; }

void TFormDisplay::PlayCamera() {
  // Null for the wall itself and when no wall exists; both cases then go on to play the form's own
  // camera.
  TVsCamera* wall = IsWall() || FormDisplay == nullptr ? nullptr : FormDisplay->VsCamera1;
  if (wall != nullptr && VsCamera1->SameStreamAs(*wall)) {
    // Its own camera stays stopped: the wall's decodes each picture once, at the size the larger
    // of the seen views draws it.
    if (VsCamera1->IsPlaying()) VsCamera1->Stop();
    VsCamView1->SetVideoSource(wall);
    return;
  }
  // An earlier call may have left the view on the wall's camera, so the source is set again before
  // playing.
  VsCamView1->SetVideoSource(VsCamera1);
  VsCamera1->Play();
}

// Numbers run row by row on the screen while the member names run down the columns: panel 2 is the
// upper right one, PnQ43, and panel 3 the lower left one, PnQ42.
TPanel* TFormDisplay::AthletePanel(int p) const {
  switch (p) {
    case 1: return PnQ41;
    case 2: return PnQ43;
    case 3: return PnQ42;
    case 4: return PnQ44;
    case 5: return PnQ50;
    default: return nullptr;
  }
}

void TFormDisplay::FormCreate(TObject*) {
  // 1, 2: double buffering, clock bitmap and colours
  SetDoubleBuffered(true);
  ClockBitmap = new TBitmap();
  PCDisplay->SetActivePageIndex(dpEmpty);
  ClockBackColor = 0x000000;
  ClockTickColor = 0x808080;
  ClockHourColor = 0xFFFFFF;
  ClockMinuteColor = 0xFFFFFF;
  ClockSecondColor = 0x1E5CE8;
  LastHourAngle = LastMinuteAngle = LastSecondAngle = 0;
  PaintBox1->SetColor(clBlack);
  for (TControl* c : std::initializer_list<TControl*>{PCDisplay, TSAnalogClock, PnRunningTime, PnLaufzeitWert})
    c->SetDoubleBuffered(true);
  // 3: table size and the letter strings, padded to 12
  RowCount = 2;
  ColCount = 3;
  // Padding gives each of the 12 possible columns a letter, here "rrllrlllllll", so a larger
  // ColCount never reads past the end.
  ColAligns = "rrllr";
  while (ColAligns.size() <= 11) ColAligns += 'l';
  ColMatchings = "ffv%f";
  while (ColMatchings.size() <= 11) ColMatchings += '%';
  // 4: black pages, popup hidden
  for (TPanel* p : {PnEmpty, PnRunningTime, PnFootball, PnAmericanFootball, PnSatzSpiel, Panel1, Panel2})
    p->SetColor(clBlack);
  PnLaufzeit->SetVisible(false);
  // 5: column weights
  const double weights[MaxTableCols] = {8, 8, 47, 25, 12, 5, 5, 5, 5, 5, 5, 5};
  for (int i = 1; i <= MaxTableCols; ++i) ColWeights[i] = weights[i - 1];
  // 6: the wall stays on top (also when the control monitor is being made)
  if (FormDisplay != nullptr) FormDisplay->SetWindowTopMost(true);
  // 7: tabs hidden, the page control's window procedure replaced
  for (int i = 0; i < PCDisplay->PageCount(); ++i) PCDisplay->Pages(i)->SetTabVisible(false);
  // The old procedure must be saved before the replacement goes in, because the replacement calls
  // the saved one first.
  pcDisplayOldWindowProc_ = PCDisplay->WindowProc;
  PCDisplay->WindowProc = [this](TMessage& m) { PCDisplayWindowProc(m); };
  PCDisplay->SetActivePageIndex(dpEmpty);
  PCDisplay->Realign();
  // 8, 9: runtime labels, prototypes hidden, the form hidden
  CreateRuntimeLabels();
  // Hidden only after CreateRuntimeLabels, since the copies take over their prototype's
  // properties.
  for (TLabel* l : {LbHeader, LbContents, LbEqHeader, LbEqContents, LbQuadPanelHeader, LbQuadContentsA,
                    LbQuadContentsB, LbQuadContentsC, LbQuadContentsD, LbQuadContentsE})
    l->SetVisible(false);
  SetVisible(false);
  // 10: the page background beside the executable
  const std::string background = ProgramDirectory() + "Background.jpg";
  for (TImage* image : {ImRunningTime, ImFootball, ImAmericanFootball, ImTextliste, ImEqTextliste})
    BackgroundPicture(image, background);
  // 11: the athlete panels
  PnQuadPanelMain->SetColor(clBlack);
  for (TPanel* p : {PnQ41, PnQ42, PnQ43, PnQ44, PnQ50}) {
    p->SetCaption("");
    p->SetColor(clBlack);
    p->SetDoubleBuffered(true);
  }
  PCDisplay->SetActivePageIndex(dpEmpty);
}

// The old procedure computes the page area first, then this widens it. An area of left 4, top 6,
// right 496, bottom 326 becomes 0, 0, 500, 330.
void TFormDisplay::PCDisplayWindowProc(TMessage& Message) {
  if (pcDisplayOldWindowProc_) pcDisplayOldWindowProc_(Message);
  if (Message.Msg == TCM_ADJUSTRECT && Message.WParam == 0 && Message.LParam != 0) {
    // No tab strip or frame around the pages.
    auto* r = reinterpret_cast<TRect*>(Message.LParam);
    r->Left -= 4;
    r->Right += 4;
    r->Bottom += 4;
    r->Top -= 4 + 2;
  }
}

// The image is hidden while loading, so if LoadFromFile throws it stays hidden. A failing
// existence check counts as a missing file and does not throw.
void TFormDisplay::BackgroundPicture(TImage* Image, const std::string& FileName) {
  std::error_code ec;
  if (std::filesystem::exists(std::filesystem::path(FileName), ec)) {
    Image->SetVisible(false);
    Image->Picture().LoadFromFile(FileName);
    Image->SetVisible(true);
  } else {
    Image->SetVisible(false);
  }
}

// Empties all 12 by 20 cells, not just those in use, so a later larger table shows no old text.
void TFormDisplay::ClearContents() {
  LbHeaderN[1]->SetCaption("");
  LbHeaderN[2]->SetCaption("");
  for (int c = 1; c <= MaxTableCols; ++c)
    for (int r = 1; r <= MaxTableRows; ++r) LbContentsXY[c][r]->SetCaption("");
  LbEqHeader1->SetCaption("");
  for (int n = 1; n <= MaxTableRows; ++n) LbLqContents[n]->SetCaption("");
}

void TFormDisplay::FormShow(TObject*) {
  if (IsWall() && FormCfg != nullptr) {
    SetTop(FormCfg->UDY0->Position());
    SetLeft(FormCfg->UDX0->Position());
  }
  // The control monitor takes the wall's Tag, not its own, and so opens on the wall's page. A Tag
  // outside the page range leaves the active page as it is.
  const int page = FormDisplay != nullptr ? static_cast<int>(FormDisplay->Tag()) : static_cast<int>(Tag());
  for (int i = 0; i < PCDisplay->PageCount(); ++i) {
    if (i == page) PCDisplay->SetActivePageIndex(i);
    PCDisplay->Pages(i)->SetTabVisible(false);
  }
  LbHeaderN[1]->SetLeft(10);
  LbHeaderN[1]->SetTop(50);
  LbHeaderN[2]->SetLeft(LbHeaderN[1]->Left());
  LbHeaderN[2]->SetTop(80);
  for (TLabel* l : {LbHeaderN[1], LbHeaderN[2]}) {
    l->SetCaption("");
    l->Repaint();
  }
  for (TLabel* l : {LbEqHeader1, LbQuadHeader1}) {
    l->SetLeft(10);
    l->SetTop(0);
    l->SetCaption("");
    l->Repaint();
  }
}

// Pointers are set to null after each delete, and deleting null does nothing, which also covers
// the unused index 0. With ClockBitmap null, the clock's tick and paint handlers return early.
void TFormDisplay::FormDestroy(TObject*) {
  for (TLabel*& l : LbHeaderN) {
    delete l;
    l = nullptr;
  }
  for (auto& column : LbContentsXY)
    for (TLabel*& l : column) {
      delete l;
      l = nullptr;
    }
  delete LbEqHeader1;
  LbEqHeader1 = nullptr;
  for (TLabel*& l : LbLqContents) {
    delete l;
    l = nullptr;
  }
  delete LbQuadHeader1;
  LbQuadHeader1 = nullptr;
  for (auto& panel : P_LbQuadContents)
    for (TLabel*& l : panel) {
      delete l;
      l = nullptr;
    }
  Timer1->SetEnabled(false);
  delete ClockBitmap;
  ClockBitmap = nullptr;
}

void TFormDisplay::FormResize(TObject*) {
  if (FormCfg != nullptr)
    FormCfg->LbImageSize->SetCaption(std::to_string(ClientWidth()) + " x " + std::to_string(ClientHeight()) +
                                     " Pixel");
  // Each further resize starts the 200 ms wait anew, so dragging the window border causes one
  // layout pass after the last change.
  TimerResize->SetEnabled(false);
  TimerResize->SetInterval(200);
  TimerResize->SetEnabled(true);
  if (ClockBitmap != nullptr) {
    ClockBitmap->SetSize(0, 0);
    ClockBitmap->Canvas().Brush().SetColor(ClockBackColor);
    Timer1Timer(this);
  }
}

void TFormDisplay::FormDblClick(TObject*) {
  if (!IsWall()) return;
  // A window that stays on top would keep covering the main window brought forward below.
  if (FormStyle() != fsNormal) SetFormStyle(fsNormal);
  if (FormMain != nullptr) {
    FormMain->Show();
    FormMain->BringToFront();
    FormMain->Repaint();
  }
}

void TFormDisplay::FormKeyDown(TObject* Sender, std::uint16_t& Key, TShiftState) {
  if (Key == VK_F10 || Key == VK_F11 || Key == VK_F12) {
    FormDblClick(Sender);
    // A zero key marks the press as handled, so F10 does not go on to its usual menu function.
    Key = 0;
  }
}

void TFormDisplay::TimerResizeTimer(TObject*) {
  // Switched off first, which makes the timer fire once per resize even if the layout throws.
  TimerResize->SetEnabled(false);
  ResizeContents();
}

void TFormDisplay::TimerDeleteFtpBkndFileTimer(TObject*) {
  TimerDeleteFtpBkndFile->SetEnabled(false);
  if (DM != nullptr) DM->ClearFtpFileAndFileName();
}

void TFormDisplay::Moved() { WindowMoved(); }

void TFormDisplay::WindowMoved() {
  if (FormMain != nullptr) FormMain->WMOnMove();
}
