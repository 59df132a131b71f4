// The tool-tip settings component.
#include <gtest/gtest.h>

#include "platform/graphics/image_list.h"
#include "ui/dropdown/tooltip.h"

// The target's defaults are checked first, so a later match comes from the copy: Rounding, for
// one, goes from 2 to 7 and Position from ttRight to ttCustom.
TEST(ToolTip, AssignCopiesTheSettingsOfAnotherToolTipOnly) {
  TQvToolTip source(nullptr), target(nullptr), other(nullptr);
  EXPECT_EQ(target.Color, TColor(0x0000FF));
  EXPECT_EQ(target.Font().Color(), clWhite);
  EXPECT_EQ(target.Position, ttRight);
  EXPECT_EQ(target.Rounding, 2);
  EXPECT_EQ(target.Version(), "1.0.0.3");
  source.Color = 0x112233;
  source.BorderColor = 0x010101;
  source.ControlBorderColor = 0x020202;
  source.Font().SetSize(15);
  source.ImageIndex = 4;
  source.Margin = 3;
  source.MaxWidth = 200;
  source.Position = ttCustom;
  source.Rounding = 7;
  source.Shape = tsRectangle;
  source.X = 10;
  source.Y = 20;
  target.Assign(&source);
  EXPECT_EQ(target.Color, TColor(0x112233));
  EXPECT_EQ(target.BorderColor, TColor(0x010101));
  EXPECT_EQ(target.ControlBorderColor, TColor(0x020202));
  EXPECT_EQ(target.Font().Size(), 15);
  EXPECT_EQ(target.ImageIndex, 4);
  EXPECT_EQ(target.Margin, 3);
  EXPECT_EQ(target.MaxWidth, 200);
  EXPECT_EQ(target.Position, ttCustom);
  EXPECT_EQ(target.Rounding, 7);
  EXPECT_EQ(target.Shape, tsRectangle);
  EXPECT_EQ(target.X, 10);
  EXPECT_EQ(target.Y, 20);
  TImageList notATip(nullptr);
  // An object of another class is ignored without an exception, and the colour and position stay
  // at their defaults.
  other.Assign(&notATip);
  EXPECT_EQ(other.Color, TColor(0x0000FF));
  EXPECT_EQ(other.Position, ttRight);
}

TEST(ToolTip, ForgetsItsImageListWhenTheListIsFreed) {
  TQvToolTip tip(nullptr), copy(nullptr);
  auto* list = new TImageList(nullptr);
  tip.SetImages(list);
  // Assign takes over the pointer, not the pictures, so two tips now refer to one list.
  copy.Assign(&tip);
  EXPECT_EQ(copy.Images(), list);
  // The list has no owner and is freed by hand. Both tips must drop their pointer, including the
  // one that got it through Assign; otherwise they would keep a dangling one.
  delete list;
  EXPECT_EQ(tip.Images(), nullptr);
  EXPECT_EQ(copy.Images(), nullptr);
}
