/*
 * Builds and copies the grid's HTML and print settings. Each Assign first checks the source's type
 * and then copies value by value; a source of another class leaves the target untouched. Owned
 * objects such as the fonts are created once in the constructor and later only filled, so their
 * addresses stay the same across copies.
 */
#include "ui/grid/output_settings.h"

#include "ui/core/int_list.h"

THTMLSettings::THTMLSettings() : colWidths_(std::make_unique<TIntList>(0, 0)) {}
// Has to stand here, where int_list.h makes TIntList complete: the header only names the class,
// and unique_ptr cannot delete an incomplete type.
THTMLSettings::~THTMLSettings() = default;

void THTMLSettings::Assign(const TPersistent* Source) {
  // dynamic_cast gives null for a null source as well as for a foreign class, so the one test
  // below covers both.
  const auto* src = dynamic_cast<const THTMLSettings*>(Source);
  if (!src) return;
  QV_COPY(AutoPreview);
  QV_COPY(BorderSize);
  QV_COPY(CellSpacing);
  QV_COPY(CellPadding);
  QV_COPY(ConvertSpecialChars);
  QV_COPY(FooterFile);
  QV_COPY(FooterText);
  QV_COPY(HeaderFile);
  QV_COPY(HeaderText);
  QV_COPY(ImageFolder);
  QV_COPY(ImageBaseName);
  QV_COPY(NonBreakingText);
  QV_COPY(PrefixTag);
  QV_COPY(SaveColor);
  QV_COPY(SaveFonts);
  QV_COPY(SuffixTag);
  QV_COPY(Summary);
  QV_COPY(TableStyle);
  QV_COPY(Width);
  QV_COPY(XHTML);
}

// Creates all five owned objects at once, because the getters dereference them without a test.
TPrintSettings::TPrintSettings()
    : font_(std::make_unique<TFont>()), headerFont_(std::make_unique<TFont>()),
      footerFont_(std::make_unique<TFont>()), fixedFont_(std::make_unique<TFont>()),
      titleLines_(std::make_unique<TStringList>()) {}

TPrintSettings::~TPrintSettings() = default;

void TPrintSettings::Assign(const TPersistent* Source) {
  const auto* src = dynamic_cast<const TPrintSettings*>(Source);
  if (!src) return;
  QV_COPY(Time);
  QV_COPY(Date);
  QV_COPY(PageNr);
  QV_COPY(PageNumSep);
  QV_COPY(DateFormat);
  QV_COPY(Title);
  QV_COPY(Borders);
  QV_COPY(BorderStyle);
  QV_COPY(TitleText);
  QV_COPY(Centered);
  QV_COPY(RepeatFixedRows);
  QV_COPY(RepeatFixedCols);
  QV_COPY(FooterSize);
  QV_COPY(HeaderSize);
  QV_COPY(LeftSize);
  QV_COPY(RightSize);
  QV_COPY(ColumnSpacing);
  QV_COPY(RowSpacing);
  QV_COPY(TitleSpacing);
  QV_COPY(Orientation);
  QV_COPY(PagePrefix);
  QV_COPY(PageSuffix);
  QV_COPY(FixedHeight);
  QV_COPY(UseFixedHeight);
  QV_COPY(FixedWidth);
  QV_COPY(UseFixedWidth);
  QV_COPY(FitToPage);
  QV_COPY(NoAutoSize);
  QV_COPY(PrintGraphics);
  QV_COPY(JobName);
  QV_COPY(NoAutoSizeRow);
  QV_COPY(PageNumberOffset);
  QV_COPY(MaxPagesOffset);
  QV_COPY(UseDisplayFont);
  QV_COPY(UseDefaultOrientation);
  QV_COPY(BorderColor);
  // Copies the font's content, not the pointer, so the two settings objects never share a font and
  // references from Font() stay valid.
  font_->Assign(*src->font_);
  headerFont_->Assign(*src->headerFont_);
  footerFont_->Assign(*src->footerFont_);
  fixedFont_->Assign(*src->fixedFont_);
  titleLines_->Assign(src->titleLines_.get());
}
