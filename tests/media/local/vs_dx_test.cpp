#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "media/core/vs_bitmap.h"
#include "media/core/vs_errors.h"
#include "media/local/vs_dx.h"
#include "platform/gui/dialogs.h"
#include "platform/os/system_errors.h"

TEST(MediaErrors, TextIsTheSystemsFollowedByTheCodeInHex) {
  const HRESULT denied = MediaResultFromSystemError(sys_error::FileNotFound);
  EXPECT_LT(denied, 0);
  const std::string text = GetDirectShowErrorText(denied);
  EXPECT_FALSE(text.empty());
  EXPECT_EQ(MediaErrorMessage(denied), text + " ($80070002).");
  EXPECT_EQ(GetDirectShowErrorText(denied, 3), text.substr(0, 3));
  // A code that is no system error has no text.
  EXPECT_EQ(MediaErrorMessage(HRESULT(0x80040200)), " ($80040200).");
  EXPECT_EQ(CheckResult(S_FALSE), S_FALSE);
  try {
    CheckResult(denied);
    FAIL();
  } catch (const EVsMediaError& e) {
    EXPECT_EQ(e.Message(), text + " ($80070002).");
  }
}

TEST(DirectDraw, AbsentSoCreationFails) {
  EXPECT_FALSE(LoadDirectDraw("ddraw.dll"));
  TVsDirectDrawRef dd;
  EXPECT_EQ(CallDirectDrawCreate(nullptr, dd, nullptr), 1);
  EXPECT_EQ(dd, nullptr);
  UnloadDirectDraw();
}

TEST(DirectDraw, ClipToWorkArea) {
  const TRect area{0, 0, 1920, 1080};
  struct Case {
    TRect dest, source, expectedDest, expectedSource;
  } cases[] = {
      // entirely inside: unchanged
      {{10, 20, 410, 320}, {0, 0, 400, 300}, {10, 20, 410, 320}, {0, 0, 400, 300}},
      // 800 wide, left 100 outside, 400-pixel bitmap: source from 50 to 400
      {{-100, 0, 700, 300}, {0, 0, 400, 300}, {0, 0, 700, 300}, {50, 0, 400, 300}},
      // past the bottom right: the source is cut in proportion
      {{1720, 980, 2120, 1180}, {0, 0, 200, 100}, {1720, 980, 1920, 1080}, {0, 0, 100, 50}},
      // halves round to even: 1 of 2 source pixels per 4 destination pixels
      {{-2, 0, 2, 4}, {0, 0, 1, 4}, {0, 0, 2, 4}, {0, 0, 1, 4}},
      {{-3, 0, 5, 4}, {0, 0, 4, 4}, {0, 0, 5, 4}, {2, 0, 4, 4}},
  };
  for (const Case& c : cases) {
    TRect dest = c.dest, source = c.source;
    ClipToWorkArea(dest, source, area);
    EXPECT_EQ(dest, c.expectedDest);
    EXPECT_EQ(source, c.expectedSource) << source.Left << "," << source.Top << "," << source.Right << "," << source.Bottom;
  }
}

namespace {
struct FakeSurface : IVsDirectDrawSurface {
  std::vector<std::uint8_t> memory;
  int pitch = 0;
  HRESULT lockResult = S_OK;
  int blits = 0;
  TRect lastDest, lastSource;
  HRESULT Lock(TVsDDSurfaceDesc& Desc) override {
    if (lockResult != S_OK) return lockResult;
    Desc.Pitch = pitch;
    Desc.Surface = memory.data();
    return S_OK;
  }
  HRESULT Unlock() override { return S_OK; }
  HRESULT Blt(const TRect& Dest, IVsDirectDrawSurface&, const TRect& SourceRect) override {
    ++blits;
    lastDest = Dest;
    lastSource = SourceRect;
    return S_OK;
  }
};
struct FakeDirectDraw : IVsDirectDraw {
  std::vector<std::shared_ptr<FakeSurface>> made;
  int pitchPad = 0;
  HRESULT CreateSurface(const TVsDDSurfaceDesc& Desc, std::shared_ptr<IVsDirectDrawSurface>& Surface) override {
    auto s = std::make_shared<FakeSurface>();
    s->pitch = int(Desc.Width) * 4 + pitchPad;
    s->memory.assign(std::size_t(s->pitch) * Desc.Height, 0);
    made.push_back(s);
    Surface = s;
    return S_OK;
  }
};
}  // namespace

TEST(DirectDraw, BlitCopiesRowsAndRemakesTheSurfaceWhenTheSizeChanges) {
  SetDirectDrawActiveQuery([] { return true; });
  auto fakeDD = std::make_shared<FakeDirectDraw>();
  fakeDD->pitchPad = 8;  // the surface's rows are longer than the bitmap's: row by row
  TVsDirectDrawRef dd = fakeDD;
  auto primary = std::make_shared<FakeSurface>();
  primary->memory.assign(16, 0);
  TVsDirectDrawSurfaceRef primaryRef = primary, offscreen;
  TVsDDSurfaceDesc offDesc, primDesc;

  TVsMBitmap bitmap(4, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) bitmap.ScanLine(y)[x] = std::uint32_t(y * 16 + x);
  DrawBitmapDirectDraw(bitmap, {5, 6}, {0, 0, 40, 20}, false, offDesc, primDesc, offscreen, primaryRef, dd);
  ASSERT_EQ(fakeDD->made.size(), 1u);
  const auto& surface = *fakeDD->made[0];
  std::uint32_t second;
  std::memcpy(&second, surface.memory.data() + surface.pitch + 4, 4);
  EXPECT_EQ(second, 17u);  // row 1, column 1
  EXPECT_EQ(primary->blits, 1);
  EXPECT_EQ(primary->lastDest, (TRect{5, 6, 45, 26}));

  DrawBitmapDirectDraw(bitmap, {0, 0}, {0, 0, 40, 20}, false, offDesc, primDesc, offscreen, primaryRef, dd);
  EXPECT_EQ(fakeDD->made.size(), 1u);  // same size: the surface is reused
  bitmap.SetSize(6, 2);
  DrawBitmapDirectDraw(bitmap, {0, 0}, {0, 0, 40, 20}, false, offDesc, primDesc, offscreen, primaryRef, dd);
  EXPECT_EQ(fakeDD->made.size(), 2u);
  EXPECT_EQ(offDesc.Width, 6u);

  // A primary surface that cannot be locked: its code is shown and the caller's objects dropped.
  std::vector<std::string> shown;
  auto old = SetMessageBoxHandler([&](const TMessageBoxRequest& r) {
    shown.push_back(r.Text);
    return IDOK;
  });
  primary->lockResult = HRESULT(0x887601C2);
  DrawBitmapDirectDraw(bitmap, {0, 0}, {0, 0, 40, 20}, true, offDesc, primDesc, offscreen, primaryRef, dd);
  SetMessageBoxHandler(old);
  SetDirectDrawActiveQuery(nullptr);
  EXPECT_EQ(shown, std::vector<std::string>{"887601C2"});
  EXPECT_EQ(primaryRef, nullptr);
  EXPECT_EQ(dd, nullptr);
}
