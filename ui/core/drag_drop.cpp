/*
 * Carries grid data through a drag as byte blocks, one end writing the layouts that the other end
 * checks and reads. On the receiving side DragEnter decides once whether the data object is
 * acceptable, and DragOver and Drop rely on that stored decision, so DragEnter has to come first.
 * Drop then reads the blocks through a TEnumFormats, which remembers any malformed one, and calls
 * the target's operations. On the sending side the Start functions wrap the data in a
 * TSourceDataObject, run the drag and turn the source's last feedback into the result.
 */
#include "ui/core/drag_drop.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

#include "platform/base/textconv.h"
#include "platform/gui/qt/clipboard_formats.h"

namespace {

std::mutex& FormatsMutex() {
  static std::mutex m;
  return m;
}
TDragFormats& Formats() {
  static TDragFormats formats;
  return formats;
}
std::atomic<bool> gAllowRTF{false};

CLIPFORMAT Register(const char* Name) { return static_cast<CLIPFORMAT>(RegisterClipboardFormat(Name)); }

// Reads four bytes, lowest first: 05 01 00 00 gives 5 + 256 = 261. The caller must have checked
// that At + 3 lies inside the block. Each byte is widened before the shift so that a high top byte
// does not land in the sign bit of an int.
std::uint32_t ReadU32(const std::vector<std::uint8_t>& Block, std::size_t At) {
  return static_cast<std::uint32_t>(Block[At]) | (static_cast<std::uint32_t>(Block[At + 1]) << 8) |
         (static_cast<std::uint32_t>(Block[At + 2]) << 16) | (static_cast<std::uint32_t>(Block[At + 3]) << 24);
}

// The reverse of ReadU32, used for the byte count before a cell stream and for the column index.
std::vector<std::uint8_t> U32Block(std::uint32_t Value) {
  return {static_cast<std::uint8_t>(Value), static_cast<std::uint8_t>(Value >> 8),
          static_cast<std::uint8_t>(Value >> 16), static_cast<std::uint8_t>(Value >> 24)};
}

TPoint ToPoint(POINTL P) { return TPoint{P.x, P.y}; }

}  // namespace

const TDragFormats& DragFormats() { return Formats(); }

// The constructors of the reader, the data object and the format enumerator each call this, so the
// identifiers are filled in before any of them compares a format.
void RegisterDragFormats() {
  TDragFormats formats;
  formats.RTF = Register("Rich Text Format");
  formats.Col = Register("Grid Column");
  formats.Cells = Register("TQvStringGrid Cells");
  formats.URL = Register("UniformResourceLocator");
  // One identifier serves both fields, so a data object that offers a URL sets dfURL and dfURL2
  // together in DragEnter and gets the link effect there.
  formats.URL2 = formats.URL;
  formats.FileContents = Register("FileContents");
  formats.FileGroupDescriptor = Register("FileGroupDescriptor");
  formats.FileGroupDescriptorW = Register("FileGroupDescriptorW");
  std::lock_guard<std::mutex> lock(FormatsMutex());
  Formats() = formats;
}

void SetAllowRTFDrop(bool Allow) { gAllowRTF = Allow; }
bool AllowRTFDrop() { return gAllowRTF; }

TShiftState KeyStateToShift(DWORD KeyState) {
  TShiftState shift = 0;
  if (KeyState & MK_SHIFT) shift |= ssShift;
  if (KeyState & MK_CONTROL) shift |= ssCtrl;
  if (KeyState & MK_ALT) shift |= ssAlt;
  if (KeyState & MK_LBUTTON) shift |= ssLeft;
  if (KeyState & MK_RBUTTON) shift |= ssRight;
  if (KeyState & MK_MBUTTON) shift |= ssMiddle;
  return shift;
}

// With copy and move both allowed (3), a plain drag moves and a Ctrl drag copies.
DWORD ChooseDropEffect(TShiftState Shift, DWORD AllowedEffects) {
  if (Shift & ssCtrl) return DROPEFFECT_COPY;
  if (AllowedEffects & DROPEFFECT_MOVE) return DROPEFFECT_MOVE;
  return DROPEFFECT_COPY;
}

// --- TEnumFormats

TEnumFormats::TEnumFormats(std::shared_ptr<IDataObject> DataObject) {
  RegisterDragFormats();
  SetDataObject(std::move(DataObject));
}

void TEnumFormats::SetDataObject(std::shared_ptr<IDataObject> DataObject) {
  data_ = std::move(DataObject);
  enum_.reset();
  // Bad data is remembered per data object, so attaching a new one starts with a clean record.
  bad_ = false;
  // A data object that cannot list its formats offers nothing (its drop is refused).
  if (data_ && data_->EnumFormatEtc(DATADIR_GET, enum_) != S_OK) enum_.reset();
  Reset();
}

void TEnumFormats::Reset() {
  valid_ = false;
  count_ = 0;
  if (enum_) enum_->Reset();
}

bool TEnumFormats::Next() {
  ++count_;
  std::uint32_t fetched = 0;
  // Records are fetched one at a time, so S_OK with a count of 1 is the only answer that leaves a
  // usable current_.
  valid_ = enum_ && enum_->Next(1, &current_, &fetched) == S_OK && fetched == 1;
  return valid_;
}

// Searches from the start each time, so formats may be asked for in any order. On success current_
// stays on the matching record, which is what GetHGlobal then fetches; another search in between
// would move it.
bool TEnumFormats::HasFormat(CLIPFORMAT Format) {
  Reset();
  // A broken enumerator that never ends must not hang the drag.
  constexpr int kMaxFormats = 4096;
  while (count_ < kMaxFormats && Next())
    if (current_.cfFormat == Format) return true;
  // Needed when the limit ends the loop: the last record fetched was valid, and GetHGlobal would
  // otherwise read it as if it had matched.
  valid_ = false;
  return false;
}

// Works on the record HasFormat stopped at. A failure here returns false without setting bad_,
// which is kept for blocks that arrive with malformed contents.
bool TEnumFormats::GetHGlobal(std::vector<std::uint8_t>& Block) {
  Block.clear();
  if (!valid_ || !data_ || (current_.tymed & TYMED_HGLOBAL) == 0) return false;
  FORMATETC record = current_;
  // The offered record may combine several media as bit flags. The request names just this one,
  // since a source such as TSourceDataObject compares the medium for equality and would refuse a
  // combination.
  record.tymed = TYMED_HGLOBAL;
  STGMEDIUM medium;
  if (data_->GetData(record, medium) != S_OK || medium.tymed != TYMED_HGLOBAL) return false;
  Block = std::move(medium.hGlobal);
  return true;
}

std::string TEnumFormats::GetText(CLIPFORMAT Format) {
  std::vector<std::uint8_t> block;
  if (!HasFormat(Format) || !GetHGlobal(block)) return {};
  // The text ends at the first zero, and bytes after it are ignored. A block without a zero is
  // refused as a whole instead of being taken up to its end.
  const auto end = std::find(block.begin(), block.end(), std::uint8_t{0});
  if (end == block.end()) {
    bad_ = true;
    return {};
  }
  return std::string(block.begin(), end);
}

int TEnumFormats::GetInteger(CLIPFORMAT Format) {
  std::vector<std::uint8_t> block;
  if (!HasFormat(Format) || !GetHGlobal(block)) return -1;
  if (block.size() < 4) {
    bad_ = true;
    return -1;
  }
  // The value is signed, so FF FF FF FF reads as -1, the same result as for an absent format.
  // BadData tells a block that was too short apart from both.
  return static_cast<std::int32_t>(ReadU32(block, 0));
}

std::unique_ptr<TMemoryStream> TEnumFormats::GetStream(CLIPFORMAT Format) {
  std::vector<std::uint8_t> block;
  if (!HasFormat(Format) || !GetHGlobal(block)) return nullptr;
  // The size test comes first because block.size() - 4 is unsigned and would wrap for a shorter
  // block. In a block of 10 bytes a count of 6 passes and 7 is bad; bytes beyond the count are
  // ignored.
  if (block.size() < 4 || ReadU32(block, 0) > block.size() - 4) {
    bad_ = true;
    return nullptr;
  }
  const std::uint32_t count = ReadU32(block, 0);
  auto stream = std::make_unique<TMemoryStream>();
  if (count > 0) stream->Write(block.data() + 4, count);
  // Writing leaves the position at the end, and the receiver reads from the start.
  stream->Seek(0, TSeekOrigin::soBeginning);
  return stream;
}

// The block is a DROPFILES header followed by zero-terminated names, with an empty name closing
// the list, as in "a", 0, "b", 0, 0. The header gives the offset of the first name at byte 0 and
// the wide-character flag at byte 16.
bool TEnumFormats::GetFileNames(TStrings& List) {
  List.Clear();
  std::vector<std::uint8_t> block;
  if (!HasFormat(CF_HDROP) || !GetHGlobal(block)) return false;
  if (block.size() < DROPFILES_SIZE) {
    bad_ = true;
    return false;
  }
  const std::uint32_t offset = ReadU32(block, 0);
  const bool wide = ReadU32(block, 16) != 0;
  // An offset inside the header would read header fields as names. One equal to the block size
  // passes here, but the loop then finds no terminator and reports bad data.
  if (offset < DROPFILES_SIZE || offset > block.size()) {
    bad_ = true;
    return false;
  }
  // Names are gathered here and reach List only once the closing empty name is found, so a
  // truncated block leaves List empty.
  std::vector<std::string> names;
  std::size_t at = offset;
  for (;;) {
    if (wide) {
      std::u16string name;
      bool ended = false;
      // Takes two bytes per unit, low byte first. A single byte left at the end cannot form a
      // unit, so the name counts as unterminated.
      while (at + 1 < block.size()) {
        const char16_t c = static_cast<char16_t>(block[at] | (block[at + 1] << 8));
        at += 2;
        if (c == 0) {
          ended = true;
          break;
        }
        name.push_back(c);
      }
      if (!ended) break;
      if (name.empty()) {
        for (const std::string& n : names) List.Add(n);
        // A list that closes at once is well formed but holds no names, so it returns false
        // without marking the data bad.
        return List.Count() > 0;
      }
      names.push_back(Utf16ToCp1252(name));
    } else {
      const auto begin = block.begin() + static_cast<std::ptrdiff_t>(at);
      const auto end = std::find(begin, block.end(), std::uint8_t{0});
      if (end == block.end()) break;
      if (end == begin) {
        for (const std::string& n : names) List.Add(n);
        return List.Count() > 0;
      }
      names.emplace_back(begin, end);
      at = static_cast<std::size_t>(end - block.begin()) + 1;
    }
  }
  // The list ran off the block before its empty name.
  bad_ = true;
  return false;
}

// --- TQSGDropTarget

void TQSGDropTarget::DragMouseMove(TPoint, bool&, std::uint8_t) {}

// offered_ records what the data object has, whatever the accept settings (except for URLs), while
// accepted_ combines it with those settings. Effect comes in as the effects the source allows and
// goes out as the chosen one.
HRESULT TQSGDropTarget::DragEnter(const std::shared_ptr<IDataObject>& Data, DWORD KeyState, POINTL,
                                  DWORD& Effect) {
  urlDrag_ = false;
  accepted_ = false;
  offered_ = 0;
  TEnumFormats formats(Data);
  if (formats.HasEnumerator()) {
    const bool text = formats.HasText();
    const bool files = formats.HasFiles();
    const bool rtf = formats.HasRTF();
    const bool col = formats.HasCol();
    const bool url = formats.HasURL();
    const bool url2 = formats.HasURL2();
    const bool cells = formats.HasCells();
    if (text) offered_ |= dfText;
    if (files) offered_ |= dfFiles;
    if (col) offered_ |= dfCol;
    if (rtf) offered_ |= dfRTF;
    if (cells) offered_ |= dfCells;
    if (acceptURLs_) {
      if (url) offered_ |= dfURL;
      if (url2) offered_ |= dfURL2;
    }
    // Cells are accepted without a setting of their own, and rich text needs both the process-wide
    // switch and acceptText_.
    accepted_ = (text && acceptText_) || (files && acceptFiles_) || (rtf && AllowRTFDrop() && acceptText_) ||
                (col && acceptCols_) || ((url || url2) && acceptURLs_) || cells;
  }
  if (!accepted_) {
    Effect = DROPEFFECT_NONE;
  } else if (offered_ & dfURL2) {
    Effect = DROPEFFECT_LINK;
    urlDrag_ = true;
  } else {
    Effect = ChooseDropEffect(KeyStateToShift(KeyState), Effect);
  }
  DragMouseEnter();
  return S_OK;
}

// No data object is passed here, so the answer rests on what DragEnter stored; only the keys and
// the position are new.
HRESULT TQSGDropTarget::DragOver(DWORD KeyState, POINTL Point, DWORD& Effect) {
  if (accepted_)
    Effect = urlDrag_ ? DROPEFFECT_LINK : ChooseDropEffect(KeyStateToShift(KeyState), Effect);
  else
    Effect = DROPEFFECT_NONE;
  bool allow = Effect != DROPEFFECT_NONE;
  DragMouseMove(ToPoint(Point), allow, offered_);
  // The handler can only withdraw acceptance: setting allow to true on a refused drag leaves the
  // effect at none.
  if (!allow) Effect = DROPEFFECT_NONE;
  return S_OK;
}

HRESULT TQSGDropTarget::DragLeave() {
  urlDrag_ = false;
  DragMouseLeave();
  return S_OK;
}

// A URL or a column is dropped alone and ends the call. Otherwise the best of cells, rich text and
// text is dropped, followed by any files.
HRESULT TQSGDropTarget::Drop(const std::shared_ptr<IDataObject>& Data, DWORD KeyState, POINTL Point,
                             DWORD& Effect) {
  if (!accepted_) {
    Effect = DROPEFFECT_NONE;
    return S_OK;
  }
  TEnumFormats formats(Data);
  if (!formats.HasEnumerator()) {
    Effect = DROPEFFECT_NONE;
    return S_OK;
  }
  const TPoint pt = ToPoint(Point);
  // Worked out before any branch, while Effect still holds the effects the source allows.
  const DWORD effect = ChooseDropEffect(KeyStateToShift(KeyState), Effect);
  // Everything is read before anything is dropped, so that a bad block refuses the whole drop.
  if (acceptURLs_ && formats.HasURL2()) {
    const std::string url = formats.GetText(CF_TEXT);
    if (formats.BadData()) {
      Effect = DROPEFFECT_NONE;
      return S_OK;
    }
    DropURL(pt, url);
    Effect = effect;
    return S_OK;
  }
  if (formats.HasCol()) {
    const int col = formats.GetInteger(DragFormats().Col);
    if (formats.BadData()) {
      Effect = DROPEFFECT_NONE;
      return S_OK;
    }
    DropCol(pt, col);
    Effect = effect;
    return S_OK;
  }
  // One representation is chosen, the richest first, because a grid drag offers the same content
  // as cells and as text, and dropping both would insert it twice.
  enum { kNone, kCells, kRTF, kText } first = kNone;
  std::unique_ptr<TMemoryStream> cells;
  std::string text;
  if (formats.HasCells()) {
    first = kCells;
    cells = formats.GetStream(DragFormats().Cells);
  } else if (AllowRTFDrop() && formats.HasRTF()) {
    first = kRTF;
    text = formats.GetText(DragFormats().RTF);
  } else if (formats.HasText()) {
    first = kText;
    text = formats.GetText(CF_TEXT);
  }
  const bool files = formats.HasFiles() && formats.GetFileNames(formats.FileNames());
  const bool url = acceptURLs_ && formats.HasURL();
  const std::string urlText = url ? formats.GetText(CF_TEXT) : std::string();
  // The flag stays set across reads, so this one test covers the cells or text and the file names
  // read above.
  if (formats.BadData()) {
    Effect = DROPEFFECT_NONE;
    return S_OK;
  }
  bool refused = false;
  switch (first) {
    case kCells:
      // GetStream gives null when the block could not be fetched, so the pointer is tested before
      // it is dereferenced.
      refused = !cells || !DropCells(pt, *cells);
      break;
    case kRTF:
      DropRTF(pt, text);
      break;
    case kText:
      refused = !DropText(pt, text);
      break;
    case kNone:
      break;
  }
  if (files) DropFiles(pt, formats.FileNames());
  if (url) DropURL(pt, urlText);
  Effect = refused ? DROPEFFECT_NONE : effect;
  return S_OK;
}

// --- TQSGDropSource

HRESULT TQSGDropSource::QueryContinueDrag(bool EscapePressed, DWORD KeyState) {
  HRESULT result = S_OK;
  if (EscapePressed) {
    DragDropStop();
    result = DRAGDROP_S_CANCEL;
  } else if ((KeyState & MK_LBUTTON) == 0) {
    DragDropStop();
    result = DRAGDROP_S_DROP;
  }
  QueryDrag();
  return result;
}

HRESULT TQSGDropSource::GiveFeedback(DWORD Effect) {
  // Overwritten by each feedback, so after the drag it tells whether the last position refused the
  // data. The Start functions read it then.
  noAccept_ = Effect == DROPEFFECT_NONE;
  CurrentEffect(Effect);
  return DRAGDROP_S_USEDEFAULTCURSORS;
}

// --- TSourceDataObject

TSourceDataObject::TSourceDataObject(std::string Text, TMemoryStream* Cells, int Col, std::string RTF)
    : text_(std::move(Text)), rtf_(std::move(RTF)), col_(Col), cells_(Cells) {
  RegisterDragFormats();
}

// The medium must be exactly TYMED_HGLOBAL, not a combination containing it. A column of -1 and a
// null cell stream mean that the drag has none.
HRESULT TSourceDataObject::QueryGetData(const FORMATETC& Format) {
  if (Format.dwAspect != DVASPECT_CONTENT || Format.tymed != TYMED_HGLOBAL) return DV_E_FORMATETC;
  const TDragFormats& f = DragFormats();
  if (!text_.empty() && (Format.cfFormat == CF_TEXT || Format.cfFormat == CF_UNICODETEXT ||
                         (AllowRTFDrop() && Format.cfFormat == f.RTF)))
    return S_OK;
  if (cells_ != nullptr && Format.cfFormat == f.Cells) return S_OK;
  if (col_ != -1 && Format.cfFormat == f.Col) return S_OK;
  return DV_E_FORMATETC;
}

HRESULT TSourceDataObject::GetData(const FORMATETC& Format, STGMEDIUM& Medium) {
  // Cleared first so that a refused request leaves no earlier contents in the medium.
  Medium = STGMEDIUM{};
  // This test also guarantees that cells_ is not null in the cell branch below.
  if (QueryGetData(Format) != S_OK) return DV_E_FORMATETC;
  const TDragFormats& f = DragFormats();
  std::vector<std::uint8_t> block;
  if (Format.cfFormat == CF_TEXT) {
    block.assign(text_.begin(), text_.end());
    block.push_back(0);
  } else if (Format.cfFormat == CF_UNICODETEXT) {
    // Each unit is written low byte first and the terminator takes two bytes: "A" becomes 41 00 00
    // 00, and the euro sign, 80 in Windows-1252, becomes AC 20 00 00.
    const std::u16string wide = Cp1252ToUtf16(text_);
    for (char16_t c : wide) {
      block.push_back(static_cast<std::uint8_t>(c & 0xFF));
      block.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    block.push_back(0);
    block.push_back(0);
  } else if (Format.cfFormat == f.RTF) {
    block.assign(rtf_.begin(), rtf_.end());
    block.push_back(0);
  } else if (Format.cfFormat == f.Cells) {
    const std::vector<std::uint8_t>& bytes = cells_->Bytes();
    // The count goes in front because the block has no terminator; GetStream checks it against the
    // block size.
    block = U32Block(static_cast<std::uint32_t>(bytes.size()));
    block.insert(block.end(), bytes.begin(), bytes.end());
  } else if (Format.cfFormat == f.Col) {
    block = U32Block(static_cast<std::uint32_t>(col_));
  } else {
    return DV_E_FORMATETC;
  }
  Medium.tymed = TYMED_HGLOBAL;
  Medium.hGlobal = std::move(block);
  return S_OK;
}

HRESULT TSourceDataObject::GetDataHere(const FORMATETC&, STGMEDIUM&) { return DV_E_FORMATETC; }
HRESULT TSourceDataObject::SetData(const FORMATETC&, const STGMEDIUM&, bool) { return DV_E_FORMATETC; }
HRESULT TSourceDataObject::GetCanonicalFormatEtc(const FORMATETC& In, FORMATETC& Out) {
  Out = In;
  Out.ptd = nullptr;
  return E_NOTIMPL;
}
HRESULT TSourceDataObject::EnumFormatEtc(DWORD Direction, std::shared_ptr<IEnumFORMATETC>& Enum) {
  Enum.reset();
  if (Direction != DATADIR_GET) return E_NOTIMPL;
  Enum = std::make_shared<TSourceEnumFormatEtc>(col_ != -1, cells_ != nullptr);
  return S_OK;
}
HRESULT TSourceDataObject::DAdvise(const FORMATETC&, DWORD, void*, DWORD& Connection) {
  Connection = 0;
  return OLE_E_ADVISENOTSUPPORTED;
}
HRESULT TSourceDataObject::DUnadvise(DWORD) { return OLE_E_ADVISENOTSUPPORTED; }
HRESULT TSourceDataObject::EnumDAdvise(void*& Enum) {
  Enum = nullptr;
  return OLE_E_ADVISENOTSUPPORTED;
}

// --- TSourceEnumFormatEtc

TSourceEnumFormatEtc::TSourceEnumFormatEtc(bool HasCol, bool HasCells, std::uint32_t Index)
    : hasCol_(HasCol), hasCells_(HasCells), index_(Index) {
  RegisterDragFormats();
}

// index_ is a position in this list, so the order must stay the same between calls. With cells but
// no column, position 3 is the cell format; with both it is the column and the cells move to 4.
std::vector<CLIPFORMAT> TSourceEnumFormatEtc::Formats() const {
  std::vector<CLIPFORMAT> formats{CF_TEXT, CF_UNICODETEXT, DragFormats().RTF};
  if (hasCol_) formats.push_back(DragFormats().Col);
  if (hasCells_) formats.push_back(DragFormats().Cells);
  return formats;
}

// Copies as many records as remain and returns S_FALSE when they are fewer than asked for: from
// the start, 5 requested with 3 available gives 3 and S_FALSE.
HRESULT TSourceEnumFormatEtc::Next(std::uint32_t Count, FORMATETC* Records, std::uint32_t* Fetched) {
  const std::vector<CLIPFORMAT> formats = Formats();
  std::uint32_t copied = 0;
  while (copied < Count && index_ < formats.size()) {
    Records[copied] = FORMATETC{};
    Records[copied].cfFormat = formats[index_];
    ++index_;
    ++copied;
  }
  if (Fetched != nullptr) *Fetched = copied;
  return copied == Count ? S_OK : S_FALSE;
}

HRESULT TSourceEnumFormatEtc::Skip(std::uint32_t Count) {
  const std::uint32_t size = static_cast<std::uint32_t>(Formats().size());
  // Compares with what is left instead of adding first, so a huge Count cannot overflow the index.
  // At position 2 of 3, skipping 2 exceeds the 1 left and stops at the end.
  if (Count > size - std::min(index_, size)) {
    index_ = size;
    return S_FALSE;
  }
  index_ += Count;
  return S_OK;
}

HRESULT TSourceEnumFormatEtc::Reset() {
  index_ = 0;
  return S_OK;
}

HRESULT TSourceEnumFormatEtc::Clone(std::shared_ptr<IEnumFORMATETC>& Enum) {
  // The copy starts at the current position and then advances independently.
  Enum = std::make_shared<TSourceEnumFormatEtc>(hasCol_, hasCells_, index_);
  return S_OK;
}

// --- starting drags

HRESULT StartTextDragDrop(const std::shared_ptr<TQSGDropSource>& Source, const std::string& Text,
                          const std::string& RTF, DWORD& Effect, DWORD AllowedEffects, TMemoryStream* Cells) {
  auto data = std::make_shared<TSourceDataObject>(Text, Cells, -1, RTF);
  const HRESULT result = DoDragDrop(data, Source, AllowedEffects, Effect);
  // Releasing the button over a place that refuses the data may still return DRAGDROP_S_DROP.
  // Reporting a cancel keeps the caller from treating that as a completed drop. A null Source has
  // no feedback, so the drag's own result stands.
  return Source && Source->NoAccept() ? DRAGDROP_S_CANCEL : result;
}

HRESULT StartColumnDragDrop(const std::shared_ptr<TQSGDropSource>& Source, int Col, DWORD AllowedEffects,
                            DWORD& Effect) {
  // Empty text and a null cell stream make QueryGetData accept the column format alone.
  auto data = std::make_shared<TSourceDataObject>(std::string(), nullptr, Col, std::string());
  const HRESULT result = DoDragDrop(data, Source, AllowedEffects, Effect);
  return Source && Source->NoAccept() ? DRAGDROP_S_CANCEL : result;
}
