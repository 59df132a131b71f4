// Common controls: status bar with panels, page control with tab sheets, up-down, track bar. Stand
// in for the framework's TStatusBar, TPageControl/TTabSheet, TUpDown and TTrackBar. A page control shows one sheet,
// chosen by index; sheets whose tab is hidden are still selectable by index. The display area is
// asked of the page control's window procedure with TCM_ADJUSTRECT, so a replaced procedure can
// change it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/gui/controls.h"

class TStatusBar;

class TStatusPanel {
public:
  explicit TStatusPanel(TStatusBar* Owner) : owner_(Owner) {}
  const std::string& Text() const { return text_; }
  void SetText(const std::string& Value);
  int Width() const { return width_; }
  void SetWidth(int Value);
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment Value);

private:
  TStatusBar* owner_;
  std::string text_;
  int width_ = 50;
  TAlignment alignment_ = taLeftJustify;
};

class TStatusPanels {
public:
  explicit TStatusPanels(TStatusBar* Owner) : owner_(Owner) {}
  int Count() const { return static_cast<int>(panels_.size()); }
  TStatusPanel* Items(int Index) const { return panels_.at(static_cast<std::size_t>(Index)).get(); }
  TStatusPanel* operator[](int Index) const { return Items(Index); }
  TStatusPanel* Add();
  void Clear();

private:
  TStatusBar* owner_;
  std::vector<std::unique_ptr<TStatusPanel>> panels_;
};

class TStatusBar : public TCustomControl {
public:
  explicit TStatusBar(TComponent* AOwner);
  TStatusPanels& Panels() { return panels_; }
  bool SimplePanel() const { return simplePanel_; }
  void SetSimplePanel(bool Value);
  const std::string& SimpleText() const { return simpleText_; }
  void SetSimpleText(const std::string& Value);
  bool SizeGrip() const { return sizeGrip_; }
  void SetSizeGrip(bool Value) { sizeGrip_ = Value; }

protected:
  void Paint() override;

private:
  TStatusPanels panels_;
  bool simplePanel_ = false;
  std::string simpleText_;
  bool sizeGrip_ = true;
};

enum TTabStyle { tsTabs, tsButtons, tsFlatButtons };

class TPageControl;

class TTabSheet : public TWinControl {
public:
  explicit TTabSheet(TComponent* AOwner);
  ~TTabSheet() override;
  TPageControl* PageControl() const { return pageControl_; }
  void SetPageControl(TPageControl* Value);
  bool TabVisible() const { return tabVisible_; }
  void SetTabVisible(bool Value);
  int PageIndex() const;
  TNotifyEvent OnShow;
  TNotifyEvent OnHide;
  TColor BackgroundColor() const override;

private:
  friend class TPageControl;
  TPageControl* pageControl_ = nullptr;
  bool tabVisible_ = true;
};

class TPageControl : public TCustomControl {
public:
  explicit TPageControl(TComponent* AOwner);
  ~TPageControl() override;
  int PageCount() const { return static_cast<int>(pages_.size()); }
  TTabSheet* Pages(int Index) const { return pages_.at(static_cast<std::size_t>(Index)); }
  TTabSheet* ActivePage() const { return active_; }
  void SetActivePage(TTabSheet* Page);
  int ActivePageIndex() const;
  // An index outside 0..PageCount-1 selects no page.
  void SetActivePageIndex(int Index);
  TTabStyle Style() const { return style_; }
  void SetStyle(TTabStyle Value);
  // The area the sheets fill, as the window procedure answers TCM_ADJUSTRECT.
  TRect DisplayRect();
  // Runs after the user selects another tab (not after a change from code).
  TNotifyEvent OnChange;
  // --- platform internals
  void InsertPage(TTabSheet* Page);
  void RemovePage(TTabSheet* Page);
  void UpdateTabs();

protected:
  void WndProc(TMessage& Message) override;
  void AdjustClientRect(TRect& R) override;
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;

private:
  int TabHeight() const;
  bool AnyTabVisible() const;
  std::vector<TTabSheet*> pages_;
  TTabSheet* active_ = nullptr;
  TTabStyle style_ = tsTabs;
};

enum TUDBtnType { btNext, btPrev };
enum TUDOrientation { udHorizontal, udVertical };

class TEdit;

class TUpDown : public TCustomControl {
public:
  explicit TUpDown(TComponent* AOwner);
  ~TUpDown() override;
  int Min() const { return min_; }
  void SetMin(int Value);
  int Max() const { return max_; }
  void SetMax(int Value);
  // The associated edit's number when it holds one in range, else the last position.
  int Position() const;
  // Clamps to Min..Max and writes the number into the associated edit.
  void SetPosition(int Value);
  int Increment() const { return increment_; }
  void SetIncrement(int Value) { increment_ = Value; }
  bool Wrap() const { return wrap_; }
  void SetWrap(bool Value) { wrap_ = Value; }
  TUDOrientation Orientation() const { return orientation_; }
  void SetOrientation(TUDOrientation Value);
  TEdit* Associate() const { return associate_; }
  void SetAssociate(TEdit* Value);
  // One step as a click on an arrow does: OnChanging may refuse it; then OnClick.
  void Step(TUDBtnType Button);

  std::function<void(TObject* Sender, bool& AllowChange)> OnChanging;
  std::function<void(TObject* Sender, TUDBtnType Button)> OnClick;

protected:
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  int min_ = 0;
  int max_ = 100;
  int position_ = 0;
  int increment_ = 1;
  bool wrap_ = false;
  TUDOrientation orientation_ = udVertical;
  TEdit* associate_ = nullptr;
};

// A horizontal track bar: a thumb on a channel between Min and Max with tick marks every
// Frequency. Arrows step by one, PgUp/PgDn by PageSize, Home/End go to the ends; a click on the
// channel moves by PageSize towards the click, a drag of the thumb follows the mouse. OnChange
// fires whenever Position changes.
class TTrackBar : public TCustomControl {
public:
  explicit TTrackBar(TComponent* AOwner);
  int Min() const { return min_; }
  void SetMin(int Value);
  int Max() const { return max_; }
  void SetMax(int Value);
  int Position() const { return position_; }
  // Clamped to Min .. Max.
  void SetPosition(int Value);
  int PageSize() const { return pageSize_; }
  void SetPageSize(int Value) { pageSize_ = Value; }
  int Frequency() const { return frequency_; }
  void SetFrequency(int Value);
  TNotifyEvent OnChange;
  // The x of the thumb's centre for a position.
  int ThumbCenter(int APosition) const;

protected:
  void Paint() override;
  void KeyDown(std::uint16_t& Key, TShiftState Shift) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void WndProc(TMessage& Message) override;

private:
  int PositionAt(int X) const;
  int min_ = 0;
  int max_ = 10;
  int position_ = 0;
  int pageSize_ = 2;
  int frequency_ = 1;
  bool dragging_ = false;
};
