/*
 * Measures a picture through a temporary TPicture when its name is set and loads it afresh to draw
 * it, handing any Exception from loading or drawing to SwallowUiError instead of the caller.
 */
#include "ui/core/file_picture.h"

#include "platform/base/exception.h"
#include "platform/graphics/picture.h"
#include "platform/os/files.h"
#include "ui/core/swallow.h"

void TFilePicture::SetFilename(const std::string& Value) {
  // Kept even when the file is missing: Draw checks again on each call, so a file that appears
  // later is drawn.
  filename_ = Value;
  if (!FileExists(Value)) return;
  try {
    TPicture picture;
    picture.LoadFromFile(Value);
    width_ = picture.Width();
    height_ = picture.Height();
  } catch (const Exception& e) {
    SwallowUiError("file picture size", e);
  }
}

void TFilePicture::Assign(const TPersistent* Source) {
  const auto* src = dynamic_cast<const TFilePicture*>(Source);
  // The cast also gives null for a null Source.
  if (!src) return;
  filename_ = src->filename_;
  width_ = src->width_;
  height_ = src->height_;
}

void TFilePicture::Draw(TCanvas& Canvas, const TRect& Rect) const {
  if (filename_.empty() || !FileExists(filename_)) return;
  TPicture picture;
  try {
    picture.LoadFromFile(filename_);
  } catch (const Exception& e) {
    SwallowUiError("file picture load", e);
    return;
  }
  // A load can succeed yet leave no graphic to dereference below.
  if (!picture.Graphic()) return;
  try {
    Canvas.StretchDraw(Rect, *picture.Graphic());
  } catch (const Exception& e) {
    SwallowUiError("file picture draw", e);
  }
}
