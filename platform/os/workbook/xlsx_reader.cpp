// The .xlsx reader: the workbook's parts come out of the ZIP through minizip (from memory), the
// XML is read with expat as a stream of elements; a sheet is read once per question, keeping only
// the cells asked for.
#include <expat.h>
#include <minizip/unzip.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>

#include "platform/base/textconv.h"
#include "platform/os/workbook/workbook_reader.h"
#include "platform/os/workbook/workbook_values.h"
#include "platform/os/workbook/xlsx_reader.h"

// --- expat with handlers as functions

struct TXmlHandlers {
  std::function<void(const char* Name, const char** Attrs)> Start;
  std::function<void(const char* Name)> End;
  std::function<void(const char* Text, int Len)> Text;
  bool Stop = false;
};

namespace {

// --- minizip over a byte string

struct TMemFile {
  const std::string* Data;
  std::uint64_t Pos = 0;
};

voidpf MemOpen(voidpf Opaque, const void*, int) {
  auto* f = new TMemFile{static_cast<const std::string*>(Opaque)};
  return f;
}
uLong MemRead(voidpf, voidpf Stream, void* Buf, uLong Size) {
  auto* f = static_cast<TMemFile*>(Stream);
  const std::uint64_t left = f->Data->size() - std::min<std::uint64_t>(f->Pos, f->Data->size());
  const uLong n = uLong(std::min<std::uint64_t>(left, Size));
  if (n) std::memcpy(Buf, f->Data->data() + f->Pos, n);
  f->Pos += n;
  return n;
}
uLong MemWrite(voidpf, voidpf, const void*, uLong) { return 0; }
ZPOS64_T MemTell(voidpf, voidpf Stream) { return static_cast<TMemFile*>(Stream)->Pos; }
long MemSeek(voidpf, voidpf Stream, ZPOS64_T Offset, int Origin) {
  auto* f = static_cast<TMemFile*>(Stream);
  std::uint64_t base = 0;
  if (Origin == ZLIB_FILEFUNC_SEEK_CUR) base = f->Pos;
  else if (Origin == ZLIB_FILEFUNC_SEEK_END) base = f->Data->size();
  const std::uint64_t to = base + Offset;
  if (to > f->Data->size()) return -1;
  f->Pos = to;
  return 0;
}
int MemClose(voidpf, voidpf Stream) {
  delete static_cast<TMemFile*>(Stream);
  return 0;
}
int MemError(voidpf, voidpf) { return 0; }

const char* LocalName(const char* Name) {
  const char* colon = std::strrchr(Name, ':');
  return colon ? colon + 1 : Name;
}

const char* Attr(const char** Attrs, const char* Name) {
  for (int i = 0; Attrs[i]; i += 2)
    if (std::strcmp(LocalName(Attrs[i]), Name) == 0) return Attrs[i + 1];
  return nullptr;
}

// "B12" into column 2, row 12; false for anything else.
bool ParseCellRef(const char* Ref, int& Col, int& Row) {
  if (!Ref) return false;
  std::string letters;
  const char* p = Ref;
  while (*p == '$') ++p;
  while (std::isalpha(static_cast<unsigned char>(*p))) letters += char(std::toupper(static_cast<unsigned char>(*p++)));
  while (*p == '$') ++p;
  if (letters.empty() || letters.size() > 3 || !std::isdigit(static_cast<unsigned char>(*p))) return false;
  long row = 0;
  while (std::isdigit(static_cast<unsigned char>(*p))) {
    row = row * 10 + (*p++ - '0');
    if (row > 1048576) return false;
  }
  if (*p) return false;
  Col = ColumnOfLetters(letters);
  Row = int(row);
  return Col > 0 && Row > 0;
}

bool IsDateFormatCode(const std::string& Code) {
  bool quoted = false, bracket = false;
  for (char c : Code) {
    if (c == '"') quoted = !quoted;
    else if (!quoted && c == '[') bracket = true;
    else if (!quoted && c == ']') bracket = false;
    else if (!quoted && !bracket) {
      const char l = char(std::tolower(static_cast<unsigned char>(c)));
      if (l == 'd' || l == 'm' || l == 'y' || l == 'h' || l == 's') return true;
    }
  }
  return false;
}

bool IsBuiltinDateFormat(int Id) {
  return (Id >= 14 && Id <= 22) || (Id >= 27 && Id <= 36) || (Id >= 45 && Id <= 47) || (Id >= 50 && Id <= 58);
}

}  // namespace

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

void TXlsxReader::Close() {
  if (zip_) unzClose(static_cast<unzFile>(zip_));
  zip_ = nullptr;
}

// Streams one part through the handlers; false when the ZIP has no such part.
bool TXlsxReader::ParsePart(const std::string& Name, TXmlHandlers& H) {
  if (!zip_) throw EWorkbookError("Workbook closed");
  auto zip = static_cast<unzFile>(zip_);
  if (unzLocateFile(zip, Name.c_str(), 2) != UNZ_OK) return false;
  if (unzOpenCurrentFile(zip) != UNZ_OK) throw EWorkbookError("Damaged workbook part " + Name);
  XML_Parser parser = XML_ParserCreate(nullptr);
  XML_SetUserData(parser, &H);
  XML_SetElementHandler(
      parser,
      [](void* U, const XML_Char* N, const XML_Char** A) {
        auto* h = static_cast<TXmlHandlers*>(U);
        if (h->Start) h->Start(LocalName(N), A);
      },
      [](void* U, const XML_Char* N) {
        auto* h = static_cast<TXmlHandlers*>(U);
        if (h->End) h->End(LocalName(N));
      });
  XML_SetCharacterDataHandler(parser, [](void* U, const XML_Char* T, int L) {
    auto* h = static_cast<TXmlHandlers*>(U);
    if (h->Text) h->Text(T, L);
  });
  std::uint64_t total = 0;
  char buf[1 << 16];
  std::string error;
  for (;;) {
    const int n = unzReadCurrentFile(zip, buf, sizeof buf);
    if (n < 0) {
      error = "Damaged workbook part " + Name;
      break;
    }
    total += std::uint64_t(n);
    if (total > kMaxPartBytes) {
      error = "Workbook part too large: " + Name;
      break;
    }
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

void TXlsxReader::ReadWorkbookParts() {
  std::map<std::string, std::string> targets;
  TXmlHandlers rels;
  rels.Start = [&](const char* N, const char** A) {
    if (std::strcmp(N, "Relationship") != 0) return;
    const char* id = Attr(A, "Id");
    const char* target = Attr(A, "Target");
    if (id && target) targets[id] = target;
  };
  ParsePart("xl/_rels/workbook.xml.rels", rels);
  TXmlHandlers book;
  book.Start = [&](const char* N, const char** A) {
    if (std::strcmp(N, "sheet") == 0) {
      const char* name = Attr(A, "name");
      const char* rid = Attr(A, "id");
      std::string target = rid && targets.count(rid) ? targets[rid] : std::string();
      if (!target.empty() && target[0] == '/') target.erase(0, 1);
      else if (!target.empty()) target = "xl/" + target;
      sheets_.push_back({name ? Utf8ToCp1252(name) : std::string(), target});
    } else if (std::strcmp(N, "workbookView") == 0) {
      if (const char* tab = Attr(A, "activeTab")) activeTab_ = std::atoi(tab);
    }
  };
  if (!ParsePart("xl/workbook.xml", book)) throw EWorkbookError("Not a workbook");
  if (sheets_.empty()) throw EWorkbookError("Workbook without sheets");
  ReadSharedStrings();
  ReadStyles();
}

void TXlsxReader::ReadSharedStrings() {
  TXmlHandlers h;
  std::string current;
  bool inT = false;
  int phonetic = 0;
  h.Start = [&](const char* N, const char**) {
    if (std::strcmp(N, "si") == 0) current.clear();
    else if (std::strcmp(N, "rPh") == 0) ++phonetic;
    else if (std::strcmp(N, "t") == 0) inT = phonetic == 0;
  };
  h.End = [&](const char* N) {
    if (std::strcmp(N, "si") == 0) {
      if (strings_.size() >= kMaxRangeCells) throw EWorkbookError("Too many shared strings");
      strings_.push_back(Utf8ToCp1252(current));
    } else if (std::strcmp(N, "rPh") == 0) --phonetic;
    else if (std::strcmp(N, "t") == 0) inT = false;
  };
  h.Text = [&](const char* T, int L) {
    if (inT) current.append(T, std::size_t(L));
  };
  ParsePart("xl/sharedStrings.xml", h);
}

void TXlsxReader::ReadStyles() {
  std::map<int, bool> customDate;
  bool inXfs = false;
  TXmlHandlers h;
  h.Start = [&](const char* N, const char** A) {
    if (std::strcmp(N, "numFmt") == 0) {
      const char* id = Attr(A, "numFmtId");
      const char* code = Attr(A, "formatCode");
      if (id && code) customDate[std::atoi(id)] = IsDateFormatCode(code);
    } else if (std::strcmp(N, "cellXfs") == 0) {
      inXfs = true;
    } else if (inXfs && std::strcmp(N, "xf") == 0) {
      const char* id = Attr(A, "numFmtId");
      const int fmt = id ? std::atoi(id) : 0;
      const auto custom = customDate.find(fmt);
      dateStyles_.push_back(custom != customDate.end() ? custom->second : IsBuiltinDateFormat(fmt));
    }
  };
  h.End = [&](const char* N) {
    if (std::strcmp(N, "cellXfs") == 0) inXfs = false;
  };
  ParsePart("xl/styles.xml", h);
}

const TXlsxReader::TSheet& TXlsxReader::SheetAt(int Sheet) const {
  if (Sheet < 1 || Sheet > int(sheets_.size())) throw EWorkbookError("No sheet " + std::to_string(Sheet));
  return sheets_[std::size_t(Sheet - 1)];
}

int TXlsxReader::SheetCount() { return int(sheets_.size()); }
std::string TXlsxReader::SheetName(int Sheet) { return SheetAt(Sheet).Name; }
int TXlsxReader::ActiveSheet() { return std::clamp(activeTab_ + 1, 1, int(sheets_.size())); }

// The used range: the sheet's dimension when it has one, else the cells it holds.
TXlsxReader::TRange TXlsxReader::UsedRange(int Sheet) {
  TSheet& sheet = const_cast<TSheet&>(SheetAt(Sheet));
  if (sheet.Range.Row1 > 0) return sheet.Range;
  TRange r{0, 0, 0, 0};
  bool fromDimension = false;
  TXmlHandlers h;
  h.Start = [&](const char* N, const char** A) {
    if (std::strcmp(N, "dimension") == 0) {
      const std::string ref = Attr(A, "ref") ? Attr(A, "ref") : "";
      const std::size_t colon = ref.find(':');
      int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
      if (colon == std::string::npos ? ParseCellRef(ref.c_str(), c1, r1)
                                     : ParseCellRef(ref.substr(0, colon).c_str(), c1, r1) &&
                                           ParseCellRef(ref.substr(colon + 1).c_str(), c2, r2)) {
        if (colon == std::string::npos) c2 = c1, r2 = r1;
        r = TRange{std::min(r1, r2), std::min(c1, c2), std::max(r1, r2), std::max(c1, c2)};
        fromDimension = true;
        h.Stop = true;
      }
    } else if (std::strcmp(N, "c") == 0) {
      int c = 0, row = 0;
      if (!ParseCellRef(Attr(A, "r"), c, row)) return;
      if (r.Row1 == 0) r = TRange{row, c, row, c};
      r = TRange{std::min(r.Row1, row), std::min(r.Col1, c), std::max(r.Row2, row), std::max(r.Col2, c)};
    }
  };
  if (sheet.Part.empty() || !ParsePart(sheet.Part, h)) throw EWorkbookError("Damaged workbook: sheet missing");
  (void)fromDimension;
  if (r.Row1 == 0) r = TRange{1, 1, 1, 1};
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
  return r.Row2 - r.Row1 + 1;
}

int TXlsxReader::UsedRangeColumns(int Sheet) {
  const TRange r = UsedRange(Sheet);
  return r.Col2 - r.Col1 + 1;
}

std::optional<std::string> TXlsxReader::CellValueText(const std::string& Type, int Style, const std::string& Value,
                                                      const std::string& Inline) const {
  if (Type == "e") return std::nullopt;
  if (Type == "inlineStr") return Utf8ToCp1252(Inline);
  if (Type == "str") return Utf8ToCp1252(Value);
  if (Type == "s") {
    const long i = std::strtol(Value.c_str(), nullptr, 10);
    if (i < 0 || std::size_t(i) >= strings_.size()) return std::nullopt;
    return strings_[std::size_t(i)];
  }
  if (Type == "b") return std::string(Value == "1" ? "True" : "False");
  if (Value.empty()) return std::string();
  if (Type == "d") {
    double serial = 0;
    return IsoDateToSerial(Value, serial) ? WorkbookDateText(serial) : Utf8ToCp1252(Value);
  }
  char* end = nullptr;
  const double v = std::strtod(Value.c_str(), &end);
  if (end == Value.c_str()) return Utf8ToCp1252(Value);
  const bool date = Style >= 0 && std::size_t(Style) < dateStyles_.size() && dateStyles_[std::size_t(Style)];
  return date ? WorkbookDateText(v) : WorkbookNumberText(v);
}

std::vector<std::vector<std::optional<std::string>>> TXlsxReader::RangeValues(int Sheet, int Row1, int Col1, int Row2,
                                                                               int Col2) {
  if (Row1 < 1 || Col1 < 1 || Row2 < Row1 || Col2 < Col1) throw EWorkbookError("Invalid range");
  const std::uint64_t cells = std::uint64_t(Row2 - Row1 + 1) * std::uint64_t(Col2 - Col1 + 1);
  if (cells > kMaxRangeCells) throw EWorkbookError("Range too large");
  std::vector<std::vector<std::optional<std::string>>> out(
      std::size_t(Row2 - Row1 + 1), std::vector<std::optional<std::string>>(std::size_t(Col2 - Col1 + 1), std::string()));
  const TSheet& sheet = SheetAt(Sheet);
  int col = 0, row = 0, style = -1, lastRow = 0;
  std::string type, value, inlineText;
  bool inCell = false, inV = false, inT = false;
  TXmlHandlers h;
  h.Start = [&](const char* N, const char** A) {
    if (std::strcmp(N, "row") == 0) {
      const char* r = Attr(A, "r");
      lastRow = r ? std::atoi(r) : lastRow + 1;
      col = 0;
    } else if (std::strcmp(N, "c") == 0) {
      inCell = true;
      if (!ParseCellRef(Attr(A, "r"), col, row)) {
        ++col;
        row = lastRow;
      }
      const char* t = Attr(A, "t");
      type = t ? t : "";
      const char* s = Attr(A, "s");
      style = s ? std::atoi(s) : -1;
      value.clear();
      inlineText.clear();
    } else if (inCell && std::strcmp(N, "v") == 0) {
      inV = true;
    } else if (inCell && std::strcmp(N, "t") == 0) {
      inT = true;
    }
  };
  h.End = [&](const char* N) {
    if (std::strcmp(N, "v") == 0) inV = false;
    else if (std::strcmp(N, "t") == 0) inT = false;
    else if (std::strcmp(N, "c") == 0) {
      inCell = false;
      if (row >= Row1 && row <= Row2 && col >= Col1 && col <= Col2)
        out[std::size_t(row - Row1)][std::size_t(col - Col1)] = CellValueText(type, style, value, inlineText);
    } else if (std::strcmp(N, "sheetData") == 0) {
      h.Stop = true;
    }
  };
  h.Text = [&](const char* T, int L) {
    if (inV) value.append(T, std::size_t(L));
    else if (inT) inlineText.append(T, std::size_t(L));
  };
  if (sheet.Part.empty() || !ParsePart(sheet.Part, h)) throw EWorkbookError("Damaged workbook: sheet missing");
  return out;
}

std::optional<std::string> TXlsxReader::CellText(int Sheet, int Row, int Col) {
  return RangeValues(Sheet, Row, Col, Row, Col)[0][0];
}
