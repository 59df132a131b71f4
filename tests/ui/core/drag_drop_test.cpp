// Drag and drop of the grid: the drop target fed from the window system's drag events, the data
// object and format enumerator of a grid drag, scripted drags, and drop data that does not hold
// what it claims.
#include "ui/core/drag_drop.h"

#include "platform/gui/qt/ole_drag_drop_qt.h"
#include "tests/support/ui_rig.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Writes every call of the grid's side into one line each.
class TRecordingTarget : public TQSGDropTarget {
public:
  // The calls in the order they came. Mouse moves are left out, as they may come any number of
  // times; the last one's formats are kept in MoveFormats instead.
  std::vector<std::string> Log;
  // The answer of DropText and DropCells; false plays a grid that refuses the data at the drop.
  bool TextResult = true;
  bool AllowMove = true;
  std::uint8_t MoveFormats = 0;
  TPoint LastPoint;

  bool DropText(TPoint Pt, const std::string& Text) override {
    LastPoint = Pt;
    Log.push_back("text:" + Text);
    return TextResult;
  }
  bool DropCells(TPoint, TMemoryStream& Stream) override {
    // The stream's bytes are written as they are, without the count that precedes them in the
    // block, so the log shows what was left after unpacking.
    Log.push_back("cells:" + std::string(Stream.Bytes().begin(), Stream.Bytes().end()));
    return TextResult;
  }
  void DropCol(TPoint, int Index) override { Log.push_back("col:" + std::to_string(Index)); }
  void DropRTF(TPoint, const std::string& Text) override { Log.push_back("rtf:" + Text); }
  void DropFiles(TPoint, TStrings& Files) override {
    std::string line = "files";
    for (int i = 0; i < Files.Count(); ++i) line += ":" + Files.Strings(i);
    Log.push_back(line);
  }
  void DropReserved() override {}
  void DropURL(TPoint, const std::string& URL) override { Log.push_back("url:" + URL); }
  void DragMouseMove(TPoint, bool& Allow, std::uint8_t Formats) override {
    MoveFormats = Formats;
    // Allow is cleared but not set to true, so a refusal already made by the caller stays in
    // force.
    if (!AllowMove) Allow = false;
  }
  void DragMouseEnter() override { Log.push_back("enter"); }
  void DragMouseLeave() override { Log.push_back("leave"); }

  // Putting the calls into one text lets a single comparison check which ones ran, how often and
  // in what order.
  std::string Joined() const {
    std::string all;
    for (const auto& line : Log) all += (all.empty() ? "" : " ") + line;
    return all;
  }
};

std::vector<std::uint8_t> Bytes(const std::string& S) { return {S.begin(), S.end()}; }

// Builds a cells block: a four-byte count, lowest byte first, then the payload. The count is
// passed separately so that a test can make it disagree with the payload. A count of 3 with "abc"
// gives 03 00 00 00 61 62 63.
std::vector<std::uint8_t> CellsBlock(std::uint32_t Count, const std::string& Payload) {
  std::vector<std::uint8_t> block(4 + Payload.size());
  for (int i = 0; i < 4; ++i) block[i] = static_cast<std::uint8_t>(Count >> (8 * i));
  for (std::size_t i = 0; i < Payload.size(); ++i) block[4 + i] = static_cast<std::uint8_t>(Payload[i]);
  return block;
}

QByteArray QBytes(const std::vector<std::uint8_t>& B) {
  // This QByteArray constructor copies the bytes, so the vector may be a temporary.
  return QByteArray(reinterpret_cast<const char*>(B.data()), static_cast<qsizetype>(B.size()));
}

QString Mime(CLIPFORMAT Format) { return QString::fromStdString(DragFormatMimeType(Format)); }

// A control with a recording target registered for it.
struct DropRig {
  TCustomControl control{nullptr};
  std::shared_ptr<TRecordingTarget> target = std::make_shared<TRecordingTarget>();
  DropRig() {
    // The formats are registered first, because the tests look up their MIME types and use them in
    // the drag data.
    RegisterDragFormats();
    control.SetBounds(0, 0, 200, 100);
    // EXPECT is used because the ASSERT macros return from the function, which a constructor does
    // not permit.
    EXPECT_EQ(RegisterDragDrop(&control, target), S_OK);
  }
  ~DropRig() {
    // The registration is taken back while the control still exists.
    RevokeDragDrop(&control);
    // The rich-text permission is a global switch, not a setting of the target. Without the reset,
    // a case that turned it on would change the result of the ones after it.
    SetAllowRTFDrop(false);
  }
  QWidget* Widget() { return control.Widget(); }
};

struct EventResult {
  bool accepted = false;
  Qt::DropAction action = Qt::IgnoreAction;
};

template <class E>
EventResult Send(QWidget* W, E& Event) {
  QApplication::sendEvent(W, &Event);
  // Accepted state and action are read back from the event after the handler has run, which
  // sendEvent guarantees by returning afterwards.
  return {Event.isAccepted(), Event.dropAction()};
}

}  // namespace

// What a drag offers and how the target is set decide whether it is accepted, the effect shown
// and which drop operations run in which order.
TEST(DropTarget, QtDragEventsThroughTheTarget) {
  RegisterDragFormats();
  // The lambdas in the table hold this reference and run later in the loop.
  const TDragFormats& f = DragFormats();
  struct Case {
    const char* name;
    std::function<void(QMimeData&)> offer;
    // May be empty, in which case the target keeps its defaults; the loop tests it before the
    // call.
    std::function<void(TQSGDropTarget&)> setup;
    Qt::KeyboardModifiers keys;
    Qt::DropAction shown;  // at enter, over and drop
    const char* drops;     // the target's log after enter
  };
  const std::vector<Case> cases = {
      {"text moves", [](QMimeData& m) { m.setText("hello"); }, nullptr, Qt::NoModifier, Qt::MoveAction,
       "text:hello"},
      {"Ctrl copies", [](QMimeData& m) { m.setText("hi"); }, nullptr, Qt::ControlModifier, Qt::CopyAction,
       "text:hi"},
      {"text not accepted", [](QMimeData& m) { m.setText("x"); },
       [](TQSGDropTarget& t) { t.SetAcceptText(false); }, Qt::NoModifier, Qt::IgnoreAction, ""},
      {"text in the code page", [](QMimeData& m) { m.setText(QString::fromUtf8("caf\xc3\xa9 \xe2\x82\xac")); },
       nullptr, Qt::NoModifier, Qt::MoveAction, "text:caf\xe9 \x80"},
      {"cells win over text",
       [&](QMimeData& m) {
         // Both formats are on offer, but just the cells are dropped: the log must not hold the
         // text as well.
         m.setText("plain");
         m.setData(Mime(f.Cells), QBytes(CellsBlock(3, "abc")));
       },
       nullptr, Qt::NoModifier, Qt::MoveAction, "cells:abc"},
      {"cells and files",
       [&](QMimeData& m) {
         // Cells and files do not exclude each other. Both operations run, the cells first.
         m.setData(Mime(f.Cells), QBytes(CellsBlock(2, "zz")));
         m.setUrls({QUrl::fromLocalFile("/tmp/a.csv")});
       },
       nullptr, Qt::NoModifier, Qt::MoveAction, "cells:zz files:/tmp/a.csv"},
      {"cells taken without text accept",
       [&](QMimeData& m) { m.setData(Mime(f.Cells), QBytes(CellsBlock(1, "q"))); },
       [](TQSGDropTarget& t) {
         // Turning text off does not turn cells off, although cells take precedence over text when
         // both are offered.
         t.SetAcceptText(false);
         t.SetAcceptFiles(false);
       },
       Qt::NoModifier, Qt::MoveAction, "cells:q"},
      {"files", [](QMimeData& m) { m.setUrls({QUrl::fromLocalFile("/tmp/x y.txt"), QUrl::fromLocalFile("/b")}); },
       nullptr, Qt::NoModifier, Qt::MoveAction, "files:/tmp/x y.txt:/b"},
      {"URL links whatever the keys", [](QMimeData& m) { m.setUrls({QUrl("http://host/p?q=1")}); }, nullptr,
       Qt::ControlModifier, Qt::LinkAction, "url:http://host/p?q=1"},
      {"URL as text when URLs are off", [](QMimeData& m) { m.setUrls({QUrl("http://host/")}); },
       [](TQSGDropTarget& t) { t.SetAcceptURLs(false); }, Qt::NoModifier, Qt::MoveAction, "text:http://host/"},
      {"column refused by default", [&](QMimeData& m) { m.setData(Mime(f.Col), QByteArray("\x07\0\0\0", 4)); },
       nullptr, Qt::NoModifier, Qt::IgnoreAction, ""},
      {"column", [&](QMimeData& m) { m.setData(Mime(f.Col), QByteArray("\x07\0\0\0", 4)); },
       [](TQSGDropTarget& t) { t.SetAcceptCols(true); }, Qt::NoModifier, Qt::MoveAction, "col:7"},
      {"rich text when allowed",
       [](QMimeData& m) {
         // Plain text is offered beside the rich text. With the permission on, the rich text
         // replaces it, and the next case shows the plain text being used without it.
         m.setText("plain");
         m.setData("text/rtf", "{\\rtf1 x}");
       },
       [](TQSGDropTarget&) { SetAllowRTFDrop(true); }, Qt::NoModifier, Qt::MoveAction, "rtf:{\\rtf1 x}"},
      {"rich text ignored otherwise",
       [](QMimeData& m) {
         m.setText("plain");
         m.setData("text/rtf", "{\\rtf1 x}");
       },
       nullptr, Qt::NoModifier, Qt::MoveAction, "text:plain"},
      {"refused text", [](QMimeData& m) { m.setText("no"); },
       [](TQSGDropTarget& t) { static_cast<TRecordingTarget&>(t).TextResult = false; }, Qt::NoModifier,
       Qt::IgnoreAction, "text:no"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new control and target for each case, so settings and log start fresh.
    DropRig rig;
    if (c.setup) c.setup(*rig.target);
    QMimeData mime;
    c.offer(mime);
    const Qt::DropActions possible = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    QDragEnterEvent enter(QPoint(10, 20), possible, &mime, Qt::LeftButton, c.keys);
    const EventResult entered = Send(rig.Widget(), enter);
    // The enter is always taken, so that moves and the leave keep coming.
    EXPECT_TRUE(entered.accepted);
    // The refused text is the one case in which dragging and dropping differ: the format is
    // accepted while the mouse moves, and the grid says no at the drop. For the others the action
    // in the table holds for both.
    const bool accepted = std::string(c.name) != "refused text" ? c.shown != Qt::IgnoreAction : true;
    EXPECT_EQ(rig.target->Accepted(), accepted);
    QDragMoveEvent move(QPoint(12, 22), possible, &mime, Qt::LeftButton, c.keys);
    const EventResult moved = Send(rig.Widget(), move);
    EXPECT_EQ(moved.accepted, accepted);
    if (accepted) {
      // For the refused text the table holds the ignored action of the drop, so during the drag a
      // move is expected in its place.
      EXPECT_EQ(moved.action, c.shown == Qt::IgnoreAction ? Qt::MoveAction : c.shown);
    }
    // No button is given, since a drop happens once the mouse button has been released.
    QDropEvent drop(QPointF(15, 25), possible, &mime, Qt::NoButton, c.keys);
    const EventResult dropped = Send(rig.Widget(), drop);
    EXPECT_EQ(dropped.accepted, c.shown != Qt::IgnoreAction);
    if (c.shown != Qt::IgnoreAction) {
      // The drop effect follows the keys (a URL drop too); the link shows only while dragging.
      const Qt::DropAction dropAction =
          c.shown == Qt::LinkAction ? (c.keys & Qt::ControlModifier ? Qt::CopyAction : Qt::MoveAction) : c.shown;
      // The URL case holds Ctrl, so it shows a link during the drag and then reports a copy at the
      // drop.
      EXPECT_EQ(dropped.action, dropAction);
    }
    std::string expected = "enter";
    // An empty entry means that no drop operation may run, which leaves just the enter in the log.
    if (*c.drops) expected += std::string(" ") + c.drops;
    EXPECT_EQ(rig.target->Joined(), expected);
  }
}

TEST(DropTarget, OverAndLeaveFollowTheTarget) {
  DropRig rig;
  QMimeData mime;
  mime.setText("t");
  mime.setUrls({QUrl::fromLocalFile("/f")});
  QDragEnterEvent enter(QPoint(1, 1), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
  Send(rig.Widget(), enter);
  // The local file counts as a file and not as a URL, so the mask holds two bits, text and files.
  EXPECT_EQ(rig.target->OfferedFormats(), dfText | dfFiles);
  // The grid may refuse a place under the mouse: the effect is none there.
  rig.target->AllowMove = false;
  QDragMoveEvent refused(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
  // The refusal applies to this one move: once the target allows it again, the next move is
  // accepted without a new enter.
  EXPECT_FALSE(Send(rig.Widget(), refused).accepted);
  EXPECT_EQ(rig.target->MoveFormats, dfText | dfFiles);
  rig.target->AllowMove = true;
  // Copy only: a move is not offered, so the effect is copy.
  QDragMoveEvent copyOnly(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  const EventResult moved = Send(rig.Widget(), copyOnly);
  EXPECT_TRUE(moved.accepted);
  EXPECT_EQ(moved.action, Qt::CopyAction);
  QDragLeaveEvent leave;
  QApplication::sendEvent(rig.Widget(), &leave);
  // The moves are not logged, so enter and leave are all that remains, and no drop has run.
  EXPECT_EQ(rig.target->Joined(), "enter leave");
}

TEST(DropTarget, RegistrationPerControl) {
  TCustomControl control(nullptr);
  auto target = std::make_shared<TRecordingTarget>();
  // Either argument missing is refused with the same code, and the control stays free for the
  // registration that follows.
  EXPECT_EQ(RegisterDragDrop(nullptr, target), E_INVALIDARG);
  EXPECT_EQ(RegisterDragDrop(&control, nullptr), E_INVALIDARG);
  EXPECT_EQ(RegisterDragDrop(&control, target), S_OK);
  EXPECT_TRUE(control.Widget()->acceptDrops());
  // A second registration is refused even with the same target, and the first one stays in place,
  // as the lookup below shows.
  EXPECT_EQ(RegisterDragDrop(&control, target), DRAGDROP_E_ALREADYREGISTERED);
  EXPECT_EQ(RegisteredDropTarget(&control), target);
  EXPECT_EQ(RevokeDragDrop(&control), S_OK);
  // Revoking again reports that nothing is registered, which shows that the first call removed the
  // entry.
  EXPECT_EQ(RevokeDragDrop(&control), DRAGDROP_E_NOTREGISTERED);
  EXPECT_EQ(RegisteredDropTarget(&control), nullptr);
  // A revoked control's widget no longer reaches the target.
  QMimeData mime;
  mime.setText("x");
  QDragEnterEvent enter(QPoint(1, 1), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(control.Widget(), &enter);
  EXPECT_TRUE(target->Log.empty());
}

TEST(DropTarget, ControlDestroyedWhileRegistered) {
  // The target is shared and outlives the control, which goes out of scope below without being
  // revoked. The registration has to end with the control, or a later one at the same address
  // would inherit it.
  auto target = std::make_shared<TRecordingTarget>();
  {
    TCustomControl control(nullptr);
    ASSERT_EQ(RegisterDragDrop(&control, target), S_OK);
  }
  TCustomControl next(nullptr);
  // Whatever address the new control has, it starts without a target.
  EXPECT_EQ(RegisteredDropTarget(&next), nullptr);
  EXPECT_EQ(RegisterDragDrop(&next, target), S_OK);
  RevokeDragDrop(&next);
}

// Drop data from other programs that does not hold what it claims is refused whole: no drop
// operation runs and the effect is none.
TEST(DropTarget, MalformedBlocksAreRefused) {
  RegisterDragFormats();
  const TDragFormats& f = DragFormats();
  std::vector<std::uint8_t> offsetPast = MakeDropFilesBlock(std::vector<std::string>{"a"});
  // The block starts with the four-byte offset of the names, lowest byte first, so changing byte 0
  // moves the offset. 200 lies beyond the end of this short block.
  offsetPast[0] = 200;
  std::vector<std::uint8_t> offsetInHead = MakeDropFilesBlock(std::vector<std::string>{"a"});
  // The head of a file list is 20 bytes long, so names starting at 4 would overlap its own fields.
  offsetInHead[0] = 4;
  std::vector<std::uint8_t> unterminatedName = MakeDropFilesBlock(std::vector<std::string>{"abc"});
  // The names end with a zero each and the list with one more. Cutting two bytes removes both,
  // leaving abc without any end.
  unterminatedName.resize(unterminatedName.size() - 2);
  std::vector<std::uint8_t> noEmptyName = MakeDropFilesBlock(std::vector<std::u16string>{u"ab"});
  // In a wide list each zero takes two bytes. Cutting two removes the zero that closes the list
  // and keeps the one that ends the name.
  noEmptyName.resize(noEmptyName.size() - 2);
  std::vector<std::uint8_t> oddWide = MakeDropFilesBlock(std::vector<std::u16string>{u"ab"});
  // Three bytes less leave half a character at the end, so the rest cannot be read in whole units.
  oddWide.resize(oddWide.size() - 3);
  struct Case {
    const char* name;
    CLIPFORMAT format;
    std::vector<std::uint8_t> block;
    bool acceptCols;
  };
  const std::vector<Case> cases = {
      {"count past the block", f.Cells, CellsBlock(10, "abc"), false},
      {"huge count", f.Cells, CellsBlock(0xFFFFFFFFu, "abc"), false},
      {"count without its bytes", f.Cells, {1, 0}, false},
      {"text without zero", CF_TEXT, Bytes("abc"), false},
      {"short column", f.Col, {7, 0}, true},
      {"file list shorter than its head", CF_HDROP, std::vector<std::uint8_t>(12, 0), false},
      {"file offset past the block", CF_HDROP, offsetPast, false},
      {"file offset inside the head", CF_HDROP, offsetInHead, false},
      {"unterminated 8-bit name", CF_HDROP, unterminatedName, false},
      {"wide list without its end", CF_HDROP, noEmptyName, false},
      {"wide list with an odd byte", CF_HDROP, oddWide, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto data = std::make_shared<TBlockDataObject>();
    data->Add(c.format, c.block);
    // The target is called directly, without a window or Qt events, so the blocks reach it exactly
    // as built.
    TRecordingTarget target;
    target.SetAcceptCols(c.acceptCols);
    DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
    target.DragEnter(data, MK_LBUTTON, {}, effect);
    // The drag is still accepted at this point, since the format offered is a known one. The
    // faulty content shows at the drop.
    ASSERT_TRUE(target.Accepted());
    // The effect goes in as what the source allows and comes out as what the target chose, so it
    // has to be set again before each call.
    effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
    EXPECT_EQ(target.Drop(data, 0, {}, effect), S_OK);
    // The call itself succeeds; the refusal is told by the effect. Callers have to look at that
    // and not just at the result code.
    EXPECT_EQ(effect, DROPEFFECT_NONE);
    EXPECT_EQ(target.Joined(), "enter");
  }
}

TEST(DropTarget, FileListsOfBothWidths) {
  for (bool wide : {false, true}) {
    SCOPED_TRACE(wide);
    auto data = std::make_shared<TBlockDataObject>();
    // The wide name holds ä as U+00E4 and the 8-bit one as byte E4. Both must come out as the same
    // code page text.
    data->Add(CF_HDROP, wide ? MakeDropFilesBlock(std::vector<std::u16string>{u"/d/\u00e4.txt", u"/e"})
                             : MakeDropFilesBlock(std::vector<std::string>{"/d/\xe4.txt", "/e"}));
    TEnumFormats formats(data);
    TStringList names;
    ASSERT_TRUE(formats.GetFileNames(names));
    ASSERT_EQ(names.Count(), 2);
    EXPECT_EQ(names.Strings(0), "/d/\xe4.txt");
    EXPECT_EQ(names.Strings(1), "/e");
    EXPECT_FALSE(formats.BadData());
  }
  // An empty list is no drop of files, and no fault.
  auto empty = std::make_shared<TBlockDataObject>();
  empty->Add(CF_HDROP, MakeDropFilesBlock(std::vector<std::string>{}));
  TEnumFormats formats(empty);
  TStringList names;
  EXPECT_FALSE(formats.GetFileNames(names));
  // Both an empty list and a faulty one give no names. BadData tells them apart, and is set for
  // the faulty one alone.
  EXPECT_FALSE(formats.BadData());
}

TEST(DropTarget, DataObjectWithoutEnumeratorIsRefused) {
  auto data = std::make_shared<TBlockDataObject>();
  data->AddText(CF_TEXT, "text");
  // The data is there but its formats cannot be listed, so the target cannot find out what is on
  // offer and refuses.
  data->HasEnumerator = false;
  TRecordingTarget target;
  DWORD effect = DROPEFFECT_COPY;
  EXPECT_EQ(target.DragEnter(data, 0, {}, effect), S_OK);
  EXPECT_EQ(effect, DROPEFFECT_NONE);
  EXPECT_FALSE(target.Accepted());
  // The call before has set the effect to none. Without a new value the next check would pass even
  // if DragOver did nothing.
  effect = DROPEFFECT_COPY;
  target.DragOver(0, {}, effect);
  EXPECT_EQ(effect, DROPEFFECT_NONE);
  effect = DROPEFFECT_COPY;
  target.Drop(data, 0, {}, effect);
  EXPECT_EQ(effect, DROPEFFECT_NONE);
  EXPECT_EQ(target.Joined(), "enter");
}

TEST(DropTarget, ReadersOfTheCurrentRecord) {
  RegisterDragFormats();
  auto data = std::make_shared<TBlockDataObject>();
  data->AddText(CF_TEXT, "abc");
  // Lowest byte first, the four bytes FE FF FF FF are -2. The fifth byte is beyond the number and
  // is ignored.
  data->Add(DragFormats().Col, {0xFE, 0xFF, 0xFF, 0xFF, 9});
  data->Add(DragFormats().Cells, CellsBlock(0, ""));
  TEnumFormats formats(data);
  EXPECT_EQ(formats.GetText(CF_TEXT), "abc");
  EXPECT_EQ(formats.GetText(CF_UNICODETEXT), "");
  EXPECT_EQ(formats.GetInteger(DragFormats().Col), -2);
  // A missing format reads as -1, so that value cannot be told from a block that holds -1.
  EXPECT_EQ(formats.GetInteger(CF_HDROP), -1);
  auto stream = formats.GetStream(DragFormats().Cells);
  // A block with a count of 0 gives an empty stream, while a missing format gives a null pointer.
  // Callers must tell the two apart.
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(stream->Size(), 0);
  EXPECT_EQ(formats.GetStream(DragFormats().RTF), nullptr);
  EXPECT_FALSE(formats.HasFileContents());
  EXPECT_FALSE(formats.BadData());
}

// --- the source side

TEST(DragSource, EnumeratorNextSkipClone) {
  RegisterDragFormats();
  const TDragFormats& f = DragFormats();
  // With both flags off three formats are listed. Both on add the column and the cells at the end,
  // which makes five.
  TSourceEnumFormatEtc text(false, false);
  FORMATETC records[5];
  // A value that no call here would return, so the check shows that Next has written the number.
  std::uint32_t fetched = 99;
  EXPECT_EQ(text.Next(3, records, &fetched), S_OK);
  EXPECT_EQ(fetched, 3u);
  EXPECT_EQ(records[0].cfFormat, CF_TEXT);
  EXPECT_EQ(records[1].cfFormat, CF_UNICODETEXT);
  EXPECT_EQ(records[2].cfFormat, f.RTF);
  EXPECT_EQ(records[2].lindex, -1);
  EXPECT_EQ(records[2].tymed, TYMED_HGLOBAL);
  EXPECT_EQ(records[2].dwAspect, DVASPECT_CONTENT);
  EXPECT_EQ(text.Next(1, records, &fetched), S_FALSE);
  EXPECT_EQ(fetched, 0u);

  TSourceEnumFormatEtc all(true, true);
  EXPECT_EQ(all.Skip(2), S_OK);
  std::shared_ptr<IEnumFORMATETC> clone;
  ASSERT_EQ(all.Clone(clone), S_OK);
  // Five are asked for after two were skipped, so three are left. S_FALSE means fewer than wanted,
  // not none: the records that were fetched are valid.
  EXPECT_EQ(all.Next(5, records, &fetched), S_FALSE);
  ASSERT_EQ(fetched, 3u);
  EXPECT_EQ(records[1].cfFormat, f.Col);
  EXPECT_EQ(records[2].cfFormat, f.Cells);
  // The clone kept the place it was made at.
  EXPECT_EQ(clone->Next(1, records, nullptr), S_OK);
  EXPECT_EQ(records[0].cfFormat, f.RTF);
  EXPECT_EQ(clone->Skip(10), S_FALSE);
  // Skipping past the end stops at the end, so the next call has nothing to give until Reset.
  EXPECT_EQ(clone->Next(1, records, &fetched), S_FALSE);
  EXPECT_EQ(clone->Reset(), S_OK);
  EXPECT_EQ(clone->Next(1, records, nullptr), S_OK);
  EXPECT_EQ(records[0].cfFormat, CF_TEXT);
}

TEST(DragSource, DataObjectBlocks) {
  RegisterDragFormats();
  const TDragFormats& f = DragFormats();
  TMemoryStream cells;
  cells.Write("xyz", 3);
  // The -1 means that no column is being dragged, which is why the column format is refused
  // further down.
  TSourceDataObject data("A\xe9", &cells, -1, "");
  STGMEDIUM medium;
  FORMATETC record;
  record.cfFormat = CF_TEXT;
  ASSERT_EQ(data.GetData(record, medium), S_OK);
  // The text block carries its closing zero; a reader refuses text without one.
  EXPECT_EQ(medium.hGlobal, (std::vector<std::uint8_t>{'A', 0xE9, 0}));
  record.cfFormat = CF_UNICODETEXT;
  ASSERT_EQ(data.GetData(record, medium), S_OK);
  // The wide text has two bytes per unit, lowest first, and a closing zero of two bytes. E9 in the
  // code page is U+00E9.
  EXPECT_EQ(medium.hGlobal, (std::vector<std::uint8_t>{'A', 0, 0xE9, 0, 0, 0}));
  record.cfFormat = f.Cells;
  ASSERT_EQ(data.GetData(record, medium), S_OK);
  EXPECT_EQ(medium.hGlobal, CellsBlock(3, "xyz"));
  // Rich text only while rich-text drops are allowed; no column without one.
  record.cfFormat = f.RTF;
  EXPECT_EQ(data.GetData(record, medium), DV_E_FORMATETC);
  // The medium still held the cells from the call before, so a failed GetData has to empty it.
  EXPECT_TRUE(medium.hGlobal.empty());
  SetAllowRTFDrop(true);
  ASSERT_EQ(data.GetData(record, medium), S_OK);
  EXPECT_EQ(medium.hGlobal, std::vector<std::uint8_t>{0});
  // The switch is global, so it is set back before the checks and tests that follow.
  SetAllowRTFDrop(false);
  record.cfFormat = f.Col;
  EXPECT_EQ(data.QueryGetData(record), DV_E_FORMATETC);
  record.cfFormat = CF_TEXT;
  // The format is one the object has, but the medium asked for is not global memory, and both must
  // match.
  record.tymed = 4;
  EXPECT_EQ(data.QueryGetData(record), DV_E_FORMATETC);

  TSourceDataObject column("", nullptr, 5, "");
  FORMATETC col;
  col.cfFormat = f.Col;
  ASSERT_EQ(column.GetData(col, medium), S_OK);
  EXPECT_EQ(medium.hGlobal, (std::vector<std::uint8_t>{5, 0, 0, 0}));
  col.cfFormat = CF_TEXT;
  // A column drag carries the column number and no text, so it cannot be dropped as text
  // elsewhere.
  EXPECT_EQ(column.QueryGetData(col), DV_E_FORMATETC);
  std::shared_ptr<IEnumFORMATETC> formats;
  // Formats are listed in the direction of reading. For setting data the call fails and leaves the
  // result null.
  EXPECT_EQ(column.EnumFormatEtc(DATADIR_SET, formats), E_NOTIMPL);
  EXPECT_EQ(formats, nullptr);
  // Starts as a non-null pointer so that the test can see it being cleared.
  void* advise = &col;
  EXPECT_EQ(column.EnumDAdvise(advise), OLE_E_ADVISENOTSUPPORTED);
  EXPECT_EQ(advise, nullptr);
}

namespace {
// Logs the three hooks that the base class calls from QueryContinueDrag and GiveFeedback, while
// those two keep their own behaviour.
class TRecordingSource : public TQSGDropSource {
public:
  std::vector<std::string> Log;
  void DragDropStop() override { Log.push_back("stop"); }
  void CurrentEffect(DWORD Effect) override { Log.push_back("effect " + std::to_string(Effect)); }
  void QueryDrag() override { Log.push_back("query"); }
};

// Puts a scripted drag session in place of the current one, so that a drag runs without a mouse.
// The destructor puts the old one back, also when a failed ASSERT leaves the test early.
struct SessionScope {
  std::shared_ptr<TScriptedDragSession> session = std::make_shared<TScriptedDragSession>();
  std::shared_ptr<TDragSession> old;
  SessionScope() { old = SetDragSession(session); }
  ~SessionScope() { SetDragSession(old); }
};
}  // namespace

TEST(DragSource, ScriptedDrags) {
  RegisterDragFormats();
  struct Case {
    const char* name;
    std::vector<DWORD> feedback;
    // The effect the drag itself reports at its end. Together with the last feedback it decides
    // the result, so the two may contradict each other, as in the third case.
    DWORD end;
    HRESULT result;
    DWORD effect;
  };
  const std::vector<Case> cases = {
      {"dropped with a move", {DROPEFFECT_COPY, DROPEFFECT_MOVE}, DROPEFFECT_MOVE, DRAGDROP_S_DROP, DROPEFFECT_MOVE},
      {"cancelled", {DROPEFFECT_MOVE}, DROPEFFECT_NONE, DRAGDROP_S_CANCEL, DROPEFFECT_NONE},
      // Ended over a window that never accepted: cancelled whatever the drag reports.
      {"last feedback without effect", {DROPEFFECT_MOVE, DROPEFFECT_NONE}, DROPEFFECT_COPY, DRAGDROP_S_CANCEL,
       DROPEFFECT_COPY},
      {"effect outside the allowed ones", {DROPEFFECT_LINK}, DROPEFFECT_LINK, DRAGDROP_S_CANCEL, DROPEFFECT_NONE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SessionScope scope;
    scope.session->FeedbackEffects = c.feedback;
    scope.session->EndEffect = c.end;
    auto source = std::make_shared<TRecordingSource>();
    TMemoryStream cells;
    cells.Write("c", 1);
    // The effect is a pure output here: each case expects it to be replaced, the cancelled ones
    // included.
    DWORD effect = 99;
    EXPECT_EQ(StartTextDragDrop(source, "drag", "", effect, DROPEFFECT_COPY | DROPEFFECT_MOVE, &cells), c.result);
    EXPECT_EQ(effect, c.effect);
    EXPECT_EQ(scope.session->Runs, 1);
    EXPECT_EQ(scope.session->LastAllowedEffects, DROPEFFECT_COPY | DROPEFFECT_MOVE);
    ASSERT_EQ(scope.session->LastBlocks.size(), 3u);  // text, wide text, cells
    EXPECT_EQ(scope.session->LastBlocks[2].Format, DragFormats().Cells);
    // At the end of a drag the source is told to stop before it is asked for the last time, so
    // these are the last two entries in this order.
    EXPECT_EQ(source->Log.back(), "query");
    EXPECT_EQ(source->Log[source->Log.size() - 2], "stop");
    EXPECT_EQ(source->Log.front(), "effect " + std::to_string(c.feedback.front()));
  }
}

// While the drag is on the source is asked with the held keys, so what follows the cursor
// moves; a cancel from it ends the drag there, with no drop and no further feedback.
TEST(DragSource, TheSourceIsAskedWhileTheDragIsOnAndMayCancelIt) {
  RegisterDragFormats();
  class TCountingSource : public TRecordingSource {
  public:
    std::vector<DWORD> Keys;
    // Counts from 1, so 2 cancels at the second question.
    std::size_t CancelAt = 0;  // 0: never
    HRESULT QueryContinueDrag(bool EscapePressed, DWORD KeyState) override {
      // The key state is recorded before the cancel is tested, so the cancelling call is counted
      // as well.
      Keys.push_back(KeyState);
      if (CancelAt != 0 && Keys.size() == CancelAt) return DRAGDROP_S_CANCEL;
      return TRecordingSource::QueryContinueDrag(EscapePressed, KeyState);
    }
  };
  for (const std::size_t cancelAt : {std::size_t{0}, std::size_t{2}}) {
    SCOPED_TRACE(cancelAt);
    SessionScope scope;
    // One question is asked for each state. The left button is held in all three, since without it
    // the base class would take the drag as dropped.
    scope.session->KeyStates = {MK_LBUTTON, MK_LBUTTON | MK_SHIFT, MK_LBUTTON | MK_CONTROL};
    scope.session->FeedbackEffects = {DROPEFFECT_MOVE};
    scope.session->EndEffect = DROPEFFECT_MOVE;
    auto source = std::make_shared<TCountingSource>();
    source->CancelAt = cancelAt;
    DWORD effect = 99;
    const HRESULT result = StartTextDragDrop(source, "drag", "", effect, DROPEFFECT_COPY | DROPEFFECT_MOVE, nullptr);
    if (cancelAt == 0) {
      EXPECT_EQ(result, DRAGDROP_S_DROP);
      EXPECT_EQ(effect, DROPEFFECT_MOVE);
      // Three questions during the drag (each moving the cursor's companion), the end's last.
      ASSERT_EQ(source->Keys.size(), 4u);
      EXPECT_EQ(source->Keys[1], MK_LBUTTON | MK_SHIFT);
      // The first three entries are all queries, so the feedback for the scripted effect comes
      // after the questions.
      const std::vector<std::string> during(source->Log.begin(), source->Log.begin() + 3);
      EXPECT_EQ(during, (std::vector<std::string>{"query", "query", "query"}));
    } else {
      EXPECT_EQ(result, DRAGDROP_S_CANCEL);
      EXPECT_EQ(effect, DROPEFFECT_NONE);
      // The script would have given a move as feedback later on. That it is absent shows that the
      // cancel ended the run at once.
      EXPECT_EQ(std::count(source->Log.begin(), source->Log.end(), "effect " + std::to_string(DROPEFFECT_MOVE)), 0);
    }
  }
}

TEST(DragSource, QueryContinueDragAndFeedback) {
  TRecordingSource source;
  EXPECT_EQ(source.QueryContinueDrag(false, MK_LBUTTON), S_OK);
  EXPECT_EQ(source.QueryContinueDrag(true, MK_LBUTTON), DRAGDROP_S_CANCEL);
  // The right button alone means that the left one is up, and that counts as the drop.
  EXPECT_EQ(source.QueryContinueDrag(false, MK_RBUTTON), DRAGDROP_S_DROP);
  EXPECT_EQ(source.GiveFeedback(DROPEFFECT_NONE), DRAGDROP_S_USEDEFAULTCURSORS);
  // The source remembers whether its last feedback was none, and the next feedback with an effect
  // clears this again.
  EXPECT_TRUE(source.NoAccept());
  source.GiveFeedback(DROPEFFECT_COPY);
  EXPECT_FALSE(source.NoAccept());
  const std::vector<std::string> expected = {"query", "stop", "query", "stop", "query", "effect 0", "effect 1"};
  // Continuing gives a query alone, while cancel and drop each give a stop and then a query.
  // Feedback logs its effect and asks nothing.
  EXPECT_EQ(source.Log, expected);
}

// A grid drag leaving through the window system and coming back: the column and the cells keep
// their private types, the text becomes plain text.
TEST(DragSource, MimeDataRoundTrip) {
  RegisterDragFormats();
  TMemoryStream cells;
  // The length is given because the data has a zero in the middle, where a text would end.
  cells.Write("\x01\x02\x00\x03", 4);
  TSourceDataObject data("x\xe4", &cells, -1, "");
  // The caller owns the returned object, so it goes straight into a unique_ptr.
  std::unique_ptr<QMimeData> mime(MimeDataOfDataObject(data));
  EXPECT_EQ(mime->text(), QString::fromUtf8("x\xc3\xa4"));
  EXPECT_TRUE(mime->hasFormat(Mime(DragFormats().Cells)));
  auto back = DataObjectOfMimeData(mime.get());
  TEnumFormats formats(back);
  EXPECT_EQ(formats.GetText(CF_TEXT), "x\xe4");
  auto stream = formats.GetStream(DragFormats().Cells);
  ASSERT_NE(stream, nullptr);
  // The same four bytes come back, the inner zero included and without the count in front.
  EXPECT_EQ(stream->Bytes(), (std::vector<std::uint8_t>{1, 2, 0, 3}));

  SessionScope scope;
  scope.session->EndEffect = DROPEFFECT_MOVE;
  scope.session->FeedbackEffects = {DROPEFFECT_MOVE};
  auto source = std::make_shared<TQSGDropSource>();
  DWORD effect = 0;
  EXPECT_EQ(StartColumnDragDrop(source, 4, DROPEFFECT_COPY | DROPEFFECT_MOVE, effect), DRAGDROP_S_DROP);
  EXPECT_EQ(effect, DROPEFFECT_MOVE);
  // A column drag has one block, so other programs find no text in it to take.
  ASSERT_EQ(scope.session->LastBlocks.size(), 1u);
  EXPECT_EQ(scope.session->LastBlocks[0].Format, DragFormats().Col);
}

TEST(DragSource, ChooseDropEffect) {
  struct Case {
    TShiftState shift;
    DWORD allowed;
    DWORD effect;
  };
  // Ctrl gives a copy even where just a move is allowed. Without it a move is chosen if allowed,
  // and otherwise a copy, also when a link is all that is on offer.
  for (const Case& c : std::vector<Case>{{ssCtrl, DROPEFFECT_MOVE, DROPEFFECT_COPY},
                                         {0, DROPEFFECT_COPY | DROPEFFECT_MOVE, DROPEFFECT_MOVE},
                                         {ssShift, DROPEFFECT_COPY, DROPEFFECT_COPY},
                                         {0, DROPEFFECT_LINK, DROPEFFECT_COPY}})
    EXPECT_EQ(ChooseDropEffect(c.shift, c.allowed), c.effect);
  // Keys and mouse buttons share one mask, so both bits have to come through the conversion.
  EXPECT_EQ(KeyStateToShift(MK_CONTROL | MK_LBUTTON), ssCtrl | ssLeft);
}
