// The grid cell stream: a header record, then per cell a cell record and, as the cell has them,
// its properties, its graphic and the graphic's object (bitmap, icon, picture, file picture,
// radio items or image indexes).
#include "ui/grid/data/grid_cell_stream.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "platform/base/datetime.h"
#include "platform/base/property_stream.h"
#include "platform/base/strings.h"
#include "platform/base/sysutils.h"
#include "platform/base/textconv.h"
#include "platform/graphics/icon.h"
#include "platform/graphics/metafile.h"
#include "platform/graphics/picture.h"
#include "ui/core/file_picture.h"
#include "ui/core/int_list.h"
#include "ui/grid/cell_graphic.h"
#include "ui/grid/data/grid_data.h"
#include "ui/grid/grid_options.h"
#include "ui/grid/string_grid.h"
#include "ui/style/theme.h"

namespace {

struct TNamedColor {
  const char* Name;
  TColor Value;
};

// A system colour has 0xFF in its top byte and its index below: Sys(5) is 0xFF000005.
constexpr TColor Sys(int Index) { return TColor(0xFF000000u | unsigned(Index)); }

// Searched by value when writing and by name when reading. The literals hold red in the low byte,
// as clRed and clBlue show. The size is written out, so it has to change with the entries: one
// entry too many does not compile, and a size too large leaves null names at the end for the
// searches to run into.
const std::array<TNamedColor, 52> kColorNames = {{
    {"clBlack", 0x000000},       {"clMaroon", 0x000080},     {"clGreen", 0x008000},
    {"clOlive", 0x008080},       {"clNavy", 0x800000},       {"clPurple", 0x800080},
    {"clTeal", 0x808000},        {"clGray", 0x808080},       {"clSilver", 0xC0C0C0},
    {"clRed", 0x0000FF},         {"clLime", 0x00FF00},       {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},        {"clFuchsia", 0xFF00FF},    {"clAqua", 0xFFFF00},
    {"clWhite", 0xFFFFFF},       {"clMoneyGreen", 0xC0DCC0}, {"clSkyBlue", 0xF0CAA6},
    {"clCream", 0xF0FBFF},       {"clMedGray", 0xA4A0A0},    {"clNone", 0x1FFFFFFF},
    {"clDefault", 0x20000000},   {"clScrollBar", Sys(0)},    {"clBackground", Sys(1)},
    {"clActiveCaption", Sys(2)}, {"clInactiveCaption", Sys(3)}, {"clMenu", Sys(4)},
    {"clWindow", Sys(5)},        {"clWindowFrame", Sys(6)},  {"clMenuText", Sys(7)},
    {"clWindowText", Sys(8)},    {"clCaptionText", Sys(9)},  {"clActiveBorder", Sys(10)},
    {"clInactiveBorder", Sys(11)}, {"clAppWorkSpace", Sys(12)}, {"clHighlight", Sys(13)},
    {"clHighlightText", Sys(14)}, {"clBtnFace", Sys(15)},    {"clBtnShadow", Sys(16)},
    {"clGrayText", Sys(17)},     {"clBtnText", Sys(18)},     {"clInactiveCaptionText", Sys(19)},
    {"clBtnHighlight", Sys(20)}, {"cl3DDkShadow", Sys(21)},  {"cl3DLight", Sys(22)},
    {"clInfoText", Sys(23)},     {"clInfoBk", Sys(24)},      {"clHotLight", Sys(26)},
    {"clGradientActiveCaption", Sys(27)}, {"clGradientInactiveCaption", Sys(28)},
    {"clMenuHighlight", Sys(29)}, {"clMenuBar", Sys(30)},
}};

// In this list and those below, the position of a name is the enum value it stands for, so each
// must follow the order of its enum. The stream holds the names themselves, which means that a
// changed spelling makes existing streams unreadable. With fewer names than kCellTypeCount the
// array would end in null pointers, and IdentIndex compares against each entry it passes.
const char* const kCellTypeNames[kCellTypeCount] = {
    "ctBitmap", "ctIcon", "ctNone", "ctImageList", "ctCheckBox", "ctDataCheckBox", "ctRotated",
    "ctDataImage", "ctNode", "ctRadio", "ctEmpty", "ctImages", "ctPicture", "ctFilePicture",
    "ctValue", "ctProgress", "ctComment", "ctButton", "ctBitButton", "ctVirtCheckBox",
    "ctRowCheckBox", "ctProgressPie", "ctSummary", "ctRangeIndicator", "ctXPProgress",
    "ctInterface", "ctScrollbar", "ctRadioButton", "ctBalloon", "ctShape", "ctRating",
    "ctTriStateCheckBox", "ctExpand", "ctDataPicture", "ctVirtButton"};
const char* const kVAlignNames[] = {"vaTop", "vaBottom", "vaCenter", "vaUnderText", "vaAboveText", "vaFull"};
const char* const kHAlignNames[] = {"haLeft", "haRight", "haCenter", "haBeforeText", "haAfterText", "haFull"};
const char* const kAlignmentNames[] = {"taLeftJustify", "taRightJustify", "taCenter"};
const char* const kBrushStyleNames[] = {"bsSolid",     "bsClear",     "bsHorizontal", "bsVertical",
                                        "bsFDiagonal", "bsBDiagonal", "bsCross",      "bsDiagCross"};
// The centre comes second here but third in kVAlignNames, so the two lists cannot stand in for
// each other.
const char* const kVTextAlignNames[] = {"vtaTop", "vtaCenter", "vtaBottom"};
const char* const kGradientNames[] = {"GradientVertical", "GradientHorizontal"};
// The position is a bit number in the style set: fsUnderline at 2 stands for the bit with the
// value 4.
const char* const kFontStyleNames[] = {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"};
const char* const kEditorNames[] = {
    "edNormal", "edSpinEdit", "edComboEdit", "edComboList", "edEditBtn", "edCheckBox", "edDateEdit",
    "edDateEditUpDown", "edTimeEdit", "edButton", "edDataCheckBox", "edNumeric", "edPositiveNumeric",
    "edFloat", "edCapital", "edMixedCase", "edPassword", "edUnitEditBtn", "edLowerCase", "edUpperCase",
    "edFloatSpinEdit", "edTimeSpinEdit", "edDateSpinEdit", "edNumericEditBtn", "edFloatEditBtn",
    "edCustom", "edRichEdit", "edNone", "edUniEdit", "edUniComboEdit", "edUniComboList", "edUniEditBtn",
    "edUniMemo", "edDateTimeEdit", "edValidChars", "edTrackbarDropDown", "edMemoDropDown",
    "edCalculatorDropDown", "edTimePickerDropDown", "edDetailDropDown", "edGridDropDown",
    "edColorPickerDropDown", "edImagePickerDropDown", "edQvGridDropDown", "edControlDropDown",
    "edPositiveFloat", "edNumericUnitEditBtn", "edFloatUnitEditBtn", "edMaskEditBtn"};

template <std::size_t N>
int IdentIndex(const char* const (&Names)[N], const TPropValue& V) {
  // A wrong tag or an unknown name throws and does not fall back to a default, since the callers
  // cast the index straight to an enum.
  if (V.Tag != TPropTag::Ident) throw EReadError("Invalid property value");
  for (std::size_t i = 0; i < N; ++i)
    if (V.Text == Names[i]) return int(i);
  throw EReadError("Invalid property value");
}

// Multiplies in 64 bits, so that the product cannot overflow, and for a positive C rounds to the
// nearest, halves away from zero: 11 * 72 / 96 is 8.25 and gives 8, while 3 * 1 / 2 gives 2 and -3
// * 1 / 2 gives -2. A C of 0 gives -1.
int MulDiv(int A, int B, int C) {
  if (C == 0) return -1;
  const long long p = (long long)A * B;
  const long long q = p >= 0 ? (p + C / 2) / C : (p - C / 2) / C;
  return int(q);
}

int IntValue(const TPropValue& V) {
  if (!V.IsInteger()) throw EReadError("Invalid property value");
  return int(V.Int);
}
bool BoolValue(const TPropValue& V) {
  if (!V.IsBoolean()) throw EReadError("Invalid property value");
  return V.Tag == TPropTag::True;
}
std::string TextValue(const TPropValue& V) {
  if (!V.IsText()) throw EReadError("Invalid property value");
  return V.Text;
}
// Takes both forms that WriteColor produces: the name when the table has one for the value, else
// the 32-bit number. A name that the table lacks throws.
TColor ColorValue(const TPropValue& V) {
  if (V.Tag == TPropTag::Ident) {
    TColor c = 0;
    if (!IdentToColor(V.Text, c)) throw EReadError("Invalid property value");
    return c;
  }
  return TColor(IntValue(V));
}

void WriteColor(TPropertyWriter& W, const std::string& Name, TColor Color) {
  const std::string ident = ColorToIdent(Color);
  if (!ident.empty())
    W.WriteIdent(Name, ident);
  else
    W.WriteInteger(Name, std::int32_t(Color));
}

// The vertical resolution the font sizes are converted with.
int GridPixelsPerInch(TQvStringGrid& Grid) {
  const double scale = GetControlDPIScale(&Grid, &Grid.Canvas());
  // Rounding gives a whole resolution for fractional scales: 1.25 becomes 120. A scale of zero or
  // less counts as 96.
  return scale > 0 ? int(std::lround(96 * scale)) : 96;
}

// The width of a real column: a hidden one's kept width, a shown one's through its display column.
int RealColWidth(TQvStringGrid& Grid, int ARealCol) {
  if (ARealCol < 0 || ARealCol >= Grid.GetAllColCount()) return Grid.DefaultColWidth();
  if (Grid.IsHiddenColumn(ARealCol)) return Grid.HiddenColWidths(ARealCol);
  return Grid.ColWidths(Grid.RealToDisplCol(ARealCol));
}

// The sizes of columns or rows First..Last, comma-separated; columns count as real columns when
// RealCols is set (a block that includes the hidden columns), else as display columns.
std::string JoinSizes(TQvStringGrid& Grid, bool Columns, bool RealCols, int First, int Last) {
  std::string out;
  // There is one item per index even outside the grid, where the default size stands in, because
  // ApplySizes matches items to columns and rows by position alone. Columns 1 to 3 with widths 64,
  // 0 and 80 give "64,0,80".
  for (int i = First; i <= Last; ++i) {
    if (!out.empty()) out += ',';
    const int count = Columns ? Grid.ColCount() : Grid.RowCount();
    int size = 0;
    if (Columns && RealCols)
      size = RealColWidth(Grid, i);
    else
      size = i >= 0 && i < count ? (Columns ? Grid.ColWidths(i) : Grid.RowHeights(i))
                                 : (Columns ? Grid.DefaultColWidth() : Grid.DefaultRowHeight());
    out += std::to_string(size);
  }
  return out;
}

bool IsDigit(char C) { return C >= '0' && C <= '9'; }

// Digits with an optional sign, at most one decimal separator, thousand separators only between
// groups of three digits before it.
bool IsLocaleNumber(const std::string& T, char Dec, char Thou) {
  std::size_t i = 0;
  if (i < T.size() && (T[i] == '-' || T[i] == '+')) ++i;
  const std::size_t start = i;
  int groupDigits = 0;
  bool grouped = false, digits = false;
  while (i < T.size() && (IsDigit(T[i]) || (Thou != 0 && T[i] == Thou))) {
    if (T[i] == Thou) {
      // The first separator may follow one to three digits, a later one exactly three. With a
      // comma as Thou, 1,234,567 passes, while 1234,567 stops here at four digits and ,567 at
      // none.
      if (groupDigits == 0 || (grouped && groupDigits != 3) || (!grouped && groupDigits > 3)) return false;
      grouped = true;
      groupDigits = 0;
    } else {
      ++groupDigits;
      digits = true;
    }
    ++i;
  }
  // The last group has to be full as well, so 1,23 fails here.
  if (grouped && groupDigits != 3) return false;
  // With no digit so far only the decimal separator may follow: .5 goes on, while a bare sign or a
  // letter fails.
  if (i == start && (i >= T.size() || T[i] != Dec)) return false;
  if (i < T.size() && T[i] == Dec) {
    ++i;
    while (i < T.size() && IsDigit(T[i])) {
      ++i;
      digits = true;
    }
  }
  // The digits flag turns down a separator on its own, and the length test turns down trailing
  // text, as in "12.5 kg".
  return digits && i == T.size();
}

}  // namespace

std::string ColorToIdent(TColor Color) {
  for (const TNamedColor& c : kColorNames)
    if (c.Value == Color) return c.Name;
  // The empty result is what makes WriteColor fall back to the number.
  return {};
}

bool IdentToColor(const std::string& Ident, TColor& Color) {
  for (const TNamedColor& c : kColorNames)
    if (SameTextAscii(Ident, c.Name)) {
      Color = c.Value;
      return true;
    }
  return false;
}

std::string CellTextToStream(const std::string& Text) {
  const char dec = FormatSettings.DecimalSeparator, thou = FormatSettings.ThousandSeparator;
  // Only a text that is a number in the current locale is changed: with a comma for decimals and a
  // dot for thousands, 1.234,5 is written as 1234.5. The grouping itself is not stored.
  if (Text.empty() || !IsLocaleNumber(Text, dec, thou)) return Text;
  std::string out;
  for (char c : Text) {
    if (c == thou) continue;
    out += c == dec ? '.' : c;
  }
  return out;
}

std::string CellTextFromStream(const std::string& Text) {
  // A Thou of 0 turns grouping off, as CellTextToStream has taken the separators out. Where the
  // decimal separator is a comma, 1234.5 becomes 1234,5.
  if (Text.empty() || !IsLocaleNumber(Text, '.', 0)) return Text;
  std::string out = Text;
  for (char& c : out)
    if (c == '.') c = FormatSettings.DecimalSeparator;
  return out;
}

// --- the records

namespace {

// ReadProperties compares the entry names as they are spelt here and throws on one it does not
// know, so an entry added here needs its branch there. HasGraphic is not a property of the cell:
// it tells the reader whether a graphic record follows.
void WriteProperties(TPropertyWriter& W, const TCellProperties& P, int Ppi, bool HasGraphic) {
  W.WriteBoolean("CellProperties.IsBaseCell", P.IsBaseCell);
  W.WriteInteger("CellProperties.CellSpanX", P.CellSpanX);
  W.WriteInteger("CellProperties.CellSpanY", P.RawCellSpanY());
  W.WriteIdent("CellProperties.Alignment", kAlignmentNames[P.Alignment]);
  WriteColor(W, "CellProperties.BorderColor", P.BorderColor);
  W.WriteInteger("CellProperties.BorderWidth", P.BorderWidth);
  WriteColor(W, "CellProperties.BrushColor", P.BrushColor());
  WriteColor(W, "CellProperties.BrushColorTo", P.BrushColorTo());
  W.WriteIdent("CellProperties.BrushStyle", kBrushStyleNames[int(P.BrushStyle)]);
  W.WriteInteger("CellProperties.CellObject", std::int32_t(P.CellObject));
  WriteColor(W, "CellProperties.FontColor", P.FontColor);
  // An empty name is left out, and reading then leaves the target's font name as it is.
  if (!P.FontName.empty()) W.WriteText("CellProperties.FontName", P.FontName);
  // Sizes travel in points, 72 to the inch, so that they suit the resolution of the grid that
  // loads them. A FontSize of -11 at 96 pixels per inch is written as 8; ReadProperties turns it
  // back into -11 at 96 and into -13 at 120.
  W.WriteInteger("CellProperties.FontSize", -MulDiv(P.FontSize, 72, Ppi));
  std::vector<std::string> styles;
  for (int b = 0; b < 4; ++b)
    if (P.FontStyle & (1u << b)) styles.emplace_back(kFontStyleNames[b]);
  W.WriteSet("CellProperties.FontStyle", styles);
  W.WriteIdent("CellProperties.Editor", kEditorNames[P.Editor]);
  W.WriteIdent("CellProperties.GradientDirection", kGradientNames[P.GradientDirection]);
  W.WriteBoolean("CellProperties.ReadOnly", P.ReadOnly);
  W.WriteIdent("CellProperties.VAlignment", kVTextAlignNames[P.VAlignment()]);
  W.WriteBoolean("CellProperties.WordWrap", P.WordWrap());
  W.WriteInteger("CellProperties.NodeLevel", P.NodeLevel);
  // A control travels by name alone, so one without a name is left out. The name of its owner,
  // where there is one, goes in front with a dot.
  if (P.Control && !P.Control->Name().empty()) {
    const TComponent* owner = P.Control->Owner();
    W.WriteIdent("CellProperties.Control",
                 owner && !owner->Name().empty() ? owner->Name() + "." + P.Control->Name() : P.Control->Name());
  }
  W.WriteBoolean("HasGraphic", HasGraphic);
}

// Reads the entries over the target's properties; HasGraphic comes back.
bool ReadProperties(const TPropRecord& R, TQvStringGrid& Grid, TCellProperties& P, int Ppi) {
  bool hasGraphic = false;
  // The entries may come in any order, and a property without an entry keeps the value it had.
  for (const TPropEntry& e : R.Entries) {
    const std::string& n = e.Name;
    const TPropValue& v = e.Value;
    if (n == "HasGraphic") hasGraphic = BoolValue(v);
    else if (n == "CellProperties.IsBaseCell") P.IsBaseCell = BoolValue(v);
    else if (n == "CellProperties.CellSpanX") P.CellSpanX = IntValue(v);
    else if (n == "CellProperties.CellSpanY") P.SetCellSpanY(IntValue(v));
    else if (n == "CellProperties.Alignment") P.Alignment = TAlignment(IdentIndex(kAlignmentNames, v));
    else if (n == "CellProperties.BorderColor") P.BorderColor = ColorValue(v);
    else if (n == "CellProperties.BorderWidth") P.BorderWidth = IntValue(v);
    else if (n == "CellProperties.BrushColor") P.SetBrushColor(ColorValue(v));
    else if (n == "CellProperties.BrushColorTo") P.SetBrushColorTo(ColorValue(v));
    else if (n == "CellProperties.BrushStyle") P.BrushStyle = TBrushStyle(IdentIndex(kBrushStyleNames, v));
    else if (n == "CellProperties.CellObject") P.CellObject = IntValue(v);
    else if (n == "CellProperties.FontColor") P.FontColor = ColorValue(v);
    else if (n == "CellProperties.FontName") P.FontName = TextValue(v);
    else if (n == "CellProperties.FontSize") P.FontSize = -MulDiv(IntValue(v), Ppi, 72);
    else if (n == "CellProperties.FontStyle") {
      if (v.Tag != TPropTag::Set) throw EReadError("Invalid property value");
      TFontStyles styles = 0;
      // Members arrive as plain strings and are wrapped as identifiers so that IdentIndex can
      // check them. They gather in a local set, so an unknown member throws before the cell's own
      // style changes.
      for (const std::string& m : v.Members) {
        TPropValue id;
        id.Tag = TPropTag::Ident;
        id.Text = m;
        styles |= 1u << IdentIndex(kFontStyleNames, id);
      }
      P.FontStyle = styles;
    } else if (n == "CellProperties.Editor") P.Editor = TEditorType(IdentIndex(kEditorNames, v));
    else if (n == "CellProperties.GradientDirection")
      P.GradientDirection = TCellGradientDirection(IdentIndex(kGradientNames, v));
    else if (n == "CellProperties.ReadOnly") P.ReadOnly = BoolValue(v);
    else if (n == "CellProperties.VAlignment") P.SetVAlignment(TVAlignment(IdentIndex(kVTextAlignNames, v)));
    else if (n == "CellProperties.WordWrap") P.SetWordWrap(BoolValue(v));
    else if (n == "CellProperties.NodeLevel") P.NodeLevel = IntValue(v);
    else if (n == "CellProperties.Control") {
      // The control by its own name among the components of the grid's owner.
      const std::string ref = TextValue(TPropValue{TPropTag::String, 0, 0, v.Text, {}, {}});
      // Only the part after the last dot is looked up: "Form1.Edit1" finds Edit1 among the owner's
      // components. A name that is not found leaves Control as it is and raises no error.
      const std::size_t dot = ref.rfind('.');
      if (TComponent* owner = Grid.Owner())
        if (auto* c = dynamic_cast<TControl*>(owner->FindComponent(dot == std::string::npos ? ref : ref.substr(dot + 1))))
          P.Control = c;
    } else
      RaisePropertyNotFound(R.Name, n);
  }
  return hasGraphic;
}

void WriteGraphic(TPropertyWriter& W, const TBaseCellGraphic& G) {
  W.WriteIdent("CellGraphic.CellType", kCellTypeNames[G.CellType()]);
  W.WriteIdent("CellGraphic.CellVAlign", kVAlignNames[G.CellVAlign()]);
  W.WriteIdent("CellGraphic.CellHAlign", kHAlignNames[G.CellHAlign()]);
  W.WriteInteger("CellGraphic.CellIndex", G.CellIndex());
  W.WriteBoolean("CellGraphic.CellTransparent", G.CellTransparent());
  W.WriteBoolean("CellGraphic.CellCreated", G.CellCreated());
  W.WriteBoolean("CellGraphic.CellBoolean", G.CellBoolean());
  W.WriteIdent("CellGraphic.CellCheckBoxState", "cbUnchecked");
  W.WriteInteger("CellGraphic.CellAngle", G.CellAngle());
  if (G.CellValue() != 0) W.WriteFloat("CellGraphic.CellValue", G.CellValue());
  W.WriteInteger("CellGraphic.CellErrFrom", G.CellErrFrom());
  W.WriteInteger("CellGraphic.CellErrLen", G.CellErrLen());
  if (!G.CellText().empty()) W.WriteText("CellGraphic.CellText", G.CellText());
}

void ReadGraphic(const TPropRecord& R, TBaseCellGraphic& G) {
  for (const TPropEntry& e : R.Entries) {
    const std::string& n = e.Name;
    const TPropValue& v = e.Value;
    if (n == "CellGraphic.CellType") G.SetCellType(TCellType(IdentIndex(kCellTypeNames, v)));
    else if (n == "CellGraphic.CellVAlign") G.SetCellVAlign(TCellVAlign(IdentIndex(kVAlignNames, v)));
    else if (n == "CellGraphic.CellHAlign") G.SetCellHAlign(TCellHAlign(IdentIndex(kHAlignNames, v)));
    else if (n == "CellGraphic.CellIndex") G.SetCellIndex(IntValue(v));
    else if (n == "CellGraphic.CellTransparent") G.SetCellTransparent(BoolValue(v));
    else if (n == "CellGraphic.CellCreated") G.SetCellCreated(BoolValue(v));
    else if (n == "CellGraphic.CellBoolean") G.SetCellBoolean(BoolValue(v));
    else if (n == "CellGraphic.CellCheckBoxState") {
      // The entry has to be an identifier, but its value goes unused, so what WriteGraphic puts
      // there has no effect on loading.
      if (v.Tag != TPropTag::Ident) throw EReadError("Invalid property value");
    } else if (n == "CellGraphic.CellAngle") G.SetCellAngle(IntValue(v));
    else if (n == "CellGraphic.CellValue") {
      // A float and a whole number are both accepted here.
      if (v.Tag == TPropTag::Extended) G.SetCellValue(v.Float);
      else G.SetCellValue(double(IntValue(v)));
    } else if (n == "CellGraphic.CellErrFrom") G.SetCellErrFrom(IntValue(v));
    else if (n == "CellGraphic.CellErrLen") G.SetCellErrLen(IntValue(v));
    else if (n == "CellGraphic.CellText") G.SetCellText(TextValue(v));
    else RaisePropertyNotFound(R.Name, n);
  }
}

std::vector<std::uint8_t> Bytes(const std::string& S) { return std::vector<std::uint8_t>(S.begin(), S.end()); }

// The one "Data" entry of a graphic's record (empty when the record has none).
std::string DataEntry(const TPropRecord& R, const std::string& Name) {
  std::string out;
  for (const TPropEntry& e : R.Entries) {
    if (e.Name != Name) RaisePropertyNotFound(R.Name, e.Name);
    if (e.Value.Tag != TPropTag::Binary) throw EReadError("Invalid property value");
    // Should the entry occur twice, the later one wins.
    out = e.Value.Text;
  }
  return out;
}

// The graphic classes a picture's data names, each with its own data form: an icon writes its
// file, the others their size and their file.
const char* GraphicClassName(const TGraphic& Graphic) {
  // These names must match the ones in GraphicOfClass, or a saved picture comes back empty. The
  // last return takes in each class that is not tested above it.
  if (dynamic_cast<const TBitmap*>(&Graphic)) return "TBitmap";
  if (dynamic_cast<const TIcon*>(&Graphic)) return "TIcon";
  if (dynamic_cast<const TMetafile*>(&Graphic)) return "TMetafile";
  return "TJPEGImage";
}

std::unique_ptr<TGraphic> GraphicOfClass(const std::string& Name) {
  if (Name == "TBitmap") return std::make_unique<TBitmap>();
  if (Name == "TIcon") return std::make_unique<TIcon>();
  if (Name == "TMetafile") return std::make_unique<TMetafile>();
  if (Name == "TJPEGImage") return std::make_unique<TJPEGImage>();
  return nullptr;
}

// A picture's data: the short-string class name of its graphic, then that graphic's data.
std::vector<std::uint8_t> PictureData(TPicture& Picture) {
  std::vector<std::uint8_t> out;
  TGraphic* graphic = Picture.Graphic();
  const std::string name = graphic ? GraphicClassName(*graphic) : "";
  // One byte holds the length ahead of the name, which limits a name to 255 characters: a bitmap's
  // data starts with 7 and then "TBitmap". Without a graphic the data is the single byte 0.
  out.push_back(std::uint8_t(name.size()));
  out.insert(out.end(), name.begin(), name.end());
  if (graphic) {
    const std::vector<std::uint8_t> file = graphic->SaveToBytes();
    // The exception for icons has to match the one in PictureOfData, or the data would be unpacked
    // in the wrong form.
    const std::vector<std::uint8_t> data = dynamic_cast<TIcon*>(graphic) ? file : PackBitmapData(file);
    out.insert(out.end(), data.begin(), data.end());
  }
  return out;
}

// The picture of a picture's data; an unknown class name gives an empty picture.
std::unique_ptr<TPicture> PictureOfData(const std::string& Data) {
  // Data must hold at least one byte, which ReadGraphicObject checks before it calls. The length
  // is read unsigned, so 200 does not turn negative, and a length of 7 needs 8 bytes in all or the
  // read throws.
  const std::size_t n = std::uint8_t(Data[0]);
  if (n + 1 > Data.size()) throw EReadError("Stream read error");
  auto picture = std::make_unique<TPicture>();
  if (std::unique_ptr<TGraphic> graphic = GraphicOfClass(Data.substr(1, n))) {
    const std::string rest = Data.substr(1 + n);
    graphic->LoadFromBytes(dynamic_cast<TIcon*>(graphic.get()) ? Bytes(rest) : UnpackBitmapData(rest));
    // The unique_ptr still owns the graphic and frees it at the end of this block, so the picture
    // must not be left holding this pointer.
    picture->SetGraphic(graphic.get());
  }
  return picture;
}

}  // namespace

TCellStreamHeader ReadCellStreamHeader(TStream& Stream, bool Rewind) {
  const std::int64_t at = Stream.Position();
  TPropertyReader reader(Stream);
  const TPropRecord r = reader.ReadRecord();
  TCellStreamHeader h;
  for (const TPropEntry& e : r.Entries) {
    if (e.Name == "ColCount") h.ColCount = IntValue(e.Value);
    else if (e.Name == "RowCount") h.RowCount = IntValue(e.Value);
    else if (e.Name == "ColWidths") h.ColWidths = TextValue(e.Value);
    else if (e.Name == "RowHeights") h.RowHeights = TextValue(e.Value);
    else if (e.Name == "FullGrid") h.FullGrid = BoolValue(e.Value);
    else if (e.Name == "ID") h.ID = IntValue(e.Value);
    else RaisePropertyNotFound(r.Name, e.Name);
  }
  // With Rewind the stream goes back to where the header began, so a caller can look at the header
  // first and still load the whole block afterwards.
  if (Rewind) Stream.SetPosition(at);
  return h;
}

// --- writing

void TGridDataFeatures::SaveCellsToStream(const TRect& Rect, TStream& Stream, bool AllColumns) {
  TQvStringGrid& g = g_;
  int right = Rect.Right;
  TCellStreamHeader h;
  h.RowCount = Rect.Bottom - Rect.Top + 1;
  h.ColCount = Rect.Right - Rect.Left + 1;
  // Rect counts shown columns, so the hidden ones are added on: columns 0 to 4 in a grid with two
  // hidden become 0 to 6, seven in all, and the loop below then takes c as a real column.
  if (AllColumns) {
    h.ColCount += g.GetHiddenColCount();
    right += g.GetHiddenColCount();
  }
  // ExchangeFixedCells decides what counts as the whole grid: when it is off, a grid of 10 rows
  // and 5 columns with one fixed row and one fixed column is full at 9 by 4.
  if (g.ExchangeFixedCells)
    h.FullGrid = h.RowCount == g.RowCount() && h.ColCount == g.ColCount();
  else
    h.FullGrid = h.RowCount == g.RowCount() - g.FixedRows() && h.ColCount == g.ColCount() - g.FixedCols();
  h.ID = std::int32_t(static_cast<std::intptr_t>(g.Handle()));
  TPropertyWriter w(Stream);
  w.BeginRecord("TGridPropIO");
  w.WriteInteger("ColCount", h.ColCount);
  w.WriteInteger("RowCount", h.RowCount);
  // Texts are written only when they hold something (a block without columns has no widths).
  if (const std::string widths = JoinSizes(g, true, AllColumns, Rect.Left, right); !widths.empty()) w.WriteText("ColWidths", widths);
  if (const std::string heights = JoinSizes(g, false, false, Rect.Top, Rect.Bottom); !heights.empty())
    w.WriteText("RowHeights", heights);
  w.WriteBoolean("FullGrid", h.FullGrid);
  w.WriteInteger("ID", h.ID);
  w.EndRecord();
  const int ppi = GridPixelsPerInch(g);
  int lastProgress = -1;
  for (int r = Rect.Top; r <= Rect.Bottom; ++r) {
    // The column number that goes into the record is c, in the block's own numbering; the content
    // comes from the real column behind it.
    for (int c = Rect.Left; c <= right; ++c) WriteStreamCell(w, c, r, AllColumns ? c : g.DisplToRealCol(c), ppi);
    if (g.OnFileProgress) {
      // The event is raised only when the rounded percentage changes: three rows report 33, 67 and
      // 100, while in a grid of thousands of rows most rows report nothing.
      const int progress = int(std::lround(double(r - Rect.Top + 1) / (Rect.Bottom - Rect.Top + 1) * 100));
      if (progress != lastProgress) g.OnFileProgress(&g, std::int16_t(lastProgress = progress));
    }
  }
}

void TGridDataFeatures::WriteStreamCell(TPropertyWriter& W, int ACol, int ARow, int ARealCol, int Ppi) {
  TQvStringGrid& g = g_;
  // A position outside the grid still gets its record, with no text and HasProp false. HasProp and
  // HasGraphic announce the records that come next, and the reader has nothing else to go by, so
  // the order of records here must match LoadCellBlock and ReadStreamCellExtras.
  const bool inside = ARealCol >= 0 && ARealCol < g.GetAllColCount() && ARow >= 0 && ARow < g.RowCount();
  const TCellProperties* props = inside ? g.GetExistingCellProperties(ARealCol, ARow) : nullptr;
  W.BeginRecord("TGridCellIO");
  W.WriteInteger("Col", ACol);
  W.WriteInteger("Row", ARow);
  const std::string text = inside ? CellTextToStream(g.GetSaveCellText(ARealCol, ARow)) : std::string();
  if (!text.empty()) W.WriteText("Cell", text);
  W.WriteBoolean("HasProp", props != nullptr);
  W.EndRecord();
  if (!props) return;
  const auto* graphic = dynamic_cast<const TBaseCellGraphic*>(props->Graphic);
  // A graphic of kind ctEmpty counts as none, so no graphic record is announced for it.
  const bool hasGraphic = graphic && graphic->CellType() != ctEmpty;
  W.BeginRecord("TGridCellPropIO");
  WriteProperties(W, *props, Ppi, hasGraphic);
  W.EndRecord();
  if (hasGraphic) WriteStreamGraphic(W, *graphic);
}

void TGridDataFeatures::WriteStreamGraphic(TPropertyWriter& W, const TBaseCellGraphic& Graphic) {
  // The changes made for the stream go into this copy, so that the cell's graphic stays as it is.
  TBaseCellGraphic record;
  record.Assign(&Graphic);
  record.SetCellText(Graphic.CellText());
  const TCellType type = Graphic.CellType();
  if (const auto* full = dynamic_cast<const TCellGraphic*>(&Graphic); full && !full->CellComment().empty()) {
    record.SetCellText(full->CellComment());
    // The record has no entry for a comment, so the comment has taken the place of the text. These
    // three kinds keep their CellIndex and carry the comment's colour in CellAngle.
    if (type == ctImageList || type == ctImages || type == ctPicture) {
      record.SetCellAngle(std::int32_t(full->CommentColor()));
    } else if (type != ctBitmap && type != ctIcon && type != ctRadio && type != ctFilePicture &&
               type != ctBitButton && type != ctInterface) {
      // Kinds with a follow-up record of their own keep their kind (the comment then travels
      // only in the text); the others become a comment graphic.
      record.SetCellType(ctComment);
      // A comment graphic carries its colour in the index, and ReadStreamCellExtras takes it from
      // there.
      record.SetCellIndex(std::int32_t(full->CommentColor()));
    }
  }
  W.BeginRecord("TGridGraphicIO");
  WriteGraphic(W, record);
  W.EndRecord();
  // ReadGraphicObject reads one record for each of these kinds without a flag to tell it whether
  // there is one. So the record is written even when the graphic has no object; were it left out,
  // the reader would take the next cell's record in its place.
  switch (type) {
    case ctBitmap:
    case ctBitButton:
    case ctInterface: {
      W.BeginRecord("TGridBMPIO");
      // The painting interface of a ctInterface cell is no bitmap: its record stays empty.
      if (type != ctInterface)
        if (auto* bmp = dynamic_cast<TBitmap*>(SlotObject<TGraphic>(Graphic.CellData)); bmp && !bmp->Empty())
          W.WriteBinary("Bitmap.Data", PackBitmapData(bmp->SaveToBytes()));
      W.EndRecord();
      break;
    }
    case ctIcon: {
      W.BeginRecord("TGridIconIO");
      if (TGraphic* icon = SlotObject<TGraphic>(Graphic.CellIcon); icon && !icon->Empty())
        W.WriteBinary("Icon.Data", icon->SaveToBytes());
      W.EndRecord();
      break;
    }
    case ctRadio:
    case ctImages: {
      W.BeginRecord("TGridSLIO");
      std::vector<std::string> items;
      // A radio cell stores one string per item, an image index cell a single comma text such as
      // "1,4,2". Both use the same entry, and the kind of the graphic tells the reader which form
      // it is.
      if (type == ctRadio) {
        if (TStrings* list = SlotObject<TStrings>(Graphic.CellData))
          for (int i = 0; i < list->Count(); ++i) items.push_back(list->Strings(i));
      } else if (TIntList* list = SlotObject<TIntList>(Graphic.CellData)) {
        items.push_back(list->GetCommaText());
      }
      if (!items.empty()) W.WriteStringList("Strings.Strings", items);
      W.EndRecord();
      break;
    }
    case ctPicture: {
      W.BeginRecord("TGridPicIO");
      if (TPicture* pic = SlotObject<TPicture>(Graphic.CellData); pic && !pic->Empty())
        W.WriteBinary("Picture.Data", PictureData(*pic));
      W.EndRecord();
      break;
    }
    case ctFilePicture: {
      W.BeginRecord("TGridFilePicIO");
      if (TFilePicture* fp = SlotObject<TFilePicture>(Graphic.CellData); fp && !fp->Filename().empty())
        W.WriteText("Picture.Filename", fp->Filename());
      W.EndRecord();
      break;
    }
    default:
      break;
  }
}

// --- reading

void TGridDataFeatures::LoadCellsFromStream(const TPoint& Point, TStream& Stream) {
  // Only this form can reshape the grid, which it clears and resizes when the header says
  // FullGrid, and it takes the block's columns as real columns. The other form fits the block into
  // the shown columns of the grid as it stands.
  LoadCellBlock(Stream, Point.X, Point.Y, true);
}

void TGridDataFeatures::LoadCellsFromStream(TStream& Stream, int ACol, int ARow) {
  LoadCellBlock(Stream, ACol, ARow, false);
}

namespace {
// Applies the first Count items of a comma-separated list of sizes (item I to index I); a list
// longer than the grid is not read past its last used item.
void ApplySizes(const std::string& List, int Count, const std::function<void(int, int)>& Apply) {
  std::size_t pos = 0;
  // With a Count of 2 the list "64,80,40" applies 64 to index 0 and 80 to index 1, and the 40 is
  // not parsed. A list with fewer items than Count leaves the remaining sizes alone.
  for (int i = 0; i < Count && pos <= List.size(); ++i) {
    const std::size_t comma = List.find(',', pos);
    const std::string item = List.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
    Apply(i, StrToInt(item));
    if (comma == std::string::npos) break;
    pos = comma + 1;
  }
}
}  // namespace

void TGridDataFeatures::ApplyFullGridHeader(const TCellStreamHeader& H) {
  TQvStringGrid& g = g_;
  // The header's size is outside input like a pasted one: checked before the grid changes.
  CheckLoadSize(H.ColCount, H.RowCount);
  BringEveryRowBack();
  ClearGrid();
  // A count below 1 is raised to 1. The counts are set before the sizes because ApplySizes below
  // runs up to the grid's new counts.
  g.SetRowCount(std::max(H.RowCount, 1));
  g.SetColCount(std::max(H.ColCount, 1));
  ApplySizes(H.ColWidths, g.ColCount(), [&](int I, int W) { g.SetColWidths(I, W); });
  ApplySizes(H.RowHeights, g.RowCount(), [&](int I, int Ht) { g.SetRowHeights(I, Ht); });
}

void TGridDataFeatures::BringEveryRowBack() {
  if (g_.HasNodes()) ExpandAllNodes();
  // The conditions are copied before RemoveAllFilters and set again after it. When
  // levelConditions_ has entries, its first one is used and no snapshot is taken.
  const std::vector<TConditionCopy> conditions =
      levelConditions_.empty() ? SnapshotConditions() : levelConditions_.front();
  RemoveAllFilters();
  RestoreConditions(conditions);
  UnhideHiddenRowRuns();
}

void TGridDataFeatures::LoadCellBlock(TStream& Stream, int ACol, int ARow, bool WholeGrid) {
  TQvStringGrid& g = g_;
  const TCellStreamHeader h = ReadCellStreamHeader(Stream, false);
  const bool full = h.FullGrid && WholeGrid;
  if (full) ApplyFullGridHeader(h);
  const int ppi = GridPixelsPerInch(g);
  const bool always = g.Navigation()->AllowClipboardAlways();
  TPropertyReader reader(Stream);
  bool first = true;
  int originCol = 0, originRow = 0, lastRow = -1, lastProgress = -1;
  // Each round reads one cell: its own record and then, when HasProp is set, the records that
  // ReadStreamCellExtras takes. Fewer than two bytes left end the load.
  while (reader.Remaining() >= 2) {
    const TPropRecord cell = reader.ReadRecord();
    std::int64_t col = 0, row = 0;
    std::string text;
    bool hasProp = false;
    for (const TPropEntry& e : cell.Entries) {
      if (e.Name == "Col") col = IntValue(e.Value);
      else if (e.Name == "Row") row = IntValue(e.Value);
      else if (e.Name == "Cell") text = TextValue(e.Value);
      else if (e.Name == "HasProp") hasProp = BoolValue(e.Value);
      else RaisePropertyNotFound(cell.Name, e.Name);
    }
    // The first cell fixes the block's origin. A block saved from column 2, row 5 and loaded at
    // column 4, row 1 puts its cell of column 3, row 6 at column 3 - 2 + 4 = 5 and row 6 - 5 + 1 =
    // 2. A full grid keeps the origin 0, so its cells are shifted only by ACol and ARow.
    if (first && !full) {
      originCol = int(col);
      originRow = int(row);
    }
    first = false;
    // Worked out in 64 bits, so that large numbers from the stream cannot overflow before the
    // range test.
    const std::int64_t tr = row - originRow + ARow;
    std::int64_t tc = col - originCol + ACol;
    // A dropped block lands on displayed columns, as it shows where it is dropped: a hidden column
    // takes none of it. A grid's own stream names its real columns.
    const std::int64_t columns = WholeGrid ? g.GetAllColCount() : g.ColCount();
    bool inside = tc >= 0 && tr >= 0 && tc < columns && tr < g.RowCount();
    // The range test above uses the display number; from here on tc is a real column, for the edit
    // test as well as for the loading.
    if (inside && !WholeGrid) tc = g.DisplToRealCol(int(tc));
    // A pasted or dropped block writes only the cells a paste of text may write.
    if (inside && !WholeGrid && !always && !IsCellEditableForPaste(int(tc), int(tr))) inside = false;
    if (inside) g.DoLoadCell(int(tc), int(tr), CellTextFromStream(text));
    if (tr != lastRow && g.OnFileProgress) {
      lastRow = int(tr);
      const int progress = int(std::lround(double(tr) / std::max(1, g.RowCount()) * 100));
      if (progress != lastProgress) g.OnFileProgress(&g, std::int16_t(lastProgress = progress));
    }
    // The cell's further records have to be read even when it falls outside the grid, or the next
    // round would take one of them for a cell. A column of -1 has them read and dropped.
    if (hasProp) ReadStreamCellExtras(reader, inside ? int(tc) : -1, int(tr), ppi);
  }
}

void TGridDataFeatures::ReadStreamCellExtras(TPropertyReader& Reader, int ACol, int ARow, int Ppi) {
  TQvStringGrid& g = g_;
  const TPropRecord propRec = Reader.ReadRecord();
  // Outside the grid the records are read into a scratch object and dropped.
  TCellProperties scratch(&g, 0, 0);
  TCellProperties* target = ACol >= 0 ? g.GetCellProperties(ACol, ARow) : nullptr;
  TCellProperties& props = target ? *target : scratch;
  TObject* keepGraphic = props.Graphic;
  const bool hasGraphic = ReadProperties(propRec, g, props, Ppi);
  props.Graphic = keepGraphic;
  props.OwnerCol = ACol;
  props.OwnerRow = ARow;
  if (!hasGraphic) return;
  TBaseCellGraphic record;
  ReadGraphic(Reader.ReadRecord(), record);
  // type keeps the kind as it came from the stream, since the graphic's own kind may change below.
  const TCellType type = record.CellType();
  std::unique_ptr<TCellGraphic> graphic = std::make_unique<TCellGraphic>();
  graphic->Assign(&record);
  // The flag from the stream speaks of the object in the saved cell, which did not come along. It
  // starts cleared here, and ReadGraphicObject may set it for an object that it makes.
  graphic->SetCellCreated(false);
  // Undoes the packing in WriteStreamGraphic: the text becomes the comment again, and its colour
  // comes from the index for a comment graphic but from the angle for the three kinds in the next
  // branch.
  if (type == ctComment) {
    graphic->SetCellType(ctNone);
    graphic->SetCellComment(record.CellText());
    graphic->SetCommentColor(TColor(record.CellIndex()));
    graphic->SetCellText(std::string());
  } else if ((type == ctImageList || type == ctImages || type == ctPicture) && !record.CellText().empty()) {
    graphic->SetCellComment(record.CellText());
    graphic->SetCommentColor(TColor(record.CellAngle()));
    graphic->SetCellText(std::string());
  }
  // Comes before the return for a missing target, because the object's record has to leave the
  // stream in either case.
  ReadGraphicObject(Reader, *graphic, ACol, ARow);
  if (!target) return;
  // Asked before NewCellGraphic gives the cell another graphic, as the old answer could not be had
  // afterwards.
  const bool wasNode = IsNodeCell(ACol, ARow);
  TCellGraphic* placed = g.NewCellGraphic(ACol, ARow);
  if (!placed) return;
  placed->Assign(graphic.get());
  placed->CellData = graphic->CellData;
  placed->CellIcon = graphic->CellIcon;
  placed->SetCellCreated(graphic->CellCreated());
  // The objects have passed to the placed graphic. Emptying the temporary's slots and its flag
  // keeps its destruction away from objects that the grid's cell now uses.
  graphic->CellData = {};
  graphic->CellIcon = {};
  graphic->SetCellCreated(false);
  if (type == ctScrollbar && placed->CellBoolean()) g.SizeRowToCell(ACol, ARow);
  NoteLoadedNode(wasNode, ACol, ARow);
}

bool TGridDataFeatures::IsNodeCell(int ACol, int ARow) const {
  return ACol == g_.CellNode()->NodeColumn() && NodeGraphic(ARow) != nullptr;
}

void TGridDataFeatures::NoteLoadedNode(bool WasNode, int ACol, int ARow) {
  const bool isNode = IsNodeCell(ACol, ARow);
  // The rows folded into a node stay where the node was contracted: one that arrives holds none,
  // so it arrives open.
  if (isNode && NodeGraphic(ARow)->CellBoolean()) {
    NodeGraphic(ARow)->SetCellBoolean(false);
    SetRowMergesCollapsed(ARow, false);
  }
  // A node loaded over an ordinary cell adds 1, an ordinary graphic over a node takes 1 off, and a
  // node over a node changes nothing. The count does not go below 0.
  nodeCount_ = std::max(0, nodeCount_ + int(isNode) - int(WasNode));
  if (isNode != WasNode) g_.Invalidate();
}

// The follow-up record of the graphic's kind gives the graphic an object of its own.
void TGridDataFeatures::ReadGraphicObject(TPropertyReader& Reader, TCellGraphic& Graphic, int ACol, int ARow) {
  const TCellType type = Graphic.CellType();
  switch (type) {
    case ctBitmap:
    case ctBitButton:
    case ctInterface: {
      const std::string data = DataEntry(Reader.ReadRecord(), "Bitmap.Data");
      // The record of a ctInterface cell has been read by now and is dropped. Empty data leaves
      // the cell without an object and its created flag off.
      if (type == ctInterface || data.empty()) break;
      auto bmp = std::make_unique<TBitmap>();
      bmp->LoadFromBytes(UnpackBitmapData(data));
      // The pointer goes in as a TGraphic, the type that WriteStreamGraphic fetches it as. The
      // unique_ptr lets go only after the loading has succeeded, so a load that throws frees the
      // bitmap.
      Graphic.CellData = static_cast<TGraphic*>(bmp.release());
      Graphic.SetCellCreated(true);
      break;
    }
    case ctIcon: {
      const std::string data = DataEntry(Reader.ReadRecord(), "Icon.Data");
      if (data.empty()) break;
      auto icon = std::make_unique<TIcon>();
      icon->LoadFromBytes(Bytes(data));
      Graphic.CellIcon = static_cast<TGraphic*>(icon.release());
      Graphic.SetCellCreated(true);
      break;
    }
    case ctRadio:
    case ctImages: {
      const TPropRecord r = Reader.ReadRecord();
      std::vector<std::string> items;
      for (const TPropEntry& e : r.Entries) {
        if (e.Name != "Strings.Strings") RaisePropertyNotFound(r.Name, e.Name);
        if (e.Value.Tag != TPropTag::List) throw EReadError("Invalid property value");
        for (const TPropValue& item : e.Value.Items) items.push_back(TextValue(item));
      }
      if (type == ctRadio) {
        auto list = std::make_unique<TStringList>();
        for (const std::string& s : items) list->Add(s);
        // Stored as TStrings, since that is the type the slot is fetched as when the cell is
        // written.
        Graphic.CellData = static_cast<TStrings*>(list.release());
        Graphic.SetCellCreated(true);
      } else {
        auto list = std::make_unique<TIntList>(ACol, ARow);
        // The first string holds the whole comma text, and any after it are ignored; with none the
        // new list is left as it was made.
        if (!items.empty()) list->SetCommaText(items.front());
        Graphic.CellData = list.release();
      }
      break;
    }
    case ctPicture: {
      const std::string data = DataEntry(Reader.ReadRecord(), "Picture.Data");
      if (data.empty()) break;
      Graphic.CellData = PictureOfData(data).release();
      Graphic.SetCellCreated(true);
      break;
    }
    case ctFilePicture: {
      const TPropRecord r = Reader.ReadRecord();
      auto fp = std::make_unique<TFilePicture>();
      for (const TPropEntry& e : r.Entries) {
        if (e.Name != "Picture.Filename") RaisePropertyNotFound(r.Name, e.Name);
        fp->SetFilename(TextValue(e.Value));
      }
      // The file picture is made and attached even when the record held no file name.
      Graphic.CellData = fp.release();
      Graphic.SetCellCreated(true);
      break;
    }
    default:
      break;
  }
}
