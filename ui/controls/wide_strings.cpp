/*
 * Lists of UTF-16 strings with attached objects are built here on a few primitives such as Get,
 * Insert and Delete, and an 8-bit view converts each access to the owning list without storing
 * rows. The combo's list keeps its rows in the combo's 8-bit items and sets the wide text on top
 * of each one. The combo itself passes typed characters through the 8-bit key handlers and inserts
 * the wide ones on its own. The flat variant then paints its background, button and borders around
 * the inherited painting.
 */
#include "ui/controls/wide_strings.h"

#include <algorithm>
#include <cwctype>

#include "platform/base/textconv.h"
#include "platform/graphics/draw_edge.h"
#include "platform/gui/frame_control.h"
#include "platform/gui/key_state.h"
#include "platform/gui/qt/theme_parts.h"

namespace {

// Writes exactly one byte per UTF-16 unit; a negative result from the lookup means no Windows-1252
// equivalent and gives "?".
std::string ToAnsi(const std::u16string& S) {
  std::string out;
  out.reserve(S.size());
  for (char16_t c : S) {
    const int b = CodePointToCp1252(c);
    out += b < 0 ? '?' : static_cast<char>(b);
  }
  return out;
}

std::u16string ToWide(const std::string& S) { return Cp1252ToUtf16(S); }

// Works on single UTF-16 units and follows the current C locale, so the locale decides which
// letters match regardless of case.
char32_t FoldCase(char16_t C) { return static_cast<char32_t>(std::towlower(static_cast<wint_t>(C))); }

}  // namespace

// Orders by the folded character codes, not by a language's sorting rules. When one text begins
// the other, the shorter comes first: "ab" against "ABC" gives -1, "Ab" against "aB" gives 0.
int CompareWideText(const std::u16string& A, const std::u16string& B) {
  const std::size_t n = std::min(A.size(), B.size());
  for (std::size_t i = 0; i < n; ++i) {
    const char32_t a = FoldCase(A[i]), b = FoldCase(B[i]);
    if (a != b) return a < b ? -1 : 1;
  }
  if (A.size() == B.size()) return 0;
  return A.size() < B.size() ? -1 : 1;
}

// ---- TAnsiStringsForWideStrings

int TAnsiStringsForWideStrings::Count() const { return owner_->Count(); }
// The conversion loses characters outside Windows-1252, so a row read here and inserted again
// carries the question marks into the wide list.
std::string TAnsiStringsForWideStrings::Get(int Index) const { return ToAnsi(owner_->Get(Index)); }
TObject* TAnsiStringsForWideStrings::GetObject(int Index) const { return owner_->GetObject(Index); }
void TAnsiStringsForWideStrings::PutObject(int Index, TObject* AObject) { owner_->PutObject(Index, AObject); }
void TAnsiStringsForWideStrings::Insert(int Index, const std::string& S) { owner_->Insert(Index, ToWide(S)); }
void TAnsiStringsForWideStrings::Delete(int Index) { owner_->Delete(Index); }
void TAnsiStringsForWideStrings::Clear() { owner_->Clear(); }

// ---- TWideStrings

TWideStrings::TWideStrings() : ansi_(std::make_unique<TAnsiStringsForWideStrings>(this)) {}

TWideStrings::~TWideStrings() = default;

// Blocks may nest: just the outermost BeginUpdate and its matching EndUpdate reach SetUpdateState.
void TWideStrings::BeginUpdate() {
  if (updateCount_++ == 0) SetUpdateState(true);
}

void TWideStrings::EndUpdate() {
  // The test for a positive count makes a surplus EndUpdate do nothing instead of driving the
  // count below zero.
  if (updateCount_ > 0 && --updateCount_ == 0) SetUpdateState(false);
}

int TWideStrings::Add(const std::u16string& S) {
  const int index = Count();
  Insert(index, S);
  return index;
}

int TWideStrings::AddObject(const std::u16string& S, TObject* Object) {
  const int index = Add(S);
  PutObject(index, Object);
  return index;
}

void TWideStrings::InsertObject(int Index, const std::u16string& S, TObject* Object) {
  Insert(Index, S);
  PutObject(Index, Object);
}

void TWideStrings::Put(int Index, const std::u16string& S) {
  // The row is replaced by deleting and inserting, so its object must be fetched before the delete
  // takes it away.
  TObject* object = GetObject(Index);
  Delete(Index);
  InsertObject(Index, S, object);
}

void TWideStrings::Exchange(int Index1, int Index2) {
  BeginUpdate();
  // Both rows are read in full before the first write. Put keeps the object already at the row,
  // which is why each Put is followed by a PutObject with the other row's object.
  const std::u16string s1 = Get(Index1), s2 = Get(Index2);
  TObject* o1 = GetObject(Index1);
  TObject* o2 = GetObject(Index2);
  Put(Index1, s2);
  PutObject(Index1, o2);
  Put(Index2, s1);
  PutObject(Index2, o1);
  EndUpdate();
}

void TWideStrings::Move(int CurIndex, int NewIndex) {
  if (CurIndex == NewIndex) return;
  BeginUpdate();
  const std::u16string s = Get(CurIndex);
  TObject* o = GetObject(CurIndex);
  Delete(CurIndex);
  // NewIndex counts in the list after the removal: moving row 0 of A, B, C to 2 leaves B, C and
  // then inserts at 2, giving B, C, A.
  InsertObject(NewIndex, s, o);
  EndUpdate();
}

// Finds the first match regardless of case, unlike Equals, which compares the texts exactly and
// leaves the objects out.
int TWideStrings::IndexOf(const std::u16string& S) const {
  for (int i = 0; i < Count(); ++i)
    if (CompareWideText(Get(i), S) == 0) return i;
  return -1;
}

bool TWideStrings::Equals(const TWideStrings& Other) const {
  if (Count() != Other.Count()) return false;
  for (int i = 0; i < Count(); ++i)
    if (Get(i) != Other.Get(i)) return false;
  return true;
}

void TWideStrings::AddStrings(const TWideStrings& Strings) {
  BeginUpdate();
  for (int i = 0; i < Strings.Count(); ++i) AddObject(Strings.Get(i), Strings.GetObject(i));
  EndUpdate();
}

void TWideStrings::AddStrings(const TStrings& Strings) {
  BeginUpdate();
  for (int i = 0; i < Strings.Count(); ++i) AddObject(ToWide(Strings.Get(i)), Strings.GetObject(i));
  EndUpdate();
}

// The last line gets a break too: rows "a" and "b" give "a\r\nb\r\n". SetTextStr adds no empty row
// for that closing break, so the row count survives the round trip.
std::u16string TWideStrings::GetTextStr() const {
  std::u16string out;
  for (int i = 0; i < Count(); ++i) {
    out += Get(i);
    out += u"\r\n";
  }
  return out;
}

void TWideStrings::SetTextStr(const std::u16string& Value) {
  BeginUpdate();
  Clear();
  std::u16string line;
  for (std::size_t i = 0; i < Value.size(); ++i) {
    const char16_t c = Value[i];
    // A zero character ends a line, not the whole text; vertical tab, form feed and the Unicode
    // line and paragraph separators break lines as well. "a\r\n\nb" gives the rows "a", "" and
    // "b".
    if (c == 0 || c == u'\n' || c == 11 || c == 12 || c == u'\r' || c == 0x2028 || c == 0x2029) {
      Add(line);
      line.clear();
      // Skips the line feed of a CR LF pair, which would otherwise add an empty row.
      if (c == u'\r' && i + 1 < Value.size() && Value[i + 1] == u'\n') ++i;
      continue;
    }
    line += c;
  }
  if (!line.empty()) Add(line);
  EndUpdate();
}

void TWideStrings::Assign(const TPersistent* Source) {
  // A wide source is taken unit for unit, an 8-bit one is widened from Windows-1252, and other
  // sources go to the base class. The object pointers are passed on as they are, so both lists
  // refer to the same objects.
  if (auto* wide = dynamic_cast<const TWideStrings*>(Source)) {
    BeginUpdate();
    Clear();
    AddStrings(*wide);
    EndUpdate();
    return;
  }
  if (auto* ansi = dynamic_cast<const TStrings*>(Source)) {
    BeginUpdate();
    Clear();
    AddStrings(*ansi);
    EndUpdate();
    return;
  }
  TPersistent::Assign(Source);
}

void TWideStrings::AssignTo(TPersistent* Dest) const {
  // An 8-bit destination receives "?" for characters outside Windows-1252; a wide one receives the
  // full text.
  if (auto* ansi = dynamic_cast<TStrings*>(Dest)) {
    ansi->BeginUpdate();
    ansi->Clear();
    for (int i = 0; i < Count(); ++i) ansi->AddObject(ToAnsi(Get(i)), GetObject(i));
    ansi->EndUpdate();
    return;
  }
  if (auto* wide = dynamic_cast<TWideStrings*>(Dest)) {
    wide->BeginUpdate();
    wide->Clear();
    wide->AddStrings(*this);
    wide->EndUpdate();
    return;
  }
  TPersistent::AssignTo(Dest);
}

// ---- TComboBoxStrings

std::u16string TComboBoxStrings::Get(int Index) const { return combo_->ItemText(Index); }
int TComboBoxStrings::GetCount() const { return combo_->AnsiItems().Count(); }

TObject* TComboBoxStrings::GetObject(int Index) const {
  // A bad index reads as null here and is ignored in PutObject, while Insert throws for it.
  if (Index < 0 || Index >= GetCount()) return nullptr;
  return combo_->AnsiItems().Objects(Index);
}

void TComboBoxStrings::PutObject(int Index, TObject* Object) {
  if (Index >= 0 && Index < GetCount()) combo_->AnsiItems().SetObjects(Index, Object);
}

void TComboBoxStrings::Insert(int Index, const std::u16string& S) {
  // An index equal to the count is allowed and appends.
  if (Index < 0 || Index > GetCount()) throw EOutOfResources("Zeile kann nicht eingefügt werden");
  // The 8-bit row must exist first, because the wide text is then set on the row at that index.
  combo_->AnsiItems().Insert(Index, ToAnsi(S));
  combo_->SetItemText(Index, S);
}

int TComboBoxStrings::Add(const std::u16string& S) {
  const int index = GetCount();
  Insert(index, S);
  return index;
}

void TComboBoxStrings::Delete(int Index) { combo_->AnsiItems().Delete(Index); }

void TComboBoxStrings::Clear() {
  // The edit's text is saved and put back, so emptying the list does not cost the user what was
  // typed.
  const std::u16string text = combo_->Text();
  combo_->AnsiItems().Clear();
  combo_->SetText(text);
  combo_->Invalidate();
}

int TComboBoxStrings::IndexOf(const std::u16string& S) const { return combo_->FindWideExact(S); }

// The base class calls this only at the outermost begin and end, so the calls on the 8-bit items
// stay paired.
void TComboBoxStrings::SetUpdateState(bool Updating) {
  if (Updating) combo_->AnsiItems().BeginUpdate();
  else combo_->AnsiItems().EndUpdate();
}

// ---- TCustomUNIComboBox

TCustomUNIComboBox::TCustomUNIComboBox(TComponent* AOwner)
    : TComboBox(AOwner), wideItems_(std::make_unique<TComboBoxStrings>(this)) {}

TCustomUNIComboBox::~TCustomUNIComboBox() = default;

void TCustomUNIComboBox::KeyPress(char& Key) {
  // Backspace only reaches the handler; the edit part deletes.
  TComboBox::KeyPress(Key);
}

void TCustomUNIComboBox::WndProc(TMessage& Message) {
  if (Message.Msg == WM_CHAR) {
    auto code = static_cast<char16_t>(Message.WParam & 0xFFFF);
    CharHook(code);
    Message.WParam = code;
    // Noted before the handlers run, since they may leave a narrow character in WParam and the
    // insertion below must still happen.
    const bool wide = code > 255;
    TComboBox::WndProc(Message);
    // A wide character came past the window system's own typing: the edit part takes what the
    // key handlers left of it.
    if (wide && Message.WParam != 0) {
      const auto c = static_cast<char16_t>(Message.WParam & 0xFFFF);
      // A replacement up to 255 is read as a Windows-1252 byte, so 0x80 inserts the euro sign. If
      // a handler sets the character to 0, nothing is inserted.
      const std::u16string s = c > 255 ? std::u16string(1, c) : ToWide(std::string(1, static_cast<char>(c)));
      InsertWide(s);
      Message.WParam = 0;
      Message.Result = 1;
    }
    return;
  }
  TComboBox::WndProc(Message);
}

void TCustomUNIComboBox::Select(int Index) {
  TComboBox::Select(Index);
  // The 8-bit row may hold question marks, so the edit gets the wide text after the inherited
  // selection. An index outside the list leaves the text to the inherited call.
  if (Index >= 0 && Index < wideItems_->Count()) SetText(ItemText(Index));
}

// ---- TQSGUniCustomCombo

TQSGUniCustomCombo::TQSGUniCustomCombo(TComponent* AOwner)
    : TCustomUNIComboBox(AOwner), buttonWidth_(VerticalScrollBarWidth() + 4) {
  savedColor_ = Color();
  savedParentColor_ = ParentColor();
}

void TQSGUniCustomCombo::SetFlat(bool Value) {
  flat_ = Value;
  Invalidate();
}

void TQSGUniCustomCombo::SetEtched(bool Value) {
  etched_ = Value;
  Invalidate();
}

void TQSGUniCustomCombo::SetFocusBorder(bool Value) {
  focusBorder_ = Value;
  Invalidate();
}

void TQSGUniCustomCombo::SetButtonWidth(int Value) {
  // Widths outside 14 to 32 are ignored and the old one stays; the constructor's starting width
  // does not pass through this check.
  if (Value < 14 || Value > 32) return;
  buttonWidth_ = Value;
  Invalidate();
}

void TQSGUniCustomCombo::SetDropWidth(int Value) {
  dropWidth_ = Value;
  // Zero or a negative value is stored but leaves the current drop-down width as it is.
  if (Value > 0) SetDroppedWidth(Value);
}

void TQSGUniCustomCombo::SetEnabled(bool Value) {
  // Acts only on a real change: a second disabling would otherwise save the parent's colour as the
  // combo's own. The inherited call comes last, so Enabled() still gives the old state here.
  if (flat_ && Value != Enabled()) {
    if (!Value) {
      savedColor_ = Color();
      savedParentColor_ = ParentColor();
      if (Parent() != nullptr) SetColor(Parent()->Color());
    } else {
      SetColor(savedColor_);
      SetParentColor(savedParentColor_);
    }
  }
  TCustomUNIComboBox::SetEnabled(Value);
}

void TQSGUniCustomCombo::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case CM_MOUSEENTER:
      if (Enabled() && !mouseIn_) mouseIn_ = true;
      if (autoFocus_ && CanFocus()) SetFocus();
      Invalidate();
      break;
    case CM_MOUSELEAVE:
      if (Enabled()) mouseIn_ = false;
      Invalidate();
      break;
    case CM_ENTER:
    case CM_EXIT: Invalidate(); break;
    case CN_COMMAND: {
      // The inherited handling comes first, then only the button strip is repainted, because its
      // edge is drawn flat while the list is down. The return keeps the message from being handled
      // twice.
      TCustomUNIComboBox::WndProc(Message);
      const unsigned code = HiWord(Message.WParam);
      if (code == CBN_DROPDOWN || code == CBN_CLOSEUP)
        InvalidateRect(Rect(ClientWidth() - buttonWidth_, 0, ClientWidth(), ClientHeight()));
      return;
    }
    default: break;
  }
  TCustomUNIComboBox::WndProc(Message);
}

void TQSGUniCustomCombo::DrawBorders(TCanvas& C) {
  TRect r = Rect(0, 0, Width(), Height());
  const bool active = !HasState(csDesigning) && (mouseIn_ || Focused()) && focusBorder_;
  // Without the highlight the two outer frames take the parent's colour, so the border blends into
  // the form.
  const TColor a = active ? clBtnFace : (Parent() != nullptr ? Parent()->Color() : clBtnFace);
  auto frame = [&](const TRect& R, TColor Color) {
    C.Brush().SetStyle(TBrushStyle::bsSolid);
    C.Brush().SetColor(Color);
    C.FrameRect(R);
  };
  if (active) {
    DrawEdge(C, r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
  } else {
    frame(r, a);
    // Shrinks by hand what BF_ADJUST does in the other branch, so the next frame starts one pixel
    // further in either way.
    r = Rect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
  }
  frame(r, a);
  r = Rect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
  frame(r, Color());
  if (Style() == csSimple) return;
  // The button's edge reacts to mouse or focus even when focusBorder_ is off; in the designer it
  // depends on Enabled() alone.
  const bool hot = HasState(csDesigning) ? Enabled() : (mouseIn_ || Focused());
  TRect r2 = Rect(ClientWidth() - buttonWidth_ - 2 + 2, 2, Width() - 2, Height() - 2);
  if (hot) {
    DrawEdge(C, r2, etched_ ? EDGE_ETCHED : EDGE_RAISED, BF_RECT | (DroppedDown() ? BF_FLAT : 0));
  } else {
    r2 = Rect(r2.Left, r2.Top + 1, r2.Right - 1, r2.Bottom - 1);
    C.Brush().SetStyle(TBrushStyle::bsSolid);
    C.Brush().SetColor(clBtnFace);
    C.FillRect(r2);
  }
}

void TQSGUniCustomCombo::Paint() {
  TCanvas& c = Canvas();
  if (!flat_) {
    PaintWindow();
    return;
  }
  // The saved state bounds the clipping set below: it must hold during PaintWindow but be gone
  // before DrawBorders draws over the button strip.
  const int state = c.SaveState();
  if (Style() != csSimple) {
    c.Brush().SetStyle(TBrushStyle::bsSolid);
    c.Brush().SetColor(Color());
    c.FillRect(ClientRect());
    TRect r = Rect(ClientWidth() - buttonWidth_ + 1, 1, Width() - 1, Height() - 1);
    const bool pressed = GetKeyState(VK_LBUTTON) < 0 || GetKeyState(VK_RBUTTON) < 0;
    bool themed = false;
    if (IsWinXP)
      if (HTHEME theme = OpenThemeData(Handle(), u"combobox")) {
        DrawThemeBackground(theme, &c, CP_DROPDOWNBUTTON, pressed ? 3 : 1, &r, nullptr);
        CloseThemeData(theme);
        themed = true;
      }
    if (!themed) {
      DrawFrameControl(c, r, DFC_SCROLL, DFCS_SCROLLCOMBOBOX | DFCS_FLAT);
      // Keeps PaintWindow from painting over the classic button. With a client width of 100 and a
      // button width of 20, the button begins at 81 and the strip from 76 to 102 is shut out.
      c.ExcludeClipRect(Rect(ClientWidth() - buttonWidth_ - 4, 0, ClientWidth() + 2, ClientHeight()));
    }
  }
  PaintWindow();
  c.RestoreState(state);
  DrawBorders(c);
}
