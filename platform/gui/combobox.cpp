/*
 * Wraps Qt's combo box as a control and builds a colour list on top of it. Changes to the item
 * list are mirrored into the widget through the OnItem hook, and the user's choices come back
 * through Qt's signals to UserSelect and the virtual Select, which notifies the combo, its parent
 * and OnChange. The quiet_ flag marks changes made by code, so that the text signal they set off
 * is not taken for typing. The colour box keeps a vector of colours in step with the items and
 * overrides Select to ask for a custom colour first.
 */
#include "platform/gui/combobox.h"

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QIcon>
#include <QAbstractItemView>
#include <QLineEdit>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QPixmap>

#include "platform/base/sysutils.h"
#include "platform/kernel/application.h"
#include "platform/gui/dialogs.h"
#include "platform/gui/hint_windows.h"
#include "platform/gui/qt/widget_bridge.h"
#include "platform/graphics/qt_graphics.h"
#include "platform/kernel/qtext.h"

// ---- TComboBox

namespace {

// The combo widget that reports the opening and closing of its list.
class QvComboBox : public QvWidget<QComboBox> {
public:
  // The notice goes out before Qt opens the list, so a drop-down handler can still change the
  // items that will show.
  void showPopup() override {
    auto* combo = dynamic_cast<TComboBox*>(Control());
    if (combo != nullptr) combo->DispatchDropDown();
    QComboBox::showPopup();
  }
  void hidePopup() override {
    // Read before Qt hides the list, because afterwards it no longer tells whether a list was
    // open; hiding a closed one sends no notice.
    const bool wasOpen = view() != nullptr && view()->isVisible();
    QComboBox::hidePopup();
    auto* combo = dynamic_cast<TComboBox*>(Control());
    if (combo != nullptr && wasOpen) combo->DispatchCloseUp();
  }
  void paintEvent(QPaintEvent* e) override {
    auto* combo = dynamic_cast<TComboBox*>(Control());
    if (combo != nullptr && combo->PaintsOver()) PaintControl(this, *this, e);
    else QComboBox::paintEvent(e);
  }
  // Draws through the style instead of calling paintEvent, which would send a combo that paints
  // over the native look back into PaintControl.
  void PaintNative(QPainter* painter) {
    QStyleOptionComboBox option;
    initStyleOption(&option);
    style()->drawComplexControl(QStyle::CC_ComboBox, &option, painter, this);
    style()->drawControl(QStyle::CE_ComboBoxLabel, &option, painter, this);
  }
};

}  // namespace

TComboBox::TComboBox(TComponent* AOwner) : TWinControl(AOwner, new QvComboBox()) {
  clickOnRelease_ = false;
  SetTabStop(true);
  SetBounds(0, 0, 145, 21);
  SetColor(clWindow);
  auto* box = static_cast<QComboBox*>(Widget());
  box->setEditable(true);
  box->setMaxVisibleItems(dropDownCount_);
  // Mirrors one change of items_ into the widget: kind 0 replaces a text, 1 inserts, 2 removes and
  // the rest clears. Item indexes in both must stay equal, since choices are passed as plain
  // indexes.
  items_.OnItem = [this, box](int index, const std::string* text, int kind) {
    quiet_ = true;
    switch (kind) {
      case 0: box->setItemText(index, ToQString(*text)); break;
      case 1: box->insertItem(index, ToQString(*text)); break;
      case 2: box->removeItem(index); break;
      default: box->clear(); break;
    }
    // Qt chooses the first item put into an empty list by itself. A list-only combo must stay
    // without a choice until someone makes one.
    if (style_ == csDropDownList && kind == 1 && box->count() == 1) box->setCurrentIndex(-1);
    quiet_ = false;
  };
  // Qt emits activated for choices of the user and not for setCurrentIndex, so an index set in
  // code does not come back here.
  QObject::connect(box, QOverload<int>::of(&QComboBox::activated),
                   [this](int index) { SafeCall([this, index] { UserSelect(index); }); });
  QObject::connect(box, &QComboBox::editTextChanged, [this, box](const QString& text) {
    if (quiet_ || style_ == csDropDownList) return;
    SafeCall([this, &text] {
      const std::string t = FromQString(text);
      // A text the caption already holds is no change and sends no notice.
      if (t == Caption()) return;
      SetCaption(t);
      Notify(CBN_EDITCHANGE);
      if (OnChange) OnChange(this);
    });
    (void)box;
  });
}

// The widget outlives this object while the control is taken down, and hiding it can still
// complete and activate the edited text; nothing may reach the half-destroyed control then.
TComboBox::~TComboBox() {
  // Created by the first ShowBalloonTip and owned here; it is null if none was ever shown.
  delete balloon_;
  auto* box = static_cast<QComboBox*>(Widget());
  QObject::disconnect(box, QOverload<int>::of(&QComboBox::activated), nullptr, nullptr);
  QObject::disconnect(box, &QComboBox::editTextChanged, nullptr, nullptr);
}

void TComboBox::SetStyle(TComboBoxStyle Value) {
  style_ = Value;
  auto* box = ComboWidget();
  // The edit part a list style drops goes at once: left to a later deletion it would take the
  // focus away from the combo when it goes (a focus loss the combo never had).
  QLineEdit* dropped = Value == csDropDownList ? box->lineEdit() : nullptr;
  // Qt lets go of its edit part in this call, which is why the pointer was fetched before it and
  // is deleted after it.
  box->setEditable(Value != csDropDownList);
  delete dropped;
  // A newly made edit part knows nothing of the stored limit, so it is applied again; 0 means no
  // limit was set and becomes 32767.
  if (box->lineEdit() != nullptr) box->lineEdit()->setMaxLength(maxLength_ > 0 ? maxLength_ : 32767);
}

int VerticalScrollBarWidth() { return QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent); }

void TComboBox::PaintWindow() {
  if (QPainter* p = Canvas().Painter()) static_cast<QvComboBox*>(Widget())->PaintNative(p);
}

QComboBox* TComboBox::ComboWidget() const { return static_cast<QComboBox*>(Widget()); }

QLineEdit* TComboBox::EditWidget() const { return ComboWidget()->lineEdit(); }

void TComboBox::ShowBalloonTip(const std::string& Title, const std::string& Text, int Icon) {
  QLineEdit* edit = EditWidget();
  if (edit == nullptr) return;
  if (balloon_ == nullptr) balloon_ = new TBalloonTip();
  // Under the edit part's left edge, as an edit's own balloon points at its start.
  const QPoint tip = edit->mapToGlobal(QPoint(2, edit->height() - 2));
  balloon_->Show({tip.x(), tip.y()}, Title, Text, Icon);
}

void TComboBox::HideBalloonTip() {
  if (balloon_ != nullptr) balloon_->Hide();
}

bool TComboBox::DroppedDown() const { return dropped_; }

// Leaves dropped_ alone: the widget's showPopup and hidePopup change it through the dispatch
// methods, so a list opened by code sends the same notices as one opened by the user.
void TComboBox::SetDroppedDown(bool Value) {
  if (Value == dropped_) return;
  if (Value) ComboWidget()->showPopup();
  else ComboWidget()->hidePopup();
}

void TComboBox::DispatchDropDown() {
  if (dropped_) return;
  // Set before the notice, so a handler sees the list as dropped and a nested call returns at once
  // without a second notice.
  dropped_ = true;
  SafeCall([this] { Notify(CBN_DROPDOWN); });
  QComboBox* box = ComboWidget();
  // Comes after the notice, so a width set by the handler counts for this opening. With
  // droppedWidth_ 0 and a combo 145 wide the minimum is 145; with 300 it is 300.
  box->view()->setMinimumWidth(std::max(droppedWidth_, Width()));
}

void TComboBox::DispatchCloseUp() {
  if (!dropped_) return;
  dropped_ = false;
  SafeCall([this] { Notify(CBN_CLOSEUP); });
}

void TComboBox::Notify(unsigned Code) {
  Perform(CN_COMMAND, MakeWParam(0, Code), static_cast<LPARAM>(Handle()));
  // The parent is looked up after the combo's own handlers have run, so a combo they moved
  // notifies its new parent.
  if (TWinControl* parent = Parent()) parent->Perform(WM_COMMAND, MakeWParam(0, Code), static_cast<LPARAM>(Handle()));
}

void TComboBox::WndProc(TMessage& Message) {
  // Command notices end here and do not reach the base class. CBN_EDITCHANGE has no event of its
  // own; the code that sends it runs OnChange afterwards.
  if (Message.Msg == CN_COMMAND) {
    switch (HiWord(Message.WParam)) {
      case CBN_DROPDOWN:
        if (OnDropDown) OnDropDown(this);
        break;
      case CBN_CLOSEUP:
        if (OnCloseUp) OnCloseUp(this);
        break;
      case CBN_SELCHANGE:
        if (OnSelect) OnSelect(this);
        break;
      default: break;
    }
    return;
  }
  if (Message.Msg == WM_KEYDOWN || Message.Msg == WM_SYSKEYDOWN) HideBalloonTip();
  TWinControl::WndProc(Message);
}

void TComboBox::SetItemHeight(int Value) {
  if (Value <= 0) return;
  itemHeight_ = Value;
}

// Read when the list next opens; 0 leaves the combo's own width as the minimum.
void TComboBox::SetDroppedWidth(int Value) { droppedWidth_ = Value > 0 ? Value : 0; }

void TComboBox::SetMaxLength(int Value) {
  // Stored even when there is no edit part, so that SetStyle can apply it once there is one.
  maxLength_ = Value < 0 ? 0 : Value;
  if (QLineEdit* edit = EditWidget()) edit->setMaxLength(maxLength_ > 0 ? maxLength_ : 32767);
}

int TComboBox::SelStart() const {
  QLineEdit* edit = EditWidget();
  if (edit == nullptr) return 0;
  // Qt answers -1 as the selection start when nothing is selected, so the cursor position stands
  // in.
  return edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
}

void TComboBox::SetSelStart(int Value) {
  // Moving the cursor drops the selection, so a caller sets the start first and the length after
  // it.
  if (QLineEdit* edit = EditWidget()) edit->setCursorPosition(Value);
}

int TComboBox::SelLength() const {
  QLineEdit* edit = EditWidget();
  return edit != nullptr ? static_cast<int>(edit->selectionLength()) : 0;
}

void TComboBox::SetSelLength(int Value) {
  if (QLineEdit* edit = EditWidget()) edit->setSelection(SelStart(), Value);
}

std::string TComboBox::SelText() const {
  QLineEdit* edit = EditWidget();
  return edit != nullptr ? FromQString(edit->selectedText()) : std::string();
}

void TComboBox::SelectAll() {
  if (QLineEdit* edit = EditWidget()) edit->selectAll();
}

std::u16string TComboBox::WideItemText(int Index) const {
  QComboBox* box = ComboWidget();
  if (Index < 0 || Index >= box->count()) return {};
  return FromQStringWide(box->itemText(Index));
}

void TComboBox::SetWideItemText(int Index, const std::u16string& Text) {
  QComboBox* box = ComboWidget();
  if (Index < 0 || Index >= box->count()) return;
  // Renaming the chosen item can also rewrite the edit part, which must not count as typing.
  quiet_ = true;
  box->setItemText(Index, ToQString(std::u16string_view(Text)));
  quiet_ = false;
}

std::u16string TComboBox::WideText() const {
  if (QLineEdit* edit = EditWidget()) return FromQStringWide(edit->text());
  return FromQStringWide(ComboWidget()->currentText());
}

void TComboBox::SetWideText(const std::u16string& Text) {
  const QString text = ToQString(std::u16string_view(Text));
  if (QLineEdit* edit = EditWidget()) {
    quiet_ = true;
    edit->setText(text);
    quiet_ = false;
    // The signal handler was muted, so the caption has to be brought up to date by hand.
    SetCaption(FromQString(text));
    return;
  }
  // Without an edit part the text can only choose an item. Qt's default search respects case,
  // unlike FindWideStringExact, and a text not found gives -1, which clears the choice.
  const int index = ComboWidget()->findText(text);
  SetIndexQuietly(index);
}

void TComboBox::InsertWideText(const std::u16string& Text) {
  QLineEdit* edit = EditWidget();
  if (edit == nullptr) return;
  // Not muted, so it acts like typing: it replaces the selection, and the change handler runs.
  edit->insert(ToQString(std::u16string_view(Text)));
}

int TComboBox::FindWideStringExact(const std::u16string& Text) const {
  const QString text = ToQString(std::u16string_view(Text));
  QComboBox* box = ComboWidget();
  for (int i = 0; i < box->count(); ++i)
    if (box->itemText(i).compare(text, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

int TComboBox::FindStringExact(const std::string& Text, int Start) const {
  const int n = items_.Count();
  if (n == 0) return -1;
  // Start itself is tried last. With 5 items and Start 3 the order is 4, 0, 1, 2, 3; Start 4 gives
  // 5, which the remainder below turns into 0. A Start outside the list begins at 0.
  const int first = Start < -1 || Start >= n ? 0 : Start + 1;
  for (int k = 0; k < n; ++k) {
    const int i = (first + k) % n;
    if (AnsiSameText(items_[i], Text)) return i;
  }
  return -1;
}

int TComboBox::ItemIndex() const { return static_cast<QComboBox*>(Widget())->currentIndex(); }

// Sets index and caption without any notice. An index outside the list becomes -1 with an empty
// caption; the caption is set here because the signal handler is muted.
void TComboBox::SetIndexQuietly(int Index) {
  auto* box = static_cast<QComboBox*>(Widget());
  if (Index < 0 || Index >= box->count()) Index = -1;
  quiet_ = true;
  box->setCurrentIndex(Index);
  quiet_ = false;
  SetCaption(Index >= 0 ? items_.Strings(Index) : std::string());
}

void TComboBox::SetItemIndex(int Value) { SetIndexQuietly(Value); }

void TComboBox::SetDropDownCount(int Value) {
  dropDownCount_ = Value;
  // The widget always gets at least one row, while DropDownCount keeps answering the value that
  // was set.
  static_cast<QComboBox*>(Widget())->setMaxVisibleItems(Value > 0 ? Value : 1);
}

void TComboBox::UserSelect(int Index) {
  if (Index < -1 || Index >= items_.Count()) return;
  // Virtual, so the colour box can step in before anything is notified.
  Select(Index);
}

void TComboBox::Select(int Index) {
  // Index and caption change first, so handlers see the new choice. OnSelect runs next, then the
  // parent gets its message, and OnChange comes last.
  SetIndexQuietly(Index);
  Notify(CBN_SELCHANGE);
  if (OnChange) OnChange(this);
}

void TComboBox::ColorChanged() {
  QPalette pal = Widget()->palette();
  pal.setColor(QPalette::Base, ToQColor(Color()));
  Widget()->setPalette(pal);
  TWinControl::ColorChanged();
}

void TComboBox::FontChanged() {
  QPalette pal = Widget()->palette();
  pal.setColor(QPalette::Text, ToQColor(Font().Color()));
  // Both roles are set because a style may draw the text of a list-only combo with the button's
  // colour and that of an edit part with the other.
  pal.setColor(QPalette::ButtonText, ToQColor(Font().Color()));
  Widget()->setPalette(pal);
  TWinControl::FontChanged();
}

// ---- TColorDialog

namespace {
TColorDialogHandler gColorDialogHandler;
}

TColorDialogHandler SetColorDialogHandler(TColorDialogHandler Handler) {
  // The previous handler is handed back so that a caller can restore it; an empty one brings back
  // Qt's own dialog.
  TColorDialogHandler previous = std::move(gColorDialogHandler);
  gColorDialogHandler = std::move(Handler);
  return previous;
}

bool TColorDialog::Execute() {
  // Asked before the display check, so a handler also answers on a headless display.
  if (gColorDialogHandler) return gColorDialogHandler(*this);
  if (IsHeadlessDisplay()) return false;
  const QColor chosen = QColorDialog::getColor(ToQColor(color_), QApplication::activeWindow());
  // A cancelled dialog gives an invalid colour, and color_ keeps its old value.
  if (!chosen.isValid()) return false;
  color_ = static_cast<TColor>(RGB(chosen.red(), chosen.green(), chosen.blue()));
  return true;
}

// ---- TColorBox

namespace {

struct NamedColor {
  TColor color;
  const char* name;
};

const NamedColor kStandard[] = {
    {clBlack, "Black"}, {clMaroon, "Maroon"}, {clGreen, "Green"},   {clOlive, "Olive"},
    {clNavy, "Navy"},   {clPurple, "Purple"}, {clTeal, "Teal"},     {clGray, "Gray"},
    {clSilver, "Silver"}, {clRed, "Red"},     {clLime, "Lime"},     {clYellow, "Yellow"},
    {clBlue, "Blue"},   {clFuchsia, "Fuchsia"}, {clAqua, "Aqua"},   {clWhite, "White"},
};
const NamedColor kExtended[] = {
    {clMoneyGreen, "Money Green"}, {clSkyBlue, "Sky Blue"}, {clCream, "Cream"}, {clMedGray, "Medium Gray"}};
// The constants themselves become the items' values, so Selected answers clWindow and not the
// colour it is drawn with.
const NamedColor kSystem[] = {
    {clScrollBar, "Scroll Bar"},   {clBackground, "Background"},   {clWindow, "Window"},
    {clWindowText, "Window Text"}, {clBtnFace, "Button Face"},     {clBtnShadow, "Button Shadow"},
    {clGrayText, "Gray Text"},     {clBtnText, "Button Text"},     {clBtnHighlight, "Button Highlight"},
    {clHighlight, "Highlight"},    {clHighlightText, "Highlight Text"}, {clInfoBk, "Info Background"},
};

const char* const kCustomName = "Custom...";

}  // namespace

TColorBox::TColorBox(TComponent* AOwner) : TComboBox(AOwner) {
  // Must come before the filling, because the item hook undoes Qt's automatic first choice just
  // for this style.
  SetStyle(csDropDownList);
  Populate();
}

void TColorBox::SetColorStyle(TColorBoxStyle Value) {
  // The colour is carried over, not the index, since the flags move the items: with the custom
  // item added, Black goes from 0 to 1.
  const TColor keep = Selected();
  colorStyle_ = Value;
  Populate();
  SetSelected(keep);
}

void TColorBox::SetItemColor(int Index, TColor Color) {
  colors_.at(static_cast<std::size_t>(Index)) = Color;
  QPixmap swatch(16, 12);
  swatch.fill(ToQColor(Color));
  static_cast<QComboBox*>(Widget())->setItemIcon(Index, QIcon(swatch));
}

void TColorBox::Populate() {
  Items().Clear();
  colors_.clear();
  auto add = [this](TColor color, const std::string& name) {
    // The colour goes in before the item, so ColorCount() - 1 is the index of both when the swatch
    // is set. The default flags give 16 + 4 + 12 = 32 items.
    colors_.push_back(color);
    Items().Add(name);
    SetItemColor(ColorCount() - 1, color);
  };
  if (colorStyle_ & cbCustomColor) add(clBlack, kCustomName);
  if (colorStyle_ & cbStandardColors)
    for (const auto& c : kStandard) add(c.color, c.name);
  if (colorStyle_ & cbExtendedColors)
    for (const auto& c : kExtended) add(c.color, c.name);
  if (colorStyle_ & cbSystemColors)
    for (const auto& c : kSystem) add(c.color, c.name);
  if (colorStyle_ & cbIncludeNone) add(clNone, "None");
  if (colorStyle_ & cbIncludeDefault) add(clDefault, "Default");
  lastIndex_ = -1;
}

TColor TColorBox::Selected() const {
  const int index = ItemIndex();
  return index >= 0 && index < ColorCount() ? Colors(index) : noneColor_;
}

void TColorBox::SetSelected(TColor Value) {
  // The custom item is left out of the search. It starts out black, so looking for clBlack from 0
  // would find it instead of the named Black at 1.
  const int first = (colorStyle_ & cbCustomColor) ? 1 : 0;
  for (int i = first; i < ColorCount(); ++i) {
    if (Colors(i) == Value) {
      SetIndexQuietly(i);
      lastIndex_ = i;
      return;
    }
  }
  if (colorStyle_ & cbCustomColor) {
    // A colour the list lacks takes over the custom item, swatch included.
    SetItemColor(0, Value);
    SetIndexQuietly(0);
    lastIndex_ = 0;
  } else {
    SetIndexQuietly(-1);
    lastIndex_ = -1;
  }
}

void TColorBox::Select(int Index) {
  if ((colorStyle_ & cbCustomColor) && Index == 0) {
    TColorDialog dialog(nullptr);
    dialog.SetColor(Selected());
    if (!dialog.Execute()) {
      // Cancelled: the previous choice stays.
      SetIndexQuietly(lastIndex_);
      return;
    }
    SetItemColor(0, dialog.Color());
  }
  // Remembered separately because Qt has already moved its own index when the user's choice
  // arrives, so a cancelled dialog could not learn the earlier one from ItemIndex.
  lastIndex_ = Index;
  TComboBox::Select(Index);
}
