/*
 * Packs the sheets into one byte string in the child and unpacks them in the parent. The layout is
 * a magic, the sheet count, then per sheet its name, rows, columns, a flag byte, the cell count
 * and the cells; texts carry their length in front. Encoder and decoder must change together,
 * including the minimum sizes used in the count checks. The decoder reads strictly forward and
 * raises EWorkbookError at the first thing that does not fit.
 */
#include "platform/os/workbook/xls_snapshot.h"

#include <cstring>
#include <tuple>

#include "platform/os/workbook/workbook_reader.h"

namespace {

constexpr char kMagic[4] = {'Q', 'V', 'X', 'S'};

// Lowest byte first, whatever the machine's own order: 300 is written as 2C 01 00 00.
void PutU32(std::string& Out, std::uint32_t Value) {
  char bytes[4];
  for (int i = 0; i < 4; ++i) bytes[i] = char((Value >> (8 * i)) & 0xFF);
  Out.append(bytes, 4);
}

void PutText(std::string& Out, const std::string& Text) {
  PutU32(Out, std::uint32_t(Text.size()));
  Out += Text;
}

// A forward cursor over borrowed bytes, which must outlive it. pos_ stays at or below the size
// because each read asks Need first.
class TSnapshotDecoder {
public:
  explicit TSnapshotDecoder(std::string_view Bytes) : b_(Bytes) {}

  std::uint32_t U32() {
    Need(4);
    std::uint32_t v = 0;
    // The cast to unsigned char prevents sign extension: a byte of 0x80 or more would otherwise
    // set the higher bits as well.
    for (int i = 0; i < 4; ++i) v |= std::uint32_t(static_cast<unsigned char>(b_[pos_ + std::size_t(i)])) << (8 * i);
    pos_ += 4;
    return v;
  }
  std::uint8_t U8() {
    Need(1);
    return static_cast<std::uint8_t>(b_[pos_++]);
  }
  std::string Text() {
    const std::uint32_t size = U32();
    Need(size);
    std::string out(b_.substr(pos_, size));
    pos_ += size;
    return out;
  }
  // Compares with the start of the bytes, not with pos_, so it has to be the first read.
  void Magic() {
    Need(sizeof kMagic);
    if (std::memcmp(b_.data(), kMagic, sizeof kMagic) != 0) Fail();
    pos_ += sizeof kMagic;
  }
  std::size_t Left() const { return b_.size() - pos_; }
  [[noreturn]] static void Fail() { throw EWorkbookError("Damaged workbook: the reader's answer is unreadable"); }

private:
  void Need(std::size_t Count) const {
    // Compares with what is left and does not add Count to pos_, so a huge length cannot wrap
    // around.
    if (Count > Left()) Fail();
  }
  std::string_view b_;
  std::size_t pos_ = 0;
};

TXlsSheet DecodeSheet(TSnapshotDecoder& D) {
  TXlsSheet sheet;
  sheet.Name = D.Text();
  sheet.Rows = D.U32();
  sheet.Cols = D.U32();
  sheet.CellsRead = D.U8() != 0;
  if (sheet.Rows > kXlsMaxRows || sheet.Cols > kXlsMaxCols) D.Fail();
  const std::uint32_t count = D.U32();
  // Each cell takes at least 12 bytes: a count beyond what is left is a lie.
  if (count > D.Left() / 12 || std::uint64_t(count) > std::uint64_t(sheet.Rows) * sheet.Cols) D.Fail();
  sheet.Cells.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    TXlsCell cell;
    cell.Row = D.U32();
    cell.Col = D.U32();
    cell.Text = D.Text();
    if (cell.Row < 1 || cell.Row > sheet.Rows || cell.Col < 1 || cell.Col > sheet.Cols) D.Fail();
    // Positions must rise strictly by row, then column, which rules out duplicates and keeps the
    // reader's binary searches valid.
    if (!sheet.Cells.empty() &&
        std::tie(cell.Row, cell.Col) <= std::tie(sheet.Cells.back().Row, sheet.Cells.back().Col))
      D.Fail();
    sheet.Cells.push_back(std::move(cell));
  }
  return sheet;
}

}  // namespace

std::string EncodeXlsSnapshot(const TXlsSnapshot& Snapshot) {
  std::string out(kMagic, sizeof kMagic);
  PutU32(out, std::uint32_t(Snapshot.Sheets.size()));
  for (const TXlsSheet& sheet : Snapshot.Sheets) {
    PutText(out, sheet.Name);
    PutU32(out, sheet.Rows);
    PutU32(out, sheet.Cols);
    out += char(sheet.CellsRead ? 1 : 0);
    PutU32(out, std::uint32_t(sheet.Cells.size()));
    for (const TXlsCell& cell : sheet.Cells) {
      PutU32(out, cell.Row);
      PutU32(out, cell.Col);
      PutText(out, cell.Text);
    }
  }
  return out;
}

TXlsSnapshot DecodeXlsSnapshot(std::string_view Bytes) {
  TSnapshotDecoder d(Bytes);
  d.Magic();
  const std::uint32_t sheets = d.U32();
  // A sheet takes at least 17 bytes.
  if (sheets == 0 || sheets > 65535 || sheets > d.Left() / 17) d.Fail();
  TXlsSnapshot snapshot;
  snapshot.Sheets.reserve(sheets);
  for (std::uint32_t i = 0; i < sheets; ++i) snapshot.Sheets.push_back(DecodeSheet(d));
  // Bytes left over after the last sheet mean that the counts and the content disagree.
  if (d.Left() != 0) d.Fail();
  return snapshot;
}
