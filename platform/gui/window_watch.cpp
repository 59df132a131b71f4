/*
 * Tells registered listeners about widget moves and resizes through one event filter on the
 * application object. The filter owns the listener table and exists from the first registration to
 * the last removal, so numbering starts again at 1 with the next filter.
 */
#include "platform/gui/window_watch.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QWidget>

#include <map>
#include <memory>

namespace {

class PlacementFilter : public QObject {
public:
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    const QEvent::Type t = Event->type();
    if ((t == QEvent::Move || t == QEvent::Resize) && Watched->isWidgetType()) Notify();
    // False passes the event on to its widget; the filter only observes.
    return false;
  }
  void Notify() {
    // A listener may add or remove listeners: run over a copy.
    const auto copy = listeners;
    for (const auto& [id, fn] : copy)
      if (listeners.count(id)) fn();
  }
  std::map<int, TWindowPlacementListener> listeners;
  int nextId = 1;
};

std::unique_ptr<PlacementFilter>& Filter() {
  static std::unique_ptr<PlacementFilter> filter;
  return filter;
}

}  // namespace

int AddWindowPlacementListener(TWindowPlacementListener Listener) {
  // Real ids start at 1, so 0 marks a refused empty listener, and removing it erases nothing.
  if (!Listener) return 0;
  auto& f = Filter();
  if (!f) {
    f = std::make_unique<PlacementFilter>();
    if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(f.get());
  }
  const int id = f->nextId++;
  f->listeners.emplace(id, std::move(Listener));
  return id;
}

void RemoveWindowPlacementListener(int Id) {
  auto& f = Filter();
  if (!f) return;
  f->listeners.erase(Id);
  if (f->listeners.empty()) {
    if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(f.get());
    f.reset();
  }
}

int WindowPlacementListenerCount() {
  const auto& f = Filter();
  return f ? static_cast<int>(f->listeners.size()) : 0;
}
