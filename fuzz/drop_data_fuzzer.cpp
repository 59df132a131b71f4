// Drop data from another program: random blocks offered under every format the grid reads
// (cell stream length prefixes, DROPFILES offsets and the wide flag, texts without their zero,
// short integers), through the format reader and the grid's drop target. Nothing may be read
// outside a block; a drop of bad data must end with no effect and no drop operation.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "ui/core/drag_drop.h"

namespace {

class TCountingTarget : public TQSGDropTarget {
public:
  int Drops = 0;
  bool DropText(TPoint, const std::string& Text) override {
    ++Drops;
    return !Text.empty();
  }
  bool DropCells(TPoint, TMemoryStream&) override {
    ++Drops;
    return true;
  }
  void DropCol(TPoint, int) override { ++Drops; }
  void DropRTF(TPoint, const std::string&) override { ++Drops; }
  void DropFiles(TPoint, TStrings& Files) override { Drops += Files.Count() > 0; }
  void DropReserved() override {}
  void DropURL(TPoint, const std::string&) override { ++Drops; }
  void DragMouseEnter() override {}
  void DragMouseLeave() override {}
};

}  // namespace

// Input: a settings byte, then records of (format selector, 16-bit length, bytes).
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  RegisterDragFormats();
  const TDragFormats& f = DragFormats();
  const CLIPFORMAT formats[] = {CF_TEXT, CF_UNICODETEXT, CF_HDROP, f.RTF, f.Col, f.Cells, f.URL, f.FileContents};
  const std::uint8_t settings = data[0];
  auto object = std::make_shared<TBlockDataObject>();
  object->HasEnumerator = (settings & 0x80) == 0;
  std::size_t at = 1;
  while (at + 3 <= size) {
    const CLIPFORMAT format = formats[data[at] % 8];
    std::size_t length = data[at + 1] | (data[at + 2] << 8);
    at += 3;
    if (length > size - at) length = size - at;
    object->Add(format, std::vector<std::uint8_t>(data + at, data + at + length));
    at += length;
  }

  SetAllowRTFDrop((settings & 0x40) != 0);
  bool badBlock = false;
  {
    TEnumFormats reader(object);
    reader.GetText(CF_TEXT);
    reader.GetText(f.RTF);
    reader.GetInteger(f.Col);
    if (auto stream = reader.GetStream(f.Cells)) {
      if (stream->Size() > 0x10000) std::abort();
    }
    TStringList names;
    reader.GetFileNames(names);
    reader.HasURL();
    reader.HasFileContents();
    badBlock = reader.BadData();
  }

  TCountingTarget target;
  target.SetAcceptText(settings & 1);
  target.SetAcceptFiles(settings & 2);
  target.SetAcceptCols(settings & 4);
  target.SetAcceptURLs(settings & 8);
  const DWORD keys = (settings & 0x10) ? MK_CONTROL : 0;
  DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
  target.DragEnter(object, keys | MK_LBUTTON, {1, 2}, effect);
  effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
  target.DragOver(keys | MK_LBUTTON, {3, 4}, effect);
  effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
  target.Drop(object, keys, {5, 6}, effect);
  // A refused drop runs nothing... unless the target itself refused a text.
  if (!target.Accepted() && (effect != DROPEFFECT_NONE || target.Drops != 0)) std::abort();
  // A drag of one malformed block is refused whole, whatever the target accepts.
  if (object->Count() == 1 && badBlock && (effect != DROPEFFECT_NONE || target.Drops != 0)) std::abort();
  target.DragLeave();
  SetAllowRTFDrop(false);
  return 0;
}
