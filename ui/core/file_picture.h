// A picture a cell refers to by file name: only the name and the picture's size are kept; the
// file is read again each time it is drawn. A missing or unreadable file draws nothing.
#pragma once

#include "platform/base/persistent.h"
#include "platform/graphics/canvas.h"

#include <string>

class TFilePicture : public TPersistent {
public:
  const std::string& Filename() const { return filename_; }
  // Stores the name; when the file exists and loads, takes its width and height.
  void SetFilename(const std::string& Value);
  int Width() const { return width_; }
  int Height() const { return height_; }

  // Copies name, width and height from another file picture; other sources are ignored.
  void Assign(const TPersistent* Source) override;
  // Stretches the picture into the rectangle.
  void Draw(TCanvas& Canvas, const TRect& Rect) const;

private:
  std::string filename_;
  int width_ = 0;
  int height_ = 0;
};
