/*
 * Translates between Qt's drag and drop and the data-object protocol in both directions. Incoming:
 * an event filter on the control's widget turns each drag event into a call on the registered
 * target, wraps the mime data as a block data object, and turns the effect the target leaves
 * behind into Qt's answer. Outgoing: DoDragDrop picks a session, which runs the drag and calls
 * back to the source, and the source has the last word on the result. Registrations and the
 * current session are process-wide state; a mutex guards the session, while the registration map
 * has no lock and must stay on one thread.
 */
#include "platform/gui/qt/ole_drag_drop.h"
#include "platform/gui/qt/ole_drag_drop_qt.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/base/swallow.h"
#include "platform/base/textconv.h"
#include "platform/gui/qt/clipboard_formats.h"
#include "platform/gui/qt/clipboard_qt.h"
#include "platform/gui/qt/bridged_control.h"
#include "platform/kernel/qtext.h"

namespace {

// Format names, not ids: the id comes from RegisterClipboardFormat at each use, which gives the
// same id for the same name.
const char* const kRtfName = "Rich Text Format";
const char* const kUrlName = "UniformResourceLocator";

// Writes the low byte first whatever the machine's byte order: 20 becomes 14 00 00 00 in hex. The
// four bytes from At must already exist in Out.
void PutU32(std::vector<std::uint8_t>& Out, std::size_t At, std::uint32_t Value) {
  for (int i = 0; i < 4; ++i) Out[At + i] = static_cast<std::uint8_t>(Value >> (8 * i));
}

// The closing zero is part of the block, so "Hi" takes 3 bytes and an empty text takes 1.
std::vector<std::uint8_t> TextBlock(const std::string& Text) {
  std::vector<std::uint8_t> out(Text.begin(), Text.end());
  out.push_back(0);
  return out;
}

// Low byte first, then a two-byte zero: U+00E9 becomes E9 00 00 00. A character outside the basic
// plane arrives as two units and takes four bytes.
std::vector<std::uint8_t> WideTextBlock(const std::u16string& Text) {
  std::vector<std::uint8_t> out;
  out.reserve(Text.size() * 2 + 2);
  for (char16_t c : Text) {
    out.push_back(static_cast<std::uint8_t>(c & 0xFF));
    out.push_back(static_cast<std::uint8_t>(c >> 8));
  }
  out.push_back(0);
  out.push_back(0);
  return out;
}

}  // namespace

// Copies everything out of the mime data, so the result stays usable after the drag event and its
// mime data are gone. Null gives an object without formats. Blocks are added in a fixed order,
// text first, and an enumerating target sees them in that order.
std::shared_ptr<TBlockDataObject> DataObjectOfMimeData(const QMimeData* Mime) {
  auto data = std::make_shared<TBlockDataObject>();
  if (Mime == nullptr) return data;
  std::vector<std::u16string> files;
  std::vector<std::string> urls;
  if (Mime->hasUrls()) {
    for (const QUrl& url : Mime->urls()) {
      // Local files and other URLs part ways here: files end up together in one CF_HDROP block,
      // while of the other URLs only the first is offered.
      if (url.isLocalFile())
        files.push_back(FromQStringWide(url.toLocalFile()));
      else if (url.isValid())
        urls.push_back(FromQString(url.toString()));
    }
  }
  std::u16string text;
  // Plain text itself, not the text the URL list would give.
  bool hasText = (Mime->hasFormat(QStringLiteral("text/plain")) ||
                  Mime->hasFormat(QStringLiteral("text/plain;charset=utf-8"))) &&
                 !Mime->text().isEmpty();
  // Real text wins; without it the first URL that is not a file also serves as the text, so a
  // target that knows only text can still take a dragged link. Files alone give no text.
  if (hasText)
    text = FromQStringWide(WithoutByteOrderMark(Mime->text()));
  else if (!urls.empty())
    text = Cp1252ToUtf16(urls.front()), hasText = true;
  if (hasText) {
    data->Add(CF_TEXT, TextBlock(Utf16ToCp1252(text)));
    data->Add(CF_UNICODETEXT, WideTextBlock(text));
  }
  if (Mime->hasFormat(QStringLiteral("text/rtf"))) {
    const QByteArray rtf = Mime->data(QStringLiteral("text/rtf"));
    std::vector<std::uint8_t> block(rtf.begin(), rtf.end());
    // RTF is handed over zero-terminated; a zero already there is not doubled.
    // MimeDataOfDataObject takes one zero off again on the way out.
    if (block.empty() || block.back() != 0) block.push_back(0);
    data->Add(static_cast<CLIPFORMAT>(RegisterClipboardFormat(kRtfName)), std::move(block));
  }
  if (!files.empty()) data->Add(CF_HDROP, MakeDropFilesBlock(files));
  if (!urls.empty())
    data->Add(static_cast<CLIPFORMAT>(RegisterClipboardFormat(kUrlName)), TextBlock(urls.front()));
  // Picks up the private types. A type that belongs to no registered format gives 0 and is passed
  // over.
  for (const QString& type : Mime->formats()) {
    const CLIPFORMAT format = DragFormatOfMimeType(FromQString(type));
    if (format == 0) continue;
    const QByteArray bytes = Mime->data(type);
    data->Add(format, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
  }
  return data;
}

// The caller owns the returned object; the drag session passes it on to QDrag, which takes it
// over. A source without an enumerator gives empty mime data, not null.
QMimeData* MimeDataOfDataObject(IDataObject& Data) {
  auto* mime = new QMimeData;
  std::shared_ptr<IEnumFORMATETC> formats;
  if (Data.EnumFormatEtc(DATADIR_GET, formats) != S_OK || !formats) return mime;
  FORMATETC record;
  bool wideTextSet = false;
  while (formats->Next(1, &record, nullptr) == S_OK) {
    STGMEDIUM medium;
    // A format may be listed and still not be delivered; it is left out and the rest go on.
    if (Data.GetData(record, medium) != S_OK) continue;
    const std::vector<std::uint8_t>& block = medium.hGlobal;
    if (record.cfFormat == CF_UNICODETEXT) {
      std::u16string text;
      // Reads pairs of bytes up to the first zero unit, since a memory block can be longer than
      // its text: 41 00 42 00 00 00 gives "AB". The test on i + 1 keeps an odd last byte from
      // being read as half a pair.
      for (std::size_t i = 0; i + 1 < block.size(); i += 2) {
        const char16_t c = static_cast<char16_t>(block[i] | (block[i + 1] << 8));
        if (c == 0) break;
        text.push_back(c);
      }
      SetMimeText(*mime, ToQString(text));
      wideTextSet = true;
      continue;
    }
    if (record.cfFormat == CF_TEXT) {
      // The wide text wins in either order: if it came first, the 8-bit one is skipped here, and
      // if it comes later, it is set over the 8-bit one.
      if (wideTextSet) continue;
      const auto end = std::find(block.begin(), block.end(), std::uint8_t{0});
      SetMimeText(*mime, ToQString(std::string(block.begin(), end)));
      continue;
    }
    const std::string type = DragFormatMimeType(record.cfFormat);
    if (type.empty() || record.cfFormat == CF_HDROP) continue;
    QByteArray bytes(reinterpret_cast<const char*>(block.data()), static_cast<qsizetype>(block.size()));
    // Takes off the single zero that ends an RTF block, because text/rtf in mime data is plain RTF
    // without a terminator.
    if (type == "text/rtf" && !bytes.isEmpty() && bytes.back() == '\0') bytes.chop(1);
    mime->setData(QString::fromStdString(type), bytes);
  }
  return mime;
}

namespace {

// Maps bit by bit, so it serves both a set of possible actions and one final action;
// Qt::IgnoreAction has no bits and gives DROPEFFECT_NONE.
DWORD EffectsOfActions(Qt::DropActions Actions) {
  DWORD effects = 0;
  if (Actions & Qt::CopyAction) effects |= DROPEFFECT_COPY;
  if (Actions & Qt::MoveAction) effects |= DROPEFFECT_MOVE;
  if (Actions & Qt::LinkAction) effects |= DROPEFFECT_LINK;
  return effects;
}

Qt::DropActions ActionsOfEffects(DWORD Effects) {
  Qt::DropActions actions;
  if (Effects & DROPEFFECT_COPY) actions |= Qt::CopyAction;
  if (Effects & DROPEFFECT_MOVE) actions |= Qt::MoveAction;
  if (Effects & DROPEFFECT_LINK) actions |= Qt::LinkAction;
  return actions;
}

// One action for a chosen effect: copy before move before link.
Qt::DropAction ActionOfEffect(DWORD Effect) {
  if (Effect & DROPEFFECT_COPY) return Qt::CopyAction;
  if (Effect & DROPEFFECT_MOVE) return Qt::MoveAction;
  if (Effect & DROPEFFECT_LINK) return Qt::LinkAction;
  return Qt::IgnoreAction;
}

// Takes the state from the event itself, so the target hears the keys and buttons that belong to
// that event.
DWORD KeyStateOf(Qt::KeyboardModifiers Modifiers, Qt::MouseButtons Buttons) {
  DWORD state = 0;
  if (Buttons & Qt::LeftButton) state |= MK_LBUTTON;
  if (Buttons & Qt::RightButton) state |= MK_RBUTTON;
  if (Buttons & Qt::MiddleButton) state |= MK_MBUTTON;
  if (Modifiers & Qt::ShiftModifier) state |= MK_SHIFT;
  if (Modifiers & Qt::ControlModifier) state |= MK_CONTROL;
  if (Modifiers & Qt::AltModifier) state |= MK_ALT;
  return state;
}

// Feeds a control's drop target from its widget's drag events.
class DropFilter : public QObject {
public:
  // The widget is the parent, so the filter dies with it; the registration's QPointer then turns
  // null and Prune drops the entry.
  DropFilter(QWidget* Widget, std::shared_ptr<IDropTarget> Target)
      : QObject(Widget), widget_(Widget), target_(std::move(Target)) {}
  std::shared_ptr<IDropTarget> Target() const { return target_; }

protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    if (Watched != widget_) return false;
    switch (Event->type()) {
      case QEvent::DragEnter: {
        auto* e = static_cast<QDragEnterEvent*>(Event);
        // The effect goes in as everything the source allows and comes back as the target's
        // choice. A target that leaves it alone at copy and move (3) gets copy, as ActionOfEffect
        // tries copy first.
        DWORD effect = EffectsOfActions(e->possibleActions());
        const std::shared_ptr<IDataObject> data = DataObjectOfMimeData(e->mimeData());
        if (!Call("drag enter", [&] {
              target_->DragEnter(data, KeyStateOf(e->modifiers(), e->buttons()), Screen(e->position()), effect);
            }))
          effect = DROPEFFECT_NONE;
        // Moves, the leave and the drop must keep coming whatever the target chose.
        Answer(e, effect);
        e->accept();
        return true;
      }
      case QEvent::DragMove: {
        auto* e = static_cast<QDragMoveEvent*>(Event);
        DWORD effect = EffectsOfActions(e->possibleActions());
        if (!Call("drag over", [&] {
              target_->DragOver(KeyStateOf(e->modifiers(), e->buttons()), Screen(e->position()), effect);
            }))
          effect = DROPEFFECT_NONE;
        Answer(e, effect);
        return true;
      }
      case QEvent::DragLeave:
        Call("drag leave", [&] { target_->DragLeave(); });
        Event->accept();
        return true;
      case QEvent::Drop: {
        auto* e = static_cast<QDropEvent*>(Event);
        DWORD effect = EffectsOfActions(e->possibleActions());
        // A fresh data object is built from the drop's own mime data; nothing is kept from the
        // enter, so a target can't count on getting the same object twice.
        const std::shared_ptr<IDataObject> data = DataObjectOfMimeData(e->mimeData());
        const DWORD keys = KeyStateOf(e->modifiers(), e->buttons());
        if (!Call("drop", [&] { target_->Drop(data, keys, Screen(e->position()), effect); }))
          effect = DROPEFFECT_NONE;
        Answer(e, effect);
        return true;
      }
      default:
        return false;
    }
  }

private:
  // Qt gives positions relative to the widget, while the target is given screen coordinates.
  POINTL Screen(const QPointF& Position) const {
    const QPoint p = widget_->mapToGlobal(Position.toPoint());
    return POINTL{p.x(), p.y()};
  }
  // Sets the action as well as the accept flag: the flag says whether a drop is taken, the action
  // which effect the source will be told.
  static void Answer(QDropEvent* Event, DWORD Effect) {
    const Qt::DropAction action = ActionOfEffect(Effect);
    if (action == Qt::IgnoreAction) {
      Event->setDropAction(Qt::IgnoreAction);
      Event->ignore();
      return;
    }
    Event->setDropAction(action);
    Event->accept();
  }
  // A failing target refuses the drag instead of unwinding through the window system.
  static bool Call(const char* Where, const std::function<void()>& Fn) { return Swallow(Where, Fn); }

  QWidget* widget_;
  std::shared_ptr<IDropTarget> target_;
};

struct Registration {
  // Watches the control without owning it. An expired token or one that reads false means the
  // control is gone, which can be told without touching the pointer used as the map key.
  std::weak_ptr<const bool> alive;
  QPointer<DropFilter> filter;
};

std::map<TBridgedControl*, Registration>& Registrations() {
  static std::map<TBridgedControl*, Registration> map;
  return map;
}

// Forgets registrations whose control or widget is gone (an address may be reused).
void Prune() {
  auto& map = Registrations();
  for (auto it = map.begin(); it != map.end();) {
    const auto alive = it->second.alive.lock();
    if (!alive || !*alive || it->second.filter.isNull())
      it = map.erase(it);
    else
      ++it;
  }
}

// The buttons and modifier keys held now, as a drag source hears them.
DWORD HeldKeyState() {
  DWORD keys = 0;
  const Qt::MouseButtons buttons = QGuiApplication::mouseButtons();
  if (buttons & Qt::LeftButton) keys |= MK_LBUTTON;
  if (buttons & Qt::RightButton) keys |= MK_RBUTTON;
  const Qt::KeyboardModifiers modifiers = QGuiApplication::queryKeyboardModifiers();
  if (modifiers & Qt::ShiftModifier) keys |= MK_SHIFT;
  if (modifiers & Qt::ControlModifier) keys |= MK_CONTROL;
  return keys;
}

// How often the source is asked during a drag; the window system reports no pointer moves to the
// side that started the drag.
constexpr int kDragPollMs = 25;

class TQtDragSession : public TDragSession {
public:
  DWORD Run(const std::shared_ptr<IDataObject>& Data, DWORD AllowedEffects,
            const std::function<void(DWORD Effect)>& Feedback, const TContinue& Continue) override {
    // QDrag needs a source object: the focused widget, or else the application object. With
    // neither there is no Qt application, and the drag counts as refused.
    QObject* source = QApplication::focusWidget();
    if (source == nullptr) source = QCoreApplication::instance();
    if (source == nullptr) return DROPEFFECT_NONE;
    // A QPointer, because the drag object may already be gone when exec returns; the deleteLater
    // below is then skipped.
    QPointer<QDrag> drag = new QDrag(source);
    drag->setMimeData(MimeDataOfDataObject(*Data));
    QObject::connect(drag, &QDrag::actionChanged,
                     [&Feedback](Qt::DropAction Action) { Feedback(EffectsOfActions(Action)); });
    // The drag runs its own loop: the source is asked while it lasts, the left button counting as
    // held (the drag ends by itself when it is released).
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&Continue]() {
      // Cancelling makes exec return Qt::IgnoreAction, which leaves Run as DROPEFFECT_NONE, the
      // value DoDragDrop takes for a cancelled drag.
      if (!Continue(HeldKeyState() | MK_LBUTTON)) QDrag::cancel();
    });
    poll.start(kDragPollMs);
    const Qt::DropActions allowed = ActionsOfEffects(AllowedEffects);
    // Blocks in a nested event loop until the drag ends, which is why the callbacks may hold
    // references to Run's parameters. The second argument is the preferred action: copy if
    // allowed, then move, then link.
    const Qt::DropAction result = drag->exec(allowed, ActionOfEffect(AllowedEffects));
    poll.stop();
    if (drag) drag->deleteLater();
    return EffectsOfActions(result);
  }
};

std::mutex& SessionMutex() {
  static std::mutex m;
  return m;
}
// Null stands for the window system's own drag. Read or replace it only with SessionMutex held.
std::shared_ptr<TDragSession>& Session() {
  static std::shared_ptr<TDragSession> session;
  return session;
}

}  // namespace

HRESULT RegisterDragDrop(TBridgedControl* Control, std::shared_ptr<IDropTarget> Target) {
  if (Control == nullptr || !Target || Control->Widget() == nullptr) return E_INVALIDARG;
  // Must come before the lookup: a new control at the address of a destroyed one would otherwise
  // be taken for already registered.
  Prune();
  auto& map = Registrations();
  if (map.count(Control) != 0) return DRAGDROP_E_ALREADYREGISTERED;
  QWidget* widget = Control->Widget();
  auto* filter = new DropFilter(widget, std::move(Target));
  widget->installEventFilter(filter);
  widget->setAcceptDrops(true);
  // The map holds only weak links: the widget owns the filter, and the filter holds the target, so
  // the target lives as long as the filter does.
  map[Control] = Registration{Control->LivenessToken(), filter};
  return S_OK;
}

HRESULT RevokeDragDrop(TBridgedControl* Control) {
  Prune();
  auto& map = Registrations();
  auto it = map.find(Control);
  if (it == map.end()) return DRAGDROP_E_NOTREGISTERED;
  if (DropFilter* filter = it->second.filter.data()) {
    if (auto* widget = qobject_cast<QWidget*>(filter->parent())) widget->setAcceptDrops(false);
    // Deletion is deferred because a target may revoke itself from inside one of its own calls,
    // while the filter is still on the stack. Without a parent it no longer depends on the
    // widget's lifetime.
    filter->deleteLater();
    filter->setParent(nullptr);
  }
  map.erase(it);
  return S_OK;
}

std::shared_ptr<IDropTarget> RegisteredDropTarget(TBridgedControl* Control) {
  Prune();
  auto& map = Registrations();
  auto it = map.find(Control);
  if (it == map.end() || it->second.filter.isNull()) return nullptr;
  return it->second.filter->Target();
}

std::shared_ptr<TDragSession> SetDragSession(std::shared_ptr<TDragSession> Session_) {
  std::lock_guard<std::mutex> lock(SessionMutex());
  std::shared_ptr<TDragSession> old = Session();
  Session() = std::move(Session_);
  return old;
}

HRESULT DoDragDrop(const std::shared_ptr<IDataObject>& Data, const std::shared_ptr<IDropSource>& Source,
                   DWORD AllowedEffects, DWORD& Effect) {
  // Set before any check, so the caller finds DROPEFFECT_NONE on each path except a completed
  // drop.
  Effect = DROPEFFECT_NONE;
  if (!Data || !Source) return E_INVALIDARG;
  std::shared_ptr<TDragSession> session;
  {
    // The lock covers only the copy. The drag runs unlocked, so a callback may call SetDragSession
    // without deadlock, and the copied pointer keeps this session alive even if it is replaced
    // meanwhile.
    std::lock_guard<std::mutex> lock(SessionMutex());
    session = Session();
  }
  if (!session) session = std::make_shared<TQtDragSession>();
  // While the drag is on, only the source's cancel ends it early; the drop comes from the release.
  const auto goesOn = [&Source](DWORD KeyState) {
    // Any answer but the cancel code lets the drag go on, even DRAGDROP_S_DROP or a failure.
    return Source->QueryContinueDrag(false, KeyState) != DRAGDROP_S_CANCEL;
  };
  const DWORD result =
      session->Run(Data, AllowedEffects, [&Source](DWORD Shown) { Source->GiveFeedback(Shown); }, goesOn) &
      AllowedEffects;
  // The drag's end as the source hears it: escape for a cancelled drag, else the released button.
  const HRESULT end = Source->QueryContinueDrag(result == DROPEFFECT_NONE, 0);
  // Both sides must agree: an effect of 0 is a cancel whatever the source says, and a source that
  // doesn't answer with the drop code cancels an effect already chosen. The mask above means
  // Effect never holds a bit the caller didn't allow.
  if (end != DRAGDROP_S_DROP || result == DROPEFFECT_NONE) return DRAGDROP_S_CANCEL;
  Effect = result;
  return DRAGDROP_S_DROP;
}

DWORD TScriptedDragSession::Run(const std::shared_ptr<IDataObject>& Data, DWORD AllowedEffects,
                                const std::function<void(DWORD Effect)>& Feedback, const TContinue& Continue) {
  ++Runs;
  LastAllowedEffects = AllowedEffects;
  // Clears the blocks of the previous run, so a source without an enumerator leaves the list empty
  // rather than stale.
  LastBlocks.clear();
  std::shared_ptr<IEnumFORMATETC> formats;
  if (Data && Data->EnumFormatEtc(DATADIR_GET, formats) == S_OK && formats) {
    FORMATETC record;
    while (formats->Next(1, &record, nullptr) == S_OK) {
      STGMEDIUM medium;
      if (Data->GetData(record, medium) == S_OK) LastBlocks.push_back({record.cfFormat, medium.hGlobal});
    }
  }
  // Runs after the blocks are recorded and before the first Continue, so it happens even in a
  // script that then cancels. A cancel returns before any feedback is shown.
  if (During) During(Data);
  for (DWORD keys : KeyStates)
    if (!Continue(keys)) return DROPEFFECT_NONE;
  for (DWORD effect : FeedbackEffects) Feedback(effect);
  // An end effect of move (2) with only copy (1) allowed gives 2 & 1 = 0, which the caller sees as
  // a cancel.
  return EndEffect & AllowedEffects;
}

std::string DragFormatMimeType(CLIPFORMAT Format) {
  if (Format == CF_TEXT || Format == CF_UNICODETEXT) return "text/plain";
  if (Format == CF_HDROP) return "text/uri-list";
  // RTF has to be tested before the general case, which would give it a private type that other
  // programs don't know.
  if (Format != 0 && Format == RegisterClipboardFormat(kRtfName)) return "text/rtf";
  return ClipboardFormatMimeType(Format);
}

CLIPFORMAT DragFormatOfMimeType(const std::string& MimeType) {
  return static_cast<CLIPFORMAT>(ClipboardFormatOfMimeType(MimeType));
}

std::vector<std::uint8_t> MakeDropFilesBlock(const std::vector<std::u16string>& FileNames) {
  std::vector<std::uint8_t> block(DROPFILES_SIZE, 0);
  // The header is written by offset: pFiles at 0 says the names start at byte 20, and fWide at 16
  // follows pFiles (4 bytes), the point (8) and fNC (4). The rest stays zero.
  PutU32(block, 0, DROPFILES_SIZE);
  PutU32(block, 16, 1);
  for (const std::u16string& name : FileNames) {
    const std::vector<std::uint8_t> bytes = WideTextBlock(name);
    block.insert(block.end(), bytes.begin(), bytes.end());
  }
  // The empty name that ends the list: "a" and "bc" give 20 + 4 + 6 + 2 = 32 bytes, and no names
  // at all give 22.
  block.push_back(0);
  block.push_back(0);
  return block;
}

// The 8-bit form leaves fWide at zero, which tells a reader to take single bytes; "a" and "bc"
// give 20 + 2 + 3 + 1 = 26 bytes.
std::vector<std::uint8_t> MakeDropFilesBlock(const std::vector<std::string>& FileNames) {
  std::vector<std::uint8_t> block(DROPFILES_SIZE, 0);
  PutU32(block, 0, DROPFILES_SIZE);
  for (const std::string& name : FileNames) {
    block.insert(block.end(), name.begin(), name.end());
    block.push_back(0);
  }
  block.push_back(0);
  return block;
}

// --- TBlockDataObject

namespace {
class TBlockEnum : public IEnumFORMATETC {
public:
  explicit TBlockEnum(std::vector<CLIPFORMAT> Formats, std::size_t Index = 0)
      : formats_(std::move(Formats)), index_(Index) {}
  HRESULT Next(std::uint32_t Count, FORMATETC* Records, std::uint32_t* Fetched) override {
    std::uint32_t n = 0;
    while (n < Count && index_ < formats_.size()) {
      Records[n] = FORMATETC{};
      Records[n].cfFormat = formats_[index_++];
      ++n;
    }
    if (Fetched) *Fetched = n;
    // S_FALSE can still come with records: with three formats, a second Next(2) copies one. A
    // caller asking for more than one must look at Fetched, while the loops here ask for one at a
    // time and can stop at anything but S_OK.
    return n == Count ? S_OK : S_FALSE;
  }
  HRESULT Skip(std::uint32_t Count) override {
    // index_ never passes the size, so this can't wrap. With three formats and index_ at 1,
    // Skip(5) finds 2 left, moves to the end and gives S_FALSE.
    const std::size_t left = formats_.size() - index_;
    index_ = Count > left ? formats_.size() : index_ + Count;
    return Count > left ? S_FALSE : S_OK;
  }
  HRESULT Reset() override {
    index_ = 0;
    return S_OK;
  }
  HRESULT Clone(std::shared_ptr<IEnumFORMATETC>& Enum) override {
    // The copy starts at the same place, not at the beginning, and the two then move
    // independently.
    Enum = std::make_shared<TBlockEnum>(formats_, index_);
    return S_OK;
  }

private:
  std::vector<CLIPFORMAT> formats_;
  std::size_t index_;
};
}  // namespace

void TBlockDataObject::Add(CLIPFORMAT Format, std::vector<std::uint8_t> Bytes) {
  // A format is held at most once: adding it again replaces the bytes but keeps its place in the
  // order offered.
  for (auto& block : blocks_)
    if (block.Format == Format) {
      block.Bytes = std::move(Bytes);
      return;
    }
  blocks_.push_back({Format, std::move(Bytes)});
}

void TBlockDataObject::AddText(CLIPFORMAT Format, const std::string& Text) { Add(Format, TextBlock(Text)); }

HRESULT TBlockDataObject::GetData(const FORMATETC& Format, STGMEDIUM& Medium) {
  // Cleared first, so a refused request leaves TYMED_NULL and no bytes rather than the medium's
  // old content. On success the caller gets its own copy of the block.
  Medium = STGMEDIUM{};
  if (QueryGetData(Format) != S_OK) return DV_E_FORMATETC;
  for (const auto& block : blocks_)
    if (block.Format == Format.cfFormat) {
      Medium.tymed = TYMED_HGLOBAL;
      Medium.hGlobal = block.Bytes;
      return S_OK;
    }
  return DV_E_FORMATETC;
}
HRESULT TBlockDataObject::GetDataHere(const FORMATETC&, STGMEDIUM&) { return DV_E_FORMATETC; }
HRESULT TBlockDataObject::QueryGetData(const FORMATETC& Format) {
  // tymed is a set of bits, so a request that accepts several media passes as long as global
  // memory is among them.
  if (Format.dwAspect != DVASPECT_CONTENT || (Format.tymed & TYMED_HGLOBAL) == 0) return DV_E_FORMATETC;
  for (const auto& block : blocks_)
    if (block.Format == Format.cfFormat) return S_OK;
  return DV_E_FORMATETC;
}
HRESULT TBlockDataObject::GetCanonicalFormatEtc(const FORMATETC& In, FORMATETC& Out) {
  Out = In;
  Out.ptd = nullptr;
  return E_NOTIMPL;
}
HRESULT TBlockDataObject::SetData(const FORMATETC&, const STGMEDIUM&, bool) { return DV_E_FORMATETC; }
HRESULT TBlockDataObject::EnumFormatEtc(DWORD Direction, std::shared_ptr<IEnumFORMATETC>& Enum) {
  Enum.reset();
  if (!HasEnumerator || Direction != DATADIR_GET) return E_NOTIMPL;
  // The enumerator gets its own list of formats, so blocks added later don't show up in one
  // already handed out, and it may outlive this object.
  std::vector<CLIPFORMAT> formats;
  for (const auto& block : blocks_) formats.push_back(block.Format);
  Enum = std::make_shared<TBlockEnum>(std::move(formats));
  return S_OK;
}
HRESULT TBlockDataObject::DAdvise(const FORMATETC&, DWORD, void*, DWORD& Connection) {
  Connection = 0;
  return OLE_E_ADVISENOTSUPPORTED;
}
HRESULT TBlockDataObject::DUnadvise(DWORD) { return OLE_E_ADVISENOTSUPPORTED; }
HRESULT TBlockDataObject::EnumDAdvise(void*& Enum) {
  Enum = nullptr;
  return OLE_E_ADVISENOTSUPPORTED;
}
