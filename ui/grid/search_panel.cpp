/*
 * Builds the search bar from a text box, four glyph buttons, a check box and a label, and passes
 * their events on through the panel's own handlers. The panel does no searching itself: Enter and
 * the find-next button both end in OnForwardClick, Ctrl+Enter and find-previous in
 * OnBackwardClick. Glyphs are drawn in code and registered before the first button loads one.
 * Typing switches the search buttons on or off before the owner hears of the change. Places,
 * captions and hints come from the owning grid when there is one.
 */
#include "ui/grid/search_panel.h"

#include <cmath>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/resources.h"
#include "ui/controls/check_box.h"
#include "ui/controls/grid_button.h"
#include "ui/grid/grid_options.h"
#include "ui/grid/string_grid.h"
#include "ui/style/paint_utils.h"

void TRetEdit::KeyDown(std::uint16_t& Key, TShiftState Shift) {
  // Enter is used up here: zeroing Key and returning keeps it from the inherited handling.
  // Ctrl+Enter without an OnCtrlReturn handler does nothing; it does not fall back to OnReturn.
  if (Key == VK_RETURN) {
    Key = 0;
    if (Shift & ssCtrl) {
      if (OnCtrlReturn) OnCtrlReturn(this);
    } else if (OnReturn) {
      OnReturn(this);
    }
    return;
  }
  TEdit::KeyDown(Key, Shift);
}

void TRetEdit::KeyPress(char& Key) {
  if (Key == '\n' || Key == '\r') {
    // The handler receives a copy, so what it writes to the character has no effect; the key is
    // zeroed in either case.
    char typed = Key;
    if (OnKeyPress) OnKeyPress(this, typed);
    Key = 0;
    return;
  }
  TEdit::KeyPress(Key);
}

// --- search panel

namespace {

// The panel's glyphs, drawn once into the resource registry: arrows down and up, the close cross
// (plain, hot, pressed) and the highlight marker, each with a greyed form.
void RegisterSearchGlyphs() {
  // The initialiser of a function-local static runs once, so the second and later panels reuse the
  // registered glyphs. The drawing functions capture by value because they outlive the helper
  // calls that made them.
  static const bool done = [] {
    auto arrow = [](bool down, TColor color) {
      return [=](TBitmap& b) {
        b.SetSize(16, 16);
        TCanvas& c = b.Canvas();
        c.Brush().SetColor(clFuchsia);
        c.FillRect(Rect(0, 0, 16, 16));
        c.Pen().SetColor(color);
        c.Brush().SetColor(color);
        if (down)
          c.Polygon({TPoint{3, 5}, TPoint{12, 5}, TPoint{8, 11}});
        else
          c.Polygon({TPoint{3, 11}, TPoint{12, 11}, TPoint{8, 5}});
        c.Release();
      };
    };
    auto cross = [](TColor back, TColor color) {
      return [=](TBitmap& b) {
        b.SetSize(14, 14);
        TCanvas& c = b.Canvas();
        c.Brush().SetColor(back);
        c.FillRect(Rect(0, 0, 14, 14));
        c.Pen().SetColor(color);
        c.Pen().SetWidth(2);
        c.MoveTo(3, 3);
        c.LineTo(11, 11);
        c.MoveTo(10, 3);
        c.LineTo(2, 11);
        c.Release();
      };
    };
    auto marker = [](TColor color) {
      return [=](TBitmap& b) {
        b.SetSize(16, 16);
        TCanvas& c = b.Canvas();
        c.Brush().SetColor(clFuchsia);
        c.FillRect(Rect(0, 0, 16, 16));
        c.Brush().SetColor(color);
        c.FillRect(Rect(2, 9, 14, 14));
        c.Release();
      };
    };
    RegisterResourceBitmap("QSGARDOWN", arrow(true, clNavy));
    RegisterResourceBitmap("QSGARDOWND", arrow(true, clGray));
    RegisterResourceBitmap("QSGARUP", arrow(false, clNavy));
    RegisterResourceBitmap("QSGARUPD", arrow(false, clGray));
    RegisterResourceBitmap("QSGCLOSE", cross(clFuchsia, clGray));
    RegisterResourceBitmap("QSGCLOSEH", cross(clFuchsia, clBlack));
    RegisterResourceBitmap("QSGCLOSED", cross(clSilver, clBlack));
    RegisterResourceBitmap("QSGHI", marker(clYellow));
    RegisterResourceBitmap("QSGHID", marker(clSilver));
    return true;
  }();
  (void)done;
}

TBitmap Glyph(const char* Name) {
  TBitmap b;
  LoadResourceBitmap(Name, b);
  return b;
}

int Scaled(double F, int V) { return static_cast<int>(std::lround(F * V)); }

}  // namespace

TSearchPanel::TSearchPanel(TComponent* AOwner) : TPanel(AOwner) {
  // Has to come first, since the buttons made below load their glyphs by the registered names.
  RegisterSearchGlyphs();
  SetBevelOuter(bvNone);
  // The children name the panel as their owner, so the raw pointers kept here are not deleted by
  // this class.
  edit_ = new TRetEdit(this);
  edit_->SetParent(this);
  edit_->OnChange = [this](TObject*) { EditChanged(); };
  edit_->OnReturn = [this](TObject*) {
    if (OnForwardClick) OnForwardClick(this);
  };
  edit_->OnCtrlReturn = [this](TObject*) {
    if (OnBackwardClick) OnBackwardClick(this);
  };
  // The lambda stores which member to call, not the handler it holds now. A handler assigned to
  // the panel after construction is therefore found at the click, and an empty one is passed over.
  auto button = [this](const char* glyph, const char* disabled, TNotifyEvent TSearchPanel::*event) {
    auto* b = new TQvGridButton(this);
    b->SetParent(this);
    b->SetGlyph(Glyph(glyph));
    if (disabled != nullptr) b->SetGlyphDisabled(Glyph(disabled));
    b->OnClick = [this, event](TObject*) {
      if (this->*event) (this->*event)(this);
    };
    return b;
  };
  findNext_ = button("QSGARDOWN", "QSGARDOWND", &TSearchPanel::OnForwardClick);
  findPrev_ = button("QSGARUP", "QSGARUPD", &TSearchPanel::OnBackwardClick);
  close_ = button("QSGCLOSE", nullptr, &TSearchPanel::OnExitClick);
  close_->SetGlyphHot(Glyph("QSGCLOSEH"));
  close_->SetGlyphDown(Glyph("QSGCLOSED"));
  close_->SetShowCaption(false);
  highlight_ = button("QSGHI", "QSGHID", &TSearchPanel::OnHighlightClick);
  // As a check button it stays down after a click; the grid's UpdateSearchFooter reads that state
  // to decide whether hiding the panel needs a repaint.
  highlight_->SetStyle(tasCheck);
  highlight_->Font().SetStyle({});
  matchCase_ = new TQvCheckBox(this);
  matchCase_->SetParent(this);
  matchCase_->OnClick = [this](TObject*) {
    if (OnMatchCaseClick) OnMatchCaseClick(this);
  };
  result_ = new TLabel(this);
  result_->SetParent(this);
  result_->SetCaption("");
  result_->SetAutoSize(true);
  result_->SetLayout(tlCenter);
  // Nothing to search yet.
  findNext_->SetEnabled(false);
  findPrev_->SetEnabled(false);
  highlight_->SetEnabled(false);
  // Runs last because it places and measures the children created above.
  Arrange();
}

void TSearchPanel::SetColorTo(TColor Value) {
  colorTo_ = Value;
  Invalidate();
}

void TSearchPanel::EditChanged() {
  const bool any = !edit_->Text().empty();
  // The buttons are updated before OnEditChange, so the handler sees their new state and may still
  // override it.
  findNext_->SetEnabled(any);
  findPrev_->SetEnabled(any);
  highlight_->SetEnabled(any);
  if (OnEditChange) OnEditChange(this);
}

void TSearchPanel::Arrange() {
  // With an owner that isn't a string grid the layout falls back to scale 1, left to right, and
  // the captions and hints stay as they are.
  auto* grid = dynamic_cast<TQvStringGrid*>(Owner());
  const double f = grid != nullptr ? grid->GetScaleFactor() : 1.0;
  const bool rtl = grid != nullptr && grid->UseRightToLeftAlignment();
  const int width = Width();
  auto place = [&](TControl* c, int left, int top, int w, int h) {
    // Mirroring keeps the distance and swaps the side: in a panel 600 wide the edit, 25 from the
    // left and 110 wide, moves to 600 - 110 - 25 = 465.
    c->SetBounds(rtl ? width - w - left : left, top, w, h);
  };
  place(edit_, Scaled(f, 25), Scaled(f, 6), Scaled(f, 110), edit_->Height());
  place(findNext_, Scaled(f, 140), Scaled(f, 5), Scaled(f, 90), Scaled(f, 23));
  place(findPrev_, Scaled(f, 235), Scaled(f, 5), Scaled(f, 90), Scaled(f, 23));
  place(close_, Scaled(f, 5), 7, Scaled(f, 14), Scaled(f, 14));
  place(highlight_, Scaled(f, 330), Scaled(f, 5), Scaled(f, 90), Scaled(f, 23));
  if (grid != nullptr) {
    // The constructor already comes through here, so a grid that owns the panel must have its
    // SearchFooter object before it creates the panel.
    TSearchFooter& footer = *grid->SearchFooter();
    findNext_->SetCaption(footer.FindNextCaption());
    findNext_->SetHint(footer.HintFindNext());
    findNext_->SetShowHint(!footer.HintFindNext().empty());
    findPrev_->SetCaption(footer.FindPrevCaption());
    findPrev_->SetHint(footer.HintFindPrev());
    findPrev_->SetShowHint(!footer.HintFindPrev().empty());
    close_->SetHint(footer.HintClose());
    close_->SetShowHint(!footer.HintClose().empty());
    highlight_->SetCaption(footer.HighLightCaption());
    highlight_->SetHint(footer.HintHighlight());
    highlight_->SetShowHint(!footer.HintHighlight().empty());
    matchCase_->SetCaption(footer.MatchCaseCaption());
  }
  // Measured after the caption was taken from the footer; measuring earlier would size the box for
  // the old text.
  TBitmap measure(1, 1);
  measure.Canvas().Font().Assign(matchCase_->Font());
  const int captionWidth = measure.Canvas().TextWidth(matchCase_->Caption());
  measure.Canvas().Release();
  // The highlight button ends at 330 + 90 = 420, so the check box follows at 425; when the button
  // is hidden the box takes over its place at 330.
  const int checkLeft = highlight_->Visible() ? Scaled(f, 425) : Scaled(f, 330);
  place(matchCase_, checkLeft, Scaled(f, 6), captionWidth + Scaled(f, 18), matchCase_->Height());
  // Reads the check box's width after the line above has set it, which fixes the order of these
  // two calls.
  place(result_, checkLeft + matchCase_->Width() + Scaled(f, 8), 10, result_->Width(), matchCase_->Height());
}

void TSearchPanel::Paint() {
  TPanel::Paint();
  TCanvas& canvas = Canvas();
  const TRect r = ClientRect();
  // clNone as second colour means a plain fill; another value gives a gradient between the two
  // colours.
  if (colorTo_ == clNone) {
    canvas.Brush().SetColor(Color());
    canvas.Pen().SetColor(Color());
    canvas.Rectangle(r);
  } else {
    DrawGradient(canvas, Color(), colorTo_, false, r, 32);
  }
  auto* grid = dynamic_cast<TQvStringGrid*>(Owner());
  // The separating line along the top edge is drawn after the fill, which would otherwise cover
  // it.
  canvas.Pen().SetColor(grid != nullptr ? grid->GridLineColor() : clGray);
  canvas.Pen().SetWidth(1);
  canvas.MoveTo(r.Left, r.Top);
  canvas.LineTo(r.Right, r.Top);
}
