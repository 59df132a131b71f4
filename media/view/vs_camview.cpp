#include "media/view/vs_camview.h"

#include "platform/graphics/bitmap.h"

namespace {
constexpr UINT WM_VS_NEWFRAME = WM_USER + 1;
}

TVsCamView::TVsCamView(TComponent* AOwner) : TCustomControl(AOwner) {
  SetBounds(0, 0, 320, 240);
  SetColor(clBlack);
  captionFont_.SetName("Tahoma");
  captionFont_.SetHeight(-11);
}

TVsCamView::~TVsCamView() { SetVideoSource(nullptr); }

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
  ClearPicture();
}

void TVsCamView::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomControl::Notification(AComponent, Operation);
  if (Operation == TOperation::opRemove && AComponent == source_) SourceFreed(source_);
}

void TVsCamView::SourceFreed(TVsVideoSource* Source) {
  if (Source != source_) return;
  source_ = nullptr;
  ClearPicture();
}

void TVsCamView::SetShowCaption(bool Value) {
  if (Value == showCaption_) return;
  showCaption_ = Value;
  Repaint();
}

void TVsCamView::SetShowFrameRect(bool Value) {
  if (Value == showFrameRect_) return;
  showFrameRect_ = Value;
  Repaint();
}

void TVsCamView::SetTitle(const std::string& Value) {
  if (Value == title_) return;
  title_ = Value;
  Repaint();
}

void TVsCamView::SetLanguage(TVsMLanguage Value) {
  if (Value == language_) return;
  language_ = Value;
  Invalidate();
}

void TVsCamView::SetIsInFocus(bool Value) {
  isInFocus_ = Value;
  Invalidate();
}

void TVsCamView::SetViewMode(TVsCamViewMode Value) {
  if (Value == viewMode_) return;
  viewMode_ = Value;
  Invalidate();
}

bool TVsCamView::HasPicture() const {
  std::lock_guard<std::mutex> guard(lock_);
  return hasPicture_;
}

std::string TVsCamView::NoVideoText() const {
  switch (language_) {
    case vsmlGerman: return "Kein Video";
    case vsmlFrench: return "Pas de vid\xE9" "o";
    case vsmlSpanish: return "Sin v\xED" "deo";
    case vsmlPortugueseBr: return "Sem v\xED" "deo";
    default: return "No Video";
  }
}

void TVsCamView::ReceiveFrame(const TVsMCustomBitmap& Frame) {
  bool post = false;
  {
    std::lock_guard<std::mutex> guard(lock_);
    // A frame waits for the paint of the one before it.
    if (repaintPending_) return;
    picture_.Assign(Frame);
    hasPicture_ = true;
    repaintPending_ = true;
    post = true;
  }
  if (post) PostMessage(Handle(), WM_VS_NEWFRAME);
}

void TVsCamView::WndProc(TMessage& Message) {
  if (Message.Msg == WM_VS_NEWFRAME) {
    Invalidate();
    return;
  }
  TCustomControl::WndProc(Message);
}

void TVsCamView::SourceStarting() {
  ClearPicture();
  Invalidate();
}

void TVsCamView::SourceStopped() {
  {
    std::lock_guard<std::mutex> guard(lock_);
    hasPicture_ = false;
  }
  Invalidate();
}

void TVsCamView::ClearPicture() {
  {
    std::lock_guard<std::mutex> guard(lock_);
    picture_.SetSize(0, 0);
    hasPicture_ = false;
    repaintPending_ = false;
  }
  Invalidate();
}

void TVsCamView::Paint() {
  TCanvas& canvas = Canvas();
  const int w = Width(), h = Height();
  canvas.Brush().SetColor(Color());
  canvas.FillRect(Rect(0, 0, w, h));
  TBitmap frame;
  {
    std::lock_guard<std::mutex> guard(lock_);
    repaintPending_ = false;
    if (hasPicture_ && !picture_.IsEmpty()) {
      frame.SetSize(picture_.Width(), picture_.Height());
      for (int y = 0; y < picture_.Height(); ++y) {
        const std::uint32_t* src = picture_.ScanLine(y);
        std::uint32_t* dst = frame.ScanLine(y);
        for (int x = 0; x < picture_.Width(); ++x) dst[x] = src[x] | 0xFF000000u;
      }
    }
  }
  if (frame.Empty()) {
    canvas.Font() = Font();
    canvas.Brush().SetStyle(TBrushStyle::bsClear);
    const std::string text = NoVideoText();
    const TSize size = canvas.TextExtent(text);
    canvas.TextOut((w - size.cx) / 2, (h - size.cy) / 2, text);
    canvas.Brush().SetStyle(TBrushStyle::bsSolid);
  } else {
    TRect dest = Rect(0, 0, w, h);
    const int fw = frame.Width(), fh = frame.Height();
    if (viewMode_ == vvmAspect && fw > 0 && fh > 0) {
      int dw = w, dh = static_cast<int>(static_cast<long long>(w) * fh / fw);
      if (dh > h) {
        dh = h;
        dw = static_cast<int>(static_cast<long long>(h) * fw / fh);
      }
      dest = Bounds((w - dw) / 2, (h - dh) / 2, dw, dh);
    } else if (viewMode_ == vvmCenter) {
      dest = Bounds((w - fw) / 2, (h - fh) / 2, fw, fh);
    }
    canvas.StretchDraw(dest, frame);
  }
  if (showFrameRect_) {
    canvas.Brush().SetColor(isInFocus_ ? clLime : clGray);
    canvas.FrameRect(Rect(0, 0, w, h));
  }
  if (showCaption_ && !title_.empty()) {
    canvas.Font() = captionFont_;
    canvas.Brush().SetColor(clBlack);
    canvas.TextOut(4, 2, title_);
  }
}
