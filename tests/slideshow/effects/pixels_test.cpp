#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>

#include "effect_support.h"

TEST(PixelEffects, PivotNearItsEndTakesEveryPixelFromAboutItsOwnPlace) {
  TBitmap frame = CodedFrame(120, 100, 80, 99);
  for (int y = 5; y < 75; y += 10)
    for (int x = 5; x < 95; x += 10) {
      const std::uint32_t p = At(frame, x, y);
      ASSERT_NE(p & 0x800000u, 0u) << x << "," << y;
      EXPECT_LE(std::abs(static_cast<int>((p >> 11) & 0x7FF) - x), 2) << x << "," << y;
      EXPECT_LE(std::abs(static_cast<int>(p & 0x7FF) - y), 2) << x << "," << y;
    }
}

TEST(PixelEffects, PixelateCrossFadesTheMagnifiedMiddle) {
  // At 50 the old picture's middle 2 x 2 block, half faded (0 + 255 x 128 >> 8), fills the
  // screen; at 51 the new picture takes over at the same magnification (w 141).
  struct Case {
    int progress;
    std::uint32_t pixel;
  };
  for (const Case& c : {Case{50, 0xFF7F7F7Fu}, Case{51, 0xFF8C8C8Cu}}) {
    TBitmap frame = Frame(168, 100, 80, c.progress);
    for (int x : {0, 50, 99}) EXPECT_EQ(At(frame, x, 40), c.pixel) << c.progress << " " << x;
  }
  // On pictures smaller than the block the block is fitted inside.
  EXPECT_EQ(At(*std::make_unique<TBitmap>(Frame(168, 1, 1, 50)), 0, 0), 0xFF7F7F7Fu);
}

TEST(PixelEffects, ChannelMixChangesOneChannelAfterTheOther) {
  for (std::uint32_t seed : {1u, 2u, 3u, 4u}) {
    TBitmap at33 = Frame(172, 4, 4, 33, seed);
    const std::uint32_t p = At(at33, 1, 1);
    int full = 0;
    for (int c = 0; c < 3; ++c) {
      const std::uint32_t byte = (p >> (8 * c)) & 0xFF;
      EXPECT_TRUE(byte == 0 || byte == 255) << std::hex << p;
      full += byte == 255;
    }
    EXPECT_EQ(full, 1) << std::hex << p;
    TBitmap at66 = Frame(172, 4, 4, 66, seed);
    const std::uint32_t q = At(at66, 1, 1);
    EXPECT_EQ(q & p, p);  // the first channel stays new
  }
}

// The seeded styles draw the same pattern in every frame, so what appeared stays.
TEST(SeededEffects, WhatAppearedStaysAtEveryHigherProgress) {
  for (int style : {128, 169, 170, 171}) {
    TBitmap previous = Frame(style, 64, 48, 1);
    int shown = 0;
    for (int progress = 2; progress <= 99; ++progress) {
      TBitmap frame = Frame(style, 64, 48, progress);
      for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
          if (At(previous, x, y) == kNew && At(frame, x, y) != kNew) {
            ADD_FAILURE() << "style " << style << " hides " << x << "," << y << " at " << progress;
            y = 48;
            break;
          }
      previous = frame;
    }
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 64; ++x) shown += At(previous, x, y) == kNew;
    EXPECT_GT(shown, 64 * 48 * 8 / 10) << style;
  }
  // Another transition draws another pattern.
  TBitmap a = Frame(169, 64, 48, 50, 1), b = Frame(169, 64, 48, 50, 2);
  int differences = 0;
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) differences += At(a, x, y) != At(b, x, y);
  EXPECT_GT(differences, 0);
}

// Drawn straight over the old picture, a frame is the frame drawn over a copy of it in the
// screen: the styles that work pixel by pixel in one pass, the expansions and the pushes that
// cover the whole frame, and others that copy first. Sizes whose rows end in a part shorter than
// the pixels worked at once, small ones whose extent is still zero early on, and a screen that
// held another picture.
TEST(SeededEffects, AFrameDrawnOverTheOldPictureIsTheFrameDrawnOverItsCopy) {
  for (int style : {119, 169, 172, 120, 121, 122, 123, 7, 8, 9, 24, 25, 26, 129, 130, 131, 132, 133, 134, 135, 136, 173,
                    174, 175, 176, 164, 168})
    for (const auto& [w, h] : {std::pair{67, 45}, std::pair{640, 33}, std::pair{20, 9}, std::pair{9, 20}})
      for (int progress : {1, 30, 50, 77, 99}) {
        TBitmap old = Coded(w, h, false), picture = Coded(w, h, true);
        TBitmap expected = Coded(w, h, false);
        RunEffect(style, expected, picture, progress, 99);
        TBitmap screen = Solid(w, h, 0xFF123456u);
        RunEffectFrom(style, screen, old, picture, progress, 99);
        int differences = 0;
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < w; ++x) differences += At(screen, x, y) != At(expected, x, y);
        EXPECT_EQ(differences, 0) << "style " << style << " " << w << "x" << h << " at " << progress;
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < w; ++x) ASSERT_EQ(At(old, x, y), Code(false, x, y)) << "the old picture changed";
      }
}
