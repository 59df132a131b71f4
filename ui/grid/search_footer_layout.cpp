// The search footer's settings on its panel (colours, font, button looks and visibility, the
// places of its parts, the panel's height) and the grid's client rectangle, which ends above a
// shown panel so that the last row is never drawn under it.
#include <algorithm>
#include <cmath>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "ui/controls/check_box.h"
#include "ui/controls/grid_button.h"
#include "ui/grid/grid_options.h"
#include "ui/grid/grid_services.h"
#include "ui/grid/look_settings.h"
#include "ui/grid/search_panel.h"
#include "ui/grid/string_grid.h"

namespace {

int Scaled(double S, int V) { return static_cast<int>(std::lround(S * V)); }

}  // namespace

int TQvStringGrid::GetSearchFooterHeight() const { return SearchFooterHeightAt(ScaleFactor); }

void TQvStringGrid::UpdateSearchFooter() {
  if (HasState(csLoading) || !searchPanel_) return;
  TSearchFooter& footer = *searchFooter_;
  TSearchPanel& panel = *searchPanel_;
  // Read before the visibility is overwritten; the repaint test below needs to know whether the
  // panel is just now going out of view.
  const bool wasShown = panel.Visible();
  panel.SetVisible(footer.Visible());
  // Without a window handle the visibility alone is carried over; colours, captions and places are
  // left to a later call.
  if (!HandleCreated()) return;
  // Hiding the panel while its highlight button is down changes how the cells look, so the grid
  // itself is repainted and not just the panel.
  if ((panel.HighlightButton()->Down() && wasShown && !footer.Visible()) || footer.AlwaysHighLight()) Invalidate();
  // The order matters: the layout measures the match-case caption in the panel's current font and
  // gives hidden parts no room, so captions, font and visibility have to be set before it runs.
  TransferSearchFooterSettings();
  SetSearchFooterButtonLook();
  ShowSearchFooterParts();
  LayOutSearchFooterParts();
  if (footer.Visible()) {
    panel.SetHeight(GetSearchFooterHeight());
    PlaceSearchFooter();
  } else {
    panel.SetHeight(0);
  }
}

void TQvStringGrid::TransferSearchFooterSettings() {
  TSearchFooter& footer = *searchFooter_;
  TSearchPanel& panel = *searchPanel_;
  panel.SetColor(footer.Color());
  panel.SetColorTo(footer.ColorTo());
  panel.FindNextButton()->SetCaption(footer.FindNextCaption());
  panel.FindPrevButton()->SetCaption(footer.FindPrevCaption());
  panel.MatchCaseCheck()->SetCaption(footer.MatchCaseCaption());
  panel.HighlightButton()->SetCaption(footer.HighLightCaption());
  if (TRetEdit* edit = panel.EditControl()) {
    edit->SetColor(footer.SearchColor());
    edit->Font().SetColor(footer.SearchTextColor());
  }
  panel.FindNextButton()->SetHint(footer.HintFindNext());
  panel.FindPrevButton()->SetHint(footer.HintFindPrev());
  panel.CloseButton()->SetHint(footer.HintClose());
  panel.HighlightButton()->SetHint(footer.HintHighlight());
  panel.Font().Assign(footer.Font());
  // Assign has just brought in the unscaled height. Scaling starts from the footer's own font, not
  // from the panel's, so repeated calls do not scale an already scaled height again.
  panel.Font().SetHeight(Scaled(GetScaleFactor(), footer.Font().Height()));
}

void TQvStringGrid::SetSearchFooterButtonLook() {
  TSearchPanel& panel = *searchPanel_;
  const TControlStyle style = ControlLook()->ControlStyle();
  for (TQvGridButton* b : {panel.FindNextButton(), panel.FindPrevButton(), panel.HighlightButton()}) {
    // Theme adaptation overrides the control style: such buttons are flat and the style tests
    // below are skipped for them.
    if (AutoThemeAdapt) {
      b->SetAutoThemeAdapt(true);
      b->SetFlat(true);
      continue;
    }
    b->SetAutoThemeAdapt(false);
    // A style named in neither branch leaves the button's flat setting as it was.
    if (style == csFlat) {
      b->SetFlat(true);
    } else if (style == csWinXP || style == csTheme || style == csClassic) {
      b->SetAutoXPStyle(style != csClassic);
      b->SetFlat(false);
    }
  }
}

void TQvStringGrid::ShowSearchFooterParts() {
  TSearchFooter& footer = *searchFooter_;
  TSearchPanel& panel = *searchPanel_;
  // Finding and highlighting belong to the search type stSearch; with another type these three
  // buttons stay hidden whatever their own settings say.
  const bool searching = footer.SearchType() == stSearch;
  panel.HighlightButton()->SetVisible(footer.ShowHighLight() && searching);
  panel.CloseButton()->SetVisible(footer.ShowClose());
  panel.MatchCaseCheck()->SetVisible(footer.ShowMatchCase());
  panel.MatchCaseCheck()->SetTransparent(true);
  panel.FindPrevButton()->SetVisible(footer.ShowFindPrev() && searching);
  panel.FindNextButton()->SetVisible(footer.ShowFindNext() && searching);
  panel.ResultLabel()->SetVisible(footer.ShowResults());
}

// From the edit outwards: the three buttons, the match-case box and the result label, each
// hidden part taking no room. A right-to-left grid mirrors the row from the close button at
// the right edge.
void TQvStringGrid::LayOutSearchFooterParts() {
  TSearchPanel& panel = *searchPanel_;
  const double s = GetScaleFactor();
  const bool rtl = UseRightToLeftAlignment();
  const int width = panel.ClientWidth();
  TRetEdit* edit = panel.EditControl();
  TQvGridButton* close = panel.CloseButton();
  if (rtl) {
    // Right to left the edit is placed from the close button. With a width of 600, scale 1, a
    // close button 14 wide and an edit 110 wide, close stands at 581 and the edit at 463, and the
    // next part begins 600 - 463 + 8 = 145 from the right edge.
    close->SetLeft(width - Scaled(s, 5) - close->Width());
    edit->SetLeft(close->Left() - 8 - edit->Width());
  } else {
    close->SetLeft(Scaled(s, 5));
    edit->SetLeft(Scaled(s, 25));
  }
  // x is the distance of the next part's near edge from the panel's near side.
  int x = rtl ? width - edit->Left() + 8 : edit->Left() + edit->Width() + 8;
  // Works in distances from the near side, so one formula serves both directions. Continuing the
  // mirrored example, a button 90 wide at distance 145 gets the left edge 600 - 145 - 90 = 365,
  // and the next distance is 145 + 90 + 8 = 243. A hidden part is still positioned but does not
  // advance x.
  auto place = [&](TControl* c, int w, int gap) {
    c->SetWidth(w);
    c->SetLeft(rtl ? width - x - w : x);
    if (c->Visible()) x += w + gap;
  };
  const int buttonHeight = edit->Height() + 2;
  for (TQvGridButton* b : {panel.FindNextButton(), panel.FindPrevButton(), panel.HighlightButton()}) {
    b->SetShowHint(!b->Hint().empty());
    b->SetHeight(b->Visible() ? buttonHeight : 0);
    place(b, b->Width(), 8);
  }
  close->SetShowHint(!close->Hint().empty());
  TQvCheckBox* matchCase = panel.MatchCaseCheck();
  // The bitmap exists to lend a canvas for measuring text in the check box's font; its single
  // pixel is not drawn on.
  TBitmap measure(1, 1);
  measure.Canvas().Font().Assign(matchCase->Font());
  const int captionWidth = measure.Canvas().TextWidth(matchCase->Caption());
  measure.Canvas().Release();
  matchCase->SetHeight(matchCase->Visible() ? Scaled(s, 18) : 0);
  place(matchCase, captionWidth + Scaled(s, 20), Scaled(s, 10));
  place(panel.ResultLabel(), panel.ResultLabel()->Width(), 0);
}

TRect TQvStringGrid::GridClientRect() const {
  TRect r = TBaseGrid::GridClientRect();
  // The setting and the panel's own visibility can differ, for instance while loading, when
  // UpdateSearchFooter returns early; the rectangle is cut when both are on. The cut is held at or
  // below the rectangle's top, so a panel placed higher yields a height of zero instead of a
  // negative one.
  if (searchFooter_ && searchFooter_->Visible() && searchPanel_ && searchPanel_->Visible())
    r.Bottom = std::min(r.Bottom, std::max(r.Top, searchPanel_->Top()));
  return r;
}
