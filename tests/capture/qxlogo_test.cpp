#include <gtest/gtest.h>

#include "capture/qxlogo.h"
#include "platform/base/streams.h"
#include "platform/graphics/bitmap.h"

// The program's logo metafile starts empty; the panel's metafile class reads, writes and draws
// as a metafile does.
TEST(QxLogo, StartsEmptyAndRoundTripsLikeAMetafile) {
  EXPECT_TRUE(QxLogo().Empty());
  EXPECT_EQ(&QxLogo(), &QxLogo());

  TqxMetaFile logo;
  {
    TMetafileCanvas canvas(logo, 4, 4);
    canvas.Brush().SetColor(clLime);
    canvas.FillRect(TRect{0, 0, 4, 4});
  }
  TMemoryStream stream;
  logo.SaveToStream(stream);
  stream.SetPosition(0);
  TqxMetaFile loaded;
  loaded.LoadFromStream(stream);

  TBitmap b;
  b.Canvas().Brush().SetColor(clBlack);
  b.SetSize(8, 8);
  loaded.Draw(b.Canvas(), TRect{0, 0, 8, 8});
  EXPECT_EQ(b.Canvas().Pixel(7, 7), clLime);
  std::unique_ptr<TGraphic> copy = loaded.Clone();
  EXPECT_NE(dynamic_cast<TqxMetaFile*>(copy.get()), nullptr);
  EXPECT_EQ(copy->Width(), 4);
}
