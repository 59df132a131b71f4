// Pasted text from outside: random texts pasted at a cell directly and through the offscreen
// clipboard into a random selection, with the smart fill, growth and insert settings switched at
// random. The clipboard's text comes as this program's 8-bit text or as another program's UTF-8
// or UTF-16 with LF or CR LF lines, now and then behind a byte-order mark. Nothing crashes, and
// every character of a cell is one of the text's: no mark and no half of a multi-byte sequence.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "support/data_grid_stage.h"
#include "support/offscreen_app.h"
#include "platform/base/exception.h"
#include "platform/gui/forms.h"
#include "platform/base/textconv.h"
#include "platform/gui/qt/clipboard.h"
#include "ui/core/cell_text.h"
#include "ui/grid/data/grid_data.h"
#include "ui/grid/grid_options.h"
#include "ui/grid/string_grid.h"

namespace {

struct Stage : DataGridStage {
  Stage() {
    grid->SetOptions(grid->Options() | goEditing);
  }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  StartOffscreenApplication(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Stage stage;
  TQvStringGrid& g = *stage.grid;
  TGridDataFeatures& f = *GridDataFeatures(g);
  if (size < 4 || size > 4096) return 0;
  const std::uint8_t flags = data[0];
  f.ClearGrid();
  g.SetColCount(6);
  g.SetRowCount(8);
  TNavigation& nav = *g.Navigation();
  nav.SetAllowSmartClipboard((flags & 1) != 0);
  nav.SetAllowClipboardRowGrow((flags & 2) != 0);
  nav.SetAllowClipboardColGrow((flags & 4) != 0);
  nav.SetClipboardPasteAction(flags & 8 ? paInsert : paReplace);
  nav.SetAllowClipboardAlways((flags & 16) != 0);
  const int col = data[1] % 7, row = data[2] % 9;
  // The text's form: data[3] & 3 -> 0 this program's 8-bit text, 1 UTF-8, 2 UTF-16 LE of
  // another program; data[1] >= 128 puts a byte-order mark first.
  const int form = (data[3] & 3) % 3;
  const std::string bytes(reinterpret_cast<const char*>(data + 4), size - 4);
  QString other;
  if (form == 1) other = QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
  if (form == 2) {
    std::u16string units(bytes.size() / 2, u'\0');
    std::memcpy(units.data(), bytes.data(), units.size() * 2);
    other = QString::fromStdU16String(units);
  }
  if (form != 0 && data[1] >= 128) other.prepend(QChar(0xFEFF));
  // The characters a cell may hold.
  std::vector<bool> seen(0x10000, false);
  for (char16_t u : form == 0 ? Cp1252ToUtf16(bytes) : other.toStdU16String()) seen[u] = true;
  try {
    int cols = 0, rows = 0;
    if (form == 0) f.PasteTextAt(col, row, bytes, cols, rows);
    if (cols < 0 || rows < 0) __builtin_trap();
    if (form == 0) {
      SetClipboardText(bytes);
    } else {
      auto* md = new QMimeData;
      md->setText(other);
      QGuiApplication::clipboard()->setMimeData(md);
    }
    const int l = data[3] % 6, t = (data[3] >> 3) % 8;
    g.SetSelection(TGridRect{l, t, std::min(5, l + (flags >> 5) % 3), std::min(g.RowCount() - 1, t + (flags >> 6))});
    f.PasteFromClipboard();
  } catch (const Exception&) {
    // Conversion errors of a series end it; the grid keeps what was written.
  }
  if (g.RowCount() > 8 + 4096 || g.ColCount() > 6 + 4096) __builtin_trap();
  // A cell that starts with the wide cell mark ("|" and a backslash) is wide text to the grid.
  const bool literalWide = bytes.find("|\\") != std::string::npos;
  // A '?' stands only for a '?' of the text, or for a lone surrogate of the other program's text.
  bool question = form == 0 ? bytes.find('?') != std::string::npos : other.contains(QChar('?'));
  for (QChar q : other) question = question || q.isSurrogate();
  for (int r = 0; r < g.RowCount(); ++r)
    for (int c = 0; c < g.GetAllColCount(); ++c) {
      const std::string cell = g.GetPlainCell(c, r);
      if (literalWide && cell.rfind("|\\", 0) == 0) continue;
      // Characters Windows-1252 lacks stay whole in wide cells: no '?' stands for one.
      for (char16_t u : DecodeWideCellText(cell))
        if (u == 0xFEFF || (u == '?' && !question) || (u >= 0x80 && !seen[u])) __builtin_trap();
    }
  return 0;
}
