// The headless rig of the user-interface tests: the offscreen platform, the Fusion style, one
// pinned font (DejaVu Sans) as the application font, regional settings per test
// (locale_fixture.h), the manual tick clock, pixels of a control's picture and a log of the
// messages a set of controls receives.
#pragma once

#include "platform/graphics/bitmap.h"
#include "platform/gui/controls.h"
#include "platform/gui/input.h"
#include "platform/kernel/application.h"
#include "platform/kernel/tick_clock.h"
#include "tests/support/locale_fixture.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QImage>
#include <QKeyEvent>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <QStyleFactory>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

inline constexpr const char* kPinnedFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The body of a UI test executable's main().
inline int RunUiTests(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QApplication::setStyle(QStyleFactory::create("Fusion"));
  const int id = QFontDatabase::addApplicationFont(kPinnedFontFile);
  if (id >= 0) {
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (!families.isEmpty()) QApplication::setFont(QFont(families.first(), 9));
  }
  ::testing::InitGoogleTest(&argc, argv);
  const int rc = RUN_ALL_TESTS();
  Application->DestroyComponents();
  return rc;
}

// Types each character of Text as the keyboard does (a key press carrying the character, no key
// code) into the widget that has the focus in the window of Target.
inline void TypeText(TControl* Target, const QString& Text) {
  QWidget* window = Target->Widget()->window();
  for (const QChar c : Text) {
    QWidget* w = window->focusWidget() != nullptr ? window->focusWidget() : Target->Widget();
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(w, &press);
  }
}

// The tick clock stands still for the test; Advance moves it and runs the due timers.
class ManualClock {
public:
  ManualClock() { UseManualTickClock(true); }
  ~ManualClock() { UseManualTickClock(false); }
  ManualClock(const ManualClock&) = delete;
  ManualClock& operator=(const ManualClock&) = delete;
  void Advance(std::uint32_t Ms) {
    AdvanceTickClock(Ms);
    Application->ProcessMessages();
  }
};

// The picture a control shows, and its pixels as colours (0x00BBGGRR).
inline TColor PixelColor(const QImage& Image, int X, int Y) {
  const QRgb p = Image.pixel(X, Y);
  return RGB(static_cast<std::uint8_t>(qRed(p)), static_cast<std::uint8_t>(qGreen(p)),
             static_cast<std::uint8_t>(qBlue(p)));
}

class ControlPicture {
public:
  explicit ControlPicture(TControl* Control) { GrabControl(Control, bitmap_); }
  int Width() const { return bitmap_.Width(); }
  int Height() const { return bitmap_.Height(); }
  TColor Pixel(int X, int Y) const { return PixelColor(bitmap_.Image(), X, Y); }
  // The number of pixels of one colour inside a rectangle (GDI rule: right and bottom excluded).
  int Count(TColor Color, const TRect& R) const {
    int n = 0;
    for (int y = R.Top; y < R.Bottom; ++y)
      for (int x = R.Left; x < R.Right; ++x)
        if (Pixel(x, y) == Color) ++n;
    return n;
  }

private:
  TBitmap bitmap_;
};

// What the window system shows of a control now: its window's pixels as the last paints left
// them (ControlPicture has the control paint itself anew instead).
class ShownPicture {
public:
  explicit ShownPicture(TControl* Control) {
    QWidget* w = Control->Widget();
    const QPoint at = w->mapTo(w->window(), QPoint(0, 0));
    image_ = w->screen()->grabWindow(w->window()->winId(), at.x(), at.y(), w->width(), w->height()).toImage();
  }
  int Width() const { return image_.width(); }
  int Height() const { return image_.height(); }
  TColor Pixel(int X, int Y) const { return PixelColor(image_, X, Y); }

private:
  QImage image_;
};

// Records "name:message" for every message the watched controls' window procedures receive
// (only those of Only when it is set), in the order they arrive.
class MessageLog {
public:
  ~MessageLog() {
    for (auto& w : watched_) w.first->WindowProc = w.second;
  }
  void Watch(TControl* Control, const std::string& Name) {
    TWndMethod old = Control->WindowProc;
    watched_.emplace_back(Control, old);
    Control->WindowProc = [this, Name, old](TMessage& M) {
      if (only_.empty() || std::find(only_.begin(), only_.end(), M.Msg) != only_.end())
        entries_.push_back(Name + ":" + MessageName(M.Msg));
      old(M);
    };
  }
  void Only(std::vector<UINT> Messages) { only_ = std::move(Messages); }
  const std::vector<std::string>& Entries() const { return entries_; }
  void Clear() { entries_.clear(); }
  static std::string MessageName(UINT Msg) {
    switch (Msg) {
      case WM_SETFOCUS: return "WM_SETFOCUS";
      case WM_KILLFOCUS: return "WM_KILLFOCUS";
      case WM_KEYDOWN: return "WM_KEYDOWN";
      case WM_KEYUP: return "WM_KEYUP";
      case WM_CHAR: return "WM_CHAR";
      case WM_TIMER: return "WM_TIMER";
      case WM_SETREDRAW: return "WM_SETREDRAW";
      case WM_GETDLGCODE: return "WM_GETDLGCODE";
      case CM_ENTER: return "CM_ENTER";
      case CM_EXIT: return "CM_EXIT";
      case CM_WANTSPECIALKEY: return "CM_WANTSPECIALKEY";
      case CM_MOUSEENTER: return "CM_MOUSEENTER";
      case CM_MOUSELEAVE: return "CM_MOUSELEAVE";
      case CM_ENABLEDCHANGED: return "CM_ENABLEDCHANGED";
      case CM_COLORCHANGED: return "CM_COLORCHANGED";
      case CM_FONTCHANGED: return "CM_FONTCHANGED";
      case CM_TEXTCHANGED: return "CM_TEXTCHANGED";
      case CM_VISIBLECHANGED: return "CM_VISIBLECHANGED";
      default: return std::to_string(Msg);
    }
  }

private:
  std::vector<std::pair<TControl*, TWndMethod>> watched_;
  std::vector<UINT> only_;
  std::vector<std::string> entries_;
};
