/*
 * Checks switching a bitmap between colour pixels and one grey byte per pixel, and that a canvas
 * lock is recursive within its thread but shuts out other threads.
 */
#include "platform/graphics/bitmap.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

TEST(BitmapGrey, EightBitBitmapsHoldOneGreyBytePerPixel) {
  TBitmap bmp(3, 2);
  bmp.ScanLine(0)[0] = 0x00FFFFFF;
  bmp.ScanLine(1)[2] = 0x00000000;
  bmp.SetPixelFormat(TPixelFormat::pf8bit);
  EXPECT_EQ(bmp.Width(), 3);
  EXPECT_EQ(bmp.ScanLineBytes(0)[0], 255);
  EXPECT_EQ(bmp.ScanLineBytes(1)[2], 0);
  EXPECT_THROW(bmp.ScanLine(0), EInvalidGraphic);
  bmp.ScanLineBytes(0)[1] = 128;
  bmp.SetSize(4, 2);  // a resize keeps the grey format
  EXPECT_EQ(bmp.ScanLineBytes(0)[1], 128);
  bmp.SetPixelFormat(TPixelFormat::pf24bit);
  EXPECT_EQ(bmp.ScanLine(0)[1] & 0xFFFFFF, 0x808080u);
  EXPECT_EQ(bmp.ScanLineBytes(0)[4], 128);  // four bytes a pixel again
}

TEST(CanvasLock, AnotherThreadCannotTakeAHeldCanvasLock) {
  TBitmap bmp(2, 2);
  TCanvas& canvas = bmp.Canvas();
  canvas.Lock();
  EXPECT_TRUE(canvas.TryLock());  // recursive within one thread
  // Undoes the TryLock; the first Lock still holds, so the other thread must be refused.
  canvas.Unlock();
  // Starts true, so that the false expected below has to come from the thread.
  std::atomic<bool> got{true};
  std::thread([&] { got = canvas.TryLock(); }).join();
  EXPECT_FALSE(got);
  canvas.Unlock();
  std::thread([&] {
    got = canvas.TryLock();
    if (got) canvas.Unlock();
  }).join();
  EXPECT_TRUE(got);
}
