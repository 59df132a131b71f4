// Drag arrows shaped by their region, and pictures referred to by file name.
#include "ui/core/arrow_window.h"
#include "ui/core/file_picture.h"

#include "platform/graphics/bitmap.h"
#include "platform/gui/window_region.h"
#include "tests/support/ui_rig.h"

#include <QDir>

#include <filesystem>
#include <memory>

TEST(ArrowWindow, ShapedByItsPolygonAndHiddenPopup) {
  TCustomControl grid(nullptr);
  grid.SetBounds(0, 0, 200, 100);
  for (std::uint8_t d = 0; d < 4; ++d) {
    auto* arrow = new TArrowWindow(&grid, d);  // owned by the grid
    EXPECT_EQ(arrow->Owner(), &grid);
    EXPECT_EQ(arrow->Parent(), &grid);
    EXPECT_FALSE(arrow->Visible());
    EXPECT_TRUE(IsPopupWindow(arrow));
    EXPECT_EQ(arrow->Color(), clLime);
    // One corner is compared for each direction, which ties the window's shape to the direction it
    // was built with.
    EXPECT_EQ(arrow->Shape()[0].X, TArrowWindow::ArrowShape(d)[0].X);
  }
  // Both are locals declared after the grid that owns them, so they are destroyed before it.
  TArrowWindow up(&grid, 0), left(&grid, 3);
  up.SetBounds(0, 0, 11, 10);
  // The tip row of the up arrow holds only its middle; the shaft is narrower than the head.
  EXPECT_FALSE(WindowRegionContains(&up, 0, 0));
  // At a width of 11 the middle column is 5, so the tip covers it. In row 7 column 4 is still in
  // the shaft, while column 1 is beside it.
  EXPECT_TRUE(WindowRegionContains(&up, 5, 1));
  EXPECT_TRUE(WindowRegionContains(&up, 4, 7));
  EXPECT_FALSE(WindowRegionContains(&up, 1, 7));
  EXPECT_TRUE(WindowRegionContains(&left, 1, 5));
  // The left arrow has its tip at the left edge, halfway down, so the corner above the tip is
  // outside.
  EXPECT_FALSE(WindowRegionContains(&left, 1, 1));
}

TEST(ArrowWindow, PaintsLime) {
  TCustomControl grid(nullptr);
  TArrowWindow arrow(&grid, 1);
  arrow.SetBounds(0, 0, 10, 9);
  const ControlPicture picture(&arrow);
  EXPECT_EQ(picture.Pixel(5, 2), clLime);
}

namespace {
std::string TempBitmap(int w, int h) {
  // The width is part of the name, so bitmaps of different widths do not overwrite each other. The
  // caller removes the file.
  const std::string name = (std::filesystem::temp_directory_path() / ("i29_pic_" + std::to_string(w) + ".bmp")).string();
  TBitmap b(w, h);
  b.Canvas().Brush().SetColor(clRed);
  b.Canvas().FillRect(TRect{0, 0, w, h});
  b.SaveToFile(name);
  return name;
}
}  // namespace

TEST(FilePicture, SizeFromTheFileAndDrawing) {
  const std::string name = TempBitmap(12, 7);
  TFilePicture p;
  p.SetFilename(name);
  EXPECT_EQ(p.Width(), 12);
  EXPECT_EQ(p.Height(), 7);
  TBitmap target(20, 20);
  target.Canvas().Brush().SetColor(clWhite);
  target.Canvas().FillRect(TRect{0, 0, 20, 20});
  // The picture is drawn into the upper left 10 by 10 of a 20 by 20 target: pixel 5,5 must turn
  // red and 15,15 stay white.
  p.Draw(target.Canvas(), TRect{0, 0, 10, 10});
  EXPECT_EQ(target.ScanLine(5)[5] & 0xFFFFFF, 0xFF0000u);  // red, blue in the lowest byte
  EXPECT_EQ(target.ScanLine(15)[15] & 0xFFFFFF, 0xFFFFFFu);

  TFilePicture copy;
  copy.Assign(&p);
  EXPECT_EQ(copy.Filename(), name);
  EXPECT_EQ(copy.Width(), 12);
  std::filesystem::remove(name);
}

TEST(FilePicture, MissingOrBrokenFileDrawsNothing) {
  TBitmap target(10, 10);
  target.Canvas().Brush().SetColor(clWhite);
  target.Canvas().FillRect(TRect{0, 0, 10, 10});
  TFilePicture missing;
  missing.SetFilename("/nonexistent/picture.bmp");
  EXPECT_EQ(missing.Width(), 0);
  EXPECT_NO_THROW(missing.Draw(target.Canvas(), TRect{0, 0, 10, 10}));
  const std::string broken = (std::filesystem::temp_directory_path() / "i29_broken.bmp").string();
  {
    std::FILE* f = std::fopen(broken.c_str(), "wb");
    // A bitmap file begins with the letters BM, so this content fails at the first bytes.
    std::fputs("not a bitmap", f);
    std::fclose(f);
  }
  TFilePicture bad;
  EXPECT_NO_THROW(bad.SetFilename(broken));
  EXPECT_NO_THROW(bad.Draw(target.Canvas(), TRect{0, 0, 10, 10}));
  // The target was filled white beforehand, so a white pixel shows that neither the missing nor
  // the broken picture has drawn there.
  EXPECT_EQ(target.ScanLine(5)[5] & 0xFFFFFF, 0xFFFFFFu);
  std::filesystem::remove(broken);
  TFilePicture empty;
  // Assign carries the file name over even though there is no picture behind it.
  empty.Assign(&missing);
  EXPECT_EQ(empty.Filename(), "/nonexistent/picture.bmp");
}
