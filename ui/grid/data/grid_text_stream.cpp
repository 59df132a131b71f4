// The text forms of cells: the text stream between grids (a size line, column widths, one line
// per non-empty cell), the clipboard text of a block and the drag text of the selection.
#include <algorithm>
#include <cstring>

#include "platform/base/sysutils.h"
#include "platform/base/textconv.h"
#include "platform/gui/richedit/rtf.h"
#include "ui/core/cell_text.h"
#include "ui/grid/data/grid_data.h"
#include "ui/grid/grid_options.h"
#include "ui/grid/interaction_settings.h"
#include "ui/grid/string_grid.h"
#include "ui/html/control_tags.h"

namespace {

// CR, LF and NUL travel as the characters 9, 8 and 1; those characters themselves, and the escape
// character, travel as ESC and the character plus 0x40, so every text comes back as it was.
constexpr char kEsc = 0x1B;

bool NeedsEscape(char C) { return C == 9 || C == 8 || C == 1 || C == kEsc; }

std::string EscapeLineText(const std::string& Text) {
  std::string out;
  out.reserve(Text.size());
  for (char c : Text) {
    if (c == '\r') out += char(9);
    else if (c == '\n') out += char(8);
    else if (c == '\0') out += char(1);
    else if (NeedsEscape(c)) {
      out += kEsc;
      out += char(c + 0x40);
    } else out += c;
  }
  return out;
}

std::string UnescapeLineText(const std::string& Text) {
  std::string out;
  out.reserve(Text.size());
  for (std::size_t i = 0; i < Text.size(); ++i) {
    const char c = Text[i];
    if (c == kEsc && i + 1 < Text.size() && NeedsEscape(char(Text[i + 1] - 0x40))) out += char(Text[++i] - 0x40);
    else if (c == 9) out += '\r';
    else if (c == 8) out += '\n';
    else if (c == 1) out += '\0';
    else out += c;
  }
  return out;
}

void WriteLine(TStream& Stream, const std::string& Line) {
  Stream.WriteBuffer(Line.data(), std::int64_t(Line.size()));
  Stream.WriteBuffer("\r\n", 2);
}

// The bytes up to the next CR (or the end); the byte after the CR is skipped unread.
std::string ReadLine(TStream& Stream) {
  std::string line;
  char buf[512];
  for (;;) {
    const std::int64_t before = Stream.Position();
    const std::int64_t got = Stream.Read(buf, sizeof buf);
    if (got <= 0) return line;
    const char* cr = static_cast<const char*>(std::memchr(buf, '\r', std::size_t(got)));
    if (!cr) {
      line.append(buf, std::size_t(got));
      continue;
    }
    line.append(buf, std::size_t(cr - buf));
    Stream.SetPosition(std::min(before + (cr - buf) + 2, Stream.Size()));
    return line;
  }
}

bool AtEnd(TStream& Stream) { return Stream.Position() >= Stream.Size(); }

std::string RichPlainText(const std::string& Text) {
  return Utf16ToCp1252(ReadRtf(Text, TRichFormat{}).PlainText());
}

}  // namespace

void TGridDataFeatures::CheckLoadSize(long long Cols, long long Rows) const {
  if (Cols < 0 || Rows < 0 || Cols > MaxLoadCols || Rows > MaxLoadRows || Cols * Rows > MaxLoadCells)
    throw EQvGridError("Grid size " + std::to_string(Cols) + " x " + std::to_string(Rows) + " too large");
}

// --- the text stream
// It counts the shown columns, as its size line and widths do: each shown column's cells are
// written and read at its real column, and a hidden column is neither written nor written into.

void TGridDataFeatures::SaveToTextStream(TStream& Stream) {
  TQvStringGrid& g = g_;
  const int c0 = g.GetExchangeStartCol(), r0 = g.GetExchangeStartRow();
  const int c1 = g.GetExchangeEndCol(), r1 = g.GetExchangeEndRow();
  WriteLine(Stream, std::to_string(g.GetExchangeColCount()) + "," + std::to_string(g.GetExchangeRowCount()));
  for (int c = 0; c < g.ColCount(); ++c) WriteLine(Stream, "cw " + std::to_string(c) + "," + std::to_string(g.ColWidths(c)));
  for (int r = r0; r <= r1; ++r)
    for (int c = c0; c <= c1; ++c) {
      const std::string text = g.GetSaveCellText(g.DisplToRealCol(c), r);
      if (!text.empty())
        WriteLine(Stream, std::to_string(c - c0) + "," + std::to_string(r - r0) + "," + EscapeLineText(text));
    }
}

void TGridDataFeatures::LoadFromTextStream(TStream& Stream) {
  TQvStringGrid& g = g_;
  const int c0 = g.GetExchangeStartCol(), r0 = g.GetExchangeStartRow();
  // The size line; an empty one is passed over and the grid keeps its size.
  if (!AtEnd(Stream)) {
    const std::string size = ReadLine(Stream);
    if (!size.empty()) {
      const std::size_t comma = size.find(',');
      const long long cols = StrToInt(size.substr(0, comma)) + (long long)c0;
      const long long rows = StrToInt(comma == std::string::npos ? std::string() : size.substr(comma + 1)) + (long long)r0;
      CheckLoadSize(cols, rows);
      g.SetColCount(int(cols));
      g.SetRowCount(int(rows));
    }
  }
  while (!AtEnd(Stream)) {
    const std::int64_t at = Stream.Position();
    std::string line = ReadLine(Stream);
    if (line.rfind("cw", 0) == 0) {
      line.erase(0, std::min<std::size_t>(3, line.size()));
      const std::size_t comma = line.find(',');
      const int col = StrToInt(line.substr(0, comma));
      const int width = StrToInt(comma == std::string::npos ? std::string() : line.substr(comma + 1));
      if (col >= 0 && col < g.ColCount()) g.SetColWidths(col, width);
      continue;
    }
    const std::size_t first = line.find(',');
    const std::size_t second = first == std::string::npos ? first : line.find(',', first + 1);
    if (first == 0 || first == std::string::npos || second == std::string::npos || second == first + 1) {
      Stream.SetPosition(at);
      break;
    }
    const long long col = StrToInt(line.substr(0, first)) + (long long)c0;
    const long long row = StrToInt(line.substr(first + 1, second - first - 1)) + (long long)r0;
    std::string text = UnescapeLineText(line.substr(second + 1));
    if (!g.Multilinecells) text = text.substr(0, text.find_first_of("\r\n"));
    if (col >= 0 && row >= 0 && col < g.ColCount() && row < g.RowCount())
      g.DoLoadCell(g.DisplToRealCol(int(col)), int(row), text);
  }
  ReportChanged(0, 0, g.ColCount(), g.RowCount());
  g.CalcFooter(-1);
}

// --- the clipboard text

std::string TGridDataFeatures::ClipboardCellText(int ARealCol, int ARow, bool Utf8) {
  std::string text = g_.GetSaveCellText(ARealCol, ARow);
  std::u16string wide;
  if (GetCellTextKind(text, false) == ctkWide) {
    wide = DecodeWideCellText(text);
    text = Utf16ToCp1252(wide);
  }
  const bool keepTags = g_.Navigation()->CopyHTMLTagsToClipboard();
  const bool html = !keepTags && text.find("</") != std::string::npos;
  const bool rich = !html && text.find("{\\") != std::string::npos;
  if (html)
    text = StripHTML(text);
  else if (rich)
    text = RichPlainText(text);
  // Other programs get UTF-8, a wide cell whole unless its markup had to go.
  if (Utf8) text = !wide.empty() && !html && !rich ? Utf16ToUtf8(wide) : Cp1252ToUtf8(text);
  // Only what the paste could not find again as it was is quoted, its quotes doubled: a field
  // with a TAB or a line break, or one that starts with a quote. Any other quote reaches other
  // programs as it stands.
  if (text.find_first_of("\t\r\n") != std::string::npos || (!text.empty() && text[0] == '"')) {
    std::string quoted = "\"";
    for (char c : text) {
      quoted += c;
      if (c == '"') quoted += '"';
    }
    text = quoted + "\"";
  }
  return text;
}

std::string TGridDataFeatures::GetRectText(const TRect& Rect, bool SelectedOnly) {
  return RectText(Rect, SelectedOnly, false);
}

std::string TGridDataFeatures::RectText(const TRect& Rect, bool SelectedOnly, bool Utf8) {
  TQvStringGrid& g = g_;
  copyOrigin_ = TPoint{Rect.Left, Rect.Top};
  const TMouseActions& mouse = *g.MouseActions();
  const bool skipRows = SelectedOnly && mouse.DisjunctRowSelect() && !mouse.DisjunctColSelect();
  const bool skipCols = SelectedOnly && mouse.DisjunctColSelect();
  std::string out;
  for (int r = Rect.Top; r <= Rect.Bottom; ++r) {
    if (skipRows && !g.GetRowSelected(mouse.RowSelectPersistent() ? g.ToRealRow(r) : r)) continue;
    bool firstCol = true;
    for (int c = Rect.Left; c <= Rect.Right; ++c) {
      if (skipCols && !g.GetColSelected(c)) continue;
      if (!firstCol) out += '\t';
      firstCol = false;
      out += ClipboardCellText(g.DisplToRealCol(c), r, Utf8);
    }
    // A block of more than one row ends every row with CR LF, the last included, even when only
    // one of its rows is selected; a one-row block has none.
    if (Rect.Bottom > Rect.Top) out += "\r\n";
  }
  return out;
}

std::string TGridDataFeatures::GetSelectionText() {
  TQvStringGrid& g = g_;
  TGridRect sel = g.Selection();
  if (g.DragDropSettings()->OleEntireRows()) {
    sel.Left = 0;
    sel.Right = g.ColCount() - 1;
  }
  const TMouseActions& mouse = *g.MouseActions();
  auto rowText = [&](int r) {
    std::string line;
    for (int c = sel.Left; c <= sel.Right; ++c) {
      if (c > sel.Left) line += '\t';
      std::string text = g.GetPlainCell(g.DisplToRealCol(c), r);
      if (text.find("{\\") != std::string::npos) text = RichPlainText(text);
      line += text;
    }
    return line;
  };
  std::string out;
  if (mouse.DisjunctRowSelect()) {
    for (int r = g.FixedRows(); r < g.RowCount(); ++r)
      if (g.GetRowSelected(mouse.RowSelectPersistent() ? g.ToRealRow(r) : r)) out += rowText(r) + "\r\n";
    return out;
  }
  for (int r = sel.Top; r <= sel.Bottom; ++r) {
    if (r > sel.Top) out += "\r\n";
    out += rowText(r);
  }
  return out;
}
