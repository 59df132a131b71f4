/*
 * Shows the pictures of a video source in a control, with caption, frame line and a "No Video"
 * text. A frame enters through ReceiveFrame, is stored under lock_ by TakeFrame and leads to one
 * queued repaint, which RepaintMessage turns into an invalidation and Paint into drawing. lock_
 * guards the picture and its flags between the frame intake and the GUI thread; it is not
 * recursive, so code that holds it must not call methods that take it. A timer forgets a picture
 * that no new frame has followed, unless the last frame is to be remembered.
 */
#include "media/view/vs_camview.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/base/datetime.h"
#include "platform/base/sysutils.h"
#include "platform/graphics/draw_text.h"
#include "platform/graphics/opengl/gl_context.h"
#include "platform/graphics/rastercopy.h"
#include "platform/kernel/threads.h"
#include "platform/kernel/timer.h"

namespace {

// Rounds halves to the even neighbour in the default rounding mode: 37.5 gives 38, but -66.5 gives
// -66.
int R(double X) { return static_cast<int>(std::nearbyint(X)); }

}  // namespace

// Places a picture in the area by view mode. The result may reach beyond the area, in the cut mode
// and in the modes that keep the picture's own size, so callers have to clip or clamp it.
TRect CamViewVideoRect(const TRect& Area, int PictureW, int PictureH, TVsCamViewMode Mode) {
  const int a = std::max(0, Area.Right - Area.Left), b = std::max(0, Area.Bottom - Area.Top);
  const int c = PictureW, d = PictureH;
  // Also guards the divisions below. Callers without a picture get the whole area back, which
  // SetUseOptimalVideoResolution relies on before the first frame.
  if (a == 0 || b == 0 || c <= 0 || d <= 0) return Area;
  switch (Mode) {
    case vvmNormal: return Bounds(Area.Left, Area.Top, c, d);
    case vvmCenter: return Bounds(Area.Left + R((a - c) / 2.0), Area.Top + R((b - d) / 2.0), c, d);
    // Fills the area and lets the longer side overhang evenly. For 1920x1080 in 400x300, 1080/300
    // = 3.6 is below 1920/400 = 4.8, so the height stays 300, the width becomes 533 and the left
    // edge lies at -66.
    case vvmCut:
      if (static_cast<double>(d) / b >= static_cast<double>(c) / a) {
        const int h = R(static_cast<double>(a) * d / c);
        return Bounds(Area.Left, Area.Top + R((b - h) / 2.0), a, h);
      } else {
        const int w = R(static_cast<double>(b) * c / d);
        return Bounds(Area.Left + R((a - w) / 2.0), Area.Top, w, b);
      }
    // Fits the whole picture inside and leaves margins. For 1920x1080 in 400x300, 1.33 is below
    // 1.78, so the width stays 400, the height becomes 225 and the top lies at 38.
    case vvmAspect:
      if (static_cast<double>(a) / b >= static_cast<double>(c) / d) {
        const int w = R(static_cast<double>(b) * c / d);
        return Bounds(Area.Left + R((a - w) / 2.0), Area.Top, w, b);
      } else {
        const int h = R(static_cast<double>(a) * d / c);
        return Bounds(Area.Left, Area.Top + R((b - h) / 2.0), a, h);
      }
    case vvmStretch: break;
  }
  return Area;
}

// Picks a step by strict comparison of both sides: 640x480 gives vs640_480, while 641x481 already
// gives vs1024_768. One short side holds the step down: 1000x200 gives vs320_240.
TVsVideoResolution OptimalVideoResolution(int Width, int Height) {
  if (Width > 1280 && Height > 720) return vs1900_1280;
  if (Width > 1024 && Height > 768) return vs1280_720;
  if (Width > 640 && Height > 480) return vs1024_768;
  if (Width > 320 && Height > 240) return vs640_480;
  if (Width < 161 || Height < 121) return vs160_120;
  return vs320_240;
}

TVsCamView::TVsCamView(TComponent* AOwner) : TCustomControl(AOwner) {
  SetBounds(0, 0, 320, 240);
  SetColor(static_cast<TColor>(0xE7BE9F));
  SetDoubleBuffered(true);
  // The paint covers the whole control (picture, margins, caption, "No Video"): the form below
  // is not painted first.
  SetOpaquePaint(true);
  captionFont_.SetName("Tahoma");
  captionFont_.SetHeight(-11);
  // In the designer no message handler and no timers are created, which is why other methods test
  // key_ and the timers before using them.
  if (!HasState(csDesigning)) {
    // The view's own address serves as its message target, so it must be unregistered before the
    // object goes.
    key_ = reinterpret_cast<TVsTargetKey>(this);
    MessagingSystem().RegisterHandler(key_, VSM_REPAINT, [this](TMessage& M) { RepaintMessage(M.WParam != 0); });
    staleTimer_ = new TTimer(this);
    staleTimer_->SetEnabled(false);
    // The length of one stale check round in milliseconds; the timer is started by the first
    // repaint request, not here.
    staleTimer_->SetInterval(5000);
    staleTimer_->OnTimer = [this](TObject*) { StaleCheckTick(); };
    buttonTimer_ = new TTimer(this);
    buttonTimer_->SetEnabled(false);
    buttonTimer_->SetInterval(1000);
    buttonTimer_->OnTimer = [this](TObject*) { FullScreenButtonTimer(); };
    LoadCamViewCursors();
  }
}

// The order matters: destroying_ is set first, under the lock, so that TakeFrame and Paint refuse
// further work. Then queued repaints and messages are cut off, and the renderer, the full-screen
// copy and the source are let go.
TVsCamView::~TVsCamView() {
  {
    std::lock_guard<std::mutex> guard(lock_);
    destroying_ = true;
  }
  *alive_ = false;
  if (key_ != 0) MessagingSystem().UnregisterTarget(key_);
  GLDestroy();
  CloseFullScreen();
  // With destroying_ set this only unlinks the view from the source; nothing is cleared or
  // repainted.
  SetVideoSource(nullptr);
}

// Moves the view from the old source's list to the new one's. The free notification is paired with
// the link, so that a source destroyed first reaches Notification and source_ does not dangle.
void TVsCamView::SetVideoSource(TVsVideoSource* Value) {
  if (Value == source_) return;
  if (source_ != nullptr) {
    source_->RemoveView(this);
    source_->RemoveFreeNotification(this);
  }
  source_ = Value;
  if (source_ != nullptr) {
    source_->AddView(this);
    source_->FreeNotification(this);
  }
  if (destroying_) return;
  ClearPicture();
  {
    std::lock_guard<std::mutex> guard(lock_);
    hasPicture_ = source_ != nullptr && source_->SourcePlaying() && !picture_.IsEmpty();
  }
  RepaintAll();
}

void TVsCamView::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomControl::Notification(AComponent, Operation);
  // Only this view's own source matters here; the notification also arrives for other components.
  if (Operation == TOperation::opRemove && AComponent == source_) SourceFreed(source_);
}

void TVsCamView::SourceFreed(TVsVideoSource* Source) {
  if (Source != source_) return;
  // Just drops the pointer: the source is going away, so RemoveView is not called on it as
  // SetVideoSource would do.
  source_ = nullptr;
  ClearPicture();
}

void TVsCamView::SetShowCaption(bool Value) {
  if (Value == showCaption_) return;
  showCaption_ = Value;
  Invalidate();
}

void TVsCamView::SetCaptionHeight(int Value) {
  if (Value == captionHeight_) return;
  captionHeight_ = Value;
  Invalidate();
}

void TVsCamView::SetCaptionColor(TColor Value) {
  if (Value == captionColor_) return;
  captionColor_ = Value;
  RepaintAll();
}

void TVsCamView::SetCaptionParts(TVsCameraCaptionParts Value) {
  if (Value == captionParts_) return;
  captionParts_ = Value;
  Invalidate();
}

void TVsCamView::SetShowFrameRect(bool Value) {
  if (Value == showFrameRect_) return;
  showFrameRect_ = Value;
  Invalidate();
}

void TVsCamView::SetFocusLineColor(TColor Value) {
  if (Value == focusLineColor_) return;
  focusLineColor_ = Value;
  RepaintAll();
}

void TVsCamView::SetHoverLineColor(TColor Value) {
  if (Value == hoverLineColor_) return;
  hoverLineColor_ = Value;
  RepaintAll();
}

void TVsCamView::SetTitle(const std::string& Value) {
  if (Value == title_) return;
  title_ = Value;
  Invalidate();
}

void TVsCamView::SetLanguage(TVsMLanguage Value) {
  if (Value == language_) return;
  language_ = Value;
  RepaintAll();
}

void TVsCamView::SetIsInFocus(bool Value) {
  if (Value == isInFocus_) return;
  isInFocus_ = Value;
  RepaintAll();
  // Fires on a real change only, and after isInFocus_ holds the new value, so a handler reads the
  // new state.
  if (OnChangeFocus) OnChangeFocus(this);
}

// There is no early return for an unchanged value: Resize and SourceStarting pass the current
// setting in again to make a new offer for the current size. An 800x600 video rectangle offers
// vs1024_768.
void TVsCamView::SetUseOptimalVideoResolution(bool Value) {
  useOptimalResolution_ = Value;
  if (!Value || HasState(csDesigning) || source_ == nullptr) return;
  const TRect video = VideoRect();
  source_->OfferVideoResolution(OptimalVideoResolution(video.Right - video.Left, video.Bottom - video.Top));
}

void TVsCamView::Resize() {
  TCustomControl::Resize();
  // The new size may call for another resolution. This must stay ahead of the lock below, because
  // VideoRect takes lock_ itself.
  SetUseOptimalVideoResolution(useOptimalResolution_);
  // A view laid out but not shown yet (a monitor still hidden) will draw into this area.
  std::lock_guard<std::mutex> guard(lock_);
  RememberPaintedArea();
}

void TVsCamView::WndProc(TMessage& Message) {
  // The wheel is dealt with completely here and does not reach the base class. A change of showing
  // is only noted and then passed on, while MovesMessage can end the handling by returning true.
  if (Message.Msg == WM_MOUSEWHEEL) {
    WheelMessage(Message);
    return;
  }
  if (Message.Msg == CM_SHOWINGCHANGED) showing_ = Message.WParam != 0;
  if (MovesMessage(Message)) return;
  TCustomControl::WndProc(Message);
}

// Copies the settings mostly field by field, past the setters, so that one RepaintAll at the end
// covers them. The stored picture is not taken over.
void TVsCamView::Assign(const TVsCamView& Source) {
  if (&Source == this) return;
  SetAnchors(Source.Anchors());
  SetAlign(Source.Align());
  SetCursor(Source.Cursor());
  SetEnabled(Source.Enabled());
  SetColor(Source.Color());
  autoSize_ = Source.autoSize_;
  SetFont(Source.Font());
  captionFont_.Assign(Source.captionFont_);
  SetParentFont(Source.ParentFont());
  SetDoubleBuffered(Source.DoubleBuffered());
  SetHint(Source.Hint());
  SetPopupMenu(Source.PopupMenu());
  SetShowHint(Source.ShowHint());
  allowEmptyGUID_ = Source.allowEmptyGUID_;
  captionColor_ = Source.captionColor_;
  focusLineColor_ = Source.focusLineColor_;
  hoverLineColor_ = Source.hoverLineColor_;
  searchPanelColor_ = Source.searchPanelColor_;
  searchPanelTextColor_ = Source.searchPanelTextColor_;
  // Goes through the setter because the source has to know this view as well; copying the pointer
  // alone would bring neither frames nor a free notification.
  SetVideoSource(Source.source_);
  useOptimalResolution_ = Source.useOptimalResolution_;
  camMoveMode_ = Source.camMoveMode_;
  viewMode_ = Source.viewMode_;
  rememberLastFrame_ = Source.rememberLastFrame_;
  guidFrom_ = Source.guidFrom_;
  indexFrom_ = Source.indexFrom_;
  title_ = Source.title_;
  captionParts_ = Source.captionParts_;
  // The value only: the copy's renderer is not started.
  renderMode_ = Source.renderMode_;
  showCaption_ = Source.showCaption_;
  captionHeight_ = Source.captionHeight_;
  showCameraSearch_ = Source.showCameraSearch_;
  showFrameRect_ = Source.showFrameRect_;
  language_ = Source.language_;
  OnClick = Source.OnClick;
  OnDblClick = Source.OnDblClick;
  OnMouseDown = Source.OnMouseDown;
  OnMouseMove = Source.OnMouseMove;
  OnMouseUp = Source.OnMouseUp;
  OnKeyDown = Source.OnKeyDown;
  OnKeyUp = Source.OnKeyUp;
  OnKeyPress = Source.OnKeyPress;
  OnEnter = Source.OnEnter;
  OnExit = Source.OnExit;
  OnChangeFocus = Source.OnChangeFocus;
  OnMouseEnter = Source.OnMouseEnter;
  OnMouseLeave = Source.OnMouseLeave;
  OnBeginMove = Source.OnBeginMove;
  OnEndMove = Source.OnEndMove;
  OnPaint = Source.OnPaint;
  OnOwnerDraw = Source.OnOwnerDraw;
  OnOwnerCameraSearch = Source.OnOwnerCameraSearch;
  OnMouseWheel = Source.OnMouseWheel;
  OnMouseWheelDown = Source.OnMouseWheelDown;
  OnMouseWheelUp = Source.OnMouseWheelUp;
  // Comes after the handlers are copied, so a change of focus state already calls the copied
  // OnChangeFocus.
  SetIsInFocus(Source.isInFocus_);
  allowFullScreen_ = Source.allowFullScreen_;
  RepaintAll();
}

void TVsCamView::ChangeScale(int M, int D) {
  // A zero divisor leaves the font as it is. Otherwise the height is scaled by M / D and rounded
  // away from zero at halves: -11 at 144/96 is -16.5 and becomes -17.
  if (D == 0) return;
  captionFont_.SetHeight(static_cast<int>(std::lround(static_cast<double>(captionFont_.Height()) * M / D)));
  Invalidate();
}

void TVsCamView::SetViewMode(TVsCamViewMode Value) {
  if (Value == viewMode_) return;
  viewMode_ = Value;
  RepaintAll();
}

bool TVsCamView::HasPicture() const {
  std::lock_guard<std::mutex> guard(lock_);
  return hasPicture_;
}

std::string TVsCamView::NoVideoText() const { return LanguageString(language_, 8); }

TRect TVsCamView::CaptionRect() const {
  // Heights below 10 count as 10 before scaling to the screen's resolution: 20 becomes 30 at 144
  // pixels per inch.
  const int h = std::max(captionHeight_, 10) * ScreenPixelsPerInch / 96;
  return Rect(0, 0, Width(), h);
}

TRect TVsCamView::VideoArea() const {
  TRect area = Rect(0, 0, Width(), Height());
  // The cap at the bottom gives a view lower than its caption an empty video area rather than one
  // of negative height.
  if (showCaption_) area.Top = std::min(area.Bottom, CaptionRect().Bottom);
  return area;
}

// Takes lock_ for the picture's size, so it must not be called from painting code that runs under
// Paint's lock; DrawPicture computes the rectangle itself.
TRect TVsCamView::VideoRect() const {
  int w, h;
  {
    std::lock_guard<std::mutex> guard(lock_);
    w = picture_.Width();
    h = picture_.Height();
  }
  return CamViewVideoRect(VideoArea(), w, h, viewMode_);
}

// A view without a parent accepts no frames, and ClearPicture leaves its state alone.
bool TVsCamView::CanPaint() const { return Parent() != nullptr; }

void TVsCamView::ReceiveFrame(const TVsMCustomBitmap& Frame) {
  // Counts refused frames as well; framesTaken_ counts the accepted ones.
  ++framesReceived_;
  if (TakeFrame(Frame)) PostRepaint(false);
}

void TVsCamView::ReceiveFrameFrom(const TVsMCustomBitmap& Frame, const std::string& Guid, std::uint16_t Index) {
  // Unless allowEmptyGUID_ is set, both the GUID and the index must match the view's own; other
  // frames are dropped before they are counted.
  if (!allowEmptyGUID_ && (Guid != guidFrom_ || Index != indexFrom_)) return;
  ReceiveFrame(Frame);
}

// Stores the frame if the view can use it and returns whether the caller has to post a repaint.
// The posting is left to ReceiveFrame, after the lock is released.
bool TVsCamView::TakeFrame(const TVsMCustomBitmap& Frame) {
  std::lock_guard<std::mutex> guard(lock_);
  if (destroying_) return false;
  // While the full-screen copy shows the pictures this view is skipped.
  if (fullScreen_) return false;
  if (!CanPaint() || source_ == nullptr || source_->Stopped() || Frame.IsEmpty()) return false;
  hasPicture_ = true;
  StorePicture(Frame);
  if (glActive_) PrepareTexture(Frame);
  firstFrame_ = true;
  // Counts the frames since the last stale check, which sets it back to zero; framesTaken_ keeps
  // running.
  ++frameCount_;
  ++framesTaken_;
  // One repaint is asked for until it is done: a frame taken meanwhile replaces the one waiting.
  const bool ask = !pending_;
  // Stays set until Paint, ClearPicture or the stale check resets it. Three frames taken before
  // the first paint therefore cause one request, and the paint shows the third.
  pending_ = true;
  return ask;
}

void TVsCamView::StorePicture(const TVsMCustomBitmap& Frame) {
  // The frame's pixels are held, not copied: the pipeline writes its next pictures elsewhere
  // while the view paints from these.
  picture_.ShareFrom(Frame);
  // The opaque copy in shown_ belongs to the previous frame; DrawPicture has to build it again if
  // it needs one.
  shownCurrent_ = false;
}

void TVsCamView::PostRepaint(bool Whole) {
  // A view made in the designer has no key and gets no queued repaints.
  if (key_ == 0) return;
  // Straight to the GUI thread's queue, without a wake-up of the messaging thread on the way; a
  // request that finds the view gone is dropped there.
  TThread::Queue(nullptr, [this, alive = alive_, Whole] {
    if (*alive) RepaintMessage(Whole);
  });
}

void TVsCamView::StartStaleCheck() {
  // Not needed when the last frame is to be remembered. Each repaint request comes through here,
  // so the timer starts again with the first frame after it was switched off.
  if (!rememberLastFrame_ && staleTimer_ != nullptr && !staleTimer_->Enabled()) staleTimer_->SetEnabled(true);
}

void TVsCamView::RepaintMessage(bool Whole) {
  if (destroying_) return;
  // Comes before the invalidation, so that the area repainted is that of the adjusted size.
  FitToPicture();
  StartStaleCheck();
  if (Whole) RepaintAll();
  else RepaintVideo();
}

void TVsCamView::FitToPicture() {
  // A client-aligned view gets its size from its parent, so fitting it to the picture would work
  // against the layout.
  if (!autoSize_ || Align() == alClient) return;
  // The size is read in a scope of its own because Resize takes lock_, and it must be free when
  // the bounds change.
  int w, h;
  {
    std::lock_guard<std::mutex> guard(lock_);
    w = picture_.Width();
    h = picture_.Height();
  }
  if (w > 0 && h > 0 && (w != Width() || h != Height())) SetBounds(Left(), Top(), w, h);
}

void TVsCamView::RepaintVideo() {
  // The clock in the caption changes with every picture.
  if (captionParts_ & CaptionPart(vsccpTime)) Invalidate();
  else InvalidateRect(VideoArea());
}

// Forgets the picture when a whole interval passed without a frame, and stops the timer. A frame 1
// second after a tick is still counted at the next one; the tick after that, 9 seconds after the
// frame, finds zero. A picture thus outlives its last frame by 5 to 10 seconds.
void TVsCamView::StaleCheckTick() {
  bool forget = false;
  {
    std::lock_guard<std::mutex> guard(lock_);
    if (frameCount_ == 0) {
      forget = true;
      hasPicture_ = false;
      // A request that never led to a paint would otherwise keep later frames from asking for one.
      pending_ = false;
      picture_.SetSize(0, 0);
      shownCurrent_ = false;
    } else {
      hasPicture_ = true;
      frameCount_ = 0;
    }
  }
  // No repaint: the next paint for any reason shows "No Video".
  if (forget && staleTimer_ != nullptr) staleTimer_->SetEnabled(false);
}

void TVsCamView::SourceStarting() {
  // Clearing comes before the offer at the end: without a picture VideoRect is the whole video
  // area, so the old stream's shape has no part in the choice.
  ClearPicture();
  RepaintAll();
  SetUseOptimalVideoResolution(useOptimalResolution_);
}

void TVsCamView::SourceStopped() {
  {
    std::lock_guard<std::mutex> guard(lock_);
    // The pixels stay in picture_, so Picture still returns them, but painting shows "No Video".
    hasPicture_ = false;
    // The pictures counted before the stop must not make the next stale check take the last
    // picture for a live one again.
    frameCount_ = 0;
  }
  RepaintAll();
}

// Drops the picture and any waiting request. Only a view that was showing a picture is repainted,
// and that after the lock is released, since Paint takes it too.
void TVsCamView::ClearPicture() {
  if (!CanPaint()) return;
  bool had;
  {
    std::lock_guard<std::mutex> guard(lock_);
    if (destroying_) return;
    had = hasPicture_;
    hasPicture_ = false;
    pending_ = false;
    picture_.SetSize(0, 0);
    shownCurrent_ = false;
  }
  if (had) RepaintAll();
}

// Holds lock_ for the whole paint, so no frame can replace the picture halfway. The drawing
// helpers therefore read picture_ and the flags directly instead of calling HasPicture or
// VideoRect, which would lock again.
void TVsCamView::Paint() {
  TCanvas& canvas = Canvas();
  std::lock_guard<std::mutex> guard(lock_);
  if (destroying_) return;
  ++paints_;
  if (OnOwnerDraw && !(ComponentState() & csDesigning)) {
    // The owner paints everything.
    OnOwnerDraw(this, true);
    pending_ = false;
    return;
  }
  PaintContents(canvas);
  // From here on the next frame asks for a repaint again; the owner-draw path above has to do the
  // same before it returns.
  pending_ = false;
  RememberPaintedArea();
}

// Expects lock_ to be held by the caller, as Paint and Resize do. It keeps a copy of the layout,
// so that FrameSizeNeeded can answer from it without reading the control's bounds.
void TVsCamView::RememberPaintedArea() {
  // Auto-sized views, the hardware renderer and the placements at the picture's own size need
  // the whole frame.
  const bool ownSize = (autoSize_ && Align() != alClient) || glActive_ || viewMode_ == vvmNormal ||
                       viewMode_ == vvmCenter;
  // An empty rectangle stands for "whole frame needed".
  paintedArea_ = ownSize ? TRect{} : VideoArea();
  paintedMode_ = viewMode_;
}

// Tells how large a frame of the given size has to be for this view, never more than its own size.
// With a painted area of 400x300 in aspect mode, 1920x1080 gives 400x225, while 320x240 stays as
// it is.
TSize TVsCamView::FrameSizeNeeded(int Width, int Height) const {
  std::lock_guard<std::mutex> guard(lock_);
  if (paintedArea_.Right <= paintedArea_.Left || paintedArea_.Bottom <= paintedArea_.Top) return TSize{Width, Height};
  const TRect r = CamViewVideoRect(paintedArea_, Width, Height, paintedMode_);
  return TSize{std::min(Width, r.Right - r.Left), std::min(Height, r.Bottom - r.Top)};
}

void TVsCamView::PaintContents(TCanvas& Canvas) {
  const bool picture = hasPicture_ && !picture_.IsEmpty();
  // The order of the tests means OnPaint is called only when there is a picture. If the handler
  // refuses the drawing, "No Video" is not painted either, because a picture exists; only the
  // overlays follow.
  const bool draw = picture && DoPaintEvents(Canvas) && (firstFrame_ || rememberLastFrame_);
  // The hardware renderer draws the caption and the frame line with the picture.
  if (draw && glActive_ && GLPaint(Canvas)) {
    // Reached only when GLPaint reports success; otherwise the picture is drawn by the software
    // path below.
    DrawFullScreenButton(Canvas);
    return;
  }
  if (draw) DrawPicture(Canvas);
  else if (!picture) DrawNoVideo(Canvas);
  DrawOverlays(Canvas);
}

void TVsCamView::DrawOverlays(TCanvas& Canvas) {
  DrawFrameLine(Canvas);
  DrawCaption(Canvas);
  DrawFullScreenButton(Canvas);
}

bool TVsCamView::DoPaintEvents(TCanvas& Canvas) {
  bool canDrawFrame = true;
  // The handler gets the stored picture before it is drawn and can set canDrawFrame to false to
  // keep the view from drawing it. Without a handler drawing is allowed.
  if (OnPaint) OnPaint(this, picture_, Canvas, canDrawFrame);
  return canDrawFrame;
}

void TVsCamView::WheelMessage(TMessage& Message) {
  // The high word is signed: 0xFF88 is -120, a turn towards the user. The cast through int16_t
  // keeps the sign, also for the coordinates below, which are negative on a screen left of the
  // primary one.
  const int delta = static_cast<std::int16_t>((Message.WParam >> 16) & 0xFFFF);
  const TShiftState shift = static_cast<TShiftState>(Message.WParam & 0xFFFF);
  const TPoint pos{static_cast<std::int16_t>(Message.LParam & 0xFFFF),
                   static_cast<std::int16_t>((Message.LParam >> 16) & 0xFFFF)};
  bool handled = false;
  if (OnMouseWheel) OnMouseWheel(this, shift, delta, pos, handled);
  // The handlers for one direction are asked only if the general one left the turn unhandled; a
  // delta of zero reaches neither.
  if (!handled) {
    if (delta < 0 && OnMouseWheelDown) OnMouseWheelDown(this, shift, pos, handled);
    if (delta > 0 && OnMouseWheelUp) OnMouseWheelUp(this, shift, pos, handled);
  }
  Message.Result = handled ? 1 : 0;
}

// Fills a separate bitmap under the lock, so the caller can use it while new frames replace the
// view's picture.
TVsMBitmap TVsCamView::Picture() const {
  TVsMBitmap copy;
  std::lock_guard<std::mutex> guard(lock_);
  copy.CopyFrom(picture_);
  return copy;
}

TVsCamViewPictureState TVsCamView::PictureState() const {
  std::lock_guard<std::mutex> guard(lock_);
  // All four values are read under one lock and so describe the same moment, which separate calls
  // could not promise.
  return {hasPicture_, firstFrame_, picture_.Width(), picture_.Height()};
}

void TVsCamView::SetShowCameraSearch(bool Value) {
  if (Value == showCameraSearch_) return;
  showCameraSearch_ = Value;
  RepaintAll();
}

void TVsCamView::SetSearchPanelColor(TColor Value) {
  if (Value == searchPanelColor_) return;
  searchPanelColor_ = Value;
  RepaintAll();
}

void TVsCamView::SetSearchPanelTextColor(TColor Value) {
  if (Value == searchPanelTextColor_) return;
  searchPanelTextColor_ = Value;
  RepaintAll();
}

// Runs under Paint's lock. It draws the picture by one of two paths, depending on whether its
// pixels are known to be opaque, then fills what the picture leaves free of the area.
void TVsCamView::DrawPicture(TCanvas& Canvas) {
  const int w = picture_.Width(), h = picture_.Height();
  const TRect area = VideoArea();
  const TRect video = CamViewVideoRect(area, w, h, viewMode_);
  const bool sameSize = video.Right - video.Left == w && video.Bottom - video.Top == h;
  if (picture_.KnownOpaque()) {
    // A decoded frame: painted from the memory it was decoded into, by this thread alone (the
    // band helpers' wake-ups, 25 times a second and more, cost more CPU than they save).
    StretchPixelsToCanvas(Canvas, video, std::as_const(picture_).Pixels(), w, h, Rect(0, 0, w, h), !sameSize, true);
  } else {
    // Other pixels are made opaque on their way into the canvas's picture, once per frame; an
    // OnPaint handler may have drawn on them.
    if (!shownCurrent_ || OnPaint) {
      // The buffer is resized only when the picture's size changes and is otherwise used again
      // from frame to frame.
      if (shown_.Width() != w || shown_.Height() != h) shown_.SetSize(w, h);
      for (int y = 0; y < h; ++y) {
        const std::uint32_t* src = std::as_const(picture_).ScanLine(y);
        std::uint32_t* dst = shown_.ScanLine(y);
        // Sets the alpha byte and leaves the colour alone: 0x00336699 becomes 0xFF336699.
        for (int x = 0; x < w; ++x) dst[x] = src[x] | 0xFF000000u;
      }
      shownCurrent_ = true;
    }
    StretchBitsToCanvas(Canvas, video, shown_, Rect(0, 0, w, h), !sameSize);
  }
  // The margins around the picture inside the area.
  Canvas.Brush().SetStyle(TBrushStyle::bsSolid);
  Canvas.Brush().SetColor(Color());
  // Top and bottom strips span the full width, left and right ones only the picture's height, so
  // none overlap. For a 400x225 picture at top 38 in a 400x300 area, rows 0 to 38 and 263 to 300
  // are filled and the sides are empty. A picture that overhangs gives rectangles without extent,
  // which are skipped.
  const TRect margins[] = {
      Rect(area.Left, area.Top, area.Right, std::min(area.Bottom, video.Top)),
      Rect(area.Left, std::max(area.Top, video.Bottom), area.Right, area.Bottom),
      Rect(area.Left, std::max(area.Top, video.Top), std::min(area.Right, video.Left), std::min(area.Bottom, video.Bottom)),
      Rect(std::max(area.Left, video.Right), std::max(area.Top, video.Top), area.Right, std::min(area.Bottom, video.Bottom)),
  };
  for (const TRect& m : margins)
    if (m.Right > m.Left && m.Bottom > m.Top) Canvas.FillRect(m);
}

void TVsCamView::DrawNoVideo(TCanvas& Canvas) {
  const TRect area = VideoArea();
  Canvas.Brush().SetStyle(TBrushStyle::bsSolid);
  Canvas.Brush().SetColor(Color());
  Canvas.FillRect(area);
  Canvas.Font() = Font();
  // The text is drawn without a background of its own, over the colour just filled in.
  Canvas.Brush().SetStyle(TBrushStyle::bsClear);
  const std::string text = NoVideoText();
  const TSize size = Canvas.TextExtent(text);
  // Centred; a text wider than the area ends in an ellipsis.
  const int left = area.Left + (area.Right - area.Left - size.cx) / 2, top = area.Top + (area.Bottom - area.Top - size.cy) / 2;
  TRect box = Rect(std::max(left, area.Left), top, std::min(left + size.cx, area.Right), top + size.cy);
  Canvas.SetClipRect(area);
  DrawTextEx(Canvas, text, box, DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
  // Overlays are drawn on the same canvas afterwards, so the clip and the brush style set for the
  // text are not left behind.
  Canvas.SetClipRect(TRect{});
  Canvas.Brush().SetStyle(TBrushStyle::bsSolid);
}

// Focus goes before hover, and hover before the caption colour. A colour of clNone passes the
// choice on to the next; if the caption colour is clNone too, DrawFrameLine draws nothing.
TColor TVsCamView::LineColor() const {
  if (isInFocus_ && focusLineColor_ != clNone) return focusLineColor_;
  if (mouseInside_ && hoverLineColor_ != clNone) return hoverLineColor_;
  return captionColor_;
}

void TVsCamView::DrawFrameLine(TCanvas& Canvas) {
  const TColor color = LineColor();
  if (!showFrameRect_ || color == clNone) return;
  Canvas.Brush().SetStyle(TBrushStyle::bsSolid);
  Canvas.Brush().SetColor(color);
  // Frames the video area only, so the caption bar stays outside the line.
  Canvas.FrameRect(VideoArea());
}

// Builds the caption from the title, what the source reports and the clock, read anew at each
// call. Without source information, a title "Gate" with date and time on gives "Gate - DATE TIME",
// and an empty title just "DATE TIME".
std::string TVsCamView::CaptionText() const {
  std::string text = title_;
  const bool date = captionParts_ & CaptionPart(vsccpDate), time = captionParts_ & CaptionPart(vsccpTime);
  const std::string dateText = date ? DateToStr(Now()) : std::string(), timeText = time ? TimeToStr(Now()) : std::string();
  TVsVideoSource::TCaptionInfo info;
  if (source_ != nullptr && source_->GetCaptionInfo(language_, info)) {
    const bool address = captionParts_ & CaptionPart(vsccpAddress), alias = captionParts_ & CaptionPart(vsccpAlias);
    if (address) text = Trim(text + info.Address);
    // The alias appears in angle brackets, and only if the source reports an empty URL and the
    // alias has text.
    if (alias && info.UrlEmpty && !info.Alias.empty()) text = Trim(text + " <" + info.Alias + ">");
    const bool separated = address || (alias && info.UrlEmpty);
    if (date) text += (separated ? " - " : "") + dateText;
    if (time) text += (date ? " " : separated ? " - " : "") + timeText;
  } else {
    if (date) text += (text.empty() ? "" : " - ") + dateText;
    if (time) text += (date ? " " : text.empty() ? "" : " - ") + timeText;
  }
  return text;
}

void TVsCamView::DrawCaption(TCanvas& Canvas) {
  if (!showCaption_) return;
  const TRect bar = CaptionRect();
  Canvas.Brush().SetStyle(TBrushStyle::bsSolid);
  Canvas.Brush().SetColor(captionColor_);
  Canvas.FillRect(bar);
  const std::string text = CaptionText();
  // The bar is filled before this test, so a caption without text still covers its strip of the
  // control.
  if (text.empty()) return;
  Canvas.Font() = captionFont_;
  Canvas.Brush().SetStyle(TBrushStyle::bsClear);
  // The text starts 10 pixels in and 4 down; clipped to this box, a long caption ends in an
  // ellipsis at the right edge.
  TRect box = Rect(10, 4, bar.Right, bar.Bottom);
  Canvas.SetClipRect(box);
  DrawTextEx(Canvas, text, box, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
  Canvas.SetClipRect(TRect{});
  Canvas.Brush().SetStyle(TBrushStyle::bsSolid);
}
