// The string grid's settings for output to other media: HTML export and printing. Nothing here
// exports or prints; the grid keeps, copies and stores them, and its colour routine reads the
// print fonts.
#pragma once

#include <memory>
#include <string>

#include "platform/base/persistent.h"
#include "platform/base/strings.h"
#include "platform/graphics/graphics.h"
#include "ui/grid/settings_props.h"

// A name is enough for the reference and the unique_ptr below; code that uses the list itself must
// include its header.
class TIntList;

// Plain stored values plus one owned list of column widths. No change event is declared here, so
// code that needs to react to a new value must read it when it is used.
class THTMLSettings : public TPersistent {
public:
  THTMLSettings();
  // Declared here and defined in the source file, since TIntList is incomplete at this point; an
  // inline default would not compile.
  ~THTMLSettings() override;
  void Assign(const TPersistent* Source) override;
  // Gives the list itself, so edits take effect at once. There is no setter: the list is filled in
  // place.
  TIntList& ColWidths() { return *colWidths_; }

  QV_STORED(bool, AutoPreview, false)
  QV_STORED(int, BorderSize, 1)
  QV_STORED(int, CellSpacing, 0)
  QV_STORED(int, CellPadding, 0)
  QV_STORED(bool, ConvertSpecialChars, false)
  QV_STORED(bool, ExportImages, true)
  QV_STORED(std::string, FooterFile, "")
  QV_STORED(std::string, FooterText, "")
  QV_STORED(std::string, HeaderFile, "")
  QV_STORED(std::string, HeaderText, "")
  QV_STORED(std::string, ImageFolder, "images")
  QV_STORED(std::string, ImageBaseName, "img")
  QV_STORED(bool, NonBreakingText, false)
  QV_STORED(std::string, PrefixTag, "")
  QV_STORED(bool, SaveColor, true)
  QV_STORED(bool, SaveFonts, true)
  QV_STORED(std::string, SuffixTag, "")
  QV_STORED(std::string, Summary, "")
  QV_STORED(std::string, TableStyle, "")
  QV_STORED(int, Width, 100)
  QV_STORED(bool, XHTML, false)

private:
  // Made in the constructor and dereferenced untested by ColWidths(), so it must not be reset.
  std::unique_ptr<TIntList> colWidths_;
};

// Shared by Time, Date, PageNr and Title. Nothing here stops two of them from taking the same
// position.
enum TPrintPosition { ppNone, ppTopLeft, ppTopRight, ppTopCenter, ppBottomLeft, ppBottomRight, ppBottomCenter };
enum TPrintBorders {
  pbNoborder, pbSingle, pbDouble, pbVertical, pbHorizontal, pbAround, pbAroundVertical,
  pbAroundHorizontal, pbCustom,
};
enum TFitToPage { fpNever, fpGrow, fpShrink, fpAlways, fpCustom };
enum TPrinterOrientation { poPortrait, poLandscape };

// Owns four fonts and the title lines; everything else is a plain value. The setters of the owned
// objects copy content into them and never swap the pointer.
class TPrintSettings : public TPersistent {
public:
  TPrintSettings();
  ~TPrintSettings() override;
  // Copies from another TPrintSettings; any other source is ignored like in the rest of the
  // grid's settings.
  void Assign(const TPersistent* Source) override;

  QV_STORED(TPrintPosition, Time, ppNone)
  QV_STORED(TPrintPosition, Date, ppNone)
  QV_STORED(TPrintPosition, PageNr, ppNone)
  QV_STORED(std::string, PageNumSep, "/")
  QV_STORED(std::string, DateFormat, "dd/mm/yyyy")
  QV_STORED(TPrintPosition, Title, ppNone)
  TFont& Font() { return *font_; }
  // Null is ignored and leaves the old font. Otherwise the content is copied, so the caller keeps
  // its own font and may free it after the call.
  void SetFont(const TFont* Value) { if (Value) font_->Assign(*Value); }
  TFont& HeaderFont() { return *headerFont_; }
  void SetHeaderFont(const TFont* Value) { if (Value) headerFont_->Assign(*Value); }
  TFont& FooterFont() { return *footerFont_; }
  void SetFooterFont(const TFont* Value) { if (Value) footerFont_->Assign(*Value); }
  QV_STORED(TPrintBorders, Borders, pbSingle)
  QV_STORED(TPenStyle, BorderStyle, TPenStyle::psSolid)
  QV_STORED(std::string, TitleText, "")
  TStringList& TitleLines() { return *titleLines_; }
  // Takes a reference, so unlike the font setters it has no null case.
  void SetTitleLines(const TStrings& Value) { titleLines_->Assign(&Value); }
  // These values are stored independently of each other. FixedHeight and FixedWidth each have a
  // separate Use flag, so the flag can be switched off without losing the number.
  QV_STORED(bool, Centered, true)
  QV_STORED(bool, RepeatFixedRows, false)
  QV_STORED(bool, RepeatFixedCols, false)
  QV_STORED(int, FooterSize, 0)
  QV_STORED(int, HeaderSize, 0)
  QV_STORED(int, LeftSize, 0)
  QV_STORED(int, RightSize, 0)
  QV_STORED(int, ColumnSpacing, 0)
  QV_STORED(int, RowSpacing, 0)
  QV_STORED(int, TitleSpacing, 0)
  QV_STORED(TPrinterOrientation, Orientation, poPortrait)
  QV_STORED(std::string, PagePrefix, "")
  QV_STORED(std::string, PageSuffix, "")
  QV_STORED(int, FixedHeight, 0)
  QV_STORED(bool, UseFixedHeight, false)
  QV_STORED(int, FixedWidth, 0)
  QV_STORED(bool, UseFixedWidth, false)
  QV_STORED(TFitToPage, FitToPage, fpNever)
  QV_STORED(bool, NoAutoSize, false)
  QV_STORED(bool, PrintGraphics, false)
  QV_STORED(std::string, JobName, "")
  QV_STORED(bool, NoAutoSizeRow, false)
  QV_STORED(int, PageNumberOffset, 0)
  QV_STORED(int, MaxPagesOffset, 0)
  TFont& FixedFont() { return *fixedFont_; }
  // Follows the same null and copy rules as the other three font setters.
  void SetFixedFont(const TFont* Value) { if (Value) fixedFont_->Assign(*Value); }
  QV_STORED(bool, UseDisplayFont, true)
  QV_STORED(bool, UseDefaultOrientation, false)
  QV_STORED(TColor, BorderColor, clBlack)

private:
  // Must stay non-null: getters, setters and Assign all dereference these without a test.
  std::unique_ptr<TFont> font_, headerFont_, footerFont_, fixedFont_;
  std::unique_ptr<TStringList> titleLines_;
};
