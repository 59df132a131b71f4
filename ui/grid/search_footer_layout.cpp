// The search footer's settings on its panel (colours, font, button looks and visibility, the
// panel's height) and the grid's client rectangle, which ends above a shown panel so that the
// last row is never drawn under it.
#include <algorithm>
#include <cmath>

#include "ui/controls/check_box.h"
#include "ui/controls/grid_button.h"
#include "ui/grid/grid_options.h"
#include "ui/grid/grid_services.h"
#include "ui/grid/look_settings.h"
#include "ui/grid/search_panel.h"
#include "ui/grid/string_grid.h"

void TQvStringGrid::UpdateSearchFooter() {
  if (HasState(csLoading) || !searchPanel_) return;
  TSearchFooter& footer = *searchFooter_;
  TSearchPanel& panel = *searchPanel_;
  const bool wasShown = panel.Visible();
  panel.SetVisible(footer.Visible());
  if (!HandleCreated()) return;
  if ((panel.HighlightButton()->Down() && wasShown && !footer.Visible()) || footer.AlwaysHighLight()) Invalidate();
  const double s = std::max(GetScaleFactor(), 1.0);
  panel.SetColor(footer.Color());
  panel.SetColorTo(footer.ColorTo());
  if (TRetEdit* edit = panel.EditControl()) {
    edit->SetColor(footer.SearchColor());
    edit->Font().SetColor(footer.SearchTextColor());
  }
  panel.Font().Assign(footer.Font());
  panel.Font().SetHeight(static_cast<int>(std::lround(footer.Font().Height() * GetScaleFactor())));
  TQvGridButton* buttons[] = {panel.FindNextButton(), panel.FindPrevButton(), panel.HighlightButton()};
  const TControlStyle style = ControlLook()->ControlStyle();
  for (TQvGridButton* b : buttons) b->SetFlat(style == csFlat || AutoThemeAdapt);
  const bool searching = footer.SearchType() == stSearch;
  panel.HighlightButton()->SetVisible(footer.ShowHighLight() && searching);
  panel.CloseButton()->SetVisible(footer.ShowClose());
  panel.MatchCaseCheck()->SetVisible(footer.ShowMatchCase());
  panel.FindPrevButton()->SetVisible(footer.ShowFindPrev() && searching);
  panel.FindNextButton()->SetVisible(footer.ShowFindNext() && searching);
  panel.ResultLabel()->SetVisible(footer.ShowResults());
  const int buttonHeight = panel.EditControl() ? panel.EditControl()->Height() + 2 : 0;
  for (TQvGridButton* b : buttons) b->SetHeight(b->Visible() ? buttonHeight : 0);
  panel.MatchCaseCheck()->SetHeight(footer.ShowMatchCase() ? static_cast<int>(std::lround(18 * s)) : 0);
  panel.Arrange();
  if (footer.Visible()) {
    panel.SetHeight(SearchFooterHeightAt(GetScaleFactor()));
    PlaceSearchFooter();
  } else {
    panel.SetHeight(0);
  }
}

TRect TQvStringGrid::GridClientRect() const {
  TRect r = TBaseGrid::GridClientRect();
  if (searchFooter_ && searchFooter_->Visible() && searchPanel_ && searchPanel_->Visible())
    r.Bottom = std::min(r.Bottom, std::max(r.Top, searchPanel_->Top()));
  return r;
}
