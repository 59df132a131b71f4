/*
 * Implements labels, buttons, check boxes, radio buttons, group boxes and list boxes. Labels and
 * group boxes paint themselves from font metrics; the others wrap a Qt widget whose user signals
 * are passed on through SafeCall. Check and radio buttons hold their own state and block the
 * widget's signals while writing to it. A list box keeps its lines in TListBoxStrings, which
 * reports changes through OnItem; while the widget is hidden they only mark it stale, and
 * SyncWidget rebuilds it before it is next used or shown. The check list adds a state for each
 * line by hooking into the same report.
 */
#include "platform/gui/stdctrls.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>

#include "platform/kernel/application.h"
#include "platform/gui/forms.h"
#include "platform/gui/qt/widget_bridge.h"
#include "platform/graphics/qt_graphics.h"
#include "platform/graphics/qt_text.h"
#include "platform/kernel/qtext.h"

namespace {

// A doubled ampersand stands for one real one, a single one only marks the next letter: "A&&B &C"
// gives "A&B C". An ampersand at the very end is dropped.
std::string StripAccelerators(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&') {
      if (i + 1 < text.size() && text[i + 1] == '&') {
        out += '&';
        ++i;
      }
      continue;
    }
    out += text[i];
  }
  return out;
}

// CR, LF and CR LF each count as one break. The result has at least one line, even for empty text,
// and a break at the end adds an empty line: "a\r\n" gives "a" and "".
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string cur;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      lines.push_back(cur);
      cur.clear();
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      cur += text[i];
    }
  }
  lines.push_back(cur);
  return lines;
}

}  // namespace

// ---- TCustomLabel

TCustomLabel::TCustomLabel(TComponent* AOwner) : TGraphicControl(AOwner) { SetBounds(0, 0, 65, 17); }

void TCustomLabel::SetAlignment(TAlignment Value) {
  if (Value == alignment_) return;
  alignment_ = Value;
  Invalidate();
}

void TCustomLabel::SetLayout(TTextLayout Value) {
  if (Value == layout_) return;
  layout_ = Value;
  Invalidate();
}

void TCustomLabel::SetAutoSize(bool Value) {
  if (Value == autoSize_) return;
  autoSize_ = Value;
  // Has an effect only when switched on; switching off leaves the present bounds alone.
  AdjustSize();
}

void TCustomLabel::SetTransparent(bool Value) {
  if (Value == transparent_) return;
  transparent_ = Value;
  Invalidate();
}

void TCustomLabel::SetWordWrap(bool Value) {
  if (Value == wordWrap_) return;
  wordWrap_ = Value;
  AdjustSize();
  Invalidate();
}

void TCustomLabel::SetShowAccelChar(bool Value) {
  if (Value == showAccelChar_) return;
  showAccelChar_ = Value;
  AdjustSize();
  Invalidate();
}

std::string TCustomLabel::DisplayText() const {
  return showAccelChar_ ? StripAccelerators(Caption()) : Caption();
}

// Wraps greedily at spaces, after the text's own line breaks. Without word wrap, or with a
// MaxWidth of 0 or less, just those breaks count.
std::vector<std::string> TCustomLabel::Lines(int MaxWidth) const {
  std::vector<std::string> lines = SplitLines(DisplayText());
  if (!wordWrap_ || MaxWidth <= 0) return lines;
  const QFontMetrics fm(ToQFont(Font()));
  std::vector<std::string> wrapped;
  for (const std::string& line : lines) {
    std::string cur;
    std::size_t pos = 0;
    // The comparison includes the end so that an empty line still passes once and keeps its row.
    // For other lines pos ends at size + 1, since the last word sets next to the size.
    while (pos <= line.size()) {
      std::size_t next = line.find(' ', pos);
      if (next == std::string::npos) next = line.size();
      const std::string word = line.substr(pos, next - pos);
      const std::string candidate = cur.empty() ? word : cur + " " + word;
      // An empty cur takes the word whatever its width, so a word wider than MaxWidth gets a line
      // of its own and is not broken.
      if (!cur.empty() && fm.horizontalAdvance(ToQString(candidate)) > MaxWidth) {
        wrapped.push_back(cur);
        cur = word;
      } else {
        cur = candidate;
      }
      pos = next + 1;
    }
    wrapped.push_back(cur);
  }
  return wrapped;
}

TSize TCustomLabel::TextSize() const {
  const QFontMetrics fm(ToQFont(Font()));
  // Wrapping uses the present width, so a wrapped label is measured by height for the width it
  // has. A lone empty line is measured as a space below, which keeps an empty label from shrinking
  // to no width.
  std::vector<std::string> lines = Lines(wordWrap_ ? Width() : 0);
  int w = 0;
  for (const std::string& line : lines)
    w = std::max(w, fm.horizontalAdvance(ToQString(line.empty() && lines.size() == 1 ? " " : line)));
  return {w, fm.height() * static_cast<int>(lines.size())};
}

// With word wrap only the height follows the text; otherwise the width does too. A right-aligned
// label keeps its right edge: at Left 10 and width 65, a new width of 40 moves Left to 35. The
// adjusting_ flag stops SetBounds from leading back in here.
void TCustomLabel::AdjustSize() {
  if (!autoSize_ || adjusting_) return;
  adjusting_ = true;
  const TSize size = TextSize();
  int left = Left();
  const int width = wordWrap_ ? Width() : size.cx;
  if (alignment_ == taRightJustify) left += Width() - width;
  SetBounds(left, Top(), width, size.cy);
  adjusting_ = false;
}

void TCustomLabel::Paint() {
  QPainter* p = Canvas().Painter();
  if (p == nullptr) return;
  const QFont font = ToQFont(Font());
  const QFontMetrics fm(font);
  const std::vector<std::string> lines = Lines(Width());
  const int lineHeight = fm.height();
  const int textHeight = lineHeight * static_cast<int>(lines.size());
  int y = 0;
  // Text taller than the label gives a negative start: a height of 20 and 34 of text start at -7,
  // and the clip cuts both ends alike.
  if (layout_ == tlCenter) y = (Height() - textHeight) / 2;
  if (layout_ == tlBottom) y = Height() - textHeight;
  p->save();
  p->setClipRect(QRect(0, 0, Width(), Height()));
  p->setPen(Enabled() ? ToQColor(Font().Color()) : ToQColor(clGrayText));
  for (const std::string& line : lines) {
    const QString text = ToQString(line);
    const int w = fm.horizontalAdvance(text);
    int x = 0;
    if (alignment_ == taRightJustify) x = Width() - w;
    if (alignment_ == taCenter) x = (Width() - w) / 2;
    // The ascent is added because the point passed is on the baseline, while y is the top of the
    // row.
    DrawTextLine(*p, font, QPointF(x, y + fm.ascent()), text, Canvas().TextRendering());
    y += lineHeight;
  }
  p->restore();
}

void TCustomLabel::AssignProperties(const TControl& Source) {
  if (auto* label = dynamic_cast<const TCustomLabel*>(&Source)) {
    autoSize_ = false;  // the geometry comes from the source as it is
    TGraphicControl::AssignProperties(Source);
    alignment_ = label->alignment_;
    layout_ = label->layout_;
    transparent_ = label->transparent_;
    wordWrap_ = label->wordWrap_;
    showAccelChar_ = label->showAccelChar_;
    // Comes after the other fields, so the label is fitted once, with the final alignment and
    // wrapping, and only if the source sizes itself.
    autoSize_ = label->autoSize_;
    AdjustSize();
    Invalidate();
    return;
  }
  TGraphicControl::AssignProperties(Source);
}

// ---- TButton

TButton::TButton(TComponent* AOwner) : TWinControl(AOwner, new QvWidget<QPushButton>()) {
  clickOnRelease_ = false;
  SetTabStop(true);
  SetBounds(0, 0, 75, 25);
  auto* button = static_cast<QPushButton*>(Widget());
  // In a dialog Qt makes push buttons auto-default, so that the focused one becomes the default.
  // Turned off, only SetDefault decides.
  button->setAutoDefault(false);
  QObject::connect(button, &QPushButton::clicked, [this] { SafeCall([this] { Click(); }); });
}

void TButton::SetDefault(bool Value) {
  default_ = Value;
  static_cast<QPushButton*>(Widget())->setDefault(Value);
}

void TButton::Click() {
  // The form gets its result before the inherited click runs, so code run by that click finds it
  // set and can still replace it. A button without a parent form skips this step.
  if (modalResult_ != 0)
    if (TCustomForm* form = GetParentForm()) form->SetModalResult(modalResult_);
  TWinControl::Click();
}

void TButton::TextChanged() {
  static_cast<QPushButton*>(Widget())->setText(ToQString(Caption()));
  TWinControl::TextChanged();
}

void TButton::AssignProperties(const TControl& Source) {
  TWinControl::AssignProperties(Source);
  if (auto* b = dynamic_cast<const TButton*>(&Source)) {
    modalResult_ = b->modalResult_;
    SetDefault(b->default_);
    cancel_ = b->cancel_;
  }
}

// ---- TCheckBox

TCheckBox::TCheckBox(TComponent* AOwner) : TWinControl(AOwner, new QvWidget<QCheckBox>()) {
  clickOnRelease_ = false;
  SetTabStop(true);
  SetBounds(0, 0, 97, 17);
  auto* box = static_cast<QCheckBox*>(Widget());
  QObject::connect(box, &QCheckBox::clicked, [this, box] {
    SafeCall([this, box] {
      // Qt has already moved the box to its new state when clicked arrives. SetState then finds
      // the widget in step and only has to store the state and call Click.
      const Qt::CheckState s = box->checkState();
      SetState(s == Qt::Checked ? cbChecked : s == Qt::PartiallyChecked ? cbGrayed : cbUnchecked);
    });
  });
}

// The widget and state_ are compared separately, because after a user's click the widget is ahead
// of state_. Any real change ends in Click, including one made by the program; setting the present
// state again does not.
void TCheckBox::SetState(TCheckBoxState Value) {
  auto* box = static_cast<QCheckBox*>(Widget());
  const Qt::CheckState qs = Value == cbChecked ? Qt::Checked : Value == cbGrayed ? Qt::PartiallyChecked : Qt::Unchecked;
  if (box->checkState() != qs) {
    const bool blocked = box->blockSignals(true);
    box->setCheckState(qs);
    box->blockSignals(blocked);
  }
  if (Value == state_) return;
  state_ = Value;
  Click();
}

void TCheckBox::SetAllowGrayed(bool Value) {
  allowGrayed_ = Value;
  static_cast<QCheckBox*>(Widget())->setTristate(Value);
}

void TCheckBox::TextChanged() {
  static_cast<QCheckBox*>(Widget())->setText(ToQString(Caption()));
  TWinControl::TextChanged();
}

void TCheckBox::AssignProperties(const TControl& Source) {
  TWinControl::AssignProperties(Source);
  if (auto* b = dynamic_cast<const TCheckBox*>(&Source)) {
    SetAllowGrayed(b->allowGrayed_);
    // SetState calls Click on a change, so the handler is put aside while the state is copied and
    // set back afterwards. Copying properties therefore doesn't run this box's OnClick.
    auto click = std::move(OnClick);
    SetState(b->state_);
    OnClick = std::move(click);
  }
}

// ---- TRadioButton

TRadioButton::TRadioButton(TComponent* AOwner) : TWinControl(AOwner, new QvWidget<QRadioButton>()) {
  clickOnRelease_ = false;
  SetTabStop(true);
  SetBounds(0, 0, 113, 17);
  auto* radio = static_cast<QRadioButton*>(Widget());
  // With Qt's own exclusivity the siblings would be unchecked without their checked_ following, so
  // SetChecked clears them instead. A click on a button already checked then unchecks the widget,
  // and SetChecked(true) puts the mark back without a new Click.
  radio->setAutoExclusive(false);
  QObject::connect(radio, &QRadioButton::clicked, [this] { SafeCall([this] { SetChecked(true); }); });
}

// Checking a button unchecks the other radio buttons directly under the same parent, so each
// parent forms its own group. Their SetChecked(false) stops before the loop and before Click, so
// the calls don't go round in circles and only the newly checked button clicks. The siblings are
// cleared before Click, so its handler already sees the new choice.
void TRadioButton::SetChecked(bool Value) {
  auto* radio = static_cast<QRadioButton*>(Widget());
  if (radio->isChecked() != Value) {
    const bool blocked = radio->blockSignals(true);
    radio->setChecked(Value);
    radio->blockSignals(blocked);
  }
  if (Value == checked_) return;
  checked_ = Value;
  if (!Value) return;
  if (TWinControl* parent = Parent())
    for (int i = 0; i < parent->ControlCount(); ++i)
      if (auto* other = dynamic_cast<TRadioButton*>(parent->Controls(i)); other != nullptr && other != this)
        other->SetChecked(false);
  Click();
}

void TRadioButton::TextChanged() {
  static_cast<QRadioButton*>(Widget())->setText(ToQString(Caption()));
  TWinControl::TextChanged();
}

// ---- TGroupBox

TGroupBox::TGroupBox(TComponent* AOwner) : TCustomControl(AOwner) { SetBounds(0, 0, 185, 105); }

// Keeps children below the caption row and 2 pixels off the other edges: with a font height of 16,
// a rectangle of 0, 0, 185, 105 becomes 2, 16, 183, 103.
void TGroupBox::AdjustClientRect(TRect& R) {
  const QFontMetrics fm(ToQFont(Font()));
  R.Top += fm.height();
  R.Left += 2;
  R.Right -= 2;
  R.Bottom -= 2;
}

void TGroupBox::TextChanged() {
  Realign();
  TCustomControl::TextChanged();
}

void TGroupBox::Paint() {
  QPainter* p = Canvas().Painter();
  if (p == nullptr) return;
  const QFont font = ToQFont(Font());
  const QFontMetrics fm(font);
  // The frame's upper line runs through the middle of the caption, whose background is filled
  // later to break the line.
  const int top = fm.height() / 2;
  p->setPen(ToQColor(clBtnShadow));
  p->drawRect(QRect(0, top, Width() - 2, Height() - top - 2));
  p->setPen(ToQColor(clBtnHighlight));
  // The light frame lies one pixel right of and below the dark one, which gives an etched line. A
  // pen outline covers one pixel more than its width, so at a width of 185 the dark frame spans 0
  // to 183 and the light one 1 to 184, the last column.
  p->drawRect(QRect(1, top + 1, Width() - 2, Height() - top - 2));
  const std::string caption = Caption();
  if (!caption.empty()) {
    const QString text = ToQString(caption);
    const int w = fm.horizontalAdvance(text);
    p->fillRect(QRect(8, 0, w + 2, fm.height()), ToQColor(Color()));
    p->setPen(ToQColor(Font().Color()));
    DrawTextLine(*p, font, QPointF(9, fm.ascent()), text, Canvas().TextRendering());
  }
}

// ---- TListBoxStrings, TListBox

void TListBoxStrings::SetStrings(int Index, const std::string& Text) {
  // A negative index becomes a huge one through the cast, so at() throws for it as well, before
  // anything is reported.
  lines_.at(static_cast<std::size_t>(Index)) = Text;
  if (OnItem) OnItem(Index, &Text, 0);
  if (OnChange) OnChange();
}

int TListBoxStrings::Add(const std::string& Text) {
  Insert(Count(), Text);
  return Count() - 1;
}

// Index may equal Count, which appends. Lines and objects grow together, as both are addressed by
// the same index. The hooks run after the change, so they already see the new list; the last
// argument of OnItem tells the kind: 0 replaced, 1 inserted, 2 deleted, 3 cleared.
void TListBoxStrings::Insert(int Index, const std::string& Text) {
  if (Index < 0 || Index > Count()) throw EComponentError("List index out of bounds (" + std::to_string(Index) + ")");
  lines_.insert(lines_.begin() + Index, Text);
  objects_.insert(objects_.begin() + Index, nullptr);
  if (OnItem) OnItem(Index, &Text, 1);
  if (OnChange) OnChange();
}

void TListBoxStrings::Delete(int Index) {
  if (Index < 0 || Index >= Count()) throw EComponentError("List index out of bounds (" + std::to_string(Index) + ")");
  lines_.erase(lines_.begin() + Index);
  // Only the pointer goes; the object itself is not deleted, here or in Clear.
  objects_.erase(objects_.begin() + Index);
  if (OnItem) OnItem(Index, nullptr, 2);
  if (OnChange) OnChange();
}

void TListBoxStrings::Clear() {
  lines_.clear();
  objects_.clear();
  if (OnItem) OnItem(-1, nullptr, 3);
  if (OnChange) OnChange();
}

int TListBoxStrings::IndexOf(const std::string& Text) const {
  auto it = std::find(lines_.begin(), lines_.end(), Text);
  return it == lines_.end() ? -1 : static_cast<int>(it - lines_.begin());
}

int TListBoxStrings::AddObject(const std::string& Text, TObject* Object) {
  const int index = Add(Text);
  // Set after Add has returned, so OnItem and OnChange run while the line's object is still null.
  objects_[static_cast<std::size_t>(index)] = Object;
  return index;
}

// Searching for null finds the first line without an object.
int TListBoxStrings::IndexOfObject(const TObject* Object) const {
  auto it = std::find(objects_.begin(), objects_.end(), Object);
  return it == objects_.end() ? -1 : static_cast<int>(it - objects_.begin());
}

void TListBoxStrings::BeginUpdate() {}
void TListBoxStrings::EndUpdate() {}

TListBox::TListBox(TComponent* AOwner) : TWinControl(AOwner, new QvWidget<QListWidget>()) {
  clickOnRelease_ = false;
  SetTabStop(true);
  SetBounds(0, 0, 121, 97);
  SetColor(clWindow);
  auto* list = static_cast<QListWidget*>(Widget());
  list->setUniformItemSizes(true);
  items_.OnItem = [this, list](int index, const std::string* text, int kind) {
    if (!WidgetShown()) {
      // Only the first change after the widget was in step may ask it for the selection; from then
      // on its rows are out of date and pendingIndex_ is carried along by itself.
      if (!widgetStale_) pendingIndex_ = list->currentRow();
      widgetStale_ = true;
      // The selection moves with its item, as the widget's would.
      if (kind == 1 && pendingIndex_ >= index) ++pendingIndex_;
      if (kind == 2 && pendingIndex_ > index) --pendingIndex_;
      else if (kind == 2 && pendingIndex_ == index) pendingIndex_ = -1;
      if (kind == 3) pendingIndex_ = -1;
      return;
    }
    if (widgetStale_) {
      // The rebuild copies all lines, this change included, so applying the change as well would
      // do it twice.
      SyncWidget();
      return;
    }
    switch (kind) {
      case 0: list->item(index)->setText(ToQString(*text)); break;
      case 1: list->insertItem(index, ToQString(*text)); break;
      // takeItem hands the item over to the caller, who has to delete it.
      case 2: delete list->takeItem(index); break;
      default: list->clear(); break;
    }
    if (kind <= 1) WidgetRowsChanged(index);
  };
  QObject::connect(list, &QListWidget::itemClicked, [this] { SafeCall([this] { Click(); }); });
  // The widget catches up when it (or its window) is shown.
  class ShowWatcher : public QObject {
  public:
    ShowWatcher(QObject* parent, TListBox* box) : QObject(parent), box_(box) {}
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Show) box_->SyncWidget();
      // False lets the Show event go on to the widget.
      return false;
    }

  private:
    TListBox* box_;
  };
  list->installEventFilter(new ShowWatcher(list, this));
}

bool TListBox::WidgetShown() const { return Widget()->isVisible(); }

void TListBox::SyncWidget() {
  if (!widgetStale_) return;
  // Cleared before the widget is touched, so a nested call returns at once and ItemIndex reads the
  // widget again.
  widgetStale_ = false;
  auto* list = static_cast<QListWidget*>(Widget());
  QStringList lines;
  lines.reserve(items_.Count());
  for (int i = 0; i < items_.Count(); ++i) lines.push_back(ToQString(items_[i]));
  list->clear();
  list->addItems(lines);
  const int index = pendingIndex_ < list->count() ? pendingIndex_ : -1;
  list->setCurrentRow(index);
  if (index >= 0) list->scrollToItem(list->item(index));
  // Comes last, when the rows exist; -1 stands for all of them.
  WidgetRowsChanged(-1);
}

int TListBox::ItemIndex() const {
  if (widgetStale_) return pendingIndex_ < items_.Count() ? pendingIndex_ : -1;
  return static_cast<QListWidget*>(Widget())->currentRow();
}

void TListBox::SetItemIndex(int Value) {
  auto* list = static_cast<QListWidget*>(Widget());
  if (!WidgetShown()) {
    // Kept for the widget until it is shown; selecting does not lay the hidden list out.
    pendingIndex_ = Value >= 0 && Value < items_.Count() ? Value : -1;
    // Marks the widget stale even if no line changed, so that the next SyncWidget carries the
    // selection over.
    widgetStale_ = true;
    return;
  }
  SyncWidget();
  list->setCurrentRow(Value);
  if (Value >= 0 && Value < list->count()) list->scrollToItem(list->item(Value));
}

int TListBox::TopIndex() const {
  // Catching up alters only the widget and its stale mark, not the lines, which is why a const
  // method may do it.
  const_cast<TListBox*>(this)->SyncWidget();
  auto* list = static_cast<QListWidget*>(Widget());
  // The point lies just inside the upper left corner of the view, so it hits the first visible
  // row. An empty list has no item there and gives 0.
  QListWidgetItem* item = list->itemAt(1, 1);
  return item != nullptr ? list->row(item) : 0;
}

void TListBox::SetTopIndex(int Value) {
  SyncWidget();
  auto* list = static_cast<QListWidget*>(Widget());
  if (Value >= 0 && Value < list->count())
    list->scrollToItem(list->item(Value), QAbstractItemView::PositionAtTop);
}

void TListBox::SetItemHeight(int Value) { itemHeight_ = Value; }

void TListBox::ColorChanged() {
  QPalette pal = Widget()->palette();
  pal.setColor(QPalette::Base, ToQColor(Color()));
  Widget()->setPalette(pal);
  TWinControl::ColorChanged();
}

// ---- TCheckListBox

TCheckListBox::TCheckListBox(TComponent* AOwner) : TListBox(AOwner) {
  // The list box's own hook is kept and called from the new one, so the widget still follows.
  // States are inserted and erased at the same index as the lines, which keeps both lists equally
  // long.
  auto rows = Items().OnItem;
  Items().OnItem = [this, rows](int index, const std::string* text, int kind) {
    // The states first, so that the widget's new row shows its own.
    if (kind == 1) states_.insert(states_.begin() + index, cbUnchecked);
    if (kind == 2) states_.erase(states_.begin() + index);
    if (kind == 3) states_.clear();
    rows(index, text, kind);
  };
  auto* list = static_cast<QListWidget*>(Widget());
  QObject::connect(list, &QListWidget::itemChanged, [this, list](QListWidgetItem* item) {
    // Marks written by ShowState also raise itemChanged; without this test they would count as a
    // click and change the state again.
    if (showing_) return;
    const int index = list->row(item);
    SafeCall([this, index] { UserToggled(index); });
  });
}

TCheckBoxState TCheckListBox::State(int Index) const { return states_.at(static_cast<std::size_t>(Index)); }

void TCheckListBox::SetState(int Index, TCheckBoxState Value) {
  // A state set by the program does not fire OnClickCheck; that is left to UserToggled.
  states_.at(static_cast<std::size_t>(Index)) = Value;
  ShowState(Index);
}

void TCheckListBox::ShowState(int Index) {
  auto* list = static_cast<QListWidget*>(Widget());
  QListWidgetItem* item = list->item(Index);
  // A differing count means the hidden widget is behind and its rows may belong to other lines.
  // Nothing is lost, since SyncWidget shows all states again after its rebuild.
  if (item == nullptr || list->count() != Items().Count()) return;
  showing_ = true;
  item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
  const TCheckBoxState s = states_.at(static_cast<std::size_t>(Index));
  item->setCheckState(s == cbChecked ? Qt::Checked : s == cbGrayed ? Qt::PartiallyChecked : Qt::Unchecked);
  showing_ = false;
}

void TCheckListBox::WidgetRowsChanged(int Index) {
  if (Index >= 0) {
    ShowState(Index);
    return;
  }
  for (int i = 0; i < Items().Count(); ++i) ShowState(i);
}

void TCheckListBox::UserToggled(int Index) {
  if (Index < 0 || Index >= Items().Count()) return;
  TCheckBoxState& s = states_.at(static_cast<std::size_t>(Index));
  // Unchecked, checked, then grayed when that is allowed.
  s = s == cbUnchecked ? cbChecked : (s == cbChecked && allowGrayed_) ? cbGrayed : cbUnchecked;
  ShowState(Index);
  if (OnClickCheck) OnClickCheck(this);
}
