// The drawn grid's scroll bars: two Qt scroll bars on the grid's widget, shown when there is
// something to scroll. Their actions come to the grid as scroll messages; the grid sets their
// range and position after every change of the view.
#include "platform/gui/grid/grid_scrollbars.h"

#include <QApplication>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QWidget>

#include <algorithm>

#include "platform/gui/grid/grids.h"

int ScrollBarExtent() {
  // Asked several times for every mouse move (each point mapped to a cell goes through the grid's
  // client rectangle): kept until the application's style or the screen's resolution changes.
  static QPointer<QStyle> style;
  static qreal dpi = 0;
  static int extent = 0;
  QStyle* now = QApplication::style();
  const QScreen* screen = QGuiApplication::primaryScreen();
  const qreal nowDpi = screen != nullptr ? screen->logicalDotsPerInchX() : 0;
  if (style.data() != now || dpi != nowDpi) {
    style = now;
    dpi = nowDpi;
    extent = now->pixelMetric(QStyle::PM_ScrollBarExtent);
  }
  return extent;
}

void TCustomGrid::CreateScrollBars() {
  vbar_ = new QScrollBar(Qt::Vertical, Widget());
  hbar_ = new QScrollBar(Qt::Horizontal, Widget());
  auto alive = LivenessToken();
  for (QScrollBar* bar : {vbar_, hbar_}) {
    const int which = bar == vbar_ ? SB_VERT : SB_HORZ;
    bar->hide();
    bar->setFocusPolicy(Qt::NoFocus);
    QObject::connect(bar, &QAbstractSlider::actionTriggered, bar, [this, alive, which](int Action) {
      if (*alive) ScrollBarAction(which, Action);
    });
    QObject::connect(bar, &QAbstractSlider::sliderReleased, bar, [this, alive, which] {
      if (*alive) ScrollBarReleased(which);
    });
  }
}

void TCustomGrid::ScrollBarAction(int Bar, int Action) {
  if (updatingBars_) return;
  QScrollBar* bar = Bar == SB_VERT ? vbar_ : hbar_;
  int code = -1;
  switch (Action) {
    case QAbstractSlider::SliderSingleStepAdd: code = SB_LINEDOWN; break;
    case QAbstractSlider::SliderSingleStepSub: code = SB_LINEUP; break;
    case QAbstractSlider::SliderPageStepAdd: code = SB_PAGEDOWN; break;
    case QAbstractSlider::SliderPageStepSub: code = SB_PAGEUP; break;
    case QAbstractSlider::SliderToMinimum: code = SB_TOP; break;
    case QAbstractSlider::SliderToMaximum: code = SB_BOTTOM; break;
    case QAbstractSlider::SliderMove:
      // Without thumb tracking the thumb follows the mouse and the view waits for the release.
      if (!(Options() & goThumbTracking)) return;
      code = SB_THUMBTRACK;
      break;
    default: return;
  }
  Perform(Bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL, MakeScrollWParam(code, bar->sliderPosition()));
  // The bar shows where the view went, not where its own step would have put it.
  bar->setSliderPosition(ScrollInfo(Bar).Pos);
}

void TCustomGrid::ScrollBarReleased(int Bar) {
  QScrollBar* bar = Bar == SB_VERT ? vbar_ : hbar_;
  Perform(Bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL, MakeScrollWParam(SB_THUMBPOSITION, bar->sliderPosition()));
  UpdateScrollRange();
}

void TCustomGrid::UpdateScrollRange() {
  if (updatingBars_ || !vbar_) return;
  updatingBars_ = true;
  // Each bar takes room from the other direction: settle which are needed.
  for (int round = 0; round < 3; ++round) {
    const bool v = ScrollInfo(SB_VERT).Visible, h = ScrollInfo(SB_HORZ).Visible;
    if (v == vbarShown_ && h == hbarShown_) break;
    vbarShown_ = v;
    hbarShown_ = h;
  }
  const int extent = ScrollBarExtent();
  const TRect client = GridClientRect();
  for (QScrollBar* bar : {vbar_, hbar_}) {
    const bool vert = bar == vbar_;
    const bool shown = vert ? vbarShown_ : hbarShown_;
    if (!shown) {
      bar->hide();
      continue;
    }
    const TGridScrollInfo info = ScrollInfo(vert ? SB_VERT : SB_HORZ);
    // A bar kept shown with nothing to scroll is disabled.
    bar->setEnabled(info.Max > info.Min);
    bar->setRange(info.Min, info.Max);
    const int page = ScrollPage(vert ? SB_VERT : SB_HORZ);
    bar->setPageStep(std::max(1, page > 0 ? page : vert ? VisibleRowCount() : VisibleColCount()));
    if (!bar->isSliderDown()) bar->setValue(info.Pos);
    if (vert)
      bar->setGeometry(client.Right, 0, extent, client.Bottom);
    else
      bar->setGeometry(0, client.Bottom, client.Right, extent);
    bar->show();
  }
  updatingBars_ = false;
  // The room the bars took may leave the view beyond its last top row.
  ClampCurrent();
}

void TCustomGrid::SetScrollPage(int Bar, int Page) {
  if (Bar != SB_VERT && Bar != SB_HORZ) return;
  int& page = Bar == SB_VERT ? vbarPage_ : hbarPage_;
  Page = std::max(0, Page);
  if (page == Page) return;
  page = Page;
  UpdateScrollRange();
}

bool TCustomGrid::ScrollBarEnabled(int Bar) const {
  const QScrollBar* bar = Bar == SB_VERT ? vbar_ : hbar_;
  return bar && bar->isEnabled();
}
