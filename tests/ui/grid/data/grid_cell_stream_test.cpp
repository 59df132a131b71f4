// The grid cell stream and the text stream with the real data features: records byte for byte,
// number texts in the German locale, text tags, comments, every graphic kind, where blocks land,
// and the text stream's round trip between grids.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data_grid.h"
#include "tests/support/locale_fixture.h"
#include "platform/base/errors.h"
#include "platform/base/property_stream.h"
#include "platform/base/strings.h"
#include "platform/graphics/icon.h"
#include "platform/graphics/metafile.h"
#include "platform/graphics/picture.h"
#include "ui/core/file_picture.h"
#include "ui/core/int_list.h"
#include "ui/grid/cell_graphic.h"
#include "ui/grid/data/grid_cell_stream.h"
#include "ui/grid/grid_options.h"

namespace {

std::string Bytes(TMemoryStream& S) { return std::string(S.Bytes().begin(), S.Bytes().end()); }

std::vector<TPropRecord> Records(TMemoryStream& S) {
  S.SetPosition(0);
  TPropertyReader r(S);
  std::vector<TPropRecord> out;
  while (r.Remaining() >= 2) out.push_back(r.ReadRecord());
  return out;
}

// The stream holding the text, at its start.
TMemoryStream& Holding(TMemoryStream& S, const std::string& Text) {
  S.WriteBuffer(Text.data(), std::int64_t(Text.size()));
  S.SetPosition(0);
  return S;
}

TMemoryStream& Saved(TGridDataFeatures& D, TRect R, TMemoryStream& S) {
  D.SaveCellsToStream(R, S, false);
  S.SetPosition(0);
  return S;
}

}  // namespace

TEST(GridCellStream, EmptyCellsStillWriteOneRecordEach) {
  DataGrid grid(4, 3);
  grid.g().SetCells(1, 1, "");
  grid.g().SetCells(2, 1, "");
  TMemoryStream s;
  Saved(grid.data(), TRect{1, 1, 2, 1}, s);
  const std::vector<TPropRecord> recs = Records(s);
  ASSERT_EQ(recs.size(), 3u);
  EXPECT_EQ(recs[0].ClassName, "TGridPropIO");
  std::vector<std::string> names;
  for (const TPropEntry& e : recs[0].Entries) names.push_back(e.Name);
  EXPECT_EQ(names, (std::vector<std::string>{"ColCount", "RowCount", "ColWidths", "RowHeights", "FullGrid", "ID"}));
  const std::string widths = std::to_string(grid.g().ColWidths(1)) + "," + std::to_string(grid.g().ColWidths(2));
  EXPECT_EQ(recs[0].Find("ColWidths")->Value.Text, widths);
  // The last cell record, byte for byte: Col 2, Row 1, no Cell entry, HasProp False.
  const std::string bytes = Bytes(s);
  using namespace std::string_literals;
  const std::string cell = "TPF0\x0BTGridCellIO\x00\x03" "Col\x02\x02\x03Row\x02\x01\x07HasProp\x08\x00\x00"s;
  EXPECT_EQ(bytes.substr(bytes.size() - cell.size()), cell);
  // A block without columns has no widths to write: its header has no ColWidths entry.
  TMemoryStream none;
  Saved(grid.data(), TRect{2, 1, 1, 1}, none);
  EXPECT_EQ(Records(none)[0].Find("ColWidths"), nullptr);
  EXPECT_EQ(Records(none)[0].Find("ColCount")->Value.Int, 0);
}

TEST(GridCellStream, NumbersTravelWithPointDecimalsAndComeBackInTheLocale) {
  ScopedLocale german(GermanLocale());
  DataGrid grid(4, 4);
  struct Case {
    std::string text, stored;
  } cases[] = {{"1.234,5", "1234.5"}, {"-12,25", "-12.25"}, {"10.12.2020", "10.12.2020"}, {"1.23", "1.23"}, {"abc", "abc"}};
  for (const Case& c : cases) {
    grid.g().SetCells(1, 1, c.text);
    TMemoryStream s;
    Saved(grid.data(), TRect{1, 1, 1, 1}, s);
    EXPECT_EQ(Records(s)[1].Find("Cell")->Value.Text, c.stored) << c.text;
    s.SetPosition(0);
    grid.data().LoadCellsFromStream(TPoint{2, 2}, s);
    // A point-decimal text comes back with the locale's separator, whatever it was before.
    const std::string back = c.stored == "1234.5" ? "1234,5" : c.stored == "-12.25" ? "-12,25" : c.stored == "1.23" ? "1,23" : c.stored;
    EXPECT_EQ(grid.g().GetPlainCell(2, 2), back) << c.text;
  }
}

TEST(GridCellStream, TextTagsFollowTheUtf8Form) {
  DataGrid grid(3, 3);
  struct Case {
    std::string text;
    TPropTag tag;
  } cases[] = {{std::string(300, 'a'), TPropTag::LString}, {"Caf\xE9", TPropTag::Utf8String}, {"\xE9", TPropTag::WString}, {"x", TPropTag::String}};
  for (const Case& c : cases) {
    grid.g().SetCells(1, 1, c.text);
    TMemoryStream s;
    Saved(grid.data(), TRect{1, 1, 1, 1}, s);
    const std::vector<TPropRecord> recs = Records(s);
    const TPropEntry* cell = recs[1].Find("Cell");
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->Value.Tag, c.tag);
    s.SetPosition(0);
    grid.data().LoadCellsFromStream(TPoint{0, 0}, s);
    EXPECT_EQ(grid.g().GetPlainCell(0, 0), c.text);
  }
  grid.g().SetCells(1, 1, "");
  TMemoryStream s;
  Saved(grid.data(), TRect{1, 1, 1, 1}, s);
  EXPECT_EQ(Records(s)[1].Find("Cell"), nullptr);
}

TEST(GridCellStream, BlocksLandAtTheTargetAndOnlyAnExplicitLoadResizes) {
  DataGrid src(8, 6), dst(10, 5);
  src.g().SetCells(3, 5, "x");
  src.g().SetCells(4, 6, "y");
  TMemoryStream s;
  Saved(src.data(), TRect{3, 5, 4, 6}, s);
  dst.data().LoadCellsFromStream(TPoint{1, 1}, s);
  EXPECT_EQ(dst.g().GetPlainCell(1, 1), "x");
  EXPECT_EQ(dst.g().GetPlainCell(2, 2), "y");

  // A whole-grid stream: the explicit load clears, resizes and takes every width and height.
  src.g().SetColWidths(2, 77);
  src.g().SetRowHeights(7, 31);
  TMemoryStream full;
  Saved(src.data(), TRect{0, 0, 5, 7}, full);
  EXPECT_TRUE(ReadCellStreamHeader(full, true).FullGrid);
  dst.data().LoadCellsFromStream(TPoint{0, 0}, full);
  EXPECT_EQ(dst.g().ColCount(), 6);
  EXPECT_EQ(dst.g().RowCount(), 8);
  EXPECT_EQ(dst.g().ColWidths(2), 77);
  EXPECT_EQ(dst.g().RowHeights(7), 31);
  EXPECT_EQ(dst.g().GetPlainCell(3, 5), "x");
  EXPECT_EQ(dst.g().GetPlainCell(5, 0), "5,0");
  EXPECT_EQ(dst.g().GetPlainCell(1, 1), "r1");

  // Pasted or dropped, the same stream lands at the cell and keeps the grid as it is.
  DataGrid other(12, 9);
  other.g().SetOptions(other.g().Options() | goEditing);
  full.SetPosition(0);
  other.data().LoadCellsFromStream(full, 2, 3);
  EXPECT_EQ(other.g().RowCount(), 12);
  EXPECT_EQ(other.g().GetPlainCell(5, 8), "x");
  EXPECT_EQ(other.g().GetPlainCell(0, 0), "0,0");
}

TEST(GridCellStream, ABlockWithHiddenColumnsCarriesTheRealColumnsWidths) {
  // Six real columns 40..90 wide; column 2 (60) is hidden, so the grid shows five.
  DataGrid src(4, 6), dst(3, 3);
  for (int c = 0; c < 6; ++c) src.g().SetColWidths(c, 40 + 10 * c);
  src.g().HideColumn(2);
  ASSERT_EQ(src.g().ColCount(), 5);

  // The whole block of real columns: every real width in order, the hidden one in its place.
  TMemoryStream all;
  src.data().SaveCellsToStream(TRect{0, 0, 4, 3}, all, true);
  all.SetPosition(0);
  const TCellStreamHeader h = ReadCellStreamHeader(all, true);
  EXPECT_EQ(h.ColCount, 6);
  EXPECT_EQ(h.ColWidths, "40,50,60,70,80,90");
  EXPECT_FALSE(h.FullGrid);  // six columns against the five shown

  // A block of real columns 0..4 is as wide as the shown grid, so it loads as the whole grid:
  // the other grid gets the hidden column's cells and its width at real column 2.
  TMemoryStream full;
  src.data().SaveCellsToStream(TRect{0, 0, 3, 3}, full, true);
  full.SetPosition(0);
  ASSERT_TRUE(ReadCellStreamHeader(full, true).FullGrid);
  dst.data().LoadCellsFromStream(TPoint{0, 0}, full);
  ASSERT_EQ(dst.g().ColCount(), 5);
  for (int c = 0; c < 5; ++c) EXPECT_EQ(dst.g().ColWidths(c), 40 + 10 * c) << c;
  EXPECT_EQ(dst.g().GetPlainCell(2, 3), "2,3");
  EXPECT_EQ(dst.g().GetPlainCell(3, 3), "3,3");

  // Without hidden columns included, the block's columns are display columns and their widths.
  TMemoryStream shown;
  Saved(src.data(), TRect{1, 0, 3, 0}, shown);
  EXPECT_EQ(ReadCellStreamHeader(shown, true).ColWidths, "50,70,80");
}

// A whole grid loaded replaces every row the grid held, also those out of it at the time (taken
// out by a filter level, by HideRows, folded into a contracted node): none of them comes back
// among the loaded rows afterwards. The filter is off then, its conditions kept.
TEST(GridCellStream, AWholeGridLoadedReplacesTheRowsOutOfTheGridToo) {
  struct Case {
    const char* what;
    std::function<void(DataGrid&)> takeOut;  // takes r2 and r3 out of the grid
  };
  const std::vector<Case> cases = {
      {"filter level", [](DataGrid& G) { G.data().HideFilteredRows({2, 3}); }},
      {"two filter levels",
       [](DataGrid& G) {
         G.data().HideFilteredRows({2});
         G.data().HideFilteredRows({2});
       }},
      {"rows hidden", [](DataGrid& G) { G.data().HideRows(2, 3); }},
      {"contracted node", [](DataGrid& G) {
         G.data().AddNode(1, 3);
         G.data().ContractNode(1);
       }},
  };
  for (const TGridFilterType type : {ftHide, ftSuppress}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (type == ftHide ? "" : ", ftSuppress"));
      DataGrid src(4, 3), dst(8, 3);
      for (int r = 0; r < 4; ++r) src.g().SetCells(1, r, "new" + std::to_string(r));
      TMemoryStream full;
      Saved(src.data(), TRect{0, 0, 2, 3}, full);
      dst.g().FilterType = type;
      c.takeOut(dst);
      dst.data().LoadCellsFromStream(TPoint{0, 0}, full);
      const std::vector<std::string> loaded = {"new0", "new1", "new2", "new3"};
      EXPECT_EQ(dst.Names(), loaded);
      dst.data().SetFilterActive(false);
      dst.data().UnhideHiddenRowRuns();
      EXPECT_EQ(dst.Names(), loaded);
      EXPECT_EQ(dst.data().GetHiddenRowCount(), 0);
      for (int r = 0; r < 4; ++r) EXPECT_GT(dst.g().RowHeights(r), 0) << r;
    }
  }
}

TEST(GridCellStream, RowsAboveSixteenBitsDoNotWrap) {
  DataGrid grid(70000, 2);
  grid.g().SetCells(0, 65540, "far");
  TMemoryStream s;
  Saved(grid.data(), TRect{0, 65540, 0, 65540}, s);
  EXPECT_EQ(Records(s)[1].Find("Row")->Value.Int, 65540);
  s.SetPosition(0);
  grid.data().LoadCellsFromStream(TPoint{1, 65541}, s);
  EXPECT_EQ(grid.g().GetPlainCell(1, 65541), "far");
  EXPECT_EQ(grid.g().GetPlainCell(1, 5), "r5");
}

namespace {
// A whole-grid header written by hand: the size and the size lists are the stream's word.
TMemoryStream& FullGridHeader(TMemoryStream& S, int Cols, int Rows, const std::string& Widths) {
  TPropertyWriter w(S);
  w.BeginRecord("TGridPropIO");
  w.WriteInteger("ColCount", Cols);
  w.WriteInteger("RowCount", Rows);
  w.WriteText("ColWidths", Widths);
  w.WriteText("RowHeights", "17,18");
  w.WriteBoolean("FullGrid", true);
  w.WriteInteger("ID", 0);
  w.EndRecord();
  S.SetPosition(0);
  return S;
}
}  // namespace

TEST(GridCellStream, AnExplicitLoadChecksTheHeadersSizeAndReadsOnlyTheSizesItUses) {
  std::string manyWidths;
  for (int i = 0; i < 400000; ++i) manyWidths += "33,";
  DataGrid grid(6, 4);
  // Too large a grid is refused before anything changes.
  TMemoryStream huge;
  EXPECT_THROW(grid.data().LoadCellsFromStream(TPoint{0, 0}, FullGridHeader(huge, 400000, 400000, manyWidths)),
               EQvGridError);
  EXPECT_EQ(grid.g().ColCount(), 4);
  EXPECT_EQ(grid.g().RowCount(), 6);
  EXPECT_EQ(grid.g().GetPlainCell(1, 1), "r1");
  // A small grid with a long width list takes the widths of its own columns.
  TMemoryStream small;
  grid.data().LoadCellsFromStream(TPoint{0, 0}, FullGridHeader(small, 3, 2, manyWidths));
  EXPECT_EQ(grid.g().ColCount(), 3);
  EXPECT_EQ(grid.g().RowCount(), 2);
  EXPECT_EQ(grid.g().ColWidths(2), 33);
  EXPECT_EQ(grid.g().RowHeights(1), 18);
}

TEST(GridCellStream, PropertiesReadOverTheTargetsOwn) {
  DataGrid src(4, 4), dst(4, 4);
  TCellProperties* p = src.g().CreateCellProperties(1, 1);
  p->SetBrushColor(clSkyBlue);
  p->FontColor = TColor(0x123456);
  p->FontStyle = fsBold | fsStrikeOut;
  p->FontSize = -16;
  p->ReadOnly = true;
  p->Alignment = taCenter;
  p->Editor = edMaskEditBtn;
  p->FontName.clear();
  TCellProperties* target = dst.g().CreateCellProperties(2, 2);
  target->FontName = "Target Font";
  TMemoryStream s;
  Saved(src.data(), TRect{1, 1, 1, 1}, s);
  const TPropRecord props = Records(s)[2];
  EXPECT_EQ(props.Find("CellProperties.BrushColor")->Value.Text, "clSkyBlue");
  EXPECT_EQ(props.Find("CellProperties.FontColor")->Value.Int, 0x123456);
  EXPECT_EQ(props.Find("CellProperties.FontSize")->Value.Int, 12);
  EXPECT_EQ(props.Find("CellProperties.FontName"), nullptr);
  dst.g().Navigation()->SetAllowClipboardAlways(true);
  s.SetPosition(0);
  dst.data().LoadCellsFromStream(s, 2, 2);
  const TCellProperties* q = dst.g().GetExistingCellProperties(2, 2);
  ASSERT_TRUE(q);
  EXPECT_EQ(q->BrushColor(), clSkyBlue);
  EXPECT_EQ(q->FontColor, TColor(0x123456));
  EXPECT_EQ(q->FontStyle, unsigned(fsBold | fsStrikeOut));
  EXPECT_EQ(q->FontSize, -16);
  EXPECT_TRUE(q->ReadOnly);
  EXPECT_EQ(q->Alignment, taCenter);
  EXPECT_EQ(q->Editor, edMaskEditBtn);
  EXPECT_EQ(q->FontName, "Target Font");
  EXPECT_EQ(q->OwnerCol, 2);
  EXPECT_EQ(q->OwnerRow, 2);
}

TEST(GridCellStream, CommentsTravelInTheGraphicText) {
  DataGrid src(4, 4), dst(4, 4);
  TCellGraphic* none = src.g().NewCellGraphic(1, 1);
  none->SetCellComment("note");
  none->SetCommentColor(clRed);
  TCellGraphic* pic = src.g().NewCellGraphic(2, 1);
  pic->SetCellType(ctPicture);
  pic->SetCellComment("pic note");
  pic->SetCommentColor(clBlue);
  TMemoryStream s;
  Saved(src.data(), TRect{1, 1, 2, 1}, s);
  const std::vector<TPropRecord> recs = Records(s);
  EXPECT_EQ(recs[3].Find("CellGraphic.CellType")->Value.Text, "ctComment");
  EXPECT_EQ(recs[3].Find("CellGraphic.CellText")->Value.Text, "note");
  dst.g().Navigation()->SetAllowClipboardAlways(true);
  s.SetPosition(0);
  dst.data().LoadCellsFromStream(s, 1, 1);
  auto* back = dynamic_cast<TCellGraphic*>(dst.g().GetCellGraphic(1, 1));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->CellType(), ctNone);
  EXPECT_EQ(back->CellComment(), "note");
  EXPECT_EQ(back->CommentColor(), clRed);
  EXPECT_EQ(back->CellText(), "");
  auto* backPic = dynamic_cast<TCellGraphic*>(dst.g().GetCellGraphic(2, 1));
  ASSERT_TRUE(backPic);
  EXPECT_EQ(backPic->CellType(), ctPicture);
  EXPECT_EQ(backPic->CellComment(), "pic note");
  EXPECT_EQ(backPic->CommentColor(), clBlue);
}

TEST(GridCellStream, EveryGraphicKindRoundTrips) {
  DataGrid src(3, int(kCellTypeCount) + 1), dst(3, int(kCellTypeCount) + 1);
  TBitmap bmp(3, 2);
  bmp.ScanLine(1)[2] = 0x00FF8040;
  TStringList radio;
  radio.Add("one");
  radio.Add("two");
  TIntList images(0, 0);
  images.Add(4);
  images.Add(7);
  TPicture picture;
  picture.SetGraphic(&bmp);
  TFilePicture filePicture;
  filePicture.SetFilename("/nonexistent/picture.jpg");
  TIcon icon;
  icon.AssignBitmap(bmp);
  for (int t = 0; t < kCellTypeCount; ++t) {
    TCellGraphic* g = src.g().NewCellGraphic(t, 1);
    g->SetCellType(TCellType(t));
    g->SetCellIndex(t);
    g->SetCellValue(t + 0.25);
    g->SetCellHAlign(haAfterText);
    g->SetCellVAlign(vaFull);
    g->SetCellBoolean(true);
    g->SetCellAngle(t == ctImageList || t == ctImages || t == ctPicture ? 0 : 45);
    switch (TCellType(t)) {
      case ctBitmap:
      case ctBitButton: g->CellData = static_cast<TGraphic*>(&bmp); break;
      case ctIcon: g->CellIcon = static_cast<TGraphic*>(&icon); break;
      case ctRadio: g->CellData = static_cast<TStrings*>(&radio); break;
      case ctPicture: g->CellData = &picture; break;
      case ctFilePicture: g->CellData = &filePicture; break;
      case ctImages: g->CellData = &images; break;
      default: break;
    }
  }
  TMemoryStream s;
  Saved(src.data(), TRect{0, 1, kCellTypeCount - 1, 1}, s);
  // The source's objects belong to this test: the cells let go of them before they go.
  for (int t = 0; t < kCellTypeCount; ++t) {
    auto* g = dynamic_cast<TCellGraphic*>(src.g().GetCellGraphic(t, 1));
    g->CellData = {};
    g->CellIcon = {};
  }
  dst.g().Navigation()->SetAllowClipboardAlways(true);
  s.SetPosition(0);
  dst.data().LoadCellsFromStream(s, 0, 1);
  for (int t = 0; t < kCellTypeCount; ++t) {
    auto* g = dynamic_cast<TCellGraphic*>(dst.g().GetCellGraphic(t, 1));
    if (t == ctEmpty) {
      EXPECT_FALSE(g);  // an empty graphic is not written
      continue;
    }
    ASSERT_TRUE(g) << t;
    // A comment graphic comes back as a plain one holding the comment.
    EXPECT_EQ(g->CellType(), t == ctComment ? ctNone : TCellType(t)) << t;
    EXPECT_EQ(g->CellIndex(), t) << t;
    EXPECT_EQ(g->CellValue(), t + 0.25) << t;
    EXPECT_EQ(g->CellHAlign(), haAfterText) << t;
    EXPECT_EQ(g->CellVAlign(), vaFull) << t;
    EXPECT_TRUE(g->CellBoolean()) << t;
  }
  auto graphicAt = [&](TCellType t) { return dynamic_cast<TCellGraphic*>(dst.g().GetCellGraphic(t, 1)); };
  for (TCellType t : {ctBitmap, ctBitButton}) {
    auto* b = dynamic_cast<TBitmap*>(SlotObject<TGraphic>(graphicAt(t)->CellData));
    ASSERT_TRUE(b) << t;
    EXPECT_EQ(b->Width(), 3);
    EXPECT_EQ(b->ScanLine(1)[2] & 0xFFFFFF, 0xFF8040u);
    EXPECT_TRUE(graphicAt(t)->CellCreated());
  }
  ASSERT_TRUE(SlotObject<TGraphic>(graphicAt(ctIcon)->CellIcon));
  EXPECT_EQ(SlotObject<TGraphic>(graphicAt(ctIcon)->CellIcon)->Width(), 3);
  TStrings* items = SlotObject<TStrings>(graphicAt(ctRadio)->CellData);
  ASSERT_TRUE(items);
  EXPECT_EQ(items->CommaText(), "one,two");
  ASSERT_TRUE(SlotObject<TIntList>(graphicAt(ctImages)->CellData));
  EXPECT_EQ(SlotObject<TIntList>(graphicAt(ctImages)->CellData)->GetCommaText(), "4,7");
  ASSERT_TRUE(SlotObject<TPicture>(graphicAt(ctPicture)->CellData));
  EXPECT_EQ(SlotObject<TPicture>(graphicAt(ctPicture)->CellData)->Width(), 3);
  ASSERT_TRUE(SlotObject<TFilePicture>(graphicAt(ctFilePicture)->CellData));
  EXPECT_EQ(SlotObject<TFilePicture>(graphicAt(ctFilePicture)->CellData)->Filename(), "/nonexistent/picture.jpg");
}

TEST(GridCellStream, APictureNamesItsGraphicsClassAndWritesThatGraphicsOwnData) {
  TBitmap bmp(4, 3);
  bmp.ScanLine(0)[0] = 0x0000FF00;
  TIcon icon;
  icon.AssignBitmap(bmp);
  TMetafile metafile;
  {
    TMetafileCanvas canvas(metafile, 12, 7);
    canvas.FillRect(TRect{0, 0, 12, 7});
  }
  struct Case {
    TGraphic* graphic;
    std::string name;
    bool sized;  // the graphic's file follows a 4-byte size
    std::string magic;
  } cases[] = {{&bmp, "TBitmap", true, "BM"},
               {&icon, "TIcon", false, std::string("\0\0\x01\0", 4)},
               {&metafile, "TMetafile", true, "QVMF"}};
  for (const Case& c : cases) {
    DataGrid src(3, 3), dst(3, 3);
    TPicture picture;
    picture.SetGraphic(c.graphic);
    TCellGraphic* g = src.g().NewCellGraphic(1, 1);
    g->SetCellType(ctPicture);
    g->CellData = &picture;
    TMemoryStream s;
    Saved(src.data(), TRect{1, 1, 1, 1}, s);
    g->CellData = {};
    const std::string data = Records(s)[4].Find("Picture.Data")->Value.Text;
    EXPECT_EQ(data.substr(0, 1 + c.name.size()), char(c.name.size()) + c.name) << c.name;
    // The graphic's data: its file (an icon file starts with 0, 0, 1, 0), after its size for
    // the sized kinds.
    std::string file = data.substr(1 + c.name.size());
    if (c.sized) {
      ASSERT_GE(file.size(), 4u) << c.name;
      const std::uint32_t size = std::uint8_t(file[0]) | std::uint8_t(file[1]) << 8 | std::uint8_t(file[2]) << 16 |
                                 std::uint32_t(std::uint8_t(file[3])) << 24;
      file.erase(0, 4);
      EXPECT_EQ(size, file.size()) << c.name;
    }
    EXPECT_EQ(file.substr(0, c.magic.size()), c.magic) << c.name;
    dst.g().Navigation()->SetAllowClipboardAlways(true);
    s.SetPosition(0);
    dst.data().LoadCellsFromStream(s, 1, 1);
    auto* back = SlotObject<TPicture>(dynamic_cast<TCellGraphic*>(dst.g().GetCellGraphic(1, 1))->CellData);
    ASSERT_TRUE(back && back->Graphic()) << c.name;
    EXPECT_EQ(typeid(*back->Graphic()), typeid(*c.graphic)) << c.name;
    EXPECT_EQ(back->Width(), c.graphic->Width()) << c.name;
  }
}

TEST(GridCellStream, ProgressIsReportedPerRowWrittenAndRead) {
  DataGrid grid(10, 4);
  std::vector<int> progress;
  grid.g().OnFileProgress = [&](TObject*, std::int16_t P) { progress.push_back(P); };
  TMemoryStream one, two;
  grid.data().SaveCellsToStream(TRect{0, 3, 3, 3}, one, false);
  EXPECT_EQ(progress, (std::vector<int>{100}));
  progress.clear();
  grid.data().SaveCellsToStream(TRect{0, 3, 3, 4}, two, false);
  EXPECT_EQ(progress, (std::vector<int>{50, 100}));
  // Read, the value is the target row's share of the grid's rows.
  progress.clear();
  two.SetPosition(0);
  grid.data().LoadCellsFromStream(TPoint{0, 5}, two);
  EXPECT_EQ(progress, (std::vector<int>{50, 60}));
  grid.g().OnFileProgress = nullptr;
}

TEST(GridCellStream, DamagedStreamsStopWithTheStreamErrors) {
  DataGrid src(4, 4), dst(4, 4);
  TMemoryStream s;
  Saved(src.data(), TRect{1, 1, 2, 2}, s);
  std::string bytes = Bytes(s);
  // An unknown property name in the second cell record.
  const std::size_t at = bytes.find("HasProp", bytes.find("TGridCellIO") + 40);
  bytes.replace(at, 7, "HasPrXp");
  TMemoryStream damaged;
  try {
    dst.data().LoadCellsFromStream(TPoint{0, 0}, Holding(damaged, bytes));
    FAIL();
  } catch (const EReadError& e) {
    EXPECT_NE(e.Message().find("Eigenschaft HasPrXp existiert nicht."), std::string::npos);
  }
  // The cell before the error stays.
  EXPECT_EQ(dst.g().GetPlainCell(0, 0), "r1");
  TMemoryStream wrong;
  EXPECT_THROW(dst.data().LoadCellsFromStream(TPoint{0, 0}, Holding(wrong, "XXXX")), EStreamError);
}

TEST(GridTextStream, CopyCellsFromTakesSizesWidthsAndEveryText) {
  DataGrid src(4, 3), dst(2, 2);
  src.g().SetColWidths(2, 99);
  src.g().SetCells(2, 3, std::string("a\r\nb\tc\x08\x01\x1B", 9) + std::string(1, '\0') + "d");
  src.g().SetCells(0, 1, "");
  dst.g().Multilinecells = true;
  dst.g().CopyCellsFrom(&src.g());
  EXPECT_EQ(dst.g().ColCount(), 3);
  EXPECT_EQ(dst.g().RowCount(), 4);
  EXPECT_EQ(dst.g().ColWidths(2), 99);
  EXPECT_EQ(dst.g().GetPlainCell(2, 3), src.g().GetPlainCell(2, 3));
  EXPECT_EQ(dst.g().GetPlainCell(1, 2), "r2");
  // The copy takes texts; cells empty in the source keep what they held.
  EXPECT_EQ(dst.g().GetPlainCell(0, 1), "0,1");

  // Assign copies the cells through the same stream.
  DataGrid third(2, 2);
  third.g().Assign(&src.g());
  EXPECT_EQ(third.g().GetPlainCell(1, 3), "r3");
}

TEST(GridTextStream, SizeLineCountsFromTheExchangeRangeAndAShortLineEndsTheLoad) {
  DataGrid grid(2, 2);
  grid.g().ExchangeFixedCells = false;
  grid.g().SetFixedCols(1);
  grid.g().SetFixedRows(1);
  const std::string text = "5,2\r\ncw 1,70\r\n0,0,top left\r\nno comma here\r\n1,1,never\r\n";
  TMemoryStream s;
  grid.data().LoadFromTextStream(Holding(s, text));
  EXPECT_EQ(grid.g().ColCount(), 6);
  EXPECT_EQ(grid.g().RowCount(), 3);
  EXPECT_EQ(grid.g().ColWidths(1), 70);
  EXPECT_EQ(grid.g().GetPlainCell(1, 1), "top left");
  EXPECT_EQ(s.Position(), std::int64_t(text.find("no comma")));
  EXPECT_EQ(grid.g().GetPlainCell(2, 2), "");

  // An empty size line is passed over: the grid keeps its size and the lines after it load.
  TMemoryStream ns;
  grid.data().LoadFromTextStream(Holding(ns, "\r\ncw 2,55\r\n1,0,after\r\n"));
  EXPECT_EQ(grid.g().ColCount(), 6);
  EXPECT_EQ(grid.g().ColWidths(2), 55);
  EXPECT_EQ(grid.g().GetPlainCell(2, 1), "after");

  TMemoryStream bad;
  EXPECT_THROW(grid.data().LoadFromTextStream(Holding(bad, "x,2\r\n")), EConvertError);
  TMemoryStream huge;
  EXPECT_THROW(grid.data().LoadFromTextStream(Holding(huge, "2000000000,2000000000\r\n")), EQvGridError);
}
