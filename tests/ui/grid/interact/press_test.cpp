// The left button's press: the modifier rule, cell kinds that answer the press themselves
// (ratings, check boxes, links), vetoes, merged cells and the fixed-column sizing it starts.
#include <gtest/gtest.h>

#include <QCursor>
#include <QKeyEvent>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/gui/stdctrls.h"
#include "platform/os/shell.h"
#include "ui/core/cell_text.h"
#include "ui/grid/cell_graphic.h"
#include "ui/grid/edit/combo_spin_wrappers.h"
#include "ui/grid/edit/dropdown_wrappers.h"
#include "ui/grid/edit/editor_wrappers.h"
#include "ui/grid/edit/grid_editors.h"
#include "ui/grid/grid_options.h"
#include "ui/grid/grid_support.h"
#include "ui/grid/interaction_settings.h"
#include "ui/grid/look_settings.h"
#include "tests/ui/grid/interact/mouse_stage.h"

namespace {

TCellGraphic* Put(TQvStringGrid& G, int ACol, int ARow, TCellType Type) {
  auto* graphic = new TCellGraphic;
  graphic->SetCellType(Type);
  G.SetCellGraphic(ACol, ARow, graphic);
  return graphic;
}

// A click sent straight to the grid's window procedure, without the focus loss a real press
// brings first.
void SendClick(MouseStage& S, TPoint P) {
  const LPARAM at = (static_cast<LPARAM>(P.Y) << 16) | P.X;
  S.grid->Perform(WM_LBUTTONDOWN, MK_LBUTTON, at);
  S.grid->Perform(WM_LBUTTONUP, 0, at);
  Application->ProcessMessages();
}

}  // namespace

TEST(GridPress, OnlyOneModifierCountsAltBeforeShiftBeforeCtrl) {
  MouseStage s;
  const struct {
    Qt::KeyboardModifiers mods;
    TShiftState expected;
  } cases[] = {
      {Qt::NoModifier, 0},
      {Qt::ControlModifier, ssCtrl},
      {Qt::ShiftModifier, ssShift},
      {Qt::ControlModifier | Qt::ShiftModifier, ssShift},
      {Qt::AltModifier | Qt::ShiftModifier, ssAlt},
  };
  for (const auto& c : cases) {
    s.Click(s.Middle(2, 2), c.mods);
    EXPECT_EQ(s.Mouse().PressShift(), c.expected) << static_cast<int>(c.mods);
  }
}

TEST(GridPress, VetoedClickLeavesTheGridAsItWas) {
  MouseStage s;
  s.grid->OnCanClickCell = [](TObject*, int, int, bool& Allow) { Allow = false; };
  s.Click(s.Middle(3, 4));
  EXPECT_EQ(s.grid->Col(), 1);
  EXPECT_EQ(s.grid->Row(), 1);
  // The release that follows is an ordinary one.
  EXPECT_EQ(s.events, std::vector<std::string>{"up"});
}

TEST(GridPress, PressOnAMergedCellsLowerPartSelectsItsBaseCell) {
  MouseStage s;
  s.grid->MergeCells(2, 2, 1, 3);
  s.Click(s.Middle(2, 4));
  EXPECT_EQ(s.grid->Col(), 2);
  EXPECT_EQ(s.grid->Row(), 2);
}

TEST(GridPress, RatingCellTakesHalfAPointPerFullNinePixels) {
  const struct {
    int dx;
    double rate;
    bool allow;
  } cases[] = {{44, 2.0, true}, {45, 2.5, true}, {8, 0.0, true}, {45, 2.5, false}};
  for (const auto& c : cases) {
    MouseStage s;
    s.grid->SetOptions(s.grid->Options() | goEditing);
    Put(*s.grid, 2, 2, ctRating);
    s.grid->SetCells(2, 2, "1");
    double seen = -1;
    s.grid->OnRatingChange = [&](TObject*, int, int, double Rate, bool& Allow) {
      seen = Rate;
      Allow = c.allow;
    };
    const TPoint corner = s.Corner(2, 2);
    s.Click({corner.X + c.dx, corner.Y + 10});
    EXPECT_DOUBLE_EQ(seen, c.rate) << c.dx;
    if (c.allow)
      EXPECT_NE(s.grid->Cells(2, 2), "1");
    else
      EXPECT_EQ(s.grid->Cells(2, 2), "1");
  }
}

TEST(GridPress, CheckBoxToggledByAPressFiresTheClickWithTheNewState) {
  MouseStage s;
  s.grid->SetOptions(s.grid->Options() | goEditing);
  Put(*s.grid, 2, 3, ctCheckBox);
  std::vector<bool> states;
  s.grid->OnCheckBoxClick = [&](TObject*, int, int, bool State) { states.push_back(State); };
  s.Click(s.Middle(2, 3));
  s.Click(s.Middle(2, 3));
  EXPECT_EQ(states, (std::vector<bool>{true, false}));
}

// A link in a cell: "CELL://" jumps inside the grid, web and mail links open outside, anything
// else only reaches OnAnchorClick; the release after it does nothing.
TEST(GridPress, LinksJumpOpenOrAreLeftToTheApplication) {
  const struct {
    std::string anchor;
    TPoint current;
    bool opened;
  } cases[] = {
      {"CELL://r5c2", {2, 5}, false}, {"CELL://R5C2", {2, 5}, false}, {"CELL://x", {1, 1}, false},
      {"http://example.com/", {1, 1}, true}, {"mailto:ops@example.com", {1, 1}, true},
      {"file:///etc/passwd", {1, 1}, false}, {"javascript:alert(1)", {1, 1}, false},
  };
  for (const auto& c : cases) {
    MouseStage s;
    std::vector<std::string> opened, clicked;
    auto previous = SetShellOpenHandler([&](const std::string& Target) {
      opened.push_back(Target);
      return true;
    });
    s.grid->OnAnchorClick = [&](TObject*, int, int, const std::string& Anchor, bool&) { clicked.push_back(Anchor); };
    s.grid->SetCells(3, 3, "<A href=\"" + c.anchor + "\">jump jump</A>");
    const TPoint corner = s.Corner(3, 3);
    s.Click({corner.X + 8, corner.Y + 10});
    SetShellOpenHandler(previous);
    EXPECT_EQ(s.grid->Col(), c.current.X) << c.anchor;
    EXPECT_EQ(s.grid->Row(), c.current.Y) << c.anchor;
    EXPECT_EQ(opened.size(), c.opened ? 1u : 0u) << c.anchor;
    EXPECT_EQ(clicked, std::vector<std::string>{c.anchor});
    EXPECT_EQ(std::count(s.events.begin(), s.events.end(), "up"), 0) << c.anchor;
  }
}

// A merged cell's link is hit where the pointer is, not where the press is moved for the base
// press (the merged area's top-left corner).
TEST(GridPress, ALinkInAMergedCellIsHitUnderThePointer) {
  MouseStage s;
  s.grid->OnMouseDown = nullptr;  // with a handler the press point is left alone anyway
  s.grid->MergeCells(2, 3, 2, 1);
  s.grid->SetCells(2, 3, "go <A href=\"CELL://r5c2\">herehereherehere</A>");
  const TPoint corner = s.Corner(2, 3);
  s.Click({corner.X + 60, corner.Y + 10});
  EXPECT_EQ(s.grid->Col(), 2);
  EXPECT_EQ(s.grid->Row(), 5);
  // The plain words before the link only select the merged cell.
  s.Click({corner.X + 4, corner.Y + 10});
  EXPECT_EQ(s.grid->Row(), 3);
}

// The ellipsis handler's answer goes into the edit-with-button editor that the press opened, so
// that the editor commits it instead of the text it was opened with.
TEST(GridPress, TheEllipsisAnswerIsWhatTheOpenedEditorCommits) {
  MouseStage s;
  s.grid->SetOptions(s.grid->Options() | goEditing);
  s.grid->ControlLook()->SetDropDownAlwaysVisible(true);
  s.grid->OnGetEditorType = [](TObject*, int ACol, int, TEditorType& AEditor) {
    if (ACol == 2) AEditor = edEditBtn;
  };
  s.grid->SetCells(2, 3, "old");
  std::vector<std::string> asked;
  s.grid->OnEllipsClick = [&](TObject*, int, int, std::string& S) {
    asked.push_back(S);
    S = "picked";
  };
  const TRect r = s.grid->CellRect(2, 3);
  s.Click({r.Right - 5, r.Top + 10});
  EXPECT_EQ(asked, std::vector<std::string>{"old"});
  EXPECT_EQ(s.grid->Col(), 2);
  EXPECT_EQ(s.grid->Row(), 3);
  s.Mouse().CloseCellEditor();
  EXPECT_EQ(s.grid->Cells(2, 3), "picked");
}

// With NodeAllExpandContract a node in the header row contracts every node and, pressed again,
// expands them all: the header node keeps its own state.
TEST(GridPress, TheHeaderNodeContractsAndExpandsAllNodesInTurn) {
  MouseStage s(4, 8);
  s.grid->MouseActions()->SetNodeAllExpandContract(true);
  auto& data = dynamic_cast<TGridDataFeatures&>(s.grid->DataServices());
  data.AddNode(1, 3);
  data.AddNode(4, 3);
  data.AddNode(0, 1);
  ASSERT_TRUE(s.grid->IsNodeRow(0));
  const TPoint glyph{s.Corner(0, 0).X + 6, s.Middle(0, 0).Y};
  s.Click(glyph);
  EXPECT_EQ(s.grid->RowCount(), 4);
  EXPECT_TRUE(s.grid->IsNodeContracted(1));
  s.Click(glyph);
  EXPECT_EQ(s.grid->RowCount(), 8);
  EXPECT_FALSE(s.grid->IsNodeContracted(1));
  s.Click(glyph);
  EXPECT_EQ(s.grid->RowCount(), 4);
}

// Nodes kept in a data column (`CellNode.NodeColumn` is a real column): the glyph is hit in the
// cell where that column shows, also with a column hidden left of it; the column shown at the
// node column's number is no node column.
TEST(GridPress, ANodeGlyphInADataColumnIsHitWhereThatColumnShows) {
  for (const bool hideLeft : {false, true}) {
    SCOPED_TRACE(hideLeft);
    MouseStage s(5, 8);
    s.grid->CellNode()->SetNodeColumn(2);
    auto& data = dynamic_cast<TGridDataFeatures&>(s.grid->DataServices());
    data.AddNode(1, 3);
    if (hideLeft) s.grid->HideColumn(1);
    const int shownAt = s.grid->RealToDisplCol(2);
    // The column now shown at displayed place 2, when that is not the node column.
    if (shownAt != 2) {
      s.Click({s.Corner(2, 1).X + 7, s.Middle(2, 1).Y});
      EXPECT_FALSE(s.grid->IsNodeContracted(1));
      EXPECT_EQ(s.grid->RowCount(), 8);
    }
    EXPECT_TRUE(data.IsNodeGlyphHit(1, s.Corner(shownAt, 1).X + 7));
    s.Click({s.Corner(shownAt, 1).X + 7, s.Middle(shownAt, 1).Y});
    EXPECT_TRUE(s.grid->IsNodeContracted(1));
    EXPECT_EQ(s.grid->RowCount(), 6);
  }
}

// MouseActions.CaretPositioning: the editor a press opens puts its caret at the character under
// the pointer instead of at the end of the text.
TEST(GridPress, CaretPositioningPutsTheEditorsCaretUnderThePointer) {
  for (const bool positioning : {false, true}) {
    MouseStage s;
    s.grid->SetOptions(s.grid->Options() | goEditing);
    s.grid->MouseActions()->SetDirectEdit(true);
    s.grid->MouseActions()->SetCaretPositioning(positioning);
    s.grid->Navigation()->SetEditSelectAll(false);
    const std::string text = "iiiiiiiiiiiiiiiiiiiiiiiiiiiiiiii";
    s.grid->SetCells(2, 2, text);
    const TPoint at{s.Corner(2, 2).X + 20, s.Middle(2, 2).Y};
    QCursor::setPos(s.grid->Widget()->mapToGlobal(QPoint(at.X, at.Y)));
    s.Click(at);
    ASSERT_TRUE(s.grid->EditorMode());
    const int caret = s.grid->InplaceEditor()->SelStart();
    if (positioning) {
      EXPECT_GT(caret, 0);
      EXPECT_LT(caret, static_cast<int>(text.size()) / 2);
    } else {
      EXPECT_EQ(caret, static_cast<int>(text.size()));
    }
    EXPECT_EQ(s.grid->InplaceEditor()->SelLength(), 0);
  }
}

// The header check box with CheckAllCheck sets the check boxes of its column to its new state
// without an event per row (the header's own change is all that is reported); a row a filter
// suppressed (height 0) keeps its own.
TEST(GridPress, TheHeaderCheckBoxSetsTheColumnButNotSuppressedRows) {
  MouseStage s;
  s.grid->MouseActions()->SetCheckAllCheck(true);
  s.grid->ControlLook()->SetCheckAlwaysActive(true);
  for (int r = 0; r < s.grid->RowCount(); ++r) Put(*s.grid, 2, r, ctCheckBox);
  s.grid->SetRowHeights(4, 0);
  std::vector<int> changedRows;
  s.grid->OnCheckBoxChange = [&](TObject*, int, int ARow, bool) { changedRows.push_back(ARow); };
  s.Click(s.Middle(2, 0));
  bool header = false;
  ASSERT_TRUE(s.grid->GetCheckBoxState(2, 0, header));
  ASSERT_TRUE(header);
  for (int r = 1; r < s.grid->RowCount(); ++r) {
    bool state = true;
    s.grid->GetCheckBoxState(2, r, state);
    EXPECT_EQ(state, r != 4) << r;
  }
  EXPECT_FALSE(changedRows.empty());
  for (const int r : changedRows) EXPECT_EQ(r, 0);
}

// In a cell with its own scroll bar the text is drawn moved up by the bar's position: a press hits
// the link drawn under the pointer.
TEST(GridPress, ALinkInAScrolledCellIsHitWhereItIsDrawn) {
  for (const int position : {0, 15}) {
    MouseStage s;
    TCellGraphic* bar = Put(*s.grid, 3, 3, ctScrollbar);
    s.grid->SetCellScrollBarRange(3, 3, 10, 100);
    bar->SetCellIndex(position);
    s.grid->SetCells(3, 3, "line one<br><A href=\"CELL://r5c2\">jump jump jump</A>");
    const TPoint corner = s.Corner(3, 3);
    s.Click({corner.X + 10, corner.Y + 8});
    // Unscrolled, the first line is under the pointer; scrolled by a line, the link is.
    EXPECT_EQ(s.grid->Row(), position ? 5 : 3) << position;
  }
}


// DirectEdit with a value OnCellValidate refuses: the editor loses the focus before a press on
// another cell arrives (the press moves the focus to the grid). The loss refuses the text; the
// press validates the same text again and stays. The typed text is kept in the editor on its
// cell, the cell keeps its start text, and a value the handler takes then moves on with the
// next press. The focus loss is the platform's own call, so the test does not depend on whether
// the window system activated the form (with an active form the press moves the focus once
// more, which ends the same way).
TEST(GridPress, ARefusedValueSurvivesTheFocusLossBeforeAPressOnAnotherCell) {
  for (const bool lossFirst : {true, false}) {
    SCOPED_TRACE(lossFirst);
    MouseStage s;
    s.grid->SetOptions(s.grid->Options() | goEditing);
    s.grid->MouseActions()->SetDirectEdit(true);
    s.grid->SetCells(2, 2, "10");
    s.grid->OnCellValidate = [](TObject*, int, int, std::string& Value, bool& Valid) {
      Valid = Value.find_first_not_of("0123456789") == std::string::npos;
    };
    s.Click(s.Middle(2, 2));
    ASSERT_TRUE(s.grid->EditorMode());
    TInplaceEdit* editor = s.grid->InplaceEditor();
    // Typed into the editor itself, wherever the window system put the focus.
    const auto type = [&](const std::string& Text) {
      editor->SelectAll();
      QWidget* w = editor->Widget()->focusProxy() ? editor->Widget()->focusProxy() : editor->Widget();
      for (const char c : Text) {
        const int key = c >= 'a' && c <= 'z' ? Qt::Key_A + (c - 'a') : Qt::Key_0 + (c - '0');
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(QChar(c)));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(QChar(c)));
        QApplication::sendEvent(w, &release);
      }
      Application->ProcessMessages();
    };
    type("ab");
    ASSERT_EQ(editor->Text(), "ab");
    if (lossFirst) {
      editor->DispatchFocusOut(true);
      Application->ProcessMessages();
      EXPECT_TRUE(s.grid->EditorMode());
      EXPECT_EQ(editor->Text(), "ab");
    }
    s.Click(s.Middle(4, 5));
    EXPECT_EQ(s.grid->Col(), 2);
    EXPECT_EQ(s.grid->Row(), 2);
    ASSERT_TRUE(s.grid->EditorMode());
    EXPECT_TRUE(editor->Visible());
    EXPECT_EQ(editor->Text(), "ab");
    EXPECT_EQ(s.grid->Cells(2, 2), "10");
    // An accepted value leaves with the next press.
    type("42");
    if (lossFirst) {
      editor->DispatchFocusOut(true);
      Application->ProcessMessages();
    }
    s.Click(s.Middle(4, 5));
    EXPECT_EQ(s.grid->Cells(2, 2), "42");
    EXPECT_EQ(s.grid->Col(), 4);
    EXPECT_EQ(s.grid->Row(), 5);
  }
}

// DirectEdit with a special editor open: the press on another cell commits the editor first, so
// the value chosen in it is what OnCellValidate judges and what the cell keeps. A refused value
// keeps the press on the edited cell with its start text and the editor open there again.
TEST(GridPress, APressCommitsAnOpenSpecialEditorBeforeValidatingIt) {
  const struct {
    TEditorType type;
    const char* chosen;
    bool valid;
  } cases[] = {{edComboList, "C", true}, {edSpinEdit, "7", true}, {edComboList, "C", false}, {edSpinEdit, "7", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.chosen) + (c.valid ? " taken" : " refused"));
    MouseStage s;
    s.grid->SetOptions(s.grid->Options() | goEditing);
    s.grid->MouseActions()->SetDirectEdit(true);
    s.grid->DefaultEditor = c.type;
    s.grid->SetCells(2, 2, "B");
    TGridEditors& editors = s.Mouse().Editors();
    TGridCombo* combo = editors.Combo();
    for (const char* item : {"A", "B", "C"}) combo->Items().Add(item);
    std::vector<std::string> judged;
    s.grid->OnCellValidate = [&](TObject*, int, int, std::string& Value, bool& Valid) {
      judged.push_back(Value);
      Valid = c.valid;
    };
    s.Click(s.Middle(2, 2));
    ASSERT_TRUE(s.grid->EditorActive());
    if (c.type == edComboList)
      combo->SetItemIndex(2);
    else
      editors.GetSpinEditor()->SetValue(7);
    s.Click(s.Middle(4, 5));
    ASSERT_FALSE(judged.empty());
    EXPECT_EQ(judged.front(), c.chosen);
    if (c.valid) {
      EXPECT_EQ(s.grid->Cells(2, 2), c.chosen);
      EXPECT_EQ(s.grid->Col(), 4);
      EXPECT_EQ(s.grid->Row(), 5);
    } else {
      EXPECT_EQ(s.grid->Cells(2, 2), "B");
      EXPECT_EQ(s.grid->Col(), 2);
      EXPECT_EQ(s.grid->Row(), 2);
      EXPECT_TRUE(s.grid->EditorActive());
    }
  }
}

// DirectEdit with a special editor open holding a new value while its cell still holds the old
// one: the press commits the editor's value into the cell and validates that. It arrives either
// straight at the grid's window (the editor keeps the focus, nothing was committed yet) or as the
// window system delivers it (the editor's focus loss commits first). An accepted value stays in
// the cell and the press moves on; a refused one keeps the edit on its cell, the cell keeps its
// start text and the editor shows the refused value again, so a second press refuses it again.
TEST(GridPress, APressCommitsAndValidatesTheValueOfEveryKindOfSpecialEditor) {
  struct Kind {
    TEditorType type;
    std::string start, chosen;
    std::function<TControl*(TGridEditors&)> editor;
    std::function<void(TGridEditors&)> choose;
    std::function<std::string(TGridEditors&)> shown;
  };
  const std::string wideStart = EncodeWideCellText(u"\u03b1"), wideChosen = EncodeWideCellText(u"\u03b3");
  const Kind kinds[] = {
      {edComboList, "B", "C", [](TGridEditors& E) -> TControl* { return E.Combo(); },
       [](TGridEditors& E) { E.Combo()->SetItemIndex(2); }, [](TGridEditors& E) { return E.Combo()->Text(); }},
      {edComboEdit, "B", "C", [](TGridEditors& E) -> TControl* { return E.Combo(); },
       [](TGridEditors& E) { E.Combo()->SetText("C"); }, [](TGridEditors& E) { return E.Combo()->Text(); }},
      {edSpinEdit, "5", "7", [](TGridEditors& E) -> TControl* { return E.GetSpinEditor(); },
       [](TGridEditors& E) { E.GetSpinEditor()->SetValue(7); },
       [](TGridEditors& E) { return E.GetSpinEditor()->Text(); }},
      {edEditBtn, "B", "C", [](TGridEditors& E) -> TControl* { return E.EditBtn(); },
       [](TGridEditors& E) { E.EditBtn()->SetText("C"); }, [](TGridEditors& E) { return E.EditBtn()->Text(); }},
      {edCheckBox, "N", "Y", [](TGridEditors& E) -> TControl* { return E.CheckBox(); },
       [](TGridEditors& E) { E.CheckBox()->SetChecked(true); },
       [](TGridEditors& E) { return std::string(E.CheckBox()->Checked() ? "Y" : "N"); }},
      {edCalculatorDropDown, "5", "7", [](TGridEditors& E) -> TControl* { return E.GetCalculatorDropDownEditor(); },
       [](TGridEditors& E) { E.GetCalculatorDropDownEditor()->SetText("7"); },
       [](TGridEditors& E) { return E.GetCalculatorDropDownEditor()->GetText(); }},
      {edUniEdit, wideStart, wideChosen, [](TGridEditors& E) -> TControl* { return E.UniEdit(); },
       [](TGridEditors& E) { E.UniEdit()->SetText(u"\u03b3"); },
       [](TGridEditors& E) { return EncodeWideCellText(E.UniEdit()->Text()); }},
  };
  for (const Kind& k : kinds) {
    for (const bool straight : {true, false}) {
      for (const bool valid : {true, false}) {
        SCOPED_TRACE(std::to_string(static_cast<int>(k.type)) + (straight ? " sent" : " delivered") +
                     (valid ? " taken" : " refused"));
        MouseStage s;
        s.grid->SetOptions(s.grid->Options() | goEditing);
        s.grid->MouseActions()->SetDirectEdit(true);
        s.grid->DefaultEditor = k.type;
        s.grid->SetCells(2, 2, k.start);
        TGridEditors& editors = s.Mouse().Editors();
        for (const char* item : {"A", "B", "C"}) editors.Combo()->Items().Add(item);
        std::vector<std::string> judged;
        const auto judge = [&](const std::string& Value) {
          judged.push_back(Value);
          return valid || Value != k.chosen;
        };
        s.grid->OnCellValidate = [&](TObject*, int, int, std::string& Value, bool& Valid) { Valid = judge(Value); };
        s.grid->OnCellValidateWide = [&](TObject*, int, int, std::u16string& Value, bool& Valid) {
          Valid = judge(EncodeWideCellText(Value));
        };
        s.Click(s.Middle(2, 2));
        ASSERT_TRUE(s.grid->EditorActive());
        TControl* editor = k.editor(editors);
        ASSERT_EQ(s.Mouse().ActiveEditorControl(), editor);
        k.choose(editors);
        const auto press = [&](TPoint P) {
          if (!straight) return s.Click(P);
          SendClick(s, P);
        };
        press(s.Middle(4, 5));
        EXPECT_GT(std::count(judged.begin(), judged.end(), k.chosen), 0);
        if (valid) {
          EXPECT_EQ(s.grid->Cells(2, 2), k.chosen);
          EXPECT_EQ(s.grid->Col(), 4);
          EXPECT_EQ(s.grid->Row(), 5);
          continue;
        }
        for (int again = 0; again < 2; ++again) {
          SCOPED_TRACE(again ? "second press" : "first press");
          EXPECT_EQ(s.grid->Cells(2, 2), k.start);
          EXPECT_EQ(s.grid->Col(), 2);
          EXPECT_EQ(s.grid->Row(), 2);
          EXPECT_TRUE(s.grid->EditorActive());
          EXPECT_EQ(s.Mouse().ActiveEditorControl(), editor);
          EXPECT_TRUE(editor->Visible());
          EXPECT_EQ(k.shown(editors), k.chosen);
          if (!again) press(s.Middle(4, 5));
        }
      }
    }
  }
}

// DirectEdit with the text editor open and a press that reaches the grid while the editor keeps
// the focus: the typed text is validated, the cell keeps it as the handler corrected it, and the
// edit has ended (the editing flag is clear) before the pressed cell is asked whether it may be
// selected.
TEST(GridPress, APressEndsAnAcceptedTextEditAndKeepsTheHandlersCorrection) {
  MouseStage s;
  s.grid->SetOptions(s.grid->Options() | goEditing);
  s.grid->MouseActions()->SetDirectEdit(true);
  s.grid->SetCells(2, 2, "start");
  s.grid->OnCellValidate = [](TObject*, int, int, std::string& Value, bool& Valid) {
    std::transform(Value.begin(), Value.end(), Value.begin(), [](char c) { return static_cast<char>(std::toupper(c)); });
    Valid = true;
  };
  s.Click(s.Middle(2, 2));
  ASSERT_TRUE(s.grid->EditorMode());
  s.grid->InplaceEditor()->SetText("typed");
  std::vector<bool> editingWhenAsked;
  s.grid->OnSelectCell = [&](TObject*, int ACol, int ARow, bool&) {
    if (ACol == 4 && ARow == 5) editingWhenAsked.push_back(s.grid->EditorActive());
  };
  SendClick(s, s.Middle(4, 5));
  EXPECT_EQ(s.grid->Cells(2, 2), "TYPED");
  EXPECT_EQ(s.grid->Col(), 4);
  EXPECT_EQ(s.grid->Row(), 5);
  ASSERT_FALSE(editingWhenAsked.empty());
  EXPECT_FALSE(editingWhenAsked.front());
}

// A press on a cell with an always-visible drop-down (no DirectEdit) validates the open edit's
// own text: the value validated last, in another cell, does not find its way into the edited cell.
TEST(GridPress, APressOnADropDownCellValidatesTheOpenEditsOwnText) {
  MouseStage s;
  s.grid->SetOptions(s.grid->Options() | goEditing);
  s.grid->ControlLook()->SetDropDownAlwaysVisible(true);
  s.grid->OnHasComboBox = [](TObject*, int ACol, int ARow, bool& Has) { Has = ACol == 4 && ARow == 5; };
  s.grid->SetCells(2, 2, "first");
  s.grid->SetCells(2, 4, "second");
  std::vector<std::string> judged;
  s.grid->OnCellValidate = [&](TObject*, int, int, std::string& Value, bool& Valid) {
    judged.push_back(Value);
    Valid = true;
  };
  // An edit of (2,2) validated on its own.
  s.grid->MoveColRow(2, 2, true, true);
  s.grid->ShowEditor();
  ASSERT_TRUE(s.grid->EditorActive());
  s.grid->InplaceEditor()->SetText("edited");
  s.grid->CloseCellEditor();
  ASSERT_EQ(s.grid->Cells(2, 2), "edited");
  // The edit open on (2,4) when the press comes.
  s.grid->MoveColRow(2, 4, true, true);
  s.grid->ShowEditor();
  ASSERT_TRUE(s.grid->EditorActive());
  judged.clear();
  SendClick(s, s.Middle(4, 5));
  EXPECT_EQ(s.grid->Cells(2, 4), "second");
  EXPECT_EQ(std::count(judged.begin(), judged.end(), "edited"), 0);
}

// DirectEdit selects the pressed cell for editing before the engine's press: OnSelectCell, then
// the cell's, the row's and the column's change with one answer. A veto of any of them keeps the
// current cell.
TEST(GridPress, DirectEditAsksForTheCellThenItsRowAndColumn) {
  for (const std::string veto : {"", "cell", "row", "col", "select"}) {
    SCOPED_TRACE(veto);
    MouseStage s;
    s.grid->SetOptions(s.grid->Options() | goEditing);
    s.grid->MouseActions()->SetDirectEdit(true);
    std::vector<std::string> asked;
    const auto ask = [&](const std::string& What, bool& Allow) {
      asked.push_back(What);
      if (What == veto) Allow = false;
    };
    s.grid->OnSelectCell = [&](TObject*, int ACol, int ARow, bool& Allow) {
      ask("select", Allow);
      asked.back() += " " + std::to_string(ACol) + "," + std::to_string(ARow);
    };
    s.grid->OnCellChanging = [&](TObject*, int, int, int, int, bool& Allow) { ask("cell", Allow); };
    s.grid->OnRowChanging = [&](TObject*, int, int, bool& Allow) { ask("row", Allow); };
    s.grid->OnColChanging = [&](TObject*, int, int, bool& Allow) { ask("col", Allow); };
    s.Click(s.Middle(4, 5));
    // A refused selection asks nothing more at this step.
    const std::vector<std::string> expected =
        veto == "select" ? std::vector<std::string>{"select 4,5"}
                         : std::vector<std::string>{"select 4,5", "cell", "row", "col"};
    ASSERT_GE(asked.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(asked.begin(), asked.begin() + expected.size()), expected);
    EXPECT_EQ(s.grid->Col(), veto.empty() ? 4 : 1);
    EXPECT_EQ(s.grid->Row(), veto.empty() ? 5 : 1);
  }
}

namespace {

// The application's editor over a plain edit.
class EditOverLink : public TEditLink {
public:
  using TEditLink::TEditLink;
  TEdit* edit = nullptr;
  TWinControl* GetEditorControl() override { return edit; }
  void CreateEditorControl(TWinControl* Parent) override {
    if (!edit) edit = new TEdit(Parent);
    edit->SetParent(Parent);
  }
  void WriteEditorText(const std::string& Text) override { edit->SetText(Text); }
  void ReadEditorText(std::string& Text) override { Text = edit->Text(); }
};

}  // namespace

// DirectEdit with the application's own editor open: the press validates the text the editor
// holds (not the cell's). A refused text keeps the editor open on its cell with that text; an
// accepted one reaches the cell and the press moves on.
TEST(GridPress, APressValidatesTheTextOfAnEditLink) {
  for (const bool valid : {true, false}) {
    SCOPED_TRACE(valid ? "taken" : "refused");
    MouseStage s;
    auto* link = new EditOverLink(s.form.get());
    s.grid->SetOptions(s.grid->Options() | goEditing);
    s.grid->MouseActions()->SetDirectEdit(true);
    s.grid->DefaultEditor = edCustom;
    s.Mouse().SetEditLink(link);
    s.grid->SetCells(2, 2, "start");
    std::vector<std::string> judged;
    s.grid->OnCellValidate = [&](TObject*, int, int, std::string& Value, bool& Valid) {
      judged.push_back(Value);
      Valid = valid || Value != "typed";
    };
    s.Click(s.Middle(2, 2));
    ASSERT_TRUE(s.grid->EditorActive());
    ASSERT_NE(link->edit, nullptr);
    link->edit->SetText("typed");
    SendClick(s, s.Middle(4, 5));
    ASSERT_FALSE(judged.empty());
    EXPECT_EQ(judged.front(), "typed");
    EXPECT_EQ(s.grid->Cells(2, 2), valid ? "typed" : "start");
    EXPECT_EQ(s.grid->Col(), valid ? 4 : 2);
    EXPECT_EQ(s.grid->Row(), valid ? 5 : 2);
    if (!valid) {
      EXPECT_TRUE(s.grid->EditorActive());
      EXPECT_TRUE(link->edit->Visible());
      EXPECT_EQ(link->edit->Text(), "typed");
    }
    s.Mouse().SetEditLink(nullptr);
  }
}
