// A recorded picture: drawing orders kept as they were given and played back scaled into any
// rectangle. Stands in for the GUI framework's TMetafile and TMetafileCanvas on Qt's recorded
// pictures (QPicture); the stored form is our own small header followed by Qt's picture data.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/graphics/bitmap.h"

class QPicture;
class TMetafileCanvas;

class TMetafile : public TGraphic {
public:
  TMetafile();
  TMetafile(const TMetafile& other);
  TMetafile& operator=(const TMetafile& other);
  ~TMetafile() override;

  // The frame the picture was recorded in (0 x 0 for an empty metafile).
  int Width() const override { return width_; }
  int Height() const override { return height_; }
  void Clear();

  void LoadFromStream(TStream& stream) override { ReadData(stream); }
  void SaveToStream(TStream& stream) override { WriteData(stream); }
  // Damaged or foreign data raises EInvalidGraphic and leaves the metafile as it was.
  void LoadFromBytes(const std::vector<std::uint8_t>& data) override;
  std::vector<std::uint8_t> SaveToBytes() override;
  // Plays the recorded orders scaled from the recording frame into the rectangle.
  void Draw(TCanvas& canvas, const TRect& dest) override;
  std::unique_ptr<TGraphic> Clone() const override { return std::make_unique<TMetafile>(*this); }

protected:
  // The metafile from the stream's position to its end, and back.
  virtual void ReadData(TStream& stream);
  virtual void WriteData(TStream& stream);

private:
  friend class TMetafileCanvas;
  std::unique_ptr<QPicture> picture_;
  int width_ = 0;
  int height_ = 0;
};

// Records into a metafile: whatever is drawn on this canvas replaces the metafile's picture,
// with a frame of Width x Height, when the canvas is destroyed.
class TMetafileCanvas : public TCanvas {
public:
  TMetafileCanvas(TMetafile& metafile, int width, int height);
  ~TMetafileCanvas() override;

private:
  TMetafile& metafile_;
  std::unique_ptr<QPicture> recording_;
};
