// Pasted text is outside input: random bytes pasted into the grid's text editor of every text
// editor type, over a random selection of a random start text, then committed. Nothing may crash
// or hang, and the type's rule holds for what the cell stores (a numeric cell never stores a
// non-numeric paste).
#include <QApplication>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/base/sysutils.h"
#include "platform/gui/qt/clipboard.h"
#include "platform/gui/forms.h"
#include "ui/core/cell_text.h"
#include "ui/grid/edit/grid_edit.h"
#include "ui/grid/edit/inplace_edit.h"
#include "ui/grid/string_grid.h"

namespace {

constexpr TEditorType kTextTypes[] = {edNormal,   edNumeric,   edPositiveNumeric, edFloat,
                                      edCapital,  edMixedCase, edPassword,        edLowerCase,
                                      edUpperCase, edValidChars, edPositiveFloat};
// Shared by the grid set-up and the check in Holds, so the editor and the test work from one set
// of characters.
constexpr const char* kValidChars = "0123456789ABC";

// Built once, on the first input, when LLVMFuzzerInitialize has already made the QApplication that
// widgets need. All later inputs and editor types reuse the same grid.
struct Stage {
  std::unique_ptr<TForm> form;
  TQvStringGrid* grid = nullptr;
  Stage() {
    RegisterGridEditingWithGrid();
    form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, 300, 200);
    grid = new TQvStringGrid(form.get());
    grid->SetParent(form.get());
    grid->SetBounds(0, 0, 280, 180);
    grid->SetScrollBars(ssNone);
    grid->SetColCount(3);
    grid->SetRowCount(3);
    grid->ValidChars = kValidChars;
    grid->SetOptions(grid->Options() | goEditing | goAlwaysShowEditor);
    form->Show();
    grid->SetFocus();
  }
};

// Checks Text against the rule of Type. Types without a case, such as edNormal and edPassword,
// accept anything.
bool Holds(TEditorType Type, const std::string& Text) {
  // An empty text passes for every type, so a paste may leave the cell blank.
  if (Text.empty()) return true;
  switch (Type) {
    case edNumeric: return GetNumberKind(Text) == nkInteger;
    // The number kind is not relied on for the sign, so a minus anywhere is looked for separately.
    case edPositiveNumeric: return GetNumberKind(Text) == nkInteger && Text.find('-') == std::string::npos;
    case edFloat: {
      const int kind = GetNumberKind(Text);
      return kind == nkInteger || kind == nkDecimal;
    }
    case edPositiveFloat: {
      const int kind = GetNumberKind(Text);
      return (kind == nkInteger || kind == nkDecimal) && Text.find('-') == std::string::npos;
    }
    case edCapital:
    case edUpperCase: return Text == AnsiUpperCase(Text);
    case edLowerCase: return Text == AnsiLowerCase(Text);
    case edValidChars:
      // The search runs over a std::string, which leaves out the terminator, so a pasted zero byte
      // counts as not allowed.
      return std::all_of(Text.begin(), Text.end(),
                         [](char C) { return std::string(kValidChars).find(C) != std::string::npos; });
    default: return true;
  }
}

// A start text the type's rule allows.
std::string StartText(TEditorType Type, std::uint8_t Pick) {
  switch (Type) {
    case edNumeric: return Pick % 2 ? "-12" : "7";
    case edPositiveNumeric: return "42";
    case edFloat: return Pick % 2 ? "-1" : "3";
    case edPositiveFloat: return "8";
    case edLowerCase: return "ab";
    case edValidChars: return "1A";
    default: return Pick % 2 ? "AB" : "";
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  // Must come before the QApplication is constructed, because Qt chooses its platform plugin
  // there.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication app(*argc, *argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Stage stage;
  TQvStringGrid* g = stage.grid;
  // Two bytes steer the run and the rest is pasted; exactly two bytes mean an empty paste.
  if (size < 2) return 0;
  const std::uint8_t pick = data[0], selection = data[1];
  const std::string pasted(reinterpret_cast<const char*>(data + 2), size - 2);
  for (TEditorType type : kTextTypes) {
    g->DefaultEditor = type;
    // Zero means no limit is checked below. A pick of 18 gives a limit of 1, a pick of 19 gives
    // none.
    g->SetMaxEditLength(pick % 3 == 0 ? pick % 17 : 0);
    const std::string start = StartText(type, pick);
    // Overwrites what the previous type left in the shared cell.
    g->SetCells(1, 1, start);
    g->MoveColRow(1, 1, true, true);
    g->ShowEditor();
    auto* editor = dynamic_cast<TQvInplaceEdit*>(g->InplaceEditor());
    if (!editor || !g->EditorMode()) std::abort();
    const int length = static_cast<int>(editor->Text().size());
    const int from = length == 0 ? 0 : selection % (length + 1);
    // Both ends stay within the text: with length 3 and selection 33, from is 1 and the end is 1 +
    // 2 % 3 = 3.
    editor->SetSel(from, from + (selection / 16) % (length - from + 1));
    SetClipboardText(pasted);
    editor->PasteFromClipboard();
    if (!Holds(type, editor->Text())) std::abort();
    g->CloseCellEditor();
    g->HideEditor();
    const std::string stored = g->Cells(1, 1);
    if (!Holds(type, stored)) std::abort();
    // The start text may already exceed the limit: "42" with a limit of 1 may stay at two
    // characters, but not grow.
    if (g->MaxEditLength() > 0 && static_cast<int>(stored.size()) > std::max<int>(g->MaxEditLength(), start.size()))
      std::abort();
  }
  return 0;
}
