#include "platform/gui/hint_windows.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QToolTip>
#include <QWidget>
#include <QWindow>

#include <QPointer>
#include <QScreen>

#include <algorithm>

#include "platform/graphics/qt_graphics.h"
#include "platform/kernel/qtext.h"
#include "platform/kernel/timer.h"

void MakeNonActivatingPopup(QWidget* Widget) {
  Widget->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                         Qt::WindowDoesNotAcceptFocus);
  Widget->setAttribute(Qt::WA_ShowWithoutActivating, true);
  Widget->setFocusPolicy(Qt::NoFocus);
}

namespace {

// How long a hint shown in a window of ours stays while the pointer rests.
constexpr std::uint32_t kHintHidePause = 2500;

// The one hint shown in a window of ours, the window it belongs to and where the pointer may go.
struct ShownHint {
  std::unique_ptr<THintWindowBase> window;
  QPointer<QWidget> owner;
  TRect cursorRect;
  std::unique_ptr<TTimer> timer;
};

// Kept until the process ends: its window must not outlive the application object at exit.
ShownHint& Shown() {
  static auto* shown = new ShownHint;
  return *shown;
}

void ReleaseShownHint() {
  ShownHint& s = Shown();
  if (s.timer) s.timer->SetEnabled(false);
  if (s.window) s.window->ReleaseHandle();
  s.owner = nullptr;
}

}  // namespace

void CancelHint() {
  // The window system's hint fades out over a moment after hideText; it goes at once here, as a
  // cancelled hint does.
  QToolTip::hideText();
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->inherits("QTipLabel") && w->isVisible()) w->hide();
  ReleaseShownHint();
}

void ShowHintWindow(QWidget* Owner, const THintWindowClass& WindowClass, TColor Color, int MaxWidth,
                    const TPoint& ScreenPos, const TRect& CursorRect, const std::string& Hint) {
  ShownHint& s = Shown();
  ReleaseShownHint();
  // A window of another kind than the one kept is made anew for every hint.
  s.window = WindowClass ? WindowClass() : std::make_unique<THintWindow>();
  if (!s.window) return;
  if (MaxWidth <= 0) {
    const QScreen* screen = QApplication::primaryScreen();
    MaxWidth = screen ? screen->geometry().width() : 1024;
  }
  s.window->SetHintColor(Color);
  TRect r = s.window->CalcHintRect(MaxWidth, Hint);
  r = Rect(ScreenPos.X, ScreenPos.Y, ScreenPos.X + r.Width(), ScreenPos.Y + r.Height());
  s.window->ActivateHint(r, Hint);
  s.owner = Owner;
  s.cursorRect = CursorRect;
  if (!s.timer) {
    s.timer = std::make_unique<TTimer>(nullptr);
    s.timer->SetEnabled(false);
    s.timer->OnTimer = [](TObject*) { ReleaseShownHint(); };
  }
  s.timer->SetInterval(kHintHidePause);
  s.timer->SetEnabled(true);
}

void HintPointerMoved(QWidget* Owner, const TPoint& ScreenPos, bool Inside) {
  ShownHint& s = Shown();
  if (!s.window || !s.window->Showing() || s.owner != Owner) return;
  const TRect& r = s.cursorRect;
  const bool inRect = ScreenPos.X >= r.Left && ScreenPos.X < r.Right && ScreenPos.Y >= r.Top && ScreenPos.Y < r.Bottom;
  if (!Inside || !inRect) ReleaseShownHint();
}

THintWindowBase* ShowingHintWindow() {
  ShownHint& s = Shown();
  return s.window && s.window->Showing() ? s.window.get() : nullptr;
}

namespace {

constexpr int kHintPadding = 2;

// Whether the window shows what is behind its translucent pixels. A screen without an alpha
// visual (an X server without compositing) gives the window no alpha channel: its translucent
// pixels would show black, so the window draws every pixel opaque instead.
bool ShowsTranslucency(const QWidget* Widget) {
  const QWindow* window = Widget->windowHandle();
  return window != nullptr && window->format().hasAlpha();
}

class HintWidget : public QWidget {
public:
  explicit HintWidget(THintWindow* owner) : owner_(owner) {
    MakeNonActivatingPopup(this);
    setAttribute(Qt::WA_TranslucentBackground, true);
  }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const int s = owner_->Shadow() ? kHintShadowSize : 0;
    const QRect box(0, 0, width() - s, height() - s);
    if (s > 0 && !ShowsTranslucency(this)) {
      // An opaque window: a solid shadow, and the corners it leaves in the window's colour.
      p.fillRect(rect(), ToQColor(owner_->Color()));
      p.fillRect(QRect(box.right() + 1, s, s, box.height()), ToQColor(clBtnShadow));
      p.fillRect(QRect(s, box.bottom() + 1, box.width(), s), ToQColor(clBtnShadow));
    } else if (s > 0) {
      // The shadow fades out over its width, starting one step in from the box's edge.
      for (int i = 0; i < s; ++i) {
        const QColor shade(0, 0, 0, 80 - i * 80 / s);
        p.fillRect(QRect(box.right() + 1 + i, s + i, 1, box.height() - i), shade);
        p.fillRect(QRect(s + i, box.bottom() + 1 + i, box.width() - i, 1), shade);
      }
    }
    p.fillRect(box, ToQColor(owner_->Color()));
    p.setPen(QColor(0, 0, 0));
    p.drawRect(box.adjusted(0, 0, -1, -1));
    p.setPen(ToQColor(owner_->TextColor()));
    p.setFont(QApplication::font());
    p.drawText(box.adjusted(kHintPadding + 1, kHintPadding, -kHintPadding, -kHintPadding),
               Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, ToQString(owner_->Hint()));
  }

private:
  THintWindow* owner_;
};

QFont TitleFont() {
  QFont f = QApplication::font();
  f.setBold(true);
  return f;
}

constexpr int kBalloonPad = 8;
constexpr int kStemHeight = 12;
constexpr int kIconSize = 16;

// The layout of a balloon: its box (below the stem), the icon, title and text rectangles.
struct BalloonLayout {
  QRect box, icon, title, text;
  QSize total;
};

BalloonLayout LayoutBalloon(const TBalloonTip& tip) {
  BalloonLayout l;
  const QFontMetrics tfm(TitleFont());
  const QFontMetrics fm(QApplication::font());
  const int maxText = tip.MaxWidth() - 2 * kBalloonPad;
  const bool icon = tip.Icon() >= biInfo && tip.Icon() <= biError;
  const int iconWidth = icon ? kIconSize + 4 : 0;
  QRect title = tip.Title().empty() ? QRect()
                                    : tfm.boundingRect(QRect(0, 0, std::max(1, maxText - iconWidth), 10000),
                                                       Qt::TextWordWrap, ToQString(tip.Title()));
  QRect text = tip.Text().empty() ? QRect()
                                  : fm.boundingRect(QRect(0, 0, std::max(1, maxText), 10000),
                                                    Qt::TextWordWrap, ToQString(tip.Text()));
  const int headHeight = std::max(title.height(), icon ? kIconSize : 0);
  const int width = std::min(tip.MaxWidth(), std::max(title.width() + iconWidth, text.width()) + 2 * kBalloonPad);
  int y = kStemHeight + kBalloonPad;
  if (icon) l.icon = QRect(kBalloonPad, y, kIconSize, kIconSize);
  if (!title.isEmpty()) l.title = QRect(kBalloonPad + iconWidth, y, title.width(), title.height());
  if (headHeight > 0) y += headHeight + 4;
  if (!text.isEmpty()) l.text = QRect(kBalloonPad, y, text.width(), text.height());
  y += text.height() + kBalloonPad;
  l.box = QRect(0, kStemHeight, width, y - kStemHeight);
  l.total = QSize(width, y);
  return l;
}

class BalloonWidget : public QWidget {
public:
  explicit BalloonWidget(TBalloonTip* owner) : owner_(owner) {
    MakeNonActivatingPopup(this);
    setAttribute(Qt::WA_TranslucentBackground, true);
  }

protected:
  void paintEvent(QPaintEvent*) override {
    const BalloonLayout l = LayoutBalloon(*owner_);
    QPainter p(this);
    // An opaque window: what lies outside the rounded box and its stem takes the box's colour.
    if (!ShowsTranslucency(this)) p.fillRect(rect(), ToQColor(owner_->Color()));
    p.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath path;
    path.addRoundedRect(QRectF(l.box).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    QPainterPath stem;
    stem.moveTo(12, l.box.top() + 1);
    stem.lineTo(12, 0.5);
    stem.lineTo(28, l.box.top() + 1);
    stem.closeSubpath();
    path = path.united(stem);
    p.setBrush(ToQColor(owner_->Color()));
    p.setPen(QColor(0, 0, 0));
    p.drawPath(path);
    p.setRenderHint(QPainter::Antialiasing, false);
    if (!l.icon.isEmpty()) {
      static const QStyle::StandardPixmap icons[] = {QStyle::SP_MessageBoxInformation,
                                                     QStyle::SP_MessageBoxWarning,
                                                     QStyle::SP_MessageBoxCritical};
      const QIcon icon = style()->standardIcon(icons[owner_->Icon() - 1]);
      icon.paint(&p, l.icon);
    }
    p.setPen(ToQColor(owner_->TextColor()));
    if (!l.title.isEmpty()) {
      p.setFont(TitleFont());
      p.drawText(l.title, Qt::TextWordWrap, ToQString(owner_->Title()));
    }
    if (!l.text.isEmpty()) {
      p.setFont(QApplication::font());
      p.drawText(l.text, Qt::TextWordWrap, ToQString(owner_->Text()));
    }
  }

private:
  TBalloonTip* owner_;
};

TRect ToTRect(const QRect& r) { return Rect(r.left(), r.top(), r.right() + 1, r.bottom() + 1); }

}  // namespace

// ---- THintWindow

THintWindow::THintWindow() = default;

THintWindow::~THintWindow() { delete widget_; }

TRect THintWindow::CalcHintRect(int MaxWidth, const std::string& Hint) {
  const QFontMetrics fm(QApplication::font());
  const QRect r = fm.boundingRect(QRect(0, 0, std::max(1, MaxWidth), 10000), Qt::TextWordWrap, ToQString(Hint));
  return Rect(0, 0, r.width() + 2 * kHintPadding + 2, r.height() + 2 * kHintPadding);
}

void THintWindow::ActivateHint(const TRect& R, const std::string& Hint) {
  hint_ = Hint;
  if (widget_ == nullptr) widget_ = new HintWidget(this);
  const int s = shadow_ ? kHintShadowSize : 0;
  widget_->setGeometry(R.Left, R.Top, R.Width() + s, R.Height() + s);
  widget_->show();
  widget_->update();
}

void THintWindow::ReleaseHandle() {
  if (widget_ != nullptr) widget_->hide();
}

bool THintWindow::Showing() const { return widget_ != nullptr && widget_->isVisible(); }

TRect THintWindow::BoundsRect() const {
  return widget_ != nullptr ? ToTRect(widget_->geometry()) : TRect{};
}

QWidget* THintWindow::Widget() const { return widget_; }

// ---- TBalloonTip

TBalloonTip::TBalloonTip() = default;

TBalloonTip::~TBalloonTip() { delete widget_; }

void TBalloonTip::Show(const TPoint& Tip, const std::string& Title, const std::string& Text, int Icon) {
  title_ = Title;
  text_ = Text;
  icon_ = Icon >= biNone && Icon <= biError ? Icon : biNone;
  if (widget_ == nullptr) {
    widget_ = new BalloonWidget(this);
    widget_->setWindowOpacity(opacity_ / 255.0);
  }
  const BalloonLayout l = LayoutBalloon(*this);
  // The stem's tip stands 12 pixels in from the balloon's left edge.
  widget_->setGeometry(Tip.X - 12, Tip.Y, l.total.width(), l.total.height());
  widget_->show();
  widget_->update();
}

void TBalloonTip::Hide() {
  if (widget_ != nullptr) widget_->hide();
}

void TBalloonTip::SetOpacity(std::uint8_t Value) {
  opacity_ = Value;
  if (widget_ != nullptr) widget_->setWindowOpacity(Value / 255.0);
}

bool TBalloonTip::Showing() const { return widget_ != nullptr && widget_->isVisible(); }

TRect TBalloonTip::BoundsRect() const {
  return widget_ != nullptr ? ToTRect(widget_->geometry()) : TRect{};
}

QWidget* TBalloonTip::Widget() const { return widget_; }
