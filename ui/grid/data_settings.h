// The settings of the string grid's data features: sorting, the filter drop-down and filter row,
// grouping and nodes.
#pragma once

#include <memory>
#include <string>

#include "platform/base/persistent.h"
#include "platform/base/strings.h"
#include "platform/graphics/bitmap.h"
#include "ui/grid/settings_props.h"

// A forward declaration is enough, as this header only stores pointers to the grid; the calls on
// it are in the source file.
class TBaseGrid;

// The values count up from ssAutomatic at 0 to ssVarDate at 22, so a style inserted in the middle
// shifts the number of each one after it.
enum TSortStyle {
  ssAutomatic, ssAlphabetic, ssNumeric, ssDate, ssAlphaNoCase, ssAlphaCase, ssShortDateEU,
  ssShortDateUS, ssCustom, ssFinancial, ssAnsiAlphaCase, ssAnsiAlphaNoCase, ssRaw, ssHTML,
  ssImages, ssCheckBox, ssUnicode, ssDateTime, ssTime, ssAlphaNumeric, ssAlphaNumericNoCase,
  ssNatural, ssVarDate,
};
enum TSortDirection { sdAscending, sdDescending };
enum TSortBlankPosition { blFirst, blLast };
enum TIndexSortKey { ikShift, ikCtrl };

// Sort settings of one grid. The grid is referred to, not owned, and must still exist whenever a
// setter calls it; the four glyph bitmaps belong to this object.
class TSortSettings : public TPersistent {
public:
  explicit TSortSettings(TBaseGrid* AGrid);
  ~TSortSettings() override;
  void Assign(const TPersistent* Source) override;

  // The macro supplies a field named "f" plus the property name; StartFormat reads AutoFormat, for
  // instance, as fAutoFormat. Renaming a property therefore renames the field its methods use.
  QV_STORED(bool, AutoSortForGrouping, true)
  QV_STORED(bool, AutoColumnMerge, false)
  QV_STORED(TSortStyle, DefaultFormat, ssAutomatic)
  int Column() const { return fColumn; }
  // The number is stored without a check against the grid's columns, and a real change repaints
  // the sort row.
  void SetColumn(int Value);
  bool Show() const { return fShow; }
  void SetShow(bool Value);
  QV_STORED(bool, IndexShow, false)
  QV_STORED(TColor, IndexColor, clYellow)
  QV_STORED(TIndexSortKey, IndexSortKey, ikShift)
  QV_STORED(bool, Full, true)
  QV_STORED(bool, SingleColumn, false)
  QV_STORED(bool, IgnoreBlanks, false)
  QV_STORED(TSortBlankPosition, BlankPos, blFirst)
  QV_STORED(bool, AutoFormat, true)
  QV_STORED(TSortDirection, Direction, sdAscending)
  TBitmap& UpGlyph() { return *upGlyph_; }
  // The pixels go into the owned bitmap and the object behind UpGlyph() stays the same. Unlike
  // SetColumn and SetShow, the glyph setters ask for no repaint.
  void SetUpGlyph(const TBitmap& Value) { upGlyph_->Assign(Value); }
  TBitmap& DownGlyph() { return *downGlyph_; }
  void SetDownGlyph(const TBitmap& Value) { downGlyph_->Assign(Value); }
  QV_STORED(bool, IgnoreCase, false)
  TBitmap& IndexUpGlyph() { return *indexUpGlyph_; }
  void SetIndexUpGlyph(const TBitmap& Value) { indexUpGlyph_->Assign(Value); }
  TBitmap& IndexDownGlyph() { return *indexDownGlyph_; }
  void SetIndexDownGlyph(const TBitmap& Value) { indexDownGlyph_->Assign(Value); }
  QV_STORED(TSortDirection, InitSortDirection, sdAscending)
  QV_STORED(bool, FixedCols, false)
  QV_STORED(bool, NormalCellsOnly, false)
  // Must be below the grid's fixed row count ("Sort row should be smaller than number of
  // fixed rows" otherwise).
  int Row() const { return fRow; }
  void SetRow(int Value);
  QV_STORED(bool, UndoSort, false)
  QV_STORED(bool, SortOnVirtualCells, true)
  TColor HeaderColor() const { return fHeaderColor; }
  // Each of the four header colour setters hands its own field to SetHeader by reference, so
  // comparing, storing and repainting are written once.
  void SetHeaderColor(TColor Value) { SetHeader(fHeaderColor, Value); }
  TColor HeaderColorTo() const { return fHeaderColorTo; }
  void SetHeaderColorTo(TColor Value) { SetHeader(fHeaderColorTo, Value); }
  TColor HeaderMirrorColor() const { return fHeaderMirrorColor; }
  void SetHeaderMirrorColor(TColor Value) { SetHeader(fHeaderMirrorColor, Value); }
  TColor HeaderMirrorColorTo() const { return fHeaderMirrorColorTo; }
  void SetHeaderMirrorColorTo(TColor Value) { SetHeader(fHeaderMirrorColorTo, Value); }
  // The compare format a sort starts from.
  TSortStyle StartFormat() const;

private:
  // Field must be one of this object's header colours, since it is both compared and overwritten.
  void SetHeader(TColor& Field, TColor Value);
  // Not owned. The repainting setters accept null and just store the value; SetRow throws instead.
  TBaseGrid* grid_;
  int fColumn = -1;
  bool fShow = false;
  // The limit is tested only when SetRow runs; this initial 0 is not compared with the grid's
  // fixed rows.
  int fRow = 0;
  TColor fHeaderColor = clNone, fHeaderColorTo = clNone, fHeaderMirrorColor = clNone,
         fHeaderMirrorColorTo = clNone;
  // Created in the constructor and not replaced afterwards, which is why the accessors dereference
  // them without a null test.
  std::unique_ptr<TBitmap> upGlyph_, downGlyph_, indexUpGlyph_, indexDownGlyph_;
};

// The enumerations here are unscoped, so their values share the global namespace with names of the
// same prefix, such as the stream open mode fmOpenRead.
enum TFilterMethod { fmExpression, fmLiteral };

// Holds no grid pointer: whoever owns the settings learns of a new glyph through OnChange and has
// to react itself.
class TFilterDropDown : public TPersistent {
public:
  // PlacedInDesigner: the grid is being placed newly in a form designer.
  explicit TFilterDropDown(bool PlacedInDesigner = false);
  ~TFilterDropDown() override;
  void Assign(const TPersistent* Source) override;
  // May stay unset. SetGlyph and SetGlyphActive call it with this object as the sender.
  TNotifyEvent OnChange;

  QV_STORED(bool, AutoSize, false)
  QV_STORED(int, Height, 150)
  QV_STORED(int, Width, 150)
  QV_STORED(TColor, Color, clWindow)
  TFont& Font() { return *font_; }
  // Copies into the owned font and, unlike the glyph setters, does not raise OnChange.
  void SetFont(const TFont& Value) { font_->Assign(Value); }
  TBitmap& Glyph() { return *glyph_; }
  void SetGlyph(const TBitmap& Value);
  TBitmap& GlyphActive() { return *glyphActive_; }
  void SetGlyphActive(const TBitmap& Value);
  QV_STORED(bool, ColumnWidth, false)
  QV_STORED(std::string, TextChecked, "")
  QV_STORED(std::string, TextUnChecked, "")
  QV_STORED(bool, CaseSensitive, false)
  QV_STORED(bool, Sorted, true)
  QV_STORED(bool, IgnoreHTML, true)
  QV_STORED(TFilterMethod, Method, fmExpression)

private:
  std::unique_ptr<TFont> font_;
  std::unique_ptr<TBitmap> glyph_, glyphActive_;
};

enum TFilterDropDownColumns { fdNormal, fdAll };

// Settings of the filter row. Enabled is the one with side effects on cell contents: changing it
// empties the cells of that row.
class TFilterEdit : public TPersistent {
public:
  explicit TFilterEdit(TBaseGrid* AGrid);
  ~TFilterEdit() override;
  void Assign(const TPersistent* Source) override;

  bool Enabled() const { return fEnabled; }
  // Setting the current value again does nothing, so filter texts already typed survive it; a real
  // change clears them in either direction.
  void SetEnabled(bool Value);
  QV_NOTIFY_CHANGED(int, Row, 0)
  QV_NOTIFY_CHANGED(TColor, Color, clWhite)
  QV_NOTIFY_CHANGED(TFilterDropDownColumns, Columns, fdNormal)
  TStringList& TypeNames() { return *typeNames_; }
  // Replaces the whole list, the nine names added by the constructor included.
  void SetTypeNames(const TStrings& Value) { typeNames_->Assign(&Value); }
  QV_STORED(bool, CaseSensitive, true)
  QV_STORED(bool, AutoHotKey, false)

protected:
  // Asks for a repaint of the whole grid and leaves the filter texts alone; does nothing without a
  // grid.
  void Changed();

private:
  // Not owned and may be null; Changed and SetEnabled both test it.
  TBaseGrid* grid_;
  bool fEnabled = false;
  std::unique_ptr<TStringList> typeNames_;
};

// Plain values with no owned objects and no grid pointer, so a change made here does not reach the
// grid by itself.
class TGrouping : public TPersistent {
public:
  void Assign(const TPersistent* Source) override;
  QV_STORED(bool, MergeHeader, false)
  QV_STORED(bool, MergeSummary, false)
  QV_STORED(TColor, HeaderColor, clNone)
  QV_STORED(TColor, HeaderColorTo, clNone)
  QV_STORED(TColor, SummaryColor, clNone)
  QV_STORED(TColor, SummaryColorTo, clNone)
  QV_STORED(TColor, HeaderTextColor, clNone)
  QV_STORED(bool, Summary, false)
  QV_STORED(TColor, SummaryTextColor, clNone)
  QV_STORED(bool, HeaderUnderline, false)
  QV_STORED(bool, SummaryLine, false)
  QV_STORED(int, SummaryLineWidth, 2)
  QV_STORED(int, HeaderLineWidth, 2)
  QV_STORED(TColor, SummaryLineColor, clBlue)
  QV_STORED(TColor, HeaderLineColor, clBlue)
  QV_STORED(bool, ShowGroupCount, false)
  QV_STORED(std::string, GroupCountFormat, "")
  QV_STORED(bool, AutoSelectGroup, false)
  QV_STORED(bool, AutoCheckGroup, false)
};

enum TNodeType { cnFlat, cn3D, cnGlyph, cnLeaf, cnXP };

// Node settings of one grid, which is referred to and not owned. The expand and contract glyphs
// are owned bitmaps.
class TCellNode : public TPersistent {
public:
  explicit TCellNode(TBaseGrid* AGrid);
  ~TCellNode() override;
  void Assign(const TPersistent* Source) override;
  QV_STORED(TColor, Color, clSilver)
  QV_STORED(bool, ExpandOne, false)
  QV_NOTIFY_CHANGED(TNodeType, NodeType, cnXP)
  QV_STORED(TColor, NodeColor, clBlack)
  // Refused ("Cannot change node column when grid has nodes") while the grid has nodes.
  int NodeColumn() const { return fNodeColumn; }
  void SetNodeColumn(int Value);
  QV_NOTIFY_CHANGED(int, NodeIndent, 12)
  TBitmap& ExpandGlyph() { return *expandGlyph_; }
  // Overwrites the owned bitmap in place without calling Changed, so no repaint is requested.
  void SetExpandGlyph(const TBitmap& Value) { expandGlyph_->Assign(Value); }
  TBitmap& ContractGlyph() { return *contractGlyph_; }
  void SetContractGlyph(const TBitmap& Value) { contractGlyph_->Assign(Value); }
  QV_NOTIFY_CHANGED(bool, ShowTree, true)
  QV_NOTIFY_CHANGED(bool, ShowTreeFull, true)
  QV_NOTIFY_CHANGED(TColor, TreeColor, clGray)

protected:
  void Changed();

private:
  // Grouping moves the node column with its nodes while the grouped column is out, and back; a
  // column move takes it along with its nodes.
  friend class TGridDataFeatures;
  friend class TQvStringGrid;
  TBaseGrid* grid_;
  // The refusal while nodes exist lives in SetNodeColumn alone. The two friend classes can write
  // this field directly and must then keep it in step with the nodes they move.
  int fNodeColumn = 0;
  std::unique_ptr<TBitmap> expandGlyph_, contractGlyph_;
};
