// Pictures kept as their encoded file bytes (JPEG, PNG, GIF, BMP, TIFF, icon) and decoded at
// every paint: TQvGDIPPicture is the picture of the fill and the smooth label's caption texture,
// TGDIPPicture the hint picture, which can also be drawn rotated. Width and height are what the
// last size query, header read or paint found; they do not follow the data by themselves.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/object.h"
#include "platform/graphics/bitmap.h"
#include "ui/gdiplus/qv_gdip.h"

class TPicture;
class TStream;

enum TTransparentMode { tmAuto, tmFixed };

// What both picture kinds share: the encoded bytes, the empty flag, the size last found and the
// notices. The streamed form is the bytes as they are.
class TEncodedPicture : public TGraphic, public TObject {
public:
  int Width() const override { return width_; }
  int Height() const override { return height_; }
  bool Empty() const override { return empty_; }
  const std::vector<std::uint8_t>& Data() const { return data_; }
  void SaveToStream(TStream& stream) override;
  void WriteData(TStream& stream) { SaveToStream(stream); }
  std::vector<std::uint8_t> SaveToBytes() override { return data_; }
  // Decodes the data and keeps its size; false when the picture is empty or cannot be decoded.
  bool GetImageSizes();

  TNotifyEvent OnChange;
  TNotifyEvent OnClear;

protected:
  void Changed() {
    if (OnChange) OnChange(this);
  }
  void Cleared() {
    if (OnClear) OnClear(this);
  }
  // The whole file as the data; false (and the picture empty) when it cannot be read.
  bool ReadFile(const std::string& fileName);
  // Takes the bytes of another graphic (a picture of the same kind by its data); false for a
  // picture of the same kind without data.
  bool CopyFrom(const TGraphic& source);
  void CopyStateTo(TEncodedPicture& copy) const;

  std::vector<std::uint8_t> data_;
  bool empty_ = true;
  int width_ = 0;
  int height_ = 0;
};

class TQvGDIPPicture : public TEncodedPicture {
public:
  TQvGDIPPicture() = default;

  TTransparentMode BitmapTransparentMode() const { return transparentMode_; }
  void SetBitmapTransparentMode(TTransparentMode value) { transparentMode_ = value; }
  TColor BitmapTransparentColor() const { return transparentColor_; }
  void SetBitmapTransparentColor(TColor value) { transparentColor_ = value; }

  // Null clears the picture (OnChange, OnClear). A TQvGDIPPicture's bytes are copied; any other
  // graphic is saved into the data. The sizes are read afterwards.
  void Assign(const TGraphic* source);
  void Assign(const TPicture* source);
  // The whole file; a file that cannot be read leaves the picture empty (nothing is raised).
  void LoadFromFile(const std::string& fileName) override;
  // Only a stream with bytes left changes the picture.
  void LoadFromStream(TStream& stream) override;
  // The streamed form (sends no OnChange).
  void ReadData(TStream& stream);
  void LoadFromBytes(const std::vector<std::uint8_t>& data) override;
  std::unique_ptr<TGraphic> Clone() const override;

  // A BMP is drawn unscaled at the rectangle's top-left corner with its bottom-left pixel's colour
  // transparent; anything else scaled into the rectangle.
  void Draw(TCanvas& canvas, const TRect& dest) override;
  // Draws into a graphics object scaled into the rectangle; a BMP with Transparent set leaves its
  // key colour (fixed, or the bottom-left pixel's) out.
  void GDIPDraw(TGPGraphics& graphics, const TRect& dest);
  // Tiles the picture from the surface's origin over the path or rectangle.
  void TextureFillPath(TGPGraphics& graphics, const TGPGraphicsPath& path);
  void TextureFillRect(TGPGraphics& graphics, const GpRectF& rect);

private:
  TTransparentMode transparentMode_ = tmAuto;
  TColor transparentColor_ = clWhite;
};

class TGDIPPicture : public TEncodedPicture {
public:
  TGDIPPicture() = default;

  const std::string& FileName() const { return fileName_; }
  bool TransparentBitmap() const { return transparentBitmap_; }
  void SetTransparentBitmap(bool value) { transparentBitmap_ = value; }
  int Angle() const { return angle_; }
  void SetAngle(int value) { angle_ = value; }

  void Assign(const TGraphic* source);
  void Assign(const TPicture* source);
  void LoadFromFile(const std::string& fileName) override;
  // Takes the stream whatever its size (an empty stream makes a picture with no data).
  void LoadFromStream(TStream& stream) override;
  void ReadData(TStream& stream);
  void LoadFromBytes(const std::vector<std::uint8_t>& data) override;
  std::unique_ptr<TGraphic> Clone() const override;

  // A BMP with TransparentBitmap set is stretched into the rectangle with its bottom-left pixel's
  // colour transparent. Anything else is drawn scaled into the rectangle, rotated by Angle degrees
  // about the rectangle's top-left corner plus half the picture's own size.
  void Draw(TCanvas& canvas, const TRect& dest) override;

private:
  std::string fileName_;
  bool transparentBitmap_ = true;
  int angle_ = 0;
};
