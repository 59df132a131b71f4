// The .xlsx reader: the workbook's parts come out of the ZIP through minizip (from memory), the
// XML is read with expat as a stream of elements; a sheet is read once per question, keeping only
// the cells asked for.
#include <expat.h>
#include <minizip/unzip.h>

#include <algorithm>
#include <charconv>
#include <utility>
#include <cstring>
#include <functional>
#include <map>

#include "platform/base/sysutils.h"
#include "platform/base/textconv.h"
#include "platform/os/workbook/workbook_reader.h"
#include "platform/os/workbook/workbook_values.h"
#include "platform/os/workbook/xlsx_reader.h"

// --- expat with handlers

// What a parse of one part does with its elements and texts; Stop ends the parse.
struct TXmlSink {
  virtual ~TXmlSink() = default;
  // Names arrive without their namespace prefix. Attrs alternates names and values up to a null,
  // and its names still carry their prefixes. The pointers belong to expat and hold only during
  // the call.
  virtual void Start(const char* Name, const char** Attrs) = 0;
  virtual void End(const char* Name) = 0;
  // expat may deliver one text in several pieces, not zero-terminated, so a sink has to append by
  // Len until the element ends.
  virtual void Text(const char* Text, int Len) = 0;
  // Looked at between buffers, not between elements: the rest of the current buffer is still
  // delivered after it is set, so a sink must cope with further calls.
  bool Stop = false;
};

// A sink of functions, for the small parts.
struct TXmlHandlers : TXmlSink {
  std::function<void(const char* Name, const char** Attrs)> OnStart;
  std::function<void(const char* Name)> OnEnd;
  std::function<void(const char* Text, int Len)> OnText;
  void Start(const char* Name, const char** Attrs) override {
    if (OnStart) OnStart(Name, Attrs);
  }
  void End(const char* Name) override {
    if (OnEnd) OnEnd(Name);
  }
  void Text(const char* Text, int Len) override {
    if (OnText) OnText(Text, Len);
  }
};

namespace {

// --- minizip over a byte string

struct TMemFile {
  // Borrowed from the reader that owns the bytes; a stream has only its own position.
  const std::string* Data;
  std::uint64_t Pos = 0;
};

// Opaque is the address of the reader's byte string, set in its constructor; the file name is
// ignored. MemClose deletes the stream.
voidpf MemOpen(voidpf Opaque, const void*, int) {
  auto* f = new TMemFile{static_cast<const std::string*>(Opaque)};
  return f;
}
uLong MemRead(voidpf, voidpf Stream, void* Buf, uLong Size) {
  auto* f = static_cast<TMemFile*>(Stream);
  // Clamping the position first keeps the subtraction from going below zero. At the end of the
  // data the read is simply short.
  const std::uint64_t left = f->Data->size() - std::min<std::uint64_t>(f->Pos, f->Data->size());
  const uLong n = uLong(std::min<std::uint64_t>(left, Size));
  if (n) std::memcpy(Buf, f->Data->data() + f->Pos, n);
  f->Pos += n;
  return n;
}
// The archive is only read; zero reports that nothing was written.
uLong MemWrite(voidpf, voidpf, const void*, uLong) { return 0; }
ZPOS64_T MemTell(voidpf, voidpf Stream) { return static_cast<TMemFile*>(Stream)->Pos; }
long MemSeek(voidpf, voidpf Stream, ZPOS64_T Offset, int Origin) {
  auto* f = static_cast<TMemFile*>(Stream);
  std::uint64_t base = 0;
  if (Origin == ZLIB_FILEFUNC_SEEK_CUR) base = f->Pos;
  else if (Origin == ZLIB_FILEFUNC_SEEK_END) base = f->Data->size();
  const std::uint64_t to = base + Offset;
  // The end itself is a valid position, and the ZIP reader seeks there to find the size. A target
  // beyond it fails and leaves the position alone.
  if (to > f->Data->size()) return -1;
  f->Pos = to;
  return 0;
}
int MemClose(voidpf, voidpf Stream) {
  delete static_cast<TMemFile*>(Stream);
  return 0;
}
int MemError(voidpf, voidpf) { return 0; }

// The parser runs without namespace handling, so prefixes arrive as written: "x:row" becomes
// "row".
const char* LocalName(const char* Name) {
  const char* colon = std::strrchr(Name, ':');
  return colon ? colon + 1 : Name;
}

// Matches by local name, so "id" finds "r:id". The first match counts; null means there is none.
const char* Attr(const char** Attrs, const char* Name) {
  for (int i = 0; Attrs[i]; i += 2)
    if (std::strcmp(LocalName(Attrs[i]), Name) == 0) return Attrs[i + 1];
  return nullptr;
}

constexpr int kMaxSheetRow = 1048576;
// The column of "ZZZ" is 17576 + 676 + 26 = 18278, the highest that three letters can give.
constexpr int kMaxSheetCol = 26 * 26 * 26 + 26 * 26 + 26;  // "ZZZ"

// "B12" into column 2, row 12 (one to three letters, "$" marks ignored); false for anything else.
bool ParseCellRef(const char* Ref, int& Col, int& Row) {
  if (!Ref) return false;
  const char* p = Ref;
  while (*p == '$') ++p;
  int col = 0, letters = 0;
  for (;; ++p, ++letters) {
    const char c = *p;
    if (c >= 'a' && c <= 'z') col = col * 26 + (c - 'a' + 1);
    else if (c >= 'A' && c <= 'Z') col = col * 26 + (c - 'A' + 1);
    else break;
    // letters is the count before this one, so the fourth letter is refused and col cannot
    // overflow.
    if (letters == 3) return false;
  }
  while (*p == '$') ++p;
  if (letters == 0 || *p < '0' || *p > '9') return false;
  long row = 0;
  while (*p >= '0' && *p <= '9') {
    row = row * 10 + (*p++ - '0');
    // Tested after each digit, so a long run of digits is refused before row can overflow.
    if (row > kMaxSheetRow) return false;
  }
  if (*p) return false;
  // Written only once the whole text has parsed: a malformed reference leaves the caller's values
  // alone, and StartCell uses that to step on from the cell before.
  Col = col;
  Row = int(row);
  return Col > 0 && Row > 0;
}

// Looks for a date or time letter outside quotes and brackets. "yyyy-mm-dd" is a date; "[Red]0.00"
// and 0 "days" are not, since their letters are in skipped parts.
bool IsDateFormatCode(const std::string& Code) {
  bool quoted = false, bracket = false;
  for (char c : Code) {
    if (c == '"') quoted = !quoted;
    else if (!quoted && c == '[') bracket = true;
    else if (!quoted && c == ']') bracket = false;
    else if (!quoted && !bracket) {
      const char l = LoCase(c);
      if (l == 'd' || l == 'm' || l == 'y' || l == 'h' || l == 's') return true;
    }
  }
  return false;
}

// ReadStyles asks this only for ids for which the workbook defines no format code itself.
bool IsBuiltinDateFormat(int Id) {
  return (Id >= 14 && Id <= 22) || (Id >= 27 && Id <= 36) || (Id >= 45 && Id <= 47) || (Id >= 50 && Id <= 58);
}

}  // namespace

// The ZIP callbacks read from bytes_ through its address, so the member must stay in place and
// unchanged while zip_ is open. Names, shared strings and styles are loaded here; the sheets
// themselves are streamed later on demand.
TXlsxReader::TXlsxReader(std::string Bytes) : bytes_(std::move(Bytes)) {
  zlib_filefunc64_def io{};
  io.zopen64_file = MemOpen;
  io.zread_file = MemRead;
  io.zwrite_file = MemWrite;
  io.ztell64_file = MemTell;
  io.zseek64_file = MemSeek;
  io.zclose_file = MemClose;
  io.zerror_file = MemError;
  io.opaque = &bytes_;
  zip_ = unzOpen2_64("workbook", &io);
  if (!zip_) throw EWorkbookError("Not a workbook");
  ReadWorkbookParts();
}

TXlsxReader::~TXlsxReader() { Close(); }

// Clearing zip_ makes a second call harmless and lets ParsePart refuse further reads. What is
// already in memory, such as the sheet names, can still be asked for.
void TXlsxReader::Close() {
  if (zip_) unzClose(static_cast<unzFile>(zip_));
  zip_ = nullptr;
}

// Streams one part through the handlers; false when the ZIP has no such part.
bool TXlsxReader::ParsePart(const std::string& Name, TXmlSink& H) {
  if (!zip_) throw EWorkbookError("Workbook closed");
  auto zip = static_cast<unzFile>(zip_);
  // The 2 asks minizip to match the part name without regard to case.
  if (unzLocateFile(zip, Name.c_str(), 2) != UNZ_OK) return false;
  if (unzOpenCurrentFile(zip) != UNZ_OK) throw EWorkbookError("Damaged workbook part " + Name);
  XML_Parser parser = XML_ParserCreate(nullptr);
  // The callbacks turn the void pointer back into a TXmlSink pointer, so exactly that type has to
  // go in.
  XML_SetUserData(parser, static_cast<TXmlSink*>(&H));
  XML_SetElementHandler(
      parser,
      [](void* U, const XML_Char* N, const XML_Char** A) {
        static_cast<TXmlSink*>(U)->Start(LocalName(N), A);
      },
      [](void* U, const XML_Char* N) {
        static_cast<TXmlSink*>(U)->End(LocalName(N));
      });
  XML_SetCharacterDataHandler(parser, [](void* U, const XML_Char* T, int L) {
    static_cast<TXmlSink*>(U)->Text(T, L);
  });
  std::uint64_t total = 0;
  char buf[1 << 16];
  // Failures are noted here and thrown after the loop, once the parser and the ZIP entry have been
  // released.
  std::string error;
  for (;;) {
    const int n = unzReadCurrentFile(zip, buf, sizeof buf);
    if (n < 0) {
      error = "Damaged workbook part " + Name;
      break;
    }
    total += std::uint64_t(n);
    // Counts unpacked bytes as they come out, so a small entry that unpacks to a huge one is
    // stopped without relying on the size the archive states.
    if (total > kMaxPartBytes) {
      error = "Workbook part too large: " + Name;
      break;
    }
    // An empty read is passed on as the final buffer, which lets expat report a document that
    // breaks off. After Stop, an error in the rest of the buffer no longer matters.
    if (XML_Parse(parser, buf, n, n == 0) == XML_STATUS_ERROR) {
      if (!H.Stop) error = "Damaged workbook XML in " + Name;
      break;
    }
    if (n == 0 || H.Stop) break;
  }
  XML_ParserFree(parser);
  unzCloseCurrentFile(zip);
  if (!error.empty()) throw EWorkbookError(error);
  return true;
}

// Relationships are read first, because a sheet entry names its part only by relationship id.
// Sheets are kept in document order, which gives them their 1-based numbers.
void TXlsxReader::ReadWorkbookParts() {
  std::map<std::string, std::string> targets;
  TXmlHandlers rels;
  rels.OnStart = [&](const char* N, const char** A) {
    if (std::strcmp(N, "Relationship") != 0) return;
    const char* id = Attr(A, "Id");
    const char* target = Attr(A, "Target");
    if (id && target) targets[id] = target;
  };
  // A missing part is no error here: the targets stay empty and the sheets get no part name, which
  // ScanSheet reports when such a sheet is read.
  ParsePart("xl/_rels/workbook.xml.rels", rels);
  TXmlHandlers book;
  book.OnStart = [&](const char* N, const char** A) {
    if (std::strcmp(N, "sheet") == 0) {
      const char* name = Attr(A, "name");
      const char* rid = Attr(A, "id");
      std::string target = rid && targets.count(rid) ? targets[rid] : std::string();
      // "/xl/worksheets/sheet1.xml" counts from the root of the archive and loses its slash;
      // "worksheets/sheet1.xml" is relative to the workbook's folder and gets "xl/" in front.
      if (!target.empty() && target[0] == '/') target.erase(0, 1);
      else if (!target.empty()) target = "xl/" + target;
      // Added even when no target was found, so the numbers of the following sheets do not shift.
      TSheet& sheet = sheets_.emplace_back();
      sheet.Name = name ? Utf8ToCp1252(name) : std::string();
      sheet.Part = target;
    } else if (std::strcmp(N, "workbookView") == 0) {
      if (const char* tab = Attr(A, "activeTab")) activeTab_ = std::atoi(tab);
    }
  };
  if (!ParsePart("xl/workbook.xml", book)) throw EWorkbookError("Not a workbook");
  if (sheets_.empty()) throw EWorkbookError("Workbook without sheets");
  ReadSharedStrings();
  ReadStyles();
}

// Builds the table that shared cells index by position. The runs of a rich text, each in its own t
// element, are joined into one entry, and phonetic hints inside rPh are left out. Without the part
// the table stays empty.
void TXlsxReader::ReadSharedStrings() {
  TXmlHandlers h;
  std::string current;
  bool inT = false;
  int phonetic = 0;
  h.OnStart = [&](const char* N, const char**) {
    if (std::strcmp(N, "si") == 0) current.clear();
    else if (std::strcmp(N, "rPh") == 0) ++phonetic;
    else if (std::strcmp(N, "t") == 0) inT = phonetic == 0;
  };
  h.OnEnd = [&](const char* N) {
    if (std::strcmp(N, "si") == 0) {
      if (strings_.size() >= kMaxRangeCells) throw EWorkbookError("Too many shared strings");
      // An empty entry is stored as well, since skipping it would shift the indexes after it.
      strings_.push_back(Utf8ToCp1252(current));
    } else if (std::strcmp(N, "rPh") == 0) --phonetic;
    else if (std::strcmp(N, "t") == 0) inT = false;
  };
  h.OnText = [&](const char* T, int L) {
    if (inT) current.append(T, std::size_t(L));
  };
  ParsePart("xl/sharedStrings.xml", h);
}

// Fills dateStyles_ with one flag per xf of cellXfs, in order; a cell's style number is the index
// into it. Custom codes are looked up when an xf is met, so this relies on numFmts standing before
// cellXfs, as it does in a styles part.
void TXlsxReader::ReadStyles() {
  std::map<int, bool> customDate;
  bool inXfs = false;
  TXmlHandlers h;
  h.OnStart = [&](const char* N, const char** A) {
    if (std::strcmp(N, "numFmt") == 0) {
      const char* id = Attr(A, "numFmtId");
      const char* code = Attr(A, "formatCode");
      if (id && code) customDate[std::atoi(id)] = IsDateFormatCode(code);
    } else if (std::strcmp(N, "cellXfs") == 0) {
      // Other lists in the part, such as cellStyleXfs, hold xf elements too; counting those would
      // shift the style numbers.
      inXfs = true;
    } else if (inXfs && std::strcmp(N, "xf") == 0) {
      const char* id = Attr(A, "numFmtId");
      const int fmt = id ? std::atoi(id) : 0;
      const auto custom = customDate.find(fmt);
      // A code defined in the workbook wins over the built-in meaning of its id. An xf without a
      // number format has id 0 and is no date.
      dateStyles_.push_back(custom != customDate.end() ? custom->second : IsBuiltinDateFormat(fmt));
    }
  };
  h.OnEnd = [&](const char* N) {
    if (std::strcmp(N, "cellXfs") == 0) inXfs = false;
  };
  ParsePart("xl/styles.xml", h);
}

const TXlsxReader::TSheet& TXlsxReader::SheetAt(int Sheet) const {
  if (Sheet < 1 || Sheet > int(sheets_.size())) throw EWorkbookError("No sheet " + std::to_string(Sheet));
  return sheets_[std::size_t(Sheet - 1)];
}

TXlsxReader::TSheet& TXlsxReader::SheetAt(int Sheet) {
  // as_const selects the const overload, which does the range check; without it the function would
  // call itself.
  return const_cast<TSheet&>(std::as_const(*this).SheetAt(Sheet));
}

int TXlsxReader::SheetCount() { return int(sheets_.size()); }
std::string TXlsxReader::SheetName(int Sheet) { return SheetAt(Sheet).Name; }
// The file counts tabs from 0, callers from 1. A tab beyond the end is pulled back: 7 with three
// sheets gives 3. The constructor has made sure there is at least one sheet.
int TXlsxReader::ActiveSheet() { return std::clamp(activeTab_ + 1, 1, int(sheets_.size())); }

// --- a sheet's cells in one pass

// The sheet's XML as cells: the dimension when it has one, then each cell's place and value as
// the sheet ends it. A cell without a reference stands right of the one before in its row.
class TSheetXml : public TXmlSink {
public:
  TSheetXml(const TXlsxReader& Reader, TXlsxReader::TCellSink& Sink) : reader_(Reader), sink_(Sink) {}

  // Runs for each element of a sheet, so it branches on the first letter before comparing whole
  // names. v and t count only inside a cell.
  void Start(const char* N, const char** A) override {
    switch (N[0]) {
      case 'c':
        if (!N[1]) StartCell(A);
        break;
      case 'v':
        if (!N[1] && inCell_) inV_ = true;
        break;
      case 't':
        if (!N[1] && inCell_) inT_ = true;
        break;
      case 'r':
        if (std::strcmp(N, "row") == 0) StartRow(A);
        break;
      case 'd':
        if (std::strcmp(N, "dimension") == 0) ReadDimension(A);
        break;
      default: break;
    }
  }
  void End(const char* N) override {
    if (N[0] == 'v' && !N[1]) inV_ = false;
    else if (N[0] == 't' && !N[1]) inT_ = false;
    else if (N[0] == 'c' && !N[1]) EndCell();
    else if (std::strcmp(N, "sheetData") == 0) Stop = true;
  }
  void Text(const char* T, int L) override {
    if (inV_) value_.append(T, std::size_t(L));
    else if (inT_) inline_.append(T, std::size_t(L));
  }

private:
  using TCellType = TXlsxReader::TCellType;

  // A missing or unknown type counts as a number; CellValueText hands back the raw text if it does
  // not parse as one.
  static TCellType TypeOf(const char* T) {
    if (!T) return TCellType::Number;
    if (std::strcmp(T, "s") == 0) return TCellType::Shared;
    if (std::strcmp(T, "str") == 0) return TCellType::Formula;
    if (std::strcmp(T, "inlineStr") == 0) return TCellType::Inline;
    if (std::strcmp(T, "b") == 0) return TCellType::Bool;
    if (std::strcmp(T, "e") == 0) return TCellType::Error;
    if (std::strcmp(T, "d") == 0) return TCellType::Date;
    return TCellType::Number;
  }

  // "B2:D10" becomes rows 2 to 10, columns 2 to 4; "B2" alone is both corners, and swapped corners
  // are sorted. An unreadable reference is ignored, leaving the range to the cells. The sink's
  // answer decides whether the scan may end here.
  void ReadDimension(const char** A) {
    const char* attr = Attr(A, "ref");
    const std::string ref = attr ? attr : "";
    const std::size_t colon = ref.find(':');
    int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
    if (colon == std::string::npos ? ParseCellRef(ref.c_str(), c1, r1)
                                   : ParseCellRef(ref.substr(0, colon).c_str(), c1, r1) &&
                                         ParseCellRef(ref.substr(colon + 1).c_str(), c2, r2)) {
      if (colon == std::string::npos) c2 = c1, r2 = r1;
      if (sink_.Dimension({std::min(r1, r2), std::min(c1, c2), std::max(r1, r2), std::max(c1, c2)})) Stop = true;
    }
  }

  void StartRow(const char** A) {
    const char* r = Attr(A, "r");
    // A row without a number follows the one before. The clamp allows one above the limit, so a
    // number that is too large stays out of range and EndCell drops the cells placed by it.
    lastRow_ = r ? int(std::clamp(std::strtol(r, nullptr, 10), 0L, long(kMaxSheetRow) + 1)) : lastRow_ + 1;
    col_ = 0;
  }

  // Collects the three one-letter attributes in a single pass and resets what the previous cell
  // left behind, so a cell without a value does not inherit one.
  void StartCell(const char** A) {
    inCell_ = true;
    const char *ref = nullptr, *type = nullptr, *style = nullptr;
    for (int i = 0; A[i]; i += 2) {
      const char* n = LocalName(A[i]);
      if (n[0] && !n[1]) {
        if (n[0] == 'r' && !ref) ref = A[i + 1];
        else if (n[0] == 't' && !type) type = A[i + 1];
        else if (n[0] == 's' && !style) style = A[i + 1];
      }
    }
    // With no usable reference the cell stands one to the right of the last: after B5, still in
    // row 5, it becomes C5. StartRow has set col_ to 0, so a row's first cell lands in column A.
    if (!ParseCellRef(ref, col_, row_)) {
      ++col_;
      row_ = lastRow_;
    }
    type_ = TypeOf(type);
    style_ = style ? std::atoi(style) : -1;
    value_.clear();
    inline_.clear();
  }

  void EndCell() {
    inCell_ = false;
    // Counted positions are not limited by ParseCellRef, so the bounds are checked here before a
    // sink sees them.
    if (row_ < 1 || row_ > kMaxSheetRow || col_ < 1 || col_ > kMaxSheetCol) return;
    sink_.Cell(row_, col_, reader_.CellValueText(type_, style_, value_, inline_));
  }

  const TXlsxReader& reader_;
  TXlsxReader::TCellSink& sink_;
  int col_ = 0, row_ = 0, style_ = -1, lastRow_ = 0;
  TCellType type_ = TCellType::Number;
  std::string value_, inline_;
  bool inCell_ = false, inV_ = false, inT_ = false;
};

// Runs one pass over a sheet's part and feeds the sink. An empty part name means that the workbook
// gave no usable relationship for this sheet.
void TXlsxReader::ScanSheet(const TSheet& Sheet, TCellSink& Sink) {
  TSheetXml xml(*this, Sink);
  if (Sheet.Part.empty() || !ParsePart(Sheet.Part, xml)) throw EWorkbookError("Damaged workbook: sheet missing");
}

// The used range: the sheet's dimension when it has one, else the cells it holds. A sheet read
// whole for its cells keeps their values for the range read that follows, so a sheet written
// without a dimension is not read twice; up to kMaxKeptCells, beyond that it is read again.
TXlsxReader::TRange TXlsxReader::UsedRange(int Sheet) {
  TSheet& sheet = SheetAt(Sheet);
  // Rows count from 1, so a first row above 0 marks a range found earlier.
  if (sheet.Range.Row1 > 0) return sheet.Range;
  static constexpr std::size_t kMaxKeptCells = 16'000'000;
  struct TRangeSink : TCellSink {
    TRange Range{0, 0, 0, 0};
    bool FromDimension = false, Keeping = true;
    std::vector<TKeptCell> Kept;
    bool Dimension(const TRange& R) override {
      Range = R;
      FromDimension = true;
      // The dimension answers the question, so the scan may stop. Cells from the same buffer can
      // still arrive, and Cell can then only widen the range.
      return true;
    }
    void Cell(int Row, int Col, std::optional<std::string> Value) override {
      if (Range.Row1 == 0) Range = TRange{Row, Col, Row, Col};
      Range = TRange{std::min(Range.Row1, Row), std::min(Range.Col1, Col), std::max(Range.Row2, Row),
                     std::max(Range.Col2, Col)};
      if (!Keeping) return;
      if (Kept.size() >= kMaxKeptCells) {
        Keeping = false;
        // Swapping with an empty vector gives the memory back, which clear would not do. The range
        // goes on growing without the values.
        std::vector<TKeptCell>().swap(Kept);
        return;
      }
      Kept.push_back({Row, Col, std::move(Value)});
    }
  } sink;
  ScanSheet(sheet, sink);
  // After a dimension the scan broke off early, so the cells gathered are incomplete and must not
  // be kept as the sheet's content.
  if (!sink.FromDimension && sink.Keeping) {
    sheet.Kept = std::move(sink.Kept);
    sheet.HasKept = true;
  }
  // A sheet with neither dimension nor cells counts as the single cell A1.
  TRange r = sink.FromDimension || sink.Range.Row1 > 0 ? sink.Range : TRange{1, 1, 1, 1};
  sheet.Range = r;
  return r;
}

std::string TXlsxReader::UsedRangeAddress(int Sheet) {
  const TRange r = UsedRange(Sheet);
  const std::string a = "$" + ColumnLetters(r.Col1) + "$" + std::to_string(r.Row1);
  if (r.Row1 == r.Row2 && r.Col1 == r.Col2) return a;
  return a + ":$" + ColumnLetters(r.Col2) + "$" + std::to_string(r.Row2);
}

int TXlsxReader::UsedRangeRows(int Sheet) {
  const TRange r = UsedRange(Sheet);
  // Both ends belong to the range: rows 2 to 10 are 9 rows.
  return r.Row2 - r.Row1 + 1;
}

int TXlsxReader::UsedRangeColumns(int Sheet) {
  const TRange r = UsedRange(Sheet);
  return r.Col2 - r.Col1 + 1;
}

namespace {

// A number as the sheet's XML writes it (always with a point); false when the text does not
// start with one. Read locale-free; what that cannot read goes through strtod as before.
bool ReadXmlNumber(const std::string& Text, double& Value) {
  const char* begin = Text.data();
  const char* end = begin + Text.size();
  const auto r = std::from_chars(begin, end, Value);
  // A number at the start is enough: "12abc" reads as 12. Forms that from_chars refuses, such as a
  // leading plus sign or blank, go on to strtod.
  if (r.ec == std::errc() && r.ptr != begin) return true;
  char* stop = nullptr;
  Value = std::strtod(Text.c_str(), &stop);
  return stop != Text.c_str();
}

}  // namespace

// Turns a finished cell into its text by type. Errors give nothing, which callers can tell from
// the empty text of an empty cell. Numbers take the date or the number form according to the
// cell's style.
std::optional<std::string> TXlsxReader::CellValueText(TCellType Type, int Style, const std::string& Value,
                                                      const std::string& Inline) const {
  switch (Type) {
    case TCellType::Error: return std::nullopt;
    case TCellType::Inline: return Utf8ToCp1252(Inline);
    case TCellType::Formula: return Utf8ToCp1252(Value);
    case TCellType::Shared: {
      const long i = std::strtol(Value.c_str(), nullptr, 10);
      // An index outside the table is treated like an error cell and does not fail the sheet.
      if (i < 0 || std::size_t(i) >= strings_.size()) return std::nullopt;
      return strings_[std::size_t(i)];
    }
    case TCellType::Bool: return std::string(Value == "1" ? "True" : "False");
    default: break;
  }
  if (Value.empty()) return std::string();
  if (Type == TCellType::Date) {
    double serial = 0;
    return IsoDateToSerial(Value, serial) ? WorkbookDateText(serial) : Utf8ToCp1252(Value);
  }
  double v = 0;
  if (!ReadXmlNumber(Value, v)) return Utf8ToCp1252(Value);
  // A missing style is -1, and a number beyond the table is possible in a file; both mean a plain
  // number. With a date style, 45413 reads as 1 May 2024, otherwise as "45413".
  const bool date = Style >= 0 && std::size_t(Style) < dateStyles_.size() && dateStyles_[std::size_t(Style)];
  return date ? WorkbookDateText(v) : WorkbookNumberText(v);
}

std::vector<std::vector<std::optional<std::string>>> TXlsxReader::RangeValues(int Sheet, int Row1, int Col1, int Row2,
                                                                               int Col2) {
  if (Row1 < 1 || Col1 < 1 || Row2 < Row1 || Col2 < Col1) throw EWorkbookError("Invalid range");
  // Widened before multiplying, as the product of two int sizes can exceed int; the check precedes
  // the allocation of the result.
  const std::uint64_t cells = std::uint64_t(Row2 - Row1 + 1) * std::uint64_t(Col2 - Col1 + 1);
  if (cells > kMaxRangeCells) throw EWorkbookError("Range too large");
  using TValues = std::vector<std::vector<std::optional<std::string>>>;
  struct TRangeSink : TCellSink {
    TValues Out;
    int Row1, Col1, Row2, Col2;
    // Cells outside the wanted block are dropped. If a position occurs twice, the later value
    // stays.
    void Cell(int Row, int Col, std::optional<std::string> Value) override {
      if (Row >= Row1 && Row <= Row2 && Col >= Col1 && Col <= Col2)
        Out[std::size_t(Row - Row1)][std::size_t(Col - Col1)] = std::move(Value);
    }
  } sink;
  // The block starts out as empty texts, so positions the sheet does not mention read as empty
  // cells and not as errors.
  sink.Out.assign(std::size_t(Row2 - Row1 + 1),
                  std::vector<std::optional<std::string>>(std::size_t(Col2 - Col1 + 1), std::string()));
  sink.Row1 = Row1, sink.Col1 = Col1, sink.Row2 = Row2, sink.Col2 = Col2;
  TSheet& sheet = SheetAt(Sheet);
  // Taking the kept values frees the sheet's copy, so a second read streams the part again. They
  // are used up even when the wanted range covers a part of them.
  if (sheet.HasKept) {
    // The values kept from the scan for the used range, taken once.
    std::vector<TKeptCell> kept = std::move(sheet.Kept);
    sheet.HasKept = false;
    for (TKeptCell& c : kept) sink.Cell(c.Row, c.Col, std::move(c.Value));
  } else {
    ScanSheet(sheet, sink);
  }
  // Out is a member of sink, not a local variable of its own, so without the move the whole block
  // would be copied.
  return std::move(sink.Out);
}

std::optional<std::string> TXlsxReader::CellText(int Sheet, int Row, int Col) {
  // Costs a pass over the sheet's part or uses up its kept values, so a loop over many cells is
  // better served by one RangeValues call.
  return RangeValues(Sheet, Row, Col, Row, Col)[0][0];
}
