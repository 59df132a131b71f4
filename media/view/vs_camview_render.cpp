// The camera view's hardware renderer: OpenGL through an off-screen context whose picture the
// view shows. DirectDraw does not exist here; vsmrmAuto takes OpenGL when a context can be made,
// else software.
#include <algorithm>

#include "media/view/vs_camview.h"
#include "platform/graphics/opengl/gl_context.h"
#include "platform/base/sysutils.h"

// Gives the largest power of two not above Value, kept within 2 to 1024: p doubles from 2, so 640
// gives 512, 1 gives 2 and 4000 gives 1024.
int FloorPowerOfTwo(int Value) {
  int p = 2;
  while (p < 1024 && p * 2 <= Value) p *= 2;
  return p;
}

// When only powers of two will do, the size comes from the area shown, not from the frame: a
// 640x480 frame shown at 800x600 gets 512x512. Getting the frame's own size back tells
// PrepareTexture that no scaled copy is needed.
TSize CamViewTextureSize(int FrameW, int FrameH, int VideoW, int VideoH, bool PowerOfTwoOnly) {
  if (!PowerOfTwoOnly) return {FrameW, FrameH};
  const int w = FloorPowerOfTwo(VideoW), h = FloorPowerOfTwo(VideoH);
  // Either side off the target is enough: a texture with one odd side is not drawn either.
  if (FrameW != w || FrameH != h) return {w, h};
  return {FrameW, FrameH};
}

bool OpenGLAvailable() { return true; }
bool DirectXAvailable() { return false; }

// At run time renderMode_ records the mode in use, not the one asked for: vsmrmAuto becomes OpenGL
// or software. GLDestroy has to come first, because GLCreate overwrites the texture names that it
// deletes.
void TVsCamView::SetRenderMode(TVsMRenderMode Value) {
  if (Value == renderMode_) return;
  if (HasState(csDesigning)) {
    renderMode_ = Value;
    return;
  }
  GLDestroy();
  TVsMRenderMode active = vsmrmSoftware;
  if ((Value == vsmrmOpenGL || Value == vsmrmAuto) && OpenGLAvailable() && GLCreate()) active = vsmrmOpenGL;
  renderMode_ = active;
  RepaintAll();
}

TSize TVsCamView::TextureSize() const {
  std::lock_guard<std::mutex> guard(lock_);
  const TVsMBitmap& shown = texture_.IsEmpty() ? picture_ : texture_;
  return {shown.Width(), shown.Height()};
}

// The context is set up in a local and published under lock_ after its textures exist, so a failed
// attempt leaves gl_ untouched.
bool TVsCamView::GLCreate() {
  auto context = std::make_unique<TGLContext>();
  if (!context->Create() || !context->MakeCurrent(std::max(Width(), 1), std::max(Height(), 1))) return false;
  const std::string extensions = LowerCase(context->Extensions());
  for (unsigned& name : textures_) {
    name = context->GenTexture();
    context->InitTexture(name);
  }
  context->DoneCurrent();
  std::lock_guard<std::mutex> guard(lock_);
  textureRectangle_ = extensions.find("gl_arb_texture_rectangle") != std::string::npos;
  gl_ = std::move(context);
  glActive_ = true;
  return true;
}

// Detaches the context under lock_, then deletes the textures outside it. The names belong to that
// context, so it has to be current for the deletes; it is freed on return.
void TVsCamView::GLDestroy() {
  std::unique_ptr<TGLContext> context;
  {
    std::lock_guard<std::mutex> guard(lock_);
    glActive_ = false;
    context = std::move(gl_);
    texture_.SetSize(0, 0);
  }
  if (!context) return;
  if (context->MakeCurrent(std::max(Width(), 1), std::max(Height(), 1))) {
    for (unsigned name : textures_) context->DeleteTexture(name);
    context->DoneCurrent();
  }
  std::fill(std::begin(textures_), std::end(textures_), 0u);
}

// Frame supplies the size but the pixels come from picture_, which must already hold the same
// image. Leaving texture_ empty makes GLPaint upload picture_ directly.
void TVsCamView::PrepareTexture(const TVsMCustomBitmap& Frame) {
  const TRect video = CamViewVideoRect(VideoArea(), Frame.Width(), Frame.Height(), viewMode_);
  const TSize size = CamViewTextureSize(Frame.Width(), Frame.Height(), video.Width(), video.Height(), !textureRectangle_);
  if (size.cx == Frame.Width() && size.cy == Frame.Height()) {
    texture_.SetSize(0, 0);
    return;
  }
  texture_.SetSize(size.cx, size.cy);
  texture_.StretchDraw(Rect(0, 0, size.cx, size.cy), picture_);
}

void TVsCamView::RenderCaptionLayer() {
  const TRect bar = CaptionRect();
  if (captionLayer_.Width() != bar.Width() || captionLayer_.Height() != bar.Height())
    captionLayer_.SetSize(bar.Width(), bar.Height());
  DrawCaption(captionLayer_.Canvas());
  captionLayer_.Canvas().Release();
}

// Draws video, caption and outline off screen, reads the result into glImage_ and copies that to
// Canvas. On false, Canvas has not been touched.
bool TVsCamView::GLPaint(TCanvas& Canvas) {
  const int W = Width(), H = Height();
  if (!gl_ || W <= 0 || H <= 0) return false;
  if (showCaption_) RenderCaptionLayer();
  if (!gl_->MakeCurrent(W, H)) return false;
  gl_->Viewport(0, 0, W, H);
  gl_->Setup2D(W, H);
  gl_->ClearColor(Color());
  gl_->Clear();
  const TVsMBitmap& shown = texture_.IsEmpty() ? picture_ : texture_;
  gl_->UploadTexture(textures_[0], shown.ScanLine(0), shown.Width(), shown.Height());
  gl_->DrawTexturedQuad(textures_[0], CamViewVideoRect(VideoArea(), picture_.Width(), picture_.Height(), viewMode_), 0.2f);
  if (showCaption_ && captionLayer_.Width() > 0 && captionLayer_.Height() > 0) {
    gl_->UploadTexture(textures_[2], captionLayer_.ScanLine(0), captionLayer_.Width(), captionLayer_.Height());
    gl_->DrawTexturedQuad(textures_[2], CaptionRect(), 0.3f);
  }
  const TColor line = LineColor();
  if (showFrameRect_ && line != clNone) {
    const TRect a = VideoArea();
    // Right and Bottom lie one past the area, so an area from 0 to 320 has its right edge drawn at
    // 319.
    gl_->DrawLineLoop({{a.Left, a.Top}, {a.Right - 1, a.Top}, {a.Right - 1, a.Bottom - 1}, {a.Left, a.Bottom - 1}}, line,
                      0.4f);
  }
  gl_->Flush();
  gl_->ReadPixels(glImage_);
  gl_->DoneCurrent();
  Canvas.Draw(0, 0, glImage_);
  ++hardwarePaints_;
  return true;
}
