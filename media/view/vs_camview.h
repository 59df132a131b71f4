// The camera view: a control that shows the pictures of one video source. The source's draw
// thread hands it each frame; the view holds the newest one's pixels (shared with the pipeline,
// which writes its next pictures into other memory meanwhile) and asks the GUI thread to
// repaint, straight through its queue (message 1025 of the camera library's messaging system
// asks the same of a view). A frame that comes
// before the previous one was painted replaces it, so a slow GUI paints the newest frame and
// drops the others instead of queueing them.
// Painting places the picture by the view mode, fills the margins with the view's colour, draws
// the caption bar and the frame line, and shows "No Video" in the view's language while there
// is no picture. Without RememberLastFrame a picture that is not renewed for 5 to 10 seconds is
// forgotten.
//
// The view also steers a pan/tilt camera (vs_camview_moves.cpp): a press or an arrow key moves
// the camera towards the mouse (seen from the centre) or along a drag, a move cursor shows the
// direction under the mouse, the frame line marks focus and hover, and a button in the corner
// opens a borderless full-screen copy of the view, closed again by the button or Escape.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "media/core/vs_bitmap.h"
#include "media/core/vs_localize.h"
#include "media/core/vs_media_source.h"
#include "media/core/vs_messages.h"
#include "media/view/vs_campad_geometry.h"
#include "platform/graphics/bitmap.h"
#include "platform/gui/controls.h"

class TTimer;
class TForm;
class TVsCamera;
class TGLContext;

enum TVsMRenderMode { vsmrmSoftware, vsmrmOpenGL, vsmrmDirectX, vsmrmAuto };
// The largest power of two not above Value, at least 2 and at most 1024.
int FloorPowerOfTwo(int Value);
// The size a FrameW x FrameH picture is kept at for a video rectangle of VideoW x VideoH: its own
// size, or, when the renderer takes only power-of-two textures, the power-of-two target whenever
// either side differs from it.
TSize CamViewTextureSize(int FrameW, int FrameH, int VideoW, int VideoH, bool PowerOfTwoOnly);
// Whether the renderers may be tried: OpenGL yes (the context may still fail), DirectDraw never.
bool OpenGLAvailable();
bool DirectXAvailable();

enum TVsCamMoveMode { vcmmNone, vcmmToCursor, vcmmDrag };
// Sender the view whose pictures go full screen.
using TVsFullScreenEvent = std::function<void(TObject* Sender, bool AShow)>;
using TVsCamMoveDoneEvent = std::function<void(TObject* Sender, int Status)>;

// The move cursors, registered under these numbers when the first view is made.
constexpr TCursor crCamLeft = 1982, crCamRight = 1983, crCamUp = 1984, crCamDown = 1985, crCamLeftDown = 1986,
                  crCamLeftUp = 1987, crCamRightDown = 1988, crCamRightUp = 1989, crCamCenter = 1990,
                  crCamStop = 1991;
void LoadCamViewCursors();
// The cursor of a direction set (crDefault without one).
TCursor CamViewCursorOf(const TVsCamPadFlags& Flags);
// The directions of (X, Y) seen from (CX, CY) in a video area AreaWidth wide: within 30 degrees
// of an axis that direction, between 30 and 60 degrees both; with WithHome, a point inside the
// home circle (radius (AreaWidth * 45 / 100) / 2) is home only.
TVsCamPadFlags CamViewDirections(int X, int Y, int CX, int CY, int AreaWidth, bool WithHome);

enum TVsCamViewMode { vvmNormal, vvmCenter, vvmCut, vvmAspect, vvmStretch };

// Before the picture is drawn: the handler may draw on the canvas and clear CanDrawFrame to keep
// the picture from being drawn.
using TVsCamPaintEvent =
    std::function<void(TObject* Sender, TVsMBitmap& VideoFrame, TCanvas& ACanvas, bool& CanDrawFrame)>;
// Replaces all painting of the view.
using TVsViewerOwnerDrawEvent = std::function<void(TObject* Sender, bool FullRedraw)>;
// Wheel turns over the view: WheelDelta in 120ths of a notch, MousePos in view coordinates.
using TVsMouseWheelEvent =
    std::function<void(TObject* Sender, TShiftState Shift, int WheelDelta, TPoint MousePos, bool& Handled)>;
using TVsMouseWheelUpDownEvent =
    std::function<void(TObject* Sender, TShiftState Shift, TPoint MousePos, bool& Handled)>;

// What the view holds besides the picture's pixels.
struct TVsCamViewPictureState {
  bool HasPicture = false;
  bool FirstFrame = false;
  int Width = 0;
  int Height = 0;
};

enum TVsCameraCaptionPart { vsccpAddress, vsccpAlias, vsccpDate, vsccpTime };
using TVsCameraCaptionParts = std::uint8_t;  // bits 1 << TVsCameraCaptionPart
constexpr TVsCameraCaptionParts CaptionPart(TVsCameraCaptionPart P) { return static_cast<TVsCameraCaptionParts>(1u << P); }

// Where a picture of PictureW x PictureH lands in Area by Mode; the whole area when a side is 0.
TRect CamViewVideoRect(const TRect& Area, int PictureW, int PictureH, TVsCamViewMode Mode);
// The camera resolution that suits a picture shown Width x Height pixels large.
TVsVideoResolution OptimalVideoResolution(int Width, int Height);

class TVsCamView : public TCustomControl, public TVsSourceView {
public:
  explicit TVsCamView(TComponent* AOwner);
  ~TVsCamView() override;

  TVsVideoSource* VideoSource() const { return source_; }
  void SetVideoSource(TVsVideoSource* Value);
  bool ShowCaption() const { return showCaption_; }
  void SetShowCaption(bool Value);
  int CaptionHeight() const { return captionHeight_; }
  void SetCaptionHeight(int Value);
  TColor CaptionColor() const { return captionColor_; }
  void SetCaptionColor(TColor Value);
  TVsCameraCaptionParts CaptionParts() const { return captionParts_; }
  void SetCaptionParts(TVsCameraCaptionParts Value);
  bool ShowFrameRect() const { return showFrameRect_; }
  void SetShowFrameRect(bool Value);
  TColor FocusLineColor() const { return focusLineColor_; }
  void SetFocusLineColor(TColor Value);
  TColor HoverLineColor() const { return hoverLineColor_; }
  void SetHoverLineColor(TColor Value);
  const std::string& Title() const { return title_; }
  void SetTitle(const std::string& Value);
  TVsMLanguage Language() const { return language_; }
  void SetLanguage(TVsMLanguage Value);
  bool IsInFocus() const { return isInFocus_; }
  void SetIsInFocus(bool Value);
  TVsCamViewMode ViewMode() const { return viewMode_; }
  void SetViewMode(TVsCamViewMode Value);
  bool RememberLastFrame() const { return rememberLastFrame_; }
  void SetRememberLastFrame(bool Value) { rememberLastFrame_ = Value; }
  bool UseOptimalVideoResolution() const { return useOptimalResolution_; }
  // On: the source is offered the resolution that suits VideoRect (also at every resize and
  // stream start).
  void SetUseOptimalVideoResolution(bool Value);
  // On: the view takes the size of the pictures (unless it fills its parent).
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool Value) { autoSize_ = Value; }
  // The mouse is over the view: the frame line shows HoverLineColor.
  bool MouseInside() const { return mouseInside_; }
  // Takes the settings, colours, source and handlers of another view.
  void Assign(const TVsCamView& Source);
  // The view is scaled by M / D: the caption font with it.
  void ChangeScale(int M, int D);
  // The renderer in use (vsmrmAuto never stays; a renderer that cannot start reads back as
  // vsmrmSoftware). Without a picture "No Video" is drawn in software in every mode.
  TVsMRenderMode RenderMode() const { return renderMode_; }
  void SetRenderMode(TVsMRenderMode Value);
  // 0 software, 1 OpenGL, 2 DirectDraw.
  int ActiveRenderer() const { return glActive_ ? 1 : 0; }
  // The OpenGL driver takes textures of any size.
  bool TextureRectangle() const { return textureRectangle_; }
  // The size of the picture as the renderer takes it (the frame's own size in software).
  TSize TextureSize() const;
  std::uint64_t HardwarePaints() const { return hardwarePaints_; }
  TVsCamMoveMode CamMoveMode() const { return camMoveMode_; }
  void SetCamMoveMode(TVsCamMoveMode Value) { camMoveMode_ = Value; }
  bool AllowFullScreen() const { return allowFullScreen_; }
  void SetAllowFullScreen(bool Value) { allowFullScreen_ = Value; }
  bool AllowEmptyGUID() const { return allowEmptyGUID_; }
  void SetAllowEmptyGUID(bool Value) { allowEmptyGUID_ = Value; }
  const std::string& GUIDFrom() const { return guidFrom_; }
  void SetGUIDFrom(const std::string& Value) { guidFrom_ = Value; }
  std::uint16_t IndexFrom() const { return indexFrom_; }
  void SetIndexFrom(std::uint16_t Value) { indexFrom_ = Value; }
  TFont& CaptionFont() { return captionFont_; }
  // Stored and copied by Assign; no painting depends on them.
  bool ShowCameraSearch() const { return showCameraSearch_; }
  void SetShowCameraSearch(bool Value);
  TColor SearchPanelColor() const { return searchPanelColor_; }
  void SetSearchPanelColor(TColor Value);
  TColor SearchPanelTextColor() const { return searchPanelTextColor_; }
  void SetSearchPanelTextColor(TColor Value);
  bool HasPicture() const;
  // A copy of the picture and its state, taken under the view lock.
  TVsMBitmap Picture() const;
  TVsCamViewPictureState PictureState() const;
  // The "No Video" text of the view's language.
  std::string NoVideoText() const;
  // The caption bar, the area below it (all of the view without caption) and where the picture
  // lands in that area.
  TRect CaptionRect() const;
  TRect VideoArea() const;
  TRect VideoRect() const;
  // The caption text as painted now.
  std::string CaptionText() const;
  // Frames its source handed to the view since it was made (taken or dropped).
  std::uint64_t FramesReceived() const { return framesReceived_; }
  // Frames taken since the view was made (a frame that replaced one not yet painted included).
  std::uint64_t FramesTaken() const { return framesTaken_; }
  // Paints done (each clears the pending frame).
  std::uint64_t Paints() const { return paints_; }

  // --- called by the source
  // The direct route (the draw stage).
  void ReceiveFrame(const TVsMCustomBitmap& Frame) override;
  // Other routes: accepted when AllowEmptyGUID is set, or when Guid and Index match GUIDFrom and
  // IndexFrom.
  void ReceiveFrameFrom(const TVsMCustomBitmap& Frame, const std::string& Guid, std::uint16_t Index);
  // The picture's place in the video area as last painted: smaller than the frame only when the
  // view scales it down (fit, stretch or fill); the frame's size before the first paint.
  TSize FrameSizeNeeded(int Width, int Height) const override;
  // On the screen, and not showing its pictures through a full-screen copy.
  bool Seen() const override { return showing_ && !fullScreen_; }
  void SourceStarting() override;
  void SourceStopped() override;
  void ClearPicture() override;
  void SourceFreed(TVsVideoSource* Source) override;

  // The picture check (also run by its 5 s timer).
  void StaleCheckTick();

  // --- moves, focus and full screen (vs_camview_moves.cpp)
  // A move request of the camera finished (Sender the camera): OnEndMove, then the held
  // direction is commanded again.
  void DoEndMove(TObject* Camera, int Status) override;
  // The direction being commanded and the one under the mouse.
  const TVsCamPadFlags& ActiveDirections() const { return active_; }
  const TVsCamPadFlags& HoverDirections() const { return hover_; }
  // Where the press of a drag was; (-1, -1) while no button is held.
  TPoint DragOrigin() const { return dragOrigin_; }
  bool FullScreenButtonShown() const { return buttonShown_; }
  bool FullScreenButtonHover() const { return buttonHover_; }
  TRect FullScreenButtonRect() const;
  // Hides the button 3 s after the last mouse move (its 1000 ms timer).
  void FullScreenButtonTimer();
  // Opens the full-screen copy, or closes it when open.
  void ToggleFullScreen();
  // The pictures go to this view's full-screen copy (set on the view that opened it).
  bool FullScreen() const { return fullScreen_; }
  // The borderless window of the copy: on the view that opened it and on the copy itself.
  TForm* FullScreenForm() const { return fullScreenForm_; }
  TVsCamView* FullScreenCopy() const { return fullScreenCopy_; }
  // Takes the other view's picture and its state.
  void CopyPictureFrom(const TVsCamView& Source);

  TNotifyEvent OnChangeFocus;
  TNotifyEvent OnMouseEnter;
  TNotifyEvent OnMouseLeave;
  // Sender the camera.
  TNotifyEvent OnBeginMove;
  TVsCamMoveDoneEvent OnEndMove;
  TVsFullScreenEvent OnFullScreen;
  TVsCamPaintEvent OnPaint;
  TVsViewerOwnerDrawEvent OnOwnerDraw;
  TNotifyEvent OnOwnerCameraSearch;
  TVsMouseWheelEvent OnMouseWheel;
  TVsMouseWheelUpDownEvent OnMouseWheelDown;
  TVsMouseWheelUpDownEvent OnMouseWheelUp;

protected:
  void Paint() override;
  void WndProc(TMessage& Message) override;
  void Resize() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  TColor BackgroundColor() const override { return clNone; }
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void KeyDown(std::uint16_t& Key, TShiftState Shift) override;
  void KeyUp(std::uint16_t& Key, TShiftState Shift) override;

private:
  bool TakeFrame(const TVsMCustomBitmap& Frame);
  void PostRepaint(bool Whole);
  void RepaintMessage(bool Whole);
  void RepaintAll() { Invalidate(); }
  void RepaintVideo();
  // The picture (or "No Video") and the overlays, under the view lock.
  void PaintContents(TCanvas& Canvas);
  // The frame line, the caption and the full-screen button.
  void DrawOverlays(TCanvas& Canvas);
  // Starts the 5 s picture check when pictures are not kept.
  void StartStaleCheck();
  // OnPaint; false when the handler keeps the picture from being drawn.
  bool DoPaintEvents(TCanvas& Canvas);
  // WM_MOUSEWHEEL: OnMouseWheel, then OnMouseWheelDown or OnMouseWheelUp while not handled.
  void WheelMessage(TMessage& Message);
  void DrawPicture(TCanvas& Canvas);
  // Under the view lock: Frame becomes the picture (its pixels held, not copied).
  void StorePicture(const TVsMCustomBitmap& Frame);
  void DrawNoVideo(TCanvas& Canvas);
  // Called at the end of a paint, under the view lock.
  void RememberPaintedArea();
  void DrawFrameLine(TCanvas& Canvas);
  void DrawCaption(TCanvas& Canvas);
  void FitToPicture();
  TColor LineColor() const;
  bool CanPaint() const;
  // The source as a camera that may be steered now (playing, with pan/tilt); null otherwise.
  TVsCamera* SteerableCamera() const;
  TVsCamera* SourceCamera() const;
  TPoint VideoCentre() const;
  void StartMove();
  void StopMove();
  void ShowMoveCursor(const TVsCamPadFlags& Flags);
  void ResetInput();
  // --- the OpenGL renderer (vs_camview_render.cpp)
  bool GLCreate();
  void GLDestroy();
  // Draws the picture, the caption and the frame line; false when the context failed.
  bool GLPaint(TCanvas& Canvas);
  void RenderCaptionLayer();
  // The renderer's copy of a frame (power-of-two sized when it needs it); under the lock.
  void PrepareTexture(const TVsMCustomBitmap& Frame);
  // The window procedure's share of this file: true when the message was handled.
  bool MovesMessage(TMessage& Message);
  void MouseEntered();
  void MouseLeft();
  void DrawFullScreenButton(TCanvas& Canvas);
  // The copy leaves the source and forgets its window; this view takes the pictures again.
  void DetachFullScreen();
  void FullScreenClosed();
  // The view goes while its copy is open: the window goes with it.
  void CloseFullScreen();

  TVsVideoSource* source_ = nullptr;
  bool showCaption_ = true;
  int captionHeight_ = 20;
  TColor captionColor_ = static_cast<TColor>(0xA77E4F);
  TVsCameraCaptionParts captionParts_ = CaptionPart(vsccpAddress) | CaptionPart(vsccpAlias);
  bool showFrameRect_ = true;
  TColor focusLineColor_ = clRed;
  TColor hoverLineColor_ = static_cast<TColor>(0xB78E5F);
  std::string title_;
  TVsMLanguage language_ = vsmlEnglish;
  bool isInFocus_ = false;
  TVsCamViewMode viewMode_ = vvmAspect;
  bool rememberLastFrame_ = true;
  bool useOptimalResolution_ = false;
  bool autoSize_ = false;
  bool mouseInside_ = false;
  bool allowEmptyGUID_ = true;
  std::string guidFrom_;
  std::uint16_t indexFrom_ = 0;
  TFont captionFont_;
  bool showCameraSearch_ = true;
  TColor searchPanelColor_ = clNone;
  TColor searchPanelTextColor_ = clNone;

  mutable std::mutex lock_;
  TVsMBitmap picture_;
  // A picture not known to be opaque as the canvas draws it (made opaque); shownCurrent_ holds
  // while it has the picture's pixels. Decoded frames are painted from picture_'s memory.
  TBitmap shown_;
  bool shownCurrent_ = false;
  // The video area and placement of the last paint (what FrameSizeNeeded answers from); an empty
  // area while frames are drawn at their own size.
  TRect paintedArea_;
  TVsCamViewMode paintedMode_ = vvmAspect;
  bool hasPicture_ = false;
  bool firstFrame_ = false;
  bool pending_ = false;
  int frameCount_ = 0;
  std::atomic<std::uint64_t> framesReceived_{0};
  std::atomic<std::uint64_t> framesTaken_{0};
  std::uint64_t paints_ = 0;
  bool destroying_ = false;
  TVsTargetKey key_ = 0;
  // Cleared when the view goes (GUI thread): repaint requests still queued for it are dropped.
  const std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  TTimer* staleTimer_ = nullptr;

  TVsMRenderMode renderMode_ = vsmrmSoftware;
  std::atomic<bool> glActive_{false};
  bool textureRectangle_ = false;
  std::unique_ptr<TGLContext> gl_;
  unsigned textures_[4] = {};
  TVsMBitmap texture_;  // empty: the picture itself is uploaded
  TBitmap captionLayer_;
  TBitmap glImage_;
  std::uint64_t hardwarePaints_ = 0;

  TVsCamMoveMode camMoveMode_ = vcmmDrag;
  bool allowFullScreen_ = false;
  TVsCamPadFlags active_, hover_;
  TPoint dragOrigin_{-1, -1};
  bool buttonShown_ = false;
  bool buttonHover_ = false;
  std::uint32_t lastMouseMove_ = 0;
  TTimer* buttonTimer_ = nullptr;
  std::atomic<bool> fullScreen_{false};
  // The view is on the screen (it and the window and page it lies on are shown).
  std::atomic<bool> showing_{false};
  TForm* fullScreenForm_ = nullptr;
  TVsCamView* fullScreenCopy_ = nullptr;
  // The view that opened this copy.
  TVsCamView* homeView_ = nullptr;
};
