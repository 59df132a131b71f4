// The display's layout pass and text fitting: every label and panel of every page placed and
// sized in proportion to the window, every font size chosen by measuring text.
#include "app/formdisplay.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "app/formcfg.h"
#include "app/formliste.h"
#include "app/formmain.h"
#include "app/formprt.h"
#include "app/table_layout.h"
#include "app/text_fitting.h"
#include "platform/gui/listview.h"

namespace {

// The lower bound of 1 matters as much as the upper one: a count of 0 becomes 1, so the row
// heights can be divided by it and element 1 of the label arrays is in use.
int ClampCount(int Value, int Max) { return std::clamp(Value, 1, Max); }

void SetFontSize(TLabel* Label, int Size) { Label->Font().SetSize(Size); }

// The small label's distances to the right and bottom edges of the running-time page, as
// designed (at 400, 315, 100 x 16 on the page of a 507 x 337 window).
constexpr int ButtonLabelRight = 7;
// From the designed place: 337 - 315 - 16 leaves 6 below the label, as 507 - 400 - 100 leaves 7 to
// its right.
constexpr int ButtonLabelBottom = 6;

}  // namespace

// The configured count may lie outside the label arrays; the layout methods take the count from
// here and use it both as loop limit and as divisor.
int TFormDisplay::TableRows() const { return ClampCount(RowCount, MaxTableRows); }

int TFormDisplay::TableCols() const { return ClampCount(ColCount, MaxTableCols); }

// The search works on the font it is given and can leave it at another size than the one returned,
// so callers set the returned size themselves afterwards.
int TFormDisplay::MatchFontSizeToPanelHeight(int Height, const std::string& Text, TFont& Font) {
  return FontSizeForHeight(Font, Height, Text);
}

int TFormDisplay::MatchFontSizeToPanelWidth(int Width, const std::string& Text, TFont& Font) {
  return FontSizeForWidth(Font, Width, Text);
}

// Sets the trimmed text and, if it is too wide at the size that fills the label's height, shrinks
// the font to no less than 70 % of that size. TestLabel is scratch space: its caption and font are
// overwritten.
void TFormDisplay::FitTextToLabelWidth(const std::string& Text, TLabel* Label, TLabel* TestLabel) {
  // The size that fills the label's height (the search leaves the label at that size + 2).
  const int size = MatchFontSizeToPanelHeight(Label->Height(), Label->Caption(), Label->Font());
  // Integer division rounds down: size 40 gives 28, size 15 gives 10.
  const int minimum = size * 70 / 100;
  // The height search above used the caption the label had on entry; from here on the new text is
  // measured.
  Label->SetCaption(TrimLabelText(Text));
  // An empty text has no width to measure, so "FFFF" takes its place in the test label; the label
  // itself stays empty.
  TestLabel->SetCaption(TrimLabelText(Label->Caption()).empty() ? std::string("FFFF") : Label->Caption());
  TestLabel->Font().Assign(Label->Font());
  // The assigned font still carries the size the search ended with, so the size found has to be
  // set again before measuring.
  TestLabel->Font().SetSize(size);
  TestLabel->Refresh();
  if (Label->Width() >= LabelTextWidth(*TestLabel)) return;
  // Smaller until the text fits the label's width, then 2 smaller still, but not below 70 %.
  const std::string text = LabelMeasuredText(*TestLabel);
  // Sizes are tried on a local font, so neither label changes during the search.
  TFont probe(TestLabel->Font());
  const int fits = LargestFittingSizeBelow(size, [&](int s) {
    probe.SetSize(s);
    return TextPixelWidth(probe, text) <= Label->Width();
  });
  // With size 40 the minimum is 28: a fitting size of 34 gives 32, while a fitting size of 25
  // would give 23 and is raised to 28. At the minimum the text may be wider than the label.
  TestLabel->Font().SetSize(std::max(fits - 2, minimum));
  TestLabel->Refresh();
  Label->Font().SetSize(TestLabel->Font().Size());
}

// Fits the text first and chooses the alignment afterwards, because the width that decides it
// depends on the font size FitTextToLabelWidth settled on.
void TFormDisplay::FillTextAndAlignToLabelWidth(const std::string& Text, TLabel* Label, TLabel* TestLabel,
                                                 TAlignment Narrower, TAlignment Wider) {
  Label->SetCaption(TrimLabelText(Text));
  FitTextToLabelWidth(TrimLabelText(Text), Label, TestLabel);
  TestLabel->SetCaption(TrimLabelText(Label->Caption()).empty() ? std::string("FFFF") : Label->Caption());
  TestLabel->Font().Assign(Label->Font());
  TestLabel->Refresh();
  // The comparison is strict: text exactly as wide as the label gets the Wider alignment.
  Label->SetAlignment(LabelTextWidth(*TestLabel) < Label->Width() ? Narrower : Wider);
}

// Counts in "M", a wide letter, so ordinary text of the returned length usually fits. With 12
// pixels per "M" and a label of 100, nine reach the width (108) and the result is 8. TestLabel is
// left holding the nine.
int TFormDisplay::HowManyCharsInLabelWidth(TLabel* Label, TLabel* TestLabel) {
  constexpr int limit = 10000;
  TestLabel->Font().Assign(Label->Font());
  // The first number of "M" that reaches the label's width; one less of them fit.
  auto reaches = [&](int n) {
    // Reaching includes equality: ten letters of 10 pixels in a label of 100 count as reaching it,
    // and 9 is returned.
    return TextPixelWidth(TestLabel->Font(), std::string(static_cast<std::size_t>(n), 'M')) >= Label->Width();
  };
  const int first = SmallestCountReaching(limit, reaches);
  TestLabel->SetCaption(std::string(static_cast<std::size_t>(first), 'M'));
  TestLabel->Refresh();
  return first - 1;
}

// Sets horizontal places, widths and alignments only; tops and heights are kept. The cells need
// their row heights first, since ColumnBoxes is given them, which is why LayoutTextTable calls
// this after placing the rows.
void TFormDisplay::MatchLabelWidthsToDisplay() {
  const int rows = TableRows();
  const int cols = TableCols();
  const int w = Panel1->ClientWidth();
  TLabel* header1 = LbHeaderN[1];
  TLabel* header2 = LbHeaderN[2];
  header1->SetLeft(1);
  // For a panel 500 wide the first header gets 396 from 1 on, the second starts at 401 and gets
  // 96, ending at 497.
  header1->SetWidth(w * 80 / 100 - 4);
  header2->SetLeft(header1->Left() + header1->Width() + 4);
  header2->SetWidth(w * 20 / 100 - 4);

  // The weights are used from element 1 on, so the address of that element is passed as the start
  // of cols values. They have to be percentages before ColumnBoxes reads them.
  WeightsToPercentages(&ColWeights[1], cols);
  std::vector<int> heights;
  // Row 1 stands for its whole column, as LayoutTextTable gives all rows the same height.
  for (int c = 1; c <= cols; ++c) heights.push_back(LbContentsXY[c][1]->Height());
  const std::vector<TColumnBox> columns = ColumnBoxes(w, &ColWeights[1], heights);
  for (int c = 1; c <= cols; ++c)
    for (int r = 1; r <= rows; ++r) {
      TLabel* cell = LbContentsXY[c][r];
      cell->SetBounds(columns[c - 1].Left, cell->Top(), columns[c - 1].Width, cell->Height());
    }

  header1->SetAlignment(taLeftJustify);
  header2->SetAlignment(taRightJustify);

  // The letters count from 0 and the columns from 1. Columns without a letter, or with one that
  // yields no alignment, keep the alignment they have.
  for (int c = 1; c <= cols && c <= static_cast<int>(ColAligns.size()); ++c)
    if (const auto alignment = AlignmentFromLetter(ColAligns[c - 1]))
      for (int r = 1; r <= rows; ++r) LbContentsXY[c][r]->SetAlignment(*alignment);

  const int w2 = Panel2->ClientWidth();
  LbEqHeader1->SetBounds(1, 0, w2 - 4, LbEqHeader1->Height());
  for (int n = 1; n <= rows; ++n) LbLqContents[n]->SetBounds(2, LbLqContents[n]->Top(), w2 - 4, LbLqContents[n]->Height());

  LbQuadHeader1->SetBounds(1, 0, PnQuadPanelMain->ClientWidth() - 4, LbQuadHeader1->Height());
}

void TFormDisplay::LayoutRunningTime(int FormWidth, int FormHeight) {
  // The small label keeps its designed distance to the page's lower right corner. Its anchors
  // follow size changes from the size the page had when the label was made, which is not the
  // page's designed size: placed from them alone it ends up beyond the page's edges.
  LbButtonLabel->SetBounds(PnRunningTime->ClientWidth() - ButtonLabelRight - LbButtonLabel->Width(),
                           PnRunningTime->ClientHeight() - ButtonLabelBottom - LbButtonLabel->Height(),
                           LbButtonLabel->Width(), LbButtonLabel->Height());
  // This top lasts only in the fixed-size branch below; the other branch replaces it when it
  // centres the text.
  LbRunningTime->SetTop(PnRunningTime->Height() / 2);
  if (FormCfg != nullptr && FormCfg->CBDistributeTextLines->Checked()) {
    // A caption shorter than a full time would be fitted too large and outgrow the window once all
    // eight characters show, so a full one is put in before measuring.
    if (LbRunningTime->Caption().size() < 8) LbRunningTime->SetCaption("00:00:00");
    // The 20 pixels are the margin of both sides together: in a window 800 wide the text stays
    // below 780.
    const int target = FormWidth - 20;
    // Sizes 16, 18, 20, ... up to the first at which the text reaches the width; then 2 below it.
    // The search always starts at 16: the size an earlier pass left (for a wider window) does not
    // decide it.
    const std::string text = LabelMeasuredText(*LbRunningTime);
    TFont probe(LbRunningTime->Font());
    // Step k stands for size 14 + 2k, so k = 1 is 16, and the limit keeps the largest size tried
    // within MaxFontSize.
    const int steps = SmallestCountReaching((MaxFontSize - 14) / 2, [&](int k) {
      probe.SetSize(14 + 2 * k);
      return TextPixelWidth(probe, text) >= target;
    });
    // If step 5 is the first to reach the target, that is size 24 and 22 is used. If 16 already
    // reaches it, the result is 14.
    const int size = 14 + 2 * steps;
    LbRunningTime->Font().SetSize(size - 2);
    // Measured again at the final size, so that the label is exactly as large as its text and
    // centring the label centres the text: 700 pixels in a window of 800 start at 50.
    const TSize extent = CurrentTextMeasurer().TextExtent(LbRunningTime->Font(), LbRunningTime->DisplayText());
    LbRunningTime->SetBounds((FormWidth - extent.cx) / 2, (FormHeight - extent.cy) / 2, extent.cx, extent.cy);
  } else {
    LbRunningTime->Font().SetSize(24);
    const TSize extent = CurrentTextMeasurer().TextExtent(LbRunningTime->Font(), LbRunningTime->DisplayText());
    LbRunningTime->SetBounds(LbRunningTime->Left(), LbRunningTime->Top(), extent.cx, extent.cy);
  }
}

// Works from the vertical to the horizontal: header and row heights, font sizes from those
// heights, proportional column widths, and last the corrections from widths measured with these
// fonts. Each step reads what the one before has set, so the order matters.
void TFormDisplay::LayoutTextTable() {
  const int rows = TableRows();
  const int cols = TableCols();
  TLabel* header1 = LbHeaderN[1];
  TLabel* header2 = LbHeaderN[2];
  const int ch = Panel1->ClientHeight();
  for (TLabel* h : {header1, header2}) h->SetBounds(h->Left(), 0, h->Width(), ch * 13 / 100);
  PnTextUnterline->SetTop(header1->Height() + 2);

  const int lineBottom = PnTextUnterline->Top() + PnTextUnterline->Height();
  // With a height of 400, the line's bottom at 56 and 10 rows, each row gets (400 - 58) / 10 = 34
  // pixels; the remaining 2 stay free at the bottom.
  const int rowHeight = (ch - (lineBottom + 2)) / rows;
  for (int r = 1; r <= rows; ++r) LbContentsXY[1][r]->SetLeft(2);
  for (int r = 1; r <= rows; ++r)
    for (int c = 1; c <= cols; ++c) {
      TLabel* cell = LbContentsXY[c][r];
      cell->SetBounds(cell->Left(), lineBottom + (r - 1) * rowHeight + 2, cell->Width(), rowHeight);
    }

  TLabel* first = LbContentsXY[1][1];
  // The first cell's height and caption decide one size for the whole table, so all cells look
  // alike.
  const int cellSize = MatchFontSizeToPanelHeight(first->Height(), first->Caption(), first->Font());
  for (int r = 1; r <= rows; ++r)
    for (int c = 1; c <= cols; ++c) SetFontSize(LbContentsXY[c][r], cellSize);
  const int headerSize = MatchFontSizeToPanelHeight(header1->Height(), header1->Caption(), header1->Font());
  SetFontSize(header1, headerSize);
  SetFontSize(header2, headerSize);

  MatchLabelWidthsToDisplay();

  // The table preview measures what every column needs.
  std::vector<int> measured(static_cast<std::size_t>(cols), 2);
  // 2 pixels is the fallback if there is no preview window or its header list has no second
  // column.
  int header2Measured = 2;
  if (FormListe != nullptr) {
    // The preview gets the display's fonts before it measures; otherwise its widths would belong
    // to another text size. The results come back as column captions and are read from there.
    FormListe->LVHeaders->SetFont(header1->Font());
    FormListe->LVContents->SetFont(first->Font());
    FormListe->CalculateColumnWidths();
    if (FormListe->LVHeaders->Columns().Count() > 1)
      header2Measured = MeasuredWidthFromCaption(FormListe->LVHeaders->Columns()[1]->Caption());
    for (int c = 1; c <= cols && c <= FormListe->LVContents->Columns().Count(); ++c)
      measured[static_cast<std::size_t>(c - 1)] = MeasuredWidthFromCaption(FormListe->LVContents->Columns()[c - 1]->Caption());
  }

  // Without text the second header shrinks to 1 pixel and leaves the line to the first. With 90
  // measured in a panel of 500, the first gets 406 and the second starts at 1 + 406 + 2 = 409.
  header2->SetWidth(header2->Caption().empty() ? 1 : header2Measured);
  header1->SetWidth(Panel1->ClientWidth() - header2->Width() - 4);
  header2->SetLeft(header1->Left() + header1->Width() + 2);
  TLabel* testLabel = FormMain != nullptr ? FormMain->LbTestSize : nullptr;
  // The first header's width has just changed, so its text is fitted again; without the main
  // window there is no test label and the size found from the height stays.
  if (testLabel != nullptr) FitTextToLabelWidth(header1->Caption(), header1, testLabel);
  header1->Repaint();
  header2->Repaint();

  const std::string matching = NormalizeMatching(ColMatchings, cols);
  std::vector<TColumnBox> columns;
  // Row 1 supplies the boxes for all rows. MatchColumnWidths adjusts them in place using the
  // measured widths, and the loop below writes them back to every row in use.
  for (int c = 1; c <= cols; ++c) columns.push_back({LbContentsXY[c][1]->Left(), LbContentsXY[c][1]->Width()});
  MatchColumnWidths(columns, matching, measured);
  for (int c = 1; c <= cols; ++c)
    for (int r = 1; r <= rows; ++r) {
      TLabel* cell = LbContentsXY[c][r];
      cell->SetBounds(columns[c - 1].Left, cell->Top(), columns[c - 1].Width, cell->Height());
    }
}

// Same vertical scheme as the text table, on Panel2: header 13 % of the height, dividing line,
// then equal rows. Widths are taken as they stand; MatchLabelWidthsToDisplay sets them.
void TFormDisplay::LayoutLineList() {
  const int rows = TableRows();
  const int ch = Panel2->ClientHeight();
  LbEqHeader1->SetBounds(LbEqHeader1->Left(), 0, LbEqHeader1->Width(), ch * 13 / 100);
  PnEqTextList->SetTop(LbEqHeader1->Height() + 2);
  const int lineBottom = PnEqTextList->Top() + PnEqTextList->Height();
  const int lineHeight = (ch - (lineBottom + 2)) / rows;
  for (int n = 1; n <= rows; ++n)
    LbLqContents[n]->SetBounds(2, lineBottom + (n - 1) * lineHeight + 2, LbLqContents[n]->Width(), lineHeight);
  // The first line decides the size for all lines; the header gets its own from its own height.
  const int size = MatchFontSizeToPanelHeight(LbLqContents[1]->Height(), LbLqContents[1]->Caption(), LbLqContents[1]->Font());
  for (int n = 1; n <= rows; ++n) SetFontSize(LbLqContents[n], size);
  SetFontSize(LbEqHeader1, MatchFontSizeToPanelHeight(LbEqHeader1->Height(), LbEqHeader1->Caption(), LbEqHeader1->Font()));
}

// Places are fractions of a 267 x 200 grid, multiplied before dividing because 8 / 267 alone would
// be 0 in integers. A page of 801 x 600 puts the left name at 24, 36 with 348 x 99 pixels.
void TFormDisplay::LayoutFootball() {
  const int w = PnFootball->ClientWidth();
  const int h = PnFootball->ClientHeight();
  LbVereinLinks->SetBounds(w * 8 / 267, h * 12 / 200, w * 116 / 267, h * 33 / 200);
  Bevel3->SetBounds(LbVereinLinks->Left(), h * 56 / 200, LbVereinLinks->Width(), h * 105 / 200);
  // The score lies inside its frame: 2 pixels in at each side, and from 72 to 153 of 200 where the
  // frame runs from 56 to 161.
  LbToreLinks->SetBounds(Bevel3->Left() + 2, h * 72 / 200, Bevel3->Width() - 4, h * 81 / 200);
  LbVereinRechts->SetBounds(w * 132 / 267, LbVereinLinks->Top(), LbVereinLinks->Width(), LbVereinLinks->Height());
  Bevel4->SetBounds(LbVereinRechts->Left(), Bevel3->Top(), LbVereinRechts->Width(), Bevel3->Height());
  LbToreRechts->SetBounds(Bevel4->Left() + 2, LbToreLinks->Top(), Bevel4->Width() - 4, LbToreLinks->Height());
  // Measured on the left name only and given to both, so the two teams appear in the same size;
  // the scores below do likewise.
  const int names = MatchFontSizeToPanelHeight(LbVereinLinks->Height(), LbVereinLinks->Caption(), LbVereinLinks->Font());
  SetFontSize(LbVereinLinks, names);
  SetFontSize(LbVereinRechts, names);
  const int scores = MatchFontSizeToPanelHeight(LbToreLinks->Height(), LbToreLinks->Caption(), LbToreLinks->Font());
  SetFontSize(LbToreLinks, scores);
  SetFontSize(LbToreRechts, scores);
}

// Uses the football page's grid with everything moved down to make room for the clock. It reads
// LbVereinLinks, so in a pass over all pages LayoutFootball has to run first, as it does in
// ResizeContents.
void TFormDisplay::LayoutAmericanFootball() {
  const int w = PnAmericanFootball->ClientWidth();
  const int h = PnAmericanFootball->ClientHeight();
  LbAFVereinLinks->SetBounds(w * 5 / 267, h * 43 / 200, w * 116 / 267, h * 33 / 200);
  // The frames line up with the football page's home-team label as it was last laid out.
  Bevel1->SetBounds(LbVereinLinks->Left(), h * 72 / 200, LbVereinLinks->Width(), h * 105 / 200);
  LbAFStandLinks->SetBounds(Bevel1->Left() + 2, h * 86 / 200, Bevel1->Width() - 4, h * 81 / 200);
  LbAFVereinRechts->SetBounds(w * 132 / 267, LbAFVereinLinks->Top(), LbAFVereinLinks->Width(), LbAFVereinLinks->Height());
  Bevel2->SetBounds(LbAFVereinRechts->Left(), Bevel1->Top(), LbAFVereinRechts->Width(), Bevel1->Height());
  LbAFStandRechts->SetBounds(Bevel2->Left() + 2, LbAFStandLinks->Top(), Bevel2->Width() - 4, LbAFStandLinks->Height());
  // The clock ends at 41 of 200, just above the names, which begin at 43.
  LbAFZeit->SetBounds(LbVereinLinks->Left(), 0, w * 241 / 267, h * 41 / 200);
  SetFontSize(LbAFZeit, MatchFontSizeToPanelHeight(LbAFZeit->Height(), LbAFZeit->Caption(), LbAFZeit->Font()));
  const int names = MatchFontSizeToPanelHeight(LbAFVereinLinks->Height(), LbAFVereinLinks->Caption(), LbAFVereinLinks->Font());
  SetFontSize(LbAFVereinLinks, names);
  SetFontSize(LbAFVereinRechts, names);
  const int scores = MatchFontSizeToPanelHeight(LbAFStandLinks->Height(), LbAFStandLinks->Caption(), LbAFStandLinks->Font());
  SetFontSize(LbAFStandLinks, scores);
  SetFontSize(LbAFStandRechts, scores);
}

// Places the seven fields of one athlete panel in rows, each row starting where the one above
// ends. The panel must already have its final size, as everything derives from its client area.
void TFormDisplay::LayoutAthleteFields(int Panel) {
  TPanel* panel = AthletePanel(Panel);
  auto field = [&](int f) { return P_LbQuadContents[Panel][f]; };
  const int ch = panel->ClientHeight();
  const int cw = panel->ClientWidth();
  // The gap is 1 % of the height, but at least 1 pixel, so it does not vanish in panels lower than
  // 100.
  const int g = std::max(1, ch / 100);
  TLabel* f1 = field(1);
  f1->SetBounds(3 * g, g, cw * 97 / 100 - 1, ch * 15 / 100);
  const int row2 = f1->Top() + f1->Height() + g;
  field(2)->SetBounds(3 * g, row2, cw * 20 / 100 - 1, ch * 20 / 100);
  field(3)->SetBounds(field(2)->Left() + field(2)->Width() + 4, row2, cw * 15 / 100 - 1, ch * 20 / 100);
  const int left4 = field(3)->Left() + field(3)->Width() + 4;
  // Field 4 takes what is left of the row up to 97 %: with 400 pixels and a left edge of 155, it
  // is 388 - 155 = 233 wide.
  field(4)->SetBounds(left4, row2, cw * 97 / 100 - left4, ch * 15 / 100);
  // Depends on field 4 still standing at the top of its row. It is lowered only at the end; done
  // earlier, that would push fields 5, 6 and 7 down as well.
  field(5)->SetBounds(3 * g, field(4)->Top() + field(4)->Height() + g, cw * 97 / 100 - 1, ch * 30 / 100);
  const int row6 = field(5)->Top() + field(5)->Height() + g;
  field(6)->SetBounds(3 * g, row6, cw * 33 / 100 - 1, ch * 20 / 100);
  field(7)->SetBounds(field(6)->Width() + 4, row6, cw * 97 / 100 - field(6)->Width() - 5, ch * 35 / 100);
  for (int f = 1; f <= AthleteFieldCount; ++f) field(f)->SetAlignment(f == 7 ? taRightJustify : taLeftJustify);
  // Bold is added to the styles already set, and before the sizes are chosen, so that the text is
  // measured in the style it is drawn in.
  field(3)->Font().SetStyle(field(3)->Font().Style() | fsBold);
  field(7)->Font().SetStyle(field(7)->Font().Style() | fsBold);
  for (int f = 1; f <= AthleteFieldCount; ++f)
    SetFontSize(field(f), MatchFontSizeToPanelHeight(field(f)->Height(), field(f)->Caption(), field(f)->Font()));
  // Bottoms level: the country with the attempt, the place with the result.
  field(4)->SetTop(field(3)->Top() + field(3)->Height() - field(4)->Height());
  field(6)->SetTop(field(7)->Top() + field(7)->Height() - field(6)->Height());
  // The head colour is the label's background and shows only if the label is not transparent.
  f1->SetTransparent(false);
  f1->SetColor(AthleteHeadColor());
}

// Divides the page below the headline into four equal panels around a cross of two lines, then
// lays out the first panel and copies its fields to the others.
void TFormDisplay::LayoutQuadPanels() {
  const int mw = PnQuadPanelMain->ClientWidth();
  const int mh = PnQuadPanelMain->ClientHeight();
  LbQuadHeader1->SetBounds(LbQuadHeader1->Left(), 0, LbQuadHeader1->Width(), mh * 13 / 100);
  SetFontSize(LbQuadHeader1, MatchFontSizeToPanelHeight(LbQuadHeader1->Height(), LbQuadHeader1->Caption(), LbQuadHeader1->Font()));

  const int panelWidth = mw / 2 - PnYLine->Width() - 2;
  PnQ41->SetLeft(0);
  PnQ42->SetLeft(0);
  for (TPanel* p : {PnQ41, PnQ42, PnQ43, PnQ44}) p->SetWidth(panelWidth);
  const int rightLeft = PnQ41->Left() + PnQ41->Width() + PnYLine->Width() + 2;
  PnQ43->SetLeft(rightLeft);
  PnQ44->SetLeft(rightLeft);

  PnQuadHeadline->SetTop(LbQuadHeader1->Height() + 2);
  const int headlineBottom = PnQuadHeadline->Top() + PnQuadHeadline->Height();
  const int rest = mh - PnQuadHeadline->Top() - PnQuadHeadline->Height() - 2;
  PnQ41->SetTop(headlineBottom + 2);
  PnQ43->SetTop(headlineBottom + 2);
  // With a height of 600 and the headline's bottom at 84, 514 remain and the line stands at 84 +
  // 257 = 341. The upper panels start at 86 and get 341 - 86 - 2 = 253.
  PnXLine->SetTop(headlineBottom + rest / 2);
  PnQ42->SetTop(PnXLine->Top() + PnXLine->Height() + 2);
  PnQ44->SetTop(PnXLine->Top() + PnXLine->Height() + 2);
  const int panelHeight = PnXLine->Top() - PnQ41->Top() - 2;
  for (TPanel* p : {PnQ41, PnQ42, PnQ43, PnQ44}) p->SetHeight(panelHeight);

  // The lines are made far longer than the page and are cut off at its edge, so their length need
  // not follow the window.
  PnYLine->SetBounds(PnQ41->Left() + PnQ41->Width(), PnQuadHeadline->Top() + PnQuadHeadline->Height() / 2,
                     PnYLine->Width(), 5000);
  PnXLine->SetBounds(-5, PnXLine->Top(), 5000, PnXLine->Height());

  // Only now do the panels have their size. Font sizes are measured for panel 1 alone; the copies
  // below give the other three the same ones, whatever their captions.
  LayoutAthleteFields(1);
  for (int p = 2; p <= 4; ++p)
    for (int f = 1; f <= AthleteFieldCount; ++f) {
      TLabel* source = P_LbQuadContents[1][f];
      TLabel* target = P_LbQuadContents[p][f];
      target->SetBounds(source->Left(), source->Top(), source->Width(), source->Height());
      target->Font().Assign(source->Font());
      target->SetAlignment(source->Alignment());
      target->SetTransparent(source->Transparent());
      target->SetColor(source->Color());
    }
}

void TFormDisplay::ShowTableCellsInUse() {
  // Cells beyond the counts keep the places of an earlier layout (or none): shown, they would
  // overlap the rows in use or sit under the header.
  const int rows = TableRows();
  const int cols = TableCols();
  // Runs over the full arrays instead of the counts, so cells hidden earlier show again when a
  // count grows.
  for (int c = 1; c <= MaxTableCols; ++c)
    for (int r = 1; r <= MaxTableRows; ++r) LbContentsXY[c][r]->SetVisible(c <= cols && r <= rows);
  for (int n = 1; n <= MaxTableRows; ++n) LbLqContents[n]->SetVisible(n <= rows);
}

// Sizes the time popup in proportion to Panel1 and puts it 10 pixels from the lower right corner.
// A panel 534 x 400 gives a popup of 212 x 72 at 312, 318.
void TFormDisplay::LayoutPopup() {
  const int cw = Panel1->ClientWidth();
  const int ch = Panel1->ClientHeight();
  PnLaufzeit->SetWidth(cw * 106 / 267);
  PnLaufzeit->SetHeight(ch * 36 / 200);
  PnLaufzeitWert->SetHeight(PnLaufzeit->Height() - 15);
  PnLaufzeitWert->SetWidth(PnLaufzeit->Width() - 9);
  // A full time is set before measuring, so the size does not depend on the caption shown so far.
  PnLaufzeitWert->SetCaption("00:00:00,00");
  PnLaufzeitWert->Font().SetSize(
      MatchFontSizeToPanelHeight(PnLaufzeitWert->Height(), PnLaufzeitWert->Caption(), PnLaufzeitWert->Font()));
  // This second search, by width, has the last word on the size.
  PnLaufzeitWert->Font().SetSize(
      MatchFontSizeToPanelWidth(PnLaufzeitWert->Width(), PnLaufzeitWert->Caption(), PnLaufzeitWert->Font()));
  PnLaufzeit->SetLeft(cw - PnLaufzeit->Width() - 10);
  PnLaufzeit->SetTop(ch - PnLaufzeit->Height() - 10);
}

// Runs one layout pass. If the empty page is active, every page is laid out, otherwise only the
// active one; the running time, the popup and the cells' visibility are handled in each pass.
void TFormDisplay::ResizeContents() {
  const auto started = std::chrono::steady_clock::now();
  const int page = PCDisplay->ActivePageIndex();
  // The empty page is in front while labels move, so the steps in between are not seen. The saved
  // index is needed below, both to choose the layouts and to return to the page.
  PCDisplay->SetActivePageIndex(dpEmpty);
  // Every page takes the page control's display area, also those not shown, so that each is laid
  // out for the size it will show at.
  const TRect area = PCDisplay->DisplayRect();
  for (int i = 0; i < PCDisplay->PageCount(); ++i) PCDisplay->Pages(i)->SetBoundsRect(area);
  const int formWidth = Width();
  const int formHeight = Height();

  LayoutRunningTime(formWidth, formHeight);

  PnLaufzeit->SetLeft(formWidth - PnLaufzeit->Width() - 10);
  PnLaufzeit->SetTop(formHeight - PnLaufzeit->Height() - 10);
  ImLaufzeit->BringToFront();
  PnLaufzeit->SetParentBackground(true);

  ShowTableCellsInUse();
  if (page == dpEmpty || page == dpTextTable) LayoutTextTable();
  if (page == dpEmpty || page == dpLineList) LayoutLineList();
  if (page == dpEmpty || page == dpFootball) LayoutFootball();
  if (page == dpEmpty || page == dpAmericanFootball) LayoutAmericanFootball();
  if (page == dpEmpty || page == dpQuadPanel) LayoutQuadPanels();
  if (page == dpEmpty || page == dpPanelNo5) LayoutAthleteFields(5);
  LayoutPopup();

  PCDisplay->SetActivePageIndex(page);
  if (Tag() > 9) Show();

  const auto elapsed =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
  if (FormPrt != nullptr) FormPrt->AddLine("ResizeContents elapsed = " + std::to_string(elapsed) + " ms");
}

// Without the settings window the colour is that of panel 1's first field, so that field keeps its
// own colour and other panels take it over.
TColor TFormDisplay::AthleteHeadColor() const {
  return FormCfg != nullptr ? FormCfg->CoBB1->Selected() : P_LbQuadContents[1][1]->Color();
}
