/*
 * Builds a preview window and turns the wall display's texts into pixel widths per column. The
 * constructor makes the controls with placeholder columns; CalculateColumnWidths then copies the
 * captions from FormDisplay's labels into the two lists and has MeasureColumns size each column.
 * Data flows one way, from wall to lists, and the result stays in the list columns. Nothing here
 * refreshes on its own, so after a change on the wall the calculation has to be called again.
 */
#include "app/formliste.h"
#include "app/button_glyphs.h"

#include <algorithm>

#include "app/formdisplay.h"
#include "app/formmain.h"
#include "app/text_fitting.h"

// The constructor does not set this pointer; the destructor clears it, and only if it still points
// to the instance going away.
TFormListe* FormListe = nullptr;

namespace {

TListView* PreviewList(TFormListe* form, TWinControl* parent, const char* name) {
  auto* list = new TListView(form);
  list->SetName(name);
  list->SetParent(parent);
  list->SetAlign(alClient);
  list->SetViewStyle(vsReport);
  list->SetGridLines(true);
  list->SetColor(clGray);
  // The list keeps its own font instead of taking the parent's. The measured widths depend on this
  // font, so changing it changes the results.
  list->SetParentFont(false);
  list->Font().SetName("Liberation Sans Narrow");
  list->Font().SetHeight(-11);
  return list;
}

TGroupBox* Group(TFormListe* form, const char* name, const char* caption) {
  auto* group = new TGroupBox(form);
  group->SetName(name);
  group->SetParent(form);
  group->SetCaption(caption);
  return group;
}

// Width + 3 of the widest text of a column (5 at least), as the column's width and caption.
void MeasureColumns(TListView* List) {
  // The old caption is not measured, so repeated runs give the same numbers. A widest text of 42
  // pixels gives 45; a blank column or an empty list gives 5 + 3 = 8.
  for (int col = 0; col < List->Columns().Count(); ++col) {
    int width = 5;
    for (int i = 0; i < List->Items().Count(); ++i)
      width = std::max(width, TextPixelWidth(List->Font(), List->Items()[i]->ColumnText(col)));
    width += 3;
    List->Columns()[col]->SetWidth(width);
    List->Columns()[col]->SetCaption(std::to_string(width));
  }
}

}  // namespace

TFormListe::TFormListe(TComponent* AOwner) : TForm(AOwner) {
  SetCaption("Listen- Anzeige zur Formatierung des Displays");
  SetPosition(poDefaultPosOnly);
  Font().SetName("Arial");
  Font().SetHeight(-11);
  SetClientWidth(584);
  SetClientHeight(442);
  PSButton = new TPanel(this);
  PSButton->SetName("PSButton");
  PSButton->SetParent(this);
  PSButton->SetHeight(33);
  PSButton->SetAlign(alTop);
  PSButton->SetCaption("");
  SBExit = new TSpeedButton(this);
  SBExit->SetName("SBExit");
  SBExit->SetParent(PSButton);
  SBExit->SetBounds(PSButton->ClientWidth() - 35, 4, 25, 25);
  SBExit->SetAnchors(akTop | akRight);
  SBExit->SetHint("Beenden");
  SBExit->SetShowHint(true);
  SBExit->OnClick = [this](TObject* s) { SBExitClick(s); };
  SetButtonGlyph(SBExit, TButtonGlyph::Exit);
  SBar = new TStatusBar(this);
  SBar->SetName("SBar");
  SBar->SetParent(this);
  SBar->Panels().Add()->SetWidth(200);
  SBar->Panels().Add()->SetWidth(50);

  // The literal is split because "b" and "e" are hex digits and would otherwise be read as part of
  // the \xDC escape.
  GBHeaders = Group(this, "GBHeaders", "\xDC" "berschriften");
  GBHeaders->SetHeight(90);
  GBHeaders->SetAlign(alTop);
  LVHeaders = PreviewList(this, GBHeaders, "LVHeaders");
  TListColumn* left = LVHeaders->Columns().Add();
  left->SetCaption("linke Seite");
  left->SetWidth(100);
  TListColumn* right = LVHeaders->Columns().Add();
  right->SetCaption("rechte Seite");
  right->SetAlignment(taRightJustify);
  // Takes what the left column leaves: 584 - 100 - 12 = 472 pixels.
  right->SetWidth(ClientWidth() - 100 - 12);

  GBContents = Group(this, "GBContents", "Inhalte");
  GBContents->SetAlign(alClient);
  LVContents = PreviewList(this, GBContents, "LVContents");
  LVContents->SetRowSelect(true);
  LVContents->SetColumnClick(false);
  // These columns last until CalculateColumnWidths clears them and adds plain ones in the wall's
  // column count.
  for (int c = 1; c <= 5; ++c) {
    TListColumn* column = LVContents->Columns().Add();
    column->SetCaption("Col" + std::to_string(c));
    column->SetWidth(100);
    if (c == 5) column->SetAlignment(taRightJustify);
  }
}

void TFormListe::CalculateColumnWidths() {
  TFormDisplay* wall = FormDisplay;
  if (wall == nullptr) return;
  // Keeps the label indexes below within 1 and the table limits; a count of 0 still mirrors one
  // row and one column.
  const int rows = std::clamp(wall->RowCount, 1, MaxTableRows);
  const int cols = std::clamp(wall->ColCount, 1, MaxTableCols);
  SetClientWidth(wall->Width());

  LVContents->Columns().Clear();
  while (LVContents->Columns().Count() < cols) LVContents->Columns().Add();

  LVHeaders->Items().Clear();
  TListItem* header = LVHeaders->Items().Add();
  header->SetCaption(wall->LbHeaderN[1]->Caption());
  header->AddSubItem(wall->LbHeaderN[2]->Caption());

  LVContents->Items().Clear();
  for (int r = 1; r <= rows; ++r) {
    TListItem* item = LVContents->Items().Add();
    // The labels are indexed column first, then row, both from 1. Column 1 is the item's caption,
    // the others follow as sub-items.
    item->SetCaption(wall->LbContentsXY[1][r]->Caption());
    for (int c = 2; c <= cols; ++c) item->AddSubItem(wall->LbContentsXY[c][r]->Caption());
  }

  TLabel* testLabel = FormMain != nullptr ? FormMain->LbTestSize : nullptr;
  // MeasureColumns uses the list's font itself, so the widths come out without a main window too.
  // The label ends up with the font of LVContents.
  if (testLabel != nullptr) testLabel->SetFont(LVHeaders->Font());
  MeasureColumns(LVHeaders);
  if (testLabel != nullptr) testLabel->SetFont(LVContents->Font());
  MeasureColumns(LVContents);
}

TFormListe::~TFormListe() {
  if (FormListe == this) FormListe = nullptr;
}

void TFormListe::SBExitClick(TObject*) { Close(); }
