// The colour choosers of the colour picker's pop-up besides its list: a grid of colour boxes with
// the 60-colour theme palette in rows of shades, a honeycomb of 127 colour cells and a
// hue/lightness spectrum picture from which any pixel's colour is picked. Each reports a choice
// through OnSelect; the drop-down reads the chosen colour there.
#pragma once

#include <array>
#include <cstdint>

#include "platform/base/collection.h"
#include "platform/gui/controls.h"

class TImage;

// The cursor number of the eyedropper over the spectrum.
constexpr TCursor crEyedropper = 54;

// Registers the spectrum picture "ZUV_SPECTRUM" and the eyedropper cursor "ZUV_POINTER" (once).
void RegisterColorPanelResources();

class TQvCustomColorSelectorPanel : public TCustomControl {
public:
  explicit TQvCustomColorSelectorPanel(TComponent* AOwner) : TCustomControl(AOwner) {}
};

class TColorBoxAppearance : public TPersistent {
public:
  TColor BorderColor = RGB(197, 197, 197);
  TColor OuterBorderColorHot = RGB(242, 148, 54);
  TColor InnerBorderColorHot = RGB(255, 226, 148);
  TColor OuterBorderColorSelected = 0x0000FF;
  TColor InnerBorderColorSelected = RGB(255, 226, 148);
  void Assign(const TPersistent* Source) override;
};

enum TItemPos { ipStandAlone, ipTop, ipMiddle, ipBottom };

class TColorBoxItem : public TCollectionItem {
public:
  explicit TColorBoxItem(TCollection* ACollection) : TCollectionItem(ACollection) {}
  TColor Color() const { return color_; }
  void SetColor(TColor Value);
  bool Enabled = true;
  TRect BoxRect;
  TItemPos ColorBoxPos = ipStandAlone;
  void Assign(const TPersistent* Source) override;

private:
  TColor color_ = clNone;
};

class TColorBoxItems : public TCollection {
public:
  explicit TColorBoxItems(TObject* AOwner)
      : TCollection([](TCollection* C) { return new TColorBoxItem(C); }), owner_(AOwner) {}
  TObject* Owner() const { return owner_; }
  TColorBoxItem* Items(int Index) const { return static_cast<TColorBoxItem*>(TCollection::Items(Index)); }
  TColorBoxItem* Add() { return static_cast<TColorBoxItem*>(TCollection::Add()); }

private:
  TObject* owner_;
};

// The grid of colour boxes (the discrete palette).
class TCustomColorSelector : public TQvCustomColorSelectorPanel {
public:
  explicit TCustomColorSelector(TComponent* AOwner);

  TColorBoxItems& Boxes() { return boxes_; }
  TColorBoxAppearance& BoxAppearance() { return appearance_; }
  int SelectedIndex() const { return selected_; }
  int HotIndex() const { return hot_; }
  TColor SelectedColor() const { return selectedColor_; }
  // Selects the first box of exactly that colour (none for clNone or a colour no box has).
  void SetSelectedColor(TColor Value);
  int ColumnCount = 10;
  int ColumnGap = 4;
  int BoxWidth = 12, BoxHeight = 12;
  int OffsetX = 4, OffsetY = 4;
  TNotifyEvent OnSelect;

  void FillDiscretePalette();
  virtual void LayoutBoxes();
  // Selects a box and reports it (a disabled box is refused).
  void SelectBox(int Index);
  void SetHot(int Index);
  int BoxColorStyle() const { return boxColorStyle_; }
  void SetBoxColorStyle(int Style);
  // Keyboard navigation for the hosting drop-down (PgUp to Down only).
  void HandleKey(std::uint16_t Key, bool EditorEnabled, bool DroppedDown);
  void SelectFirst();
  void SelectLast();
  void SelectNext();
  void SelectPrevious();
  void HotNext();
  void HotPrevious();
  int BoxAtPos(int X, int Y) const;

  virtual void DrawBox(int Index, TCanvas& ACanvas);
  virtual void GetOffsets(TRect& R);
  virtual void GetBoxSize(TSize& Size);
  virtual void InvalidateBox(int Index);

protected:
  void Paint() override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void WndProc(TMessage& Message) override;

private:
  void DrawOutline(TCanvas& C, const TColorBoxItem& Box);
  int selected_ = -1;
  int hot_ = -1;
  TColorBoxAppearance appearance_;
  TColorBoxItems boxes_;
  int boxColorStyle_ = 0;
  TColor selectedColor_ = clNone;
};

// The honeycomb of 127 hexagonal colour cells, numbered 1 to 127 row by row.
class TQvColorCubePanel : public TQvCustomColorSelectorPanel {
public:
  explicit TQvColorCubePanel(TComponent* AOwner);
  struct Cell {
    int X = 0, Y = 0;
    TColor Color = clNone;
  };
  const Cell& Cells(int Number) const { return cells_[static_cast<std::size_t>(Number)]; }
  TColor SelectedColor() const { return selectedColor_; }
  // Stores the colour; the selected cell becomes the first of exactly that colour, or none.
  void SetSelectedColor(TColor Value);
  int SelectedIndex() const { return selected_; }
  int HotIndex() const { return hot_; }
  bool ShowRGBHint() const { return showRGBHint_; }
  void SetShowRGBHint(bool Value);
  TNotifyEvent OnSelect;

  void InitCells();
  void ResetHot();
  // The first cell whose centre lies within 6 pixels of the point, -1 when none.
  int CellAtPos(int X, int Y) const;

protected:
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;

private:
  void DrawCell(TCanvas& C, int Number);
  void Hexagon(TCanvas& C, const Cell& Where, int W, int H);
  void RedrawCell(int Number);
  std::array<Cell, 128> cells_{};
  int halfWidth_ = 6, unit_ = 3;
  TColor selectedColor_ = clNone;
  int hot_ = -1;
  int selected_ = -1;
  bool showRGBHint_ = true;
};

// The 128 x 128 hue and lightness picture with a box of the chosen and one of the hovered colour.
class TQvColorSpectrumPanel : public TQvCustomColorSelectorPanel {
public:
  explicit TQvColorSpectrumPanel(TComponent* AOwner);
  TImage* SpectrumImage() const { return image_; }
  TColor SelectedColor() const { return selectedColor_; }
  void SetSelectedColor(TColor Value) { selectedColor_ = Value; }
  TColor HotColor() const { return hotColor_; }
  TRect HotRect() const { return hotRect_; }
  TRect SelectedRect() const { return selectedRect_; }
  TNotifyEvent OnSelect;

  void LayoutPanel();
  // The pointer over the picture at (X, Y) of the picture: its pixel becomes the hot colour.
  void ImageMouseMove(int X, int Y);
  // A press on the picture takes the hot colour.
  void ImageMouseDown();

protected:
  void Paint() override;

private:
  TImage* image_ = nullptr;
  TColor hotColor_ = clNone;
  TColor selectedColor_ = clWhite;
  TRect hotRect_;
  TRect selectedRect_;
};
