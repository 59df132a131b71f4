// The table preview, the separate running-time window and the protocol window.
#include <QListWidget>

#include "app/formlaufzeit.h"
#include "app/formliste.h"
#include "app/formprt.h"
#include "app/text_fitting.h"
#include "platform/gui/color_key.h"
#include "tests/support/program_fixture.h"

namespace {

class SideWindows : public ProgramTest {};

TEST_F(SideWindows, TablePreviewMirrorsAndMeasuresTheWall) {
  Start();
  TFormDisplay* wall = FormDisplay;
  wall->RowCount = 8;
  wall->ColCount = 5;
  wall->LbHeaderN[1]->SetCaption("Ergebnisliste");
  wall->LbHeaderN[2]->SetCaption("12.05.2024");
  for (int c = 1; c <= 5; ++c)
    for (int r = 1; r <= 8; ++r) wall->LbContentsXY[c][r]->SetCaption(c == 4 ? "" : "R" + std::to_string(r) + "C" + std::to_string(c));
  wall->LbContentsXY[2][6]->SetCaption("M\xFCller-L\xFC" "denscheidt");
  FormListe->CalculateColumnWidths();

  EXPECT_EQ(FormListe->ClientWidth(), wall->Width());
  ASSERT_EQ(FormListe->LVHeaders->Items().Count(), 1);
  EXPECT_EQ(FormListe->LVHeaders->Items()[0]->Caption(), "Ergebnisliste");
  EXPECT_EQ(FormListe->LVHeaders->Items()[0]->SubItems(), std::vector<std::string>{"12.05.2024"});
  ASSERT_EQ(FormListe->LVContents->Items().Count(), 8);
  ASSERT_EQ(FormListe->LVContents->Columns().Count(), 5);
  for (int r = 0; r < 8; ++r) {
    EXPECT_EQ(FormListe->LVContents->Items()[r]->Caption(), "R" + std::to_string(r + 1) + "C1");
    EXPECT_EQ(FormListe->LVContents->Items()[r]->SubItems().size(), 4u);
  }
  // Every column: its width and caption 3 more than its widest text (at least 5).
  for (TListView* list : {FormListe->LVHeaders, FormListe->LVContents})
    for (int c = 0; c < list->Columns().Count(); ++c) {
      int widest = 5;
      for (int i = 0; i < list->Items().Count(); ++i)
        widest = std::max(widest, TextPixelWidth(list->Font(), list->Items()[i]->ColumnText(c)));
      EXPECT_EQ(list->Columns()[c]->Width(), widest + 3) << c;
      EXPECT_EQ(list->Columns()[c]->Caption(), std::to_string(widest + 3)) << c;
      EXPECT_GE(list->Columns()[c]->Width(), 8);
    }
  EXPECT_EQ(FormListe->LVContents->Columns()[3]->Caption(), "8");  // the empty column
  EXPECT_GT(FormListe->LVContents->Columns()[1]->Width(), FormListe->LVContents->Columns()[0]->Width());
}

TEST_F(SideWindows, RunningTimeWindowFitsItsHeight) {
  Start();
  TFormLaufzeit* window = FormLaufzeit;
  EXPECT_EQ(window->BorderStyle(), bsNone);
  EXPECT_TRUE(ColorKeyEnabled(window));
  window->PnLaufzeitWert->SetCaption("01:02:03,45");
  window->SetHeight(60);
  window->TimerResizeTimer(nullptr);
  EXPECT_EQ(window->Width(), 180);
  EXPECT_EQ(window->PnLaufzeit->Left(), 0);
  EXPECT_EQ(window->PnLaufzeit->Top(), 0);
  EXPECT_EQ(window->PnLaufzeitWert->Width(), 171);
  EXPECT_EQ(window->PnLaufzeitWert->Height(), 45);
  EXPECT_EQ(window->PnLaufzeitWert->Caption(), "00:00:00,00");
  EXPECT_FALSE(window->TimerResize->Enabled());
  // The time fits its panel.
  EXPECT_LE(TextPixelWidth(window->PnLaufzeitWert->Font(), "00:00:00,00"), 171);

  // A resize starts the fit by itself.
  window->Show();
  window->SetHeight(100);
  EXPECT_TRUE(PumpUntil([&] { return window->Width() == 300; }));
  EXPECT_EQ(window->PnLaufzeitWert->Width(), 300 - 9);
  // Only the time panel shows: the black around it is left out.
  EXPECT_TRUE(PumpUntil([&] { return !ColorKeyShows(window, window->Width() - 2, window->Height() - 2); }));
  EXPECT_TRUE(ColorKeyShows(window, window->PnLaufzeitWert->Left() + 20, window->PnLaufzeitWert->Top() + 20));
}

TEST_F(SideWindows, RunningTimeWindowKeepsItsPlaceInTheDialog) {
  Start();
  TFormLaufzeit* window = FormLaufzeit;
  FormCfg->UDLaufzeitX->SetPosition(100);
  FormCfg->UDLaufzeitY->SetPosition(50);
  FormCfg->UDLaufzeitHeight->SetPosition(60);
  window->Show();
  EXPECT_EQ(window->Left(), 100);
  EXPECT_EQ(window->Top(), 50);
  EXPECT_EQ(window->Height(), 60);
  EXPECT_TRUE(PumpUntil([&] { return window->Width() == 180; }));
  // Moved and resized by the operator: the next mouse movement writes it back.
  window->SetBounds(300, 70, 240, 80);
  window->PnLaufzeitWert->DispatchMouseMove(0, 5, 5);
  EXPECT_EQ(FormCfg->UDLaufzeitX->Position(), 300);
  EXPECT_EQ(FormCfg->UDLaufzeitY->Position(), 70);
  EXPECT_EQ(FormCfg->UDLaufzeitHeight->Position(), 80);
}

TEST_F(SideWindows, ProtocolKeepsTheNewest500Lines) {
  Start();
  ASSERT_FALSE(FormPrt->Visible());
  auto* widget = static_cast<QListWidget*>(FormPrt->HSLBPrt->Widget());
  FormPrt->HSLBPrt->Items().Clear();
  for (int i = 1; i <= 600; ++i) FormPrt->AddLine("line " + std::to_string(i));
  TListBoxStrings& lines = FormPrt->HSLBPrt->Items();
  ASSERT_EQ(lines.Count(), 500);
  EXPECT_EQ(lines[0], "line 101");
  EXPECT_EQ(lines[499], "line 600");
  EXPECT_EQ(FormPrt->HSLBPrt->ItemIndex(), 499);
  // While the window is hidden a line costs nothing on screen: the list widget is not laid out
  // for every line, it catches up when the window is shown.
  EXPECT_NE(widget->count(), 500);
  FormPrt->Show();
  ASSERT_EQ(widget->count(), 500);
  EXPECT_EQ(widget->item(0)->text(), QString("line 101"));
  EXPECT_EQ(widget->currentRow(), 499);
  // Shown, it follows each line at once.
  FormPrt->AddLine("line 601");
  EXPECT_EQ(widget->item(499)->text(), QString("line 601"));
  EXPECT_EQ(widget->currentRow(), 499);
  FormPrt->Hide();
  FormPrt->KeepNewestLines(3);
  EXPECT_EQ(lines.Count(), 3);
  EXPECT_EQ(lines[0], "line 599");
}

}  // namespace
