/*
 * Keeps range, position and step sizes here and uses a QScrollBar to show them and to report the
 * user's moves. A widget action becomes a scroll code; UserScroll works out the target, offers it
 * to OnScroll and hands it to SetParams, which stores it, updates the widget and then fires
 * OnChange. While SetParams writes to the widget, syncing_ mutes the action handler.
 */
#include "platform/gui/scrollbar.h"

#include <QScrollBar>

#include <algorithm>

#include "platform/gui/qt/widget_bridge.h"
#include "platform/kernel/application.h"

TScrollBar::TScrollBar(TComponent* AOwner) : TWinControl(AOwner, new QvWidget<QScrollBar>()) {
  clickOnRelease_ = false;
  SetTabStop(true);
  SetBounds(0, 0, 121, 17);
  auto* bar = static_cast<QScrollBar*>(Widget());
  bar->setOrientation(Qt::Horizontal);
  bar->setRange(min_, max_);
  QObject::connect(bar, &QAbstractSlider::actionTriggered, [this, bar](int action) {
    if (syncing_) return;
    TScrollCode code = scPosition;
    switch (action) {
      case QAbstractSlider::SliderSingleStepSub: code = scLineUp; break;
      case QAbstractSlider::SliderSingleStepAdd: code = scLineDown; break;
      case QAbstractSlider::SliderPageStepSub: code = scPageUp; break;
      case QAbstractSlider::SliderPageStepAdd: code = scPageDown; break;
      case QAbstractSlider::SliderToMinimum: code = scTop; break;
      case QAbstractSlider::SliderToMaximum: code = scBottom; break;
      case QAbstractSlider::SliderMove: code = scTrack; break;
      default: return;
    }
    // Qt reports an action after moving the slider position but before taking it over as the
    // value, so the target is read from the slider position.
    const int target = bar->sliderPosition();
    SafeCall([&] { UserScroll(code, target); });
    // What the handler made of the move is what the bar shows.
    bar->setSliderPosition(position_);
  });
}

void TScrollBar::SetKind(TScrollBarKind Value) {
  if (Value == kind_) return;
  kind_ = Value;
  static_cast<QScrollBar*>(Widget())->setOrientation(Value == sbHorizontal ? Qt::Horizontal : Qt::Vertical);
  // Width and height change places: 121 by 17 becomes 17 by 121.
  SetBounds(Left(), Top(), Height(), Width());
}

void TScrollBar::SetParams(int APosition, int AMin, int AMax) {
  if (AMax < AMin) return;
  const int pos = std::clamp(APosition, AMin, AMax);
  const bool changed = pos != position_;
  min_ = AMin;
  max_ = AMax;
  position_ = pos;
  auto* bar = static_cast<QScrollBar*>(Widget());
  syncing_ = true;
  // The widget's range ends where the last page starts: 0 to 99 with a page of 20 ends at 80. The
  // outer max keeps a page size left from a wider range from ending below min_.
  bar->setRange(min_, std::max(min_, max_ - std::max(0, pageSize_ - 1)));
  bar->setValue(position_);
  syncing_ = false;
  if (changed && OnChange) OnChange(this);
}

void TScrollBar::SetSmallChange(int Value) {
  smallChange_ = std::max(1, Value);
  static_cast<QScrollBar*>(Widget())->setSingleStep(smallChange_);
}

void TScrollBar::SetLargeChange(int Value) {
  largeChange_ = std::max(1, Value);
  static_cast<QScrollBar*>(Widget())->setPageStep(largeChange_);
}

void TScrollBar::SetPageSize(int Value) {
  pageSize_ = std::clamp(Value, 0, max_ - min_ + 1);
  SetParams(position_, min_, max_);
}

// Thumb moves use Pos; line, page and end moves ignore it and start from the stored values.
// OnScroll gets next by reference, and SetPosition limits whatever it leaves there.
void TScrollBar::UserScroll(TScrollCode Code, int Pos) {
  int next = Pos;
  switch (Code) {
    case scLineUp: next = position_ - smallChange_; break;
    case scLineDown: next = position_ + smallChange_; break;
    case scPageUp: next = position_ - largeChange_; break;
    case scPageDown: next = position_ + largeChange_; break;
    case scTop: next = min_; break;
    case scBottom: next = max_; break;
    default: break;
  }
  next = std::clamp(next, min_, max_);
  if (OnScroll) OnScroll(this, Code, next);
  SetPosition(next);
}
