// The player's state (one stream) and the widget that shows its pictures (see mediaplayer.h).
#include "platform/media/mediaplayer.h"

#include "platform/gui/controls.h"
#include "platform/media/mediaplayer_qt.h"
#include "platform/media/mediastream.h"
#include "platform/base/textconv.h"

#include <QCoreApplication>
#include <QImage>
#include <QMetaObject>
#include <QPainter>
#include <QPointer>
#include <QWidget>

#include <cmath>
#include <memory>
#include <mutex>

namespace {

// The newest picture, handed from the presentation thread to the view on the GUI thread.
struct FrameSlot {
  // Guards the three fields below, which the presentation thread and the GUI thread both touch.
  std::mutex mutex;
  QImage image;
  QWidget* view = nullptr;  // cleared by the view's destructor
  // True while a repaint is queued, so a burst of pictures causes one repaint that shows the last
  // of them.
  bool updatePosted = false;

  void Publish(const VideoFrame& frame) {
    // QImage does not copy the pixels, so this heap-held reference keeps them alive until the last
    // QImage sharing them is gone, when the cleanup function deletes it.
    auto* keep = new std::shared_ptr<uint8_t>(frame.pixels);
    QImage picture(
        frame.pixels.get(), frame.width, frame.height, frame.stride, QImage::Format_RGB32,
        [](void* p) { delete static_cast<std::shared_ptr<uint8_t>*>(p); }, keep);
    std::lock_guard lock(mutex);
    image = std::move(picture);
    if (view && !updatePosted) {
      updatePosted = true;
      // Posting under the lock matters: the view's destructor takes the same mutex, so the target
      // cannot vanish before the call is queued.
      QWidget* target = view;
      // Runs only while the view exists; the view keeps this slot alive.
      QMetaObject::invokeMethod(
          target,
          [this, target] {
            {
              std::lock_guard inner(mutex);
              // Cleared before the repaint, so a picture published from here on queues another
              // one.
              updatePosted = false;
            }
            target->update();
          },
          Qt::QueuedConnection);
    }
  }
};

// Largest centred rectangle of the given aspect. A box of 800x600 with aspect 16:9 is too tall
// (1.33 < 1.78), so the height becomes 450 and the top moves down 75. An empty box or unknown
// aspect returns the box unchanged.
QRect FitRect(const QRect& box, double aspect) {
  if (box.width() <= 0 || box.height() <= 0 || aspect <= 0) return box;
  int w = box.width(), h = box.height();
  if (static_cast<double>(w) / h > aspect)
    w = std::max(1, static_cast<int>(std::lround(h * aspect)));
  else
    h = std::max(1, static_cast<int>(std::lround(w / aspect)));
  return QRect(box.x() + (box.width() - w) / 2, box.y() + (box.height() - h) / 2, w, h);
}

// A child of the panel that paints the newest picture, centred on black. Mouse events pass
// through to the panel (its double-click still reaches the display).
class VideoView : public QWidget {
public:
  VideoView(QWidget* parent, std::shared_ptr<FrameSlot> slot) : QWidget(parent), slot_(std::move(slot)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Qt may skip erasing the background because paintEvent covers the whole widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    std::lock_guard lock(slot_->mutex);
    slot_->view = this;
  }
  ~VideoView() override {
    std::lock_guard lock(slot_->mutex);
    slot_->view = nullptr;
  }

protected:
  void paintEvent(QPaintEvent*) override {
    QImage picture;
    {
      // Only a cheap shared copy is made under the lock; the drawing below does not hold up
      // Publish.
      std::lock_guard lock(slot_->mutex);
      picture = slot_->image;
    }
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (picture.isNull()) return;
    QRect area = FitRect(rect(), static_cast<double>(picture.width()) / picture.height());
    // Pictures normally arrive at the fitted size and need no scaling; those decoded before a
    // resize are stretched here.
    if (area.size() == picture.size())
      painter.drawImage(area.topLeft(), picture);
    else
      painter.drawImage(area, picture);
  }

private:
  std::shared_ptr<FrameSlot> slot_;
};

struct Player {
  std::unique_ptr<MediaStream> stream;
  std::shared_ptr<FrameSlot> slot;
  // Becomes null by itself if the panel, as Qt parent, deletes the view first.
  QPointer<VideoView> view;
  std::string audioDevice = "default";

  ~Player() {
    stream.reset();  // joins the threads
    // This runs at process exit, when the application object may be gone and widgets must not be
    // touched.
    if (view && QCoreApplication::instance()) delete view.data();
  }

  void Free() {
    // The stream goes first: its threads must end before the view and slot they feed are released.
    stream.reset();
    if (view) delete view.data();
    slot.reset();
  }

  // Scales the pictures to the largest size with the video's aspect that fits `box`.
  void SizeTo(const QRect& box) {
    if (!stream) return;
    const MediaStream::Info& info = stream->GetInfo();
    QRect area = FitRect(QRect(QPoint(0, 0), box.size()), info.displayAspect);
    // Applies to pictures decoded from now on; those already queued keep their old size.
    stream->SetTargetSize(area.width(), area.height());
  }
};

Player& ThePlayer() {
  static Player player;
  return player;
}

}  // namespace

namespace MediaPlayer {

void loadMediaFile(std::string& answer, const std::string& fileName, QWidget* panel) {
  Player& player = ThePlayer();
  // Done before opening, so a failed load also ends the previous stream.
  player.Free();
  std::string error;
  std::unique_ptr<MediaStream> stream = MediaStream::Open(Cp1252ToUtf8(fileName), error);
  if (!stream) {
    answer = error;
    return;
  }
  stream->SetAudioDevice(player.audioDevice);
  player.stream = std::move(stream);
  if (panel && player.stream->GetInfo().hasVideo) {
    player.slot = std::make_shared<FrameSlot>();
    auto* view = new VideoView(panel, player.slot);
    view->setGeometry(panel->rect());
    view->hide();  // shown when playing starts
    player.view = view;
    // The sink holds its own reference to the slot, so pictures can still be delivered after the
    // panel has deleted the view.
    player.stream->SetFrameSink([slot = player.slot](const VideoFrame& frame) { slot->Publish(frame); });
    player.SizeTo(panel->rect());
  }
  answer.clear();
}

void loadMediaFile(std::string& answer, const std::string& fileName, TWinControl* panel) {
  loadMediaFile(answer, fileName, panel ? panel->ClientWidget() : nullptr);
}

bool MediaStreamAvailable() { return ThePlayer().stream != nullptr; }

bool VideoAvailable() {
  const Player& player = ThePlayer();
  return player.stream && player.stream->GetInfo().hasVideo;
}

bool MediaStreamPlayed() {
  const Player& player = ThePlayer();
  return player.stream && player.stream->Playing();
}

int getVideoWidth() {
  const Player& player = ThePlayer();
  // The decoder's width, not the size scaled for the panel.
  return player.stream ? player.stream->GetInfo().width : 0;
}

void setVideoPos(int left, int top, int width, int height) {
  Player& player = ThePlayer();
  if (!player.stream || !player.view) return;
  // Negative sizes become 0; the stream then falls back to decoding at the file's own size.
  QRect box(left, top, std::max(width, 0), std::max(height, 0));
  player.view->setGeometry(box);
  player.SizeTo(box);
}

void playMediaStream() {
  Player& player = ThePlayer();
  if (!player.stream) return;
  if (player.view) {
    player.view->show();
    player.view->raise();
  }
  player.stream->Play();
}

void stopMediaStream() {
  Player& player = ThePlayer();
  // The stream stays loaded, so a later playMediaStream rewinds and plays it again.
  if (player.stream) player.stream->Stop();
}

void freeMediaStream() { ThePlayer().Free(); }

// Free leaves this name alone, so it holds for all later loads.
void SetAudioDevice(const std::string& device) { ThePlayer().audioDevice = device; }

}  // namespace MediaPlayer
