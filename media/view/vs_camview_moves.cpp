// The camera view's steering of a pan/tilt camera, its move cursors, focus and hover states and
// its full-screen copy.
#include <cmath>

#include "media/camera/vs_camera.h"
#include "media/core/vs_graphics.h"
#include "media/core/vs_threads.h"
#include "media/view/vs_camcontrol.h"
#include "media/view/vs_camview.h"
#include "platform/gui/full_screen_form.h"
#include "platform/kernel/timer.h"

namespace {

// Turns mouse positions and keys into direction sets and sends them to the camera as moves.
// active_ is the move being commanded, hover_ the direction under the mouse. StartMove sends
// active_, StopMove ends it and then empties it, and DoEndMove sends it again after a finished
// request, so a held direction keeps the camera moving. Full screen is a second view in its own
// form, tied to the first by homeView_, fullScreenForm_ and fullScreenCopy_; when the user closes
// it, the picture is handed back before those links are cleared.
constexpr std::uint16_t kPanTiltCapability = 0x0800;
constexpr std::uint32_t kButtonHideAfter = 3000;

// Scales a length given for 96 dpi and drops the fraction: at 120 dpi S(5) is 600 / 96 = 6.
int S(int V) { return V * ScreenPixelsPerInch / 96; }

// Home is not compared: sets that differ only in Home count as the same move.
bool SameMove(const TVsCamPadFlags& A, const TVsCamPadFlags& B) {
  return A.Left == B.Left && A.Right == B.Right && A.Up == B.Up && A.Down == B.Down;
}

}  // namespace

TVsCamPadFlags CamViewDirections(int X, int Y, int CX, int CY, int AreaWidth, bool WithHome) {
  // Both divisions truncate: a width of 333 gives 14985 / 100 = 149 and a home radius of 74.
  const int e = static_cast<int>(std::lround(AreaWidth * 45.0)) / 100;
  return CamDirectionsAround(X, Y, CX, CY, e / 2, WithHome);
}

TCursor CamViewCursorOf(const TVsCamPadFlags& F) {
  // Home wins over the other flags, Left over Right and Up over Down, so a contradictory set still
  // gives one cursor.
  if (F.Home) return crCamCenter;
  if (F.Left) return F.Up ? crCamLeftUp : F.Down ? crCamLeftDown : crCamLeft;
  if (F.Right) return F.Up ? crCamRightUp : F.Down ? crCamRightDown : crCamRight;
  if (F.Up) return crCamUp;
  if (F.Down) return crCamDown;
  return crDefault;
}

TVsCamera* TVsCamView::SourceCamera() const { return dynamic_cast<TVsCamera*>(source_); }

TVsCamera* TVsCamView::SteerableCamera() const {
  // Asked anew at each use, so a camera that stops playing gets no further moves or move cursors.
  TVsCamera* camera = SourceCamera();
  if (camera == nullptr || !camera->IsPlaying() || (camera->GetCapabilities() & kPanTiltCapability) == 0) return nullptr;
  return camera;
}

TPoint TVsCamView::VideoCentre() const {
  const TRect area = VideoArea();
  return {area.Left + area.Width() / 2, area.Top + area.Height() / 2};
}

void TVsCamView::ShowMoveCursor(const TVsCamPadFlags& Flags) {
  if (SteerableCamera() != nullptr) SetCursor(CamViewCursorOf(Flags));
}

void TVsCamView::StartMove() {
  if (camMoveMode_ == vcmmNone) return;
  TVsCamera* camera = SteerableCamera();
  if (camera == nullptr) return;
  // active_ stays set after the command; DoEndMove relies on that to repeat it.
  if (const auto code = CamPadDirectionOf(active_)) camera->StartMove(*code);
}

void TVsCamView::StopMove() {
  // SourceCamera, not SteerableCamera: a camera that has stopped playing meanwhile must still get
  // its stop.
  TVsCamera* camera = SourceCamera();
  if (camera != nullptr && camMoveMode_ != vcmmNone && StopCamMoves(*camera, active_) && OnBeginMove)
    OnBeginMove(camera);
  // Emptied only after StopCamMoves has used it, and also without a camera, so a late DoEndMove
  // finds no old direction to repeat.
  active_ = {};
}

void TVsCamView::DoEndMove(TObject* Camera, int Status) {
  if (OnEndMove) OnEndMove(Camera, Status);
  StartMove();
}

void TVsCamView::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (HasState(csDesigning)) {
    TCustomControl::MouseDown(Button, Shift, X, Y);
    return;
  }
  // Tested before the drag origin and active_ are set, so a press on the button does not steer the
  // camera. The toggle comes last because on a copy it closes the form that holds this view.
  if (buttonShown_ && FullScreenButtonRect().Contains({X, Y})) {
    TCustomControl::MouseDown(Button, Shift, X, Y);
    ToggleFullScreen();
    return;
  }
  if (Visible() && !Focused() && CanFocus()) SetFocus();
  dragOrigin_ = {X, Y};
  const int areaWidth = VideoArea().Width();
  // With a video area 640 wide and 480 high starting at (0, 20), the centre is (320, 260) and the
  // home radius 144: a press at (600, 260) moves right, one at (330, 270) goes home.
  if (camMoveMode_ == vcmmToCursor) {
    const TPoint c = VideoCentre();
    active_ = CamViewDirections(X, Y, c.X, c.Y, areaWidth, true);
  } else if (camMoveMode_ == vcmmDrag) {
    // Seen from the press point itself: no direction until the mouse moves.
    active_ = CamViewDirections(X, Y, X, Y, areaWidth, false);
  } else {
    active_ = {};
  }
  if (Visible() && Enabled()) TCustomControl::MouseDown(Button, Shift, X, Y);
  ShowMoveCursor(active_);
  StartMove();
  RepaintAll();
}

void TVsCamView::MouseMove(TShiftState Shift, int X, int Y) {
  if (HasState(csDesigning)) {
    TCustomControl::MouseMove(Shift, X, Y);
    return;
  }
  // A press records its origin in every move mode, so the mode is tested too.
  const bool dragging = camMoveMode_ == vcmmDrag && dragOrigin_.X != -1;
  const TPoint reference = dragging ? dragOrigin_ : VideoCentre();
  bool appeared = false;
  if (allowFullScreen_ && !buttonShown_) {
    buttonShown_ = true;
    appeared = true;
    if (buttonTimer_ != nullptr) buttonTimer_->SetEnabled(true);
  }
  lastMouseMove_ = TickCount();
  const int areaWidth = VideoArea().Width();
  // With mouseInside_ false hover_ stays empty, so a mouse move arriving then during a left-button
  // drag differs from active_ and stops the camera.
  if (camMoveMode_ == vcmmToCursor && mouseInside_)
    hover_ = CamViewDirections(X, Y, reference.X, reference.Y, areaWidth, true);
  else if (dragging && mouseInside_)
    hover_ = CamViewDirections(X, Y, reference.X, reference.Y, areaWidth, false);
  else
    hover_ = {};
  // Crossing the 30- and 60-degree lines around the press point changes the move.
  if (camMoveMode_ == vcmmDrag && (Shift & ssLeft) && !SameMove(hover_, active_)) {
    // StopMove empties active_, so the new set is stored after it. After a press at (300, 200),
    // the mouse at (400, 200) means right; at (400, 270) the angle is about 35 degrees, so the
    // move is restarted as right and down.
    StopMove();
    active_ = {false, hover_.Left, hover_.Right, hover_.Up, hover_.Down};
    StartMove();
  }
  const bool wasHover = buttonHover_;
  buttonHover_ = buttonShown_ && FullScreenButtonRect().Contains({X, Y});
  TCustomControl::MouseMove(Shift, X, Y);
  ShowMoveCursor(hover_);
  // Repaints only when the button appears or its highlight changes, not at each mouse move.
  if (appeared || wasHover != buttonHover_) RepaintAll();
}

void TVsCamView::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (HasState(csDesigning)) {
    TCustomControl::MouseUp(Button, Shift, X, Y);
    return;
  }
  StopMove();
  TCustomControl::MouseUp(Button, Shift, X, Y);
  dragOrigin_ = {-1, -1};
  SetCursor(crDefault);
  RepaintAll();
}

void TVsCamView::KeyDown(std::uint16_t& Key, TShiftState Shift) {
  if (!HasState(csDesigning)) {
    // The view that opened the copy also has fullScreenForm_ set; homeView_ limits Escape to the
    // copy.
    if (Key == VK_ESCAPE && (Shift & (ssShift | ssAlt | ssCtrl)) == 0 && homeView_ != nullptr &&
        fullScreenForm_ != nullptr)
      fullScreenForm_->Close();
    // Built from a single key, so the keyboard gives one direction at a time and no diagonals;
    // Space is home.
    active_ = {Key == VK_SPACE, Key == VK_LEFT, Key == VK_RIGHT, Key == VK_UP, Key == VK_DOWN};
    StartMove();
  }
  TCustomControl::KeyDown(Key, Shift);
}

void TVsCamView::KeyUp(std::uint16_t& Key, TShiftState Shift) {
  if (!HasState(csDesigning)) StopMove();
  TCustomControl::KeyUp(Key, Shift);
}

void TVsCamView::ResetInput() {
  // Runs on gaining and losing focus: once the focus is gone, the key release goes to another
  // window and KeyUp could not end the move.
  StopMove();
  hover_ = {};
  buttonHover_ = false;
  RepaintAll();
}

void TVsCamView::MouseEntered() {
  mouseInside_ = true;
  RepaintAll();
  if (OnMouseEnter) OnMouseEnter(this);
}

void TVsCamView::MouseLeft() {
  mouseInside_ = false;
  hover_ = {};
  buttonHover_ = false;
  // A move still commanded keeps its cursor; MouseUp restores the default one.
  if (!active_.Any()) SetCursor(crDefault);
}

bool TVsCamView::MovesMessage(TMessage& Message) {
  const bool designing = HasState(csDesigning);
  switch (Message.Msg) {
    case WM_GETDLGCODE:
      // Without this answer a dialog would use the arrow keys to change the focus, and KeyDown
      // would not see them.
      Message.Result = DLGC_WANTARROWS;
      return true;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      TCustomControl::WndProc(Message);
      if (!designing) {
        SetIsInFocus(Message.Msg == WM_SETFOCUS);
        ResetInput();
      }
      return true;
    case CM_MOUSEENTER:
      TCustomControl::WndProc(Message);
      if (!designing) MouseEntered();
      return true;
    case CM_MOUSELEAVE:
      if (designing) return false;
      MouseLeft();
      TCustomControl::WndProc(Message);
      RepaintAll();
      if (OnMouseLeave) OnMouseLeave(this);
      return true;
    default: return false;
  }
}

TRect TVsCamView::FullScreenButtonRect() const {
  const TRect area = VideoArea();
  // At 96 dpi, an area with its right edge at 640 and top at 20 puts the button at (600, 30) to
  // (630, 60), 10 pixels from both edges.
  return Bounds(area.Right - S(40), area.Top + S(10), S(30), S(30));
}

void TVsCamView::FullScreenButtonTimer() {
  // Checked once a second, so the button goes 3 to 4 seconds after the last move. The timer then
  // switches itself off until MouseMove shows the button again.
  if (TickCount() - lastMouseMove_ < kButtonHideAfter) return;
  if (buttonTimer_ != nullptr) buttonTimer_->SetEnabled(false);
  buttonShown_ = false;
  buttonHover_ = false;
  RepaintAll();
}

void TVsCamView::DrawFullScreenButton(TCanvas& Canvas) {
  if (!buttonShown_) return;
  const TRect r = FullScreenButtonRect();
  const auto colour = static_cast<TColor>(ScaleLightness(ColorToRGB(Color()), buttonHover_ ? 1.3f : 1.2f));
  Canvas.Pen().SetColor(colour);
  Canvas.Pen().SetStyle(TPenStyle::psSolid);
  Canvas.Pen().SetWidth(buttonHover_ ? S(5) : S(4));
  // a is half the gap between the strokes: with a button from 600 to 630 at 96 dpi, the top
  // strokes run from 600 to 610 and from 630 to 620.
  const int a = S(5), mx = (r.Left + r.Right) / 2, my = (r.Top + r.Bottom) / 2;
  auto line = [&](int x1, int y1, int x2, int y2) {
    Canvas.MoveTo(x1, y1);
    Canvas.LineTo(x2, y2);
  };
  if (homeView_ == nullptr) {
    // Four corner brackets: "make it big".
    line(r.Left, r.Top, mx - a, r.Top);
    line(r.Left, r.Top, r.Left, my - a);
    line(r.Right, r.Top, mx + a, r.Top);
    line(r.Right, r.Top, r.Right, my - a);
    line(r.Left, r.Bottom, mx - a, r.Bottom);
    line(r.Left, r.Bottom, r.Left, my + a);
    line(r.Right, r.Bottom, mx + a, r.Bottom);
    line(r.Right, r.Bottom, r.Right, my + a);
  } else {
    // Four right angles around a central square: "make it small".
    line(r.Left, my - a, mx - a, my - a);
    line(mx - a, r.Top, mx - a, my - a);
    line(r.Right, my - a, mx + a, my - a);
    line(mx + a, r.Top, mx + a, my - a);
    line(r.Left, my + a, mx - a, my + a);
    line(mx - a, r.Bottom, mx - a, my + a);
    line(r.Right, my + a, mx + a, my + a);
    line(mx + a, r.Bottom, mx + a, my + a);
  }
  // Puts the width back so that later lines on this canvas are not drawn thick.
  Canvas.Pen().SetWidth(1);
}

void TVsCamView::CopyPictureFrom(const TVsCamView& Source) {
  if (&Source == this) return;
  // Goes through a local picture so that the two view locks are never held together; views copying
  // from each other cannot deadlock.
  TVsMBitmap picture;
  bool has, first;
  {
    std::lock_guard<std::mutex> guard(Source.lock_);
    picture.CopyFrom(Source.picture_);
    has = Source.hasPicture_;
    first = Source.firstFrame_;
  }
  {
    std::lock_guard<std::mutex> guard(lock_);
    picture_.CopyFrom(picture);
    // shown_ still has the pixels of the replaced picture and must be made again.
    shownCurrent_ = false;
    hasPicture_ = has && !picture_.IsEmpty();
    firstFrame_ = first;
    pending_ = false;
  }
  RepaintAll();
}

void TVsCamView::ToggleFullScreen() {
  if (fullScreenForm_ != nullptr) {
    // Only closes the form; its OnClose handler does the clearing up, whichever of the two views
    // asked.
    fullScreenForm_->Close();
    return;
  }
  TCustomForm* parentForm = GetParentForm();
  if (parentForm == nullptr || homeView_ != nullptr) return;
  // The window belongs to this view: it goes when the view goes.
  TForm* form = CreateFullScreenForm(nullptr, parentForm);
  form->OnClose = [this](TObject*, TCloseAction& Action) {
    Action = caFree;
    FullScreenClosed();
  };
  // Set before Assign gives the copy the source, so Seen() is already false for this view when the
  // copy joins.
  fullScreen_ = true;
  auto* copy = new TVsCamView(form);
  copy->SetBounds(0, 0, Width(), Height());
  copy->SetParent(form);
  copy->Assign(*this);
  copy->SetAlign(alClient);
  copy->fullScreenForm_ = form;
  copy->homeView_ = this;
  // Gives the copy something to show before its first frame arrives.
  copy->CopyPictureFrom(*this);
  fullScreenForm_ = form;
  fullScreenCopy_ = copy;
  if (OnFullScreen) OnFullScreen(this, true);
  form->Show();
  if (copy->CanFocus()) copy->SetFocus();
}

void TVsCamView::DetachFullScreen() {
  if (TVsCamView* copy = fullScreenCopy_) {
    // Takes the copy off the source first, so that it gets no frames while its form goes away. The
    // copy is not deleted here, as the form owns it.
    copy->SetVideoSource(nullptr);
    copy->fullScreenForm_ = nullptr;
    copy->homeView_ = nullptr;
  }
  fullScreenForm_ = nullptr;
  fullScreenCopy_ = nullptr;
  fullScreen_ = false;
}

void TVsCamView::FullScreenClosed() {
  // Must come before DetachFullScreen, which clears fullScreenCopy_.
  if (fullScreenCopy_ != nullptr) CopyPictureFrom(*fullScreenCopy_);
  DetachFullScreen();
  if (OnFullScreen) OnFullScreen(this, false);
  RepaintAll();
}

void TVsCamView::CloseFullScreen() {
  TForm* form = fullScreenForm_;
  // A copy also has fullScreenForm_ set, but must not delete the form that owns it.
  if (form == nullptr || homeView_ != nullptr) return;
  // The handler holds a pointer to this view, which is going away, so it is removed before the
  // form is deleted.
  form->OnClose = nullptr;
  DetachFullScreen();
  delete form;
}
