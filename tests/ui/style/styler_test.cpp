/*
 * Checks how form stylers pass a style, an application colour or metro colours to the components a
 * form owns, using small recording components that store what they receive. A form styler can be
 * set directly, through a combo box, or by an application styler that drives several forms. Style
 * changes are held back while the styler is loading or disabled and applied afterwards. The last
 * tests cover the theme function table, which is shared by the whole program and so must be
 * restored after being freed, and the copying of hint data.
 */
#include <gtest/gtest.h>

#include "platform/graphics/bitmap.h"
#include "platform/gui/combobox.h"
#include "platform/gui/forms.h"
#include "ui/controls/smooth_label.h"
#include "ui/style/app_styler.h"
#include "ui/style/hint_info.h"
#include "ui/style/xp_theme.h"

namespace {

// Components that record what a styler gives them.
struct Styled : TComponent, IComponentStyle {
  using TComponent::TComponent;
  // Gets one entry per call, so comparing the whole vector also catches a style applied twice.
  std::vector<DERIRerur> styles;
  void ApplyStyle(DERIRerur S) override { styles.push_back(S); }
};

// Offers both style interfaces; the separate counter for the plain call shows which of them the
// styler picked.
struct StyledWithColor : TComponent, IComponentStyle, IComponentStyleAppColor {
  using TComponent::TComponent;
  std::vector<std::pair<DERIRerur, TColor>> calls;
  int plain = 0;
  void ApplyStyle(DERIRerur) override { ++plain; }
  void ApplyStyleWithAppColor(DERIRerur S, TColor C) override { calls.emplace_back(S, C); }
  void SetAppColor(TColor) override {}
};

struct Metro : TComponent, IMetroStyle {
  using TComponent::TComponent;
  std::vector<TMetroColors> records;
  void ApplyMetroColors(const TMetroColors& C) override { records.push_back(C); }
};

}  // namespace

// The components are reached through their owner, the form; none of them is given a parent. The
// order of creation matters, as the list of applied components is compared in that order.
TEST(FormStyler, StyleColoursTheFormAndReachesEveryStyledComponent) {
  TForm form(nullptr);
  auto* styler = new TQvFormStyler(&form);
  auto* a = new Styled(&form);
  auto* b = new StyledWithColor(&form);
  auto* skipped = new Styled(&form);
  auto* label = new TQvSmoothLabel(&form);
  new TComponent(&form);  // no style interface: passed over
  std::vector<TComponent*> applied;
  // Refusing a component here keeps the style from it and also leaves it out of the OnAppliedStyle
  // calls.
  styler->OnApplyStyle = [&](TObject*, TComponent* c, bool& allow) { allow = c != skipped; };
  styler->OnAppliedStyle = [&](TObject*, TComponent* c) { applied.push_back(c); };
  int changes = 0;
  styler->OnChange = [&](TObject*) { ++changes; };
  // Red serves as a marker: a new styler already has the custom style, so setting it again must
  // leave the form's colour alone.
  form.SetColor(clRed);
  styler->SetStyle(tsCustom);  // unchanged: nothing
  EXPECT_EQ(form.Color(), clRed);
  // The colour is still remembered and arrives together with the next real style.
  styler->SetAppColor(0x123456);  // with the custom style nothing is applied
  EXPECT_TRUE(a->styles.empty());
  styler->SetStyle(tsOffice2019Gray);
  EXPECT_EQ(form.Color(), 0x666666);
  EXPECT_EQ(a->styles, std::vector<DERIRerur>{tsOffice2019Gray});
  ASSERT_EQ(b->calls.size(), 1u);
  EXPECT_EQ(b->calls[0], std::make_pair(tsOffice2019Gray, TColor(0x123456)));
  EXPECT_EQ(b->plain, 0);  // the app-colour interface is preferred
  EXPECT_TRUE(skipped->styles.empty());
  EXPECT_EQ(applied, (std::vector<TComponent*>{a, b, label}));  // the label takes it and ignores it
  // Neither the repeated custom style nor the colour set under it counts as a change.
  EXPECT_EQ(changes, 1);
  // While disabled, the styler stores the new style but leaves the form grey; enabling it brings
  // the stored style out.
  styler->SetEnabled(false);
  styler->SetStyle(tsOffice2016Black);
  EXPECT_EQ(form.Color(), 0x666666);
  styler->SetEnabled(true);  // applies again
  EXPECT_EQ(form.Color(), clBlack);
}

TEST(FormStyler, LoadedAppliesTheLoadedStyleEvenWhenUnchanged) {
  TForm form(nullptr);
  auto* styler = new TQvFormStyler(&form);
  auto* a = new Styled(&form);
  // Between BeginLoading and Loaded the style is only stored, so components not yet loaded are not
  // touched; Loaded then applies it exactly once.
  styler->BeginLoading();
  styler->SetStyle(tsOffice2010Blue);
  EXPECT_TRUE(a->styles.empty());
  styler->Loaded();
  EXPECT_EQ(a->styles, std::vector<DERIRerur>{tsOffice2010Blue});
}

TEST(FormStyler, FindFormStylerStyleSkipsCustomAndDisabledStylers) {
  TForm form(nullptr);
  auto* edit = new TComboBox(&form);
  edit->SetParent(&form);
  EXPECT_EQ(FindFormStylerStyle(edit, tsWindows7), tsWindows7);
  auto* custom = new TQvFormStyler(&form);
  // A styler left on the custom style has nothing to offer, so the caller's fallback is returned.
  EXPECT_EQ(FindFormStylerStyle(edit, tsWindows7), tsWindows7);
  // This second styler on the same form shows that the search goes on past the custom one instead
  // of stopping there.
  auto* grey = new TQvFormStyler(&form);
  grey->SetStyle(tsOffice2013Gray);
  EXPECT_EQ(FindFormStylerStyle(edit, tsWindows7), tsOffice2013Gray);
  EXPECT_EQ(FindFormStylerStyle(&form, tsWindows7), tsOffice2013Gray);
  grey->SetEnabled(false);
  EXPECT_EQ(FindFormStylerStyle(edit, tsWindows7), tsWindows7);
  EXPECT_EQ(FindFormStylerStyle(custom, tsWindows7), tsWindows7);  // not a control
  EXPECT_EQ(FindFormStylerStyle(nullptr, tsWindows8), tsWindows8);
}

TEST(FormStyler, ComboBoxOffersTheStylesAndChoosesOne) {
  TForm form(nullptr);
  auto* styler = new TQvFormStyler(&form);
  auto* combo = new TComboBox(&form);
  combo->SetParent(&form);
  const auto list = TQvFormStyler::GetStyleList();
  EXPECT_EQ(list.size(), 26u);
  for (const auto& item : list) EXPECT_NE(item.second, tsWhidbey);
  styler->SetStyle(tsWindows10);
  // Fills the combo box from the style list and selects the entry of the current style.
  styler->SetComboBox(combo);
  EXPECT_EQ(combo->Items().Count(), 26);
  // This is the position in the list, not the value of the style, so reordering the list changes
  // it.
  EXPECT_EQ(combo->ItemIndex(), 11);
  EXPECT_EQ(combo->Style(), csDropDownList);
  // Acts as the user's choice: the styler has to hear of it and take over the style at that
  // position.
  combo->UserSelect(1);
  EXPECT_EQ(styler->Style(), tsOffice2003Silver);
  delete combo;  // the styler forgets it
  EXPECT_EQ(styler->ComboBox(), nullptr);
}

TEST(MetroColors, DarkSchemeFromAnAccent) {
  const TMetroColors c = MakeMetroColors(false, 0x0078D7);
  EXPECT_EQ(c[0], clBlack);
  EXPECT_EQ(c[1], 0x0078D7);
  EXPECT_EQ(c[2], clWhite);
  // The accent is 0x0078D7 with red in the low byte: red 215, green 120, blue 0. Four fifths of
  // each part gives 172, 96 and 0.
  EXPECT_EQ(c[9], RGB(172, 96, 0));
  EXPECT_EQ(c[10], RGB(172, 96, 0));
  EXPECT_EQ(c[13], clGray);
  EXPECT_EQ(MakeMetroColors(true, 0x0078D7)[0], clWhite);
  EXPECT_EQ(InitMetroColors()[0], clWindow);

  TForm form(nullptr);
  auto* styler = new TQvFormStyler(&form);
  auto* m = new Metro(&form);
  // Colour and scheme are only stored while metro is off; switching it on sends them as a single
  // record.
  styler->SetMetroColor(0x0078D7);
  styler->SetMetroStyle(msDark);
  EXPECT_TRUE(m->records.empty());  // metro is off
  styler->SetMetro(true);
  ASSERT_EQ(m->records.size(), 1u);
  EXPECT_EQ(m->records[0], c);
}

TEST(AppStyler, DrivesItsFormStylersUntilItGoes) {
  TForm first(nullptr), second(nullptr);
  // Has no owner, so the test deletes it itself, and does so while both forms still exist.
  auto* app = new TQvAppStyler(nullptr);
  auto* f1 = new TQvFormStyler(&first);
  auto* f2 = new TQvFormStyler(&second);
  auto* a = new StyledWithColor(&second);
  // Set before the form stylers join, so joining alone must hand them the style.
  app->SetStyle(tsOffice2016White);
  f1->SetAppStyle(app);
  f2->SetAppStyle(app);
  EXPECT_EQ(f1->Style(), tsOffice2016White);
  EXPECT_EQ(app->FormStylerCount(), 2);
  app->SetAppColor(RGB(1, 2, 3));
  app->SetStyle(tsOffice2019Black);
  EXPECT_EQ(first.Color(), clBlack);
  EXPECT_EQ(second.Color(), clBlack);
  // Calling back() on an empty vector is undefined, so the test stops here if nothing was
  // recorded.
  ASSERT_FALSE(a->calls.empty());
  EXPECT_EQ(a->calls.back(), std::make_pair(tsOffice2019Black, RGB(1, 2, 3)));
  // A form styler that goes first must sign off, or the application styler would keep a pointer to
  // a deleted object.
  delete f1;
  EXPECT_EQ(app->FormStylerCount(), 1);
  delete app;
  EXPECT_EQ(f2->AppStyle(), nullptr);
}

TEST(ThemeBinding, LoadedWithTheProgramAndPointingAtThePartPainter) {
  EXPECT_TRUE(ThemeLibraryLoaded);
  EXPECT_EQ(ThemeFunctionCount, 47);
  EXPECT_EQ(ThemeFunction("DrawThemeBackground"), reinterpret_cast<void*>(&DrawThemeBackground));
  EXPECT_EQ(ThemeFunction("DrawThemeText"), nullptr);  // no counterpart
  ASSERT_NE(OpenThemeDataPtr, nullptr);
  EXPECT_EQ(OpenThemeDataPtr(0, u"Unknown"), 0u);
  // Class names match in any case, and in a list separated by semicolons an unknown name is passed
  // over for the next.
  for (const char16_t* cls : {u"button", u"COMBOBOX", u"Spin", u"header", u"Progress", u"Nothing;Header"}) {
    const HTHEME theme = OpenThemeDataPtr(0, cls);
    ASSERT_NE(theme, 0u);
    TBitmap bitmap(40, 24);
    // An unusual colour as background, so that changed pixels can be counted as painted ones.
    bitmap.Canvas().Brush().SetColor(RGB(1, 2, 3));
    bitmap.Canvas().FillRect(Rect(0, 0, 40, 24));
    // Opening the same class again gives the same handle, which is how the spin class is
    // recognised here; it is drawn with its own part.
    const int part = theme == OpenThemeDataPtr(0, u"spin") ? SPNP_UP : 1;
    const TRect r = Rect(2, 2, 38, 22);
    EXPECT_EQ(DrawThemeBackgroundPtr(theme, &bitmap.Canvas(), part, 1, &r, nullptr), S_OK);
    int changed = 0;
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 40; ++x) changed += ColorToRGB(bitmap.Canvas().Pixel(x, y)) != RGB(1, 2, 3);
    EXPECT_GT(changed, 10) << std::u16string(cls).size();
    EXPECT_EQ(CloseThemeDataPtr(theme), S_OK);
  }
  // Freeing clears the flag, the function pointers and the lookup by name together.
  FreeThemeLibrary();
  EXPECT_FALSE(ThemeLibraryLoaded);
  EXPECT_EQ(OpenThemeDataPtr, nullptr);
  EXPECT_EQ(ThemeFunction("OpenThemeData"), nullptr);
  // Loads the functions again, as tests that run later in this program share them.
  InitThemeLibrary();
  EXPECT_TRUE(ThemeLibraryLoaded);
}

TEST(HintInfo, AssignCopiesThePicturesDataNotThePicture) {
  TQvHintInfo a, b;
  a.SetTitle("Start");
  a.Notes().Add("Lane 4");
  a.SetShowHelp(true);
  a.WideTitle = u"Start";
  // The bytes are no complete bitmap; the picture only has to keep them as given, so that the
  // copies can be compared.
  a.Picture().LoadFromBytes({'B', 'M', 1, 2, 3});
  b.Assign(&a);
  EXPECT_EQ(b.Title(), "Start");
  EXPECT_EQ(b.Notes().Count(), 1);
  EXPECT_TRUE(b.ShowHelp());
  EXPECT_EQ(b.WideTitle, u"Start");
  EXPECT_EQ(b.Picture().Data(), a.Picture().Data());
  EXPECT_NE(&b.Picture(), &a.Picture());
  TStringList other;
  b.Assign(&other);  // another kind of source: ignored
  EXPECT_EQ(b.Title(), "Start");
}
