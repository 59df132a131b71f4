// The quick configuration panel a grid shows at its bottom right in a form designer: its caption
// with the version and a close mark, the editing switch, the column numbers switch and the look,
// with hit tests and the clicks that change them; and the column numbers in row 0 it switches on.
#include <cmath>

#include "platform/graphics/draw_text.h"
#include "platform/gui/forms.h"
#include "platform/gui/menus.h"
#include "ui/grid/grid_parts.h"
#include "ui/grid/string_grid.h"
#include "ui/style/paint_utils.h"

namespace {
// The look menu's entries in their order, each with its command id (the look's value + 1).
struct LookEntry {
  const char* Caption;
  // The entries do not stand in id order, so the id and not the position picks the look: Office
  // 2007 stands sixth, but its id 9 gives look 8.
  int Id;
};
constexpr LookEntry kLookEntries[] = {{"Standard", 1},      {"Soft", 2},          {"Classic", 3},
                                      {"ZUV", 4},           {"ListView", 6},      {"Office 2007", 9},
                                      {"Windows XP", 5},    {"Windows Vista", 7}, {"Windows 7", 8}};
}  // namespace

// Painting, DesignHitTest, clicks and the column numbers ask this first, so at run time, or once
// the close mark has cleared ShowDesignHelper, they do nothing.
bool TQvStringGrid::DesignHelperShown() const { return HasState(csDesigning) && ShowDesignHelper; }

// Besides measuring, this leaves the panel's font set on the canvas. PaintDesignHelper draws with
// it and DesignHelperHitTest measures its text widths with it, so both must call this before they
// touch any text.
int TQvStringGrid::DesignHelperLineHeight() {
  TCanvas& c = Canvas();
  c.Font().SetName("Tahoma");
  c.Font().SetSize(8);
  return c.TextHeight("gh");
}

// The panel is four lines of h + 2 pixels plus a scaled margin of 10. With h = 13 at scale 1 it is
// 4 * 15 + 10 = 70 high and 150 wide. The line offsets here must agree with those in
// DesignHelperHitTest, or clicks miss the drawn entries.
void TQvStringGrid::PaintDesignHelper() {
  if (!DesignHelperShown()) return;
  const double s = GetScaleFactor();
  auto sc = [s](int v) { return static_cast<int>(std::lround(v * s)); };
  TCanvas& c = Canvas();
  const TRect client = ClientRect();
  const int h = DesignHelperLineHeight();
  const TRect panel = Rect(client.Right - sc(150), client.Bottom - 4 * (h + 2) - sc(10), client.Right, client.Bottom);
  c.Brush().SetColor(clInfoBk);
  c.Pen().SetColor(clGray);
  c.Rectangle(panel);
  c.Font().SetColor(static_cast<TColor>(0x800000));  // navy
  c.SetBkMode(TRANSPARENT);
  // Entry is the number DesignHelperHitTest returns for that line, so the hovered one is
  // underlined. That test never returns 0, so hovering does not underline the caption.
  auto write = [&](int Entry, int X, int Y, const std::string& Text) {
    c.Font().SetStyle(designHover_ == Entry ? static_cast<TFontStyles>(fsUnderline) : TFontStyles{0});
    c.TextOut(X, Y, Text);
  };
  write(0, panel.Left + 4, panel.Top + 4, "Quick config [v" + GetVersion() + "]");
  DrawResourceBitmapScaled(c, clInfoBk, Rect(panel.Right - 16, panel.Top + 2, panel.Right, panel.Top + 18), 1.0,
                           "QSGCLOSE");
  const int box = sc(16);
  DrawCheck(c, Bounds(panel.Left + 4, panel.Top + h + 4, box, box), (Options() & goEditing) != 0, cbUnchecked, false,
            csWinXP, false, true);
  write(1, panel.Left + box + 6, panel.Top + h + 6, "Allow edit");
  DrawCheck(c, Bounds(panel.Left + 4, panel.Top + 2 * h + 6, box, box), DesignColumnNumbers, cbUnchecked, false,
            csWinXP, false, true);
  write(2, panel.Left + box + 6, panel.Top + 2 * h + 8, "Column numbers");
  std::string name;
  GetLookName(Look, name);
  write(3, panel.Left + 4, panel.Top + 3 * (h + 2) + 4, "Set look: " + name);
  // The last line may have been written underlined, so the style is cleared before the canvas is
  // used again.
  c.Font().SetStyle(0);
}

// Returns 1 for the editing switch, 2 for the column numbers, 3 for the look, 4 for the close mark
// and -1 for anything else. In a 400 by 300 client area at scale 1 with h = 13, b is 300 - 10 - 60
// = 230 and the three entries start at 249, 264 and 279, each 15 high.
int TQvStringGrid::DesignHelperHitTest(int X, int Y) {
  const double s = GetScaleFactor();
  auto sc = [s](int v) { return static_cast<int>(std::lround(v * s)); };
  const TRect client = ClientRect();
  const int h = DesignHelperLineHeight();
  const int b = client.Bottom - sc(10) - 4 * (h + 2);
  if (X > client.Right - sc(16) && Y >= b && Y <= b + sc(16)) return 4;
  if (X <= client.Right - sc(150)) return -1;
  std::string name;
  // The look's name is part of the drawn text, so the width that reacts to the mouse changes with
  // the look.
  GetLookName(Look, name);
  const std::string texts[3] = {"Allow edit", "Column numbers", "Set look: " + name};
  for (int n = 1; n <= 3; ++n) {
    const int top = b + (h + 2) * n + 4;
    // The first two entries have a check box before their text, so its width and the gap of 6 are
    // added; the look line has none.
    const int width = Canvas().TextWidth(texts[n - 1]) + (n < 3 ? sc(16) + 6 : 0);
    if (Y >= top && Y < top + h + 2 && X <= client.Right - sc(150) + 4 + width) return n;
  }
  return -1;
}

int TQvStringGrid::DesignHitTest(int X, int Y) {
  if (!DesignHelperShown()) return 0;
  const int hover = DesignHelperHitTest(X, Y);
  // Repainting only when the hovered entry changes keeps plain mouse moves inside one entry from
  // redrawing the panel.
  if (hover != designHover_) {
    designHover_ = hover;
    const double s = GetScaleFactor();
    const TRect client = ClientRect();
    InvalidateRect(Rect(client.Right - static_cast<int>(std::lround(150 * s)),
                        client.Bottom - static_cast<int>(std::lround(70 * s)), client.Right, client.Bottom));
  }
  return hover >= 1 && hover <= 4 ? 1 : 0;
}

// DesignHelperClick builds this menu anew for each click on the look line, so the check mark shows
// the look at that moment.
TPopupMenu* TQvStringGrid::DesignLookMenu() {
  auto* menu = new TPopupMenu(this);
  for (const LookEntry& e : kLookEntries) {
    auto* item = new TMenuItem(menu);
    item->SetCaption(e.Caption);
    item->SetTag(e.Id);
    item->SetChecked(e.Id - 1 == Look);
    item->OnClick = [this](TObject* Sender) {
      if (auto* i = dynamic_cast<TMenuItem*>(Sender)) SetLook(static_cast<TGridLook>(i->Tag() - 1));
      Invalidate();
    };
    menu->Items()->Add(item);
  }
  return menu;
}

// Entries 1 to 3 go on to the width change at the end; the close mark and a miss return before it.
void TQvStringGrid::DesignHelperClick(int X, int Y) {
  if (!DesignHelperShown()) return;
  const int entry = DesignHelperHitTest(X, Y);
  switch (entry) {
    case 1:
      // The exclusive or flips the editing bit alone and leaves the other options as they are.
      SetOptions(Options() ^ goEditing);
      DesignEditingToggled();
      break;
    case 2:
      DesignColumnNumbers = !DesignColumnNumbers;
      Invalidate();
      break;
    case 3: {
      TPopupMenu* menu = DesignLookMenu();
      const TPoint at = ClientToScreen(Point(X, Y));
      menu->Popup(at.X, at.Y);
      break;
    }
    case 4:
      ShowDesignHelper = false;
      Invalidate();
      return;
    default:
      return;
  }
  // The designer notes a change when its form's size moves.
  if (TCustomForm* form = FindParentForm(this)) {
    // The width goes down by one and back up, say 500, 499, 500, so the form ends at its old size.
    form->SetWidth(form->Width() - 1);
    form->SetWidth(form->Width() + 1);
  }
}

void TQvStringGrid::DrawDesignColumnNumber(TCanvas& ACanvas, int ARealCol, int ARow, const TRect& R) {
  if (!DesignHelperShown() || !DesignColumnNumbers || ARow != 0) return;
  ACanvas.Brush().SetStyle(TBrushStyle::bsClear);
  // A copy, because the size, style and colour set below change the canvas's own font; it is
  // assigned back after the number is drawn. The brush is not saved but left solid.
  const TFont saved = ACanvas.Font();
  ACanvas.Font().SetSize(8);
  ACanvas.Font().SetStyle(0);
  ACanvas.Font().SetColor(static_cast<TColor>(0x808080));
  TRect r = Rect(R.Left, R.Top, R.Right - 2, R.Bottom);
  DrawTextEx(ACanvas, std::to_string(ARealCol), r, DT_SINGLELINE | DT_BOTTOM | DT_RIGHT);
  ACanvas.Font().Assign(saved);
  ACanvas.Brush().SetStyle(TBrushStyle::bsSolid);
}
