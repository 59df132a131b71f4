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

class TQvGDIPPicture : public TGraphic, public TObject {
public:
  TQvGDIPPicture();

  int Width() const override { return width_; }
  int Height() const override { return height_; }
  bool Empty() const override { return empty_; }
  const std::vector<std::uint8_t>& Data() const { return data_; }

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
  void SaveToStream(TStream& stream) override;
  // The streamed form: the encoded bytes as they are (reading sends no OnChange).
  void ReadData(TStream& stream);
  void WriteData(TStream& stream) { SaveToStream(stream); }
  void LoadFromBytes(const std::vector<std::uint8_t>& data) override;
  std::vector<std::uint8_t> SaveToBytes() override { return data_; }
  std::unique_ptr<TGraphic> Clone() const override;

  // A BMP is drawn unscaled at the rectangle's top-left corner with its bottom-left pixel's colour
  // transparent; anything else scaled into the rectangle.
  void Draw(TCanvas& canvas, const TRect& dest) override;
  // Decodes the data and keeps its size; false when the picture is empty or cannot be decoded.
  bool GetImageSizes();
  // Draws into a graphics object scaled into the rectangle; a BMP with Transparent set leaves its
  // key colour (fixed, or the bottom-left pixel's) out.
  void GDIPDraw(TGPGraphics& graphics, const TRect& dest);
  // Tiles the picture from the surface's origin over the path or rectangle.
  void TextureFillPath(TGPGraphics& graphics, const TGPGraphicsPath& path);
  void TextureFillRect(TGPGraphics& graphics, const GpRectF& rect);

  TNotifyEvent OnChange;
  TNotifyEvent OnClear;

private:
  void Changed() {
    if (OnChange) OnChange(this);
  }
  void Cleared() {
    if (OnClear) OnClear(this);
  }
  std::vector<std::uint8_t> data_;
  bool empty_ = true;
  int width_ = 0;
  int height_ = 0;
  TTransparentMode transparentMode_ = tmAuto;
  TColor transparentColor_ = clWhite;
};

class TGDIPPicture : public TGraphic, public TObject {
public:
  TGDIPPicture() = default;

  int Width() const override { return width_; }
  int Height() const override { return height_; }
  bool Empty() const override { return empty_; }
  const std::vector<std::uint8_t>& Data() const { return data_; }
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
  void SaveToStream(TStream& stream) override;
  void ReadData(TStream& stream);
  void WriteData(TStream& stream) { SaveToStream(stream); }
  void LoadFromBytes(const std::vector<std::uint8_t>& data) override;
  std::vector<std::uint8_t> SaveToBytes() override { return data_; }
  std::unique_ptr<TGraphic> Clone() const override;

  // A BMP with TransparentBitmap set is stretched into the rectangle with its bottom-left pixel's
  // colour transparent. Anything else is drawn scaled into the rectangle, rotated by Angle degrees
  // about the rectangle's top-left corner plus half the picture's own size.
  void Draw(TCanvas& canvas, const TRect& dest) override;
  bool GetImageSizes();

  TNotifyEvent OnChange;
  TNotifyEvent OnClear;

private:
  void Changed() {
    if (OnChange) OnChange(this);
  }
  std::vector<std::uint8_t> data_;
  std::string fileName_;
  bool empty_ = true;
  int width_ = 0;
  int height_ = 0;
  bool transparentBitmap_ = true;
  int angle_ = 0;
};
