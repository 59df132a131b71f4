// Column definitions and items of the list drop-downs. The multi-column drop-down and the grid
// drop-down each have their own set (distinct classes, one per tag) with the same fields.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/base/collection.h"
#include "platform/base/strings.h"
#include "platform/graphics/graphics.h"

class TCanvas;

enum TColumnType { ctText, ctImage };

// Paints a cell of the list instead of the built-in painting.
using TDropDownDrawItemEvent =
    std::function<void(TObject* Sender, int Column, int Row, TCanvas& ACanvas, const TRect& ARect)>;
using TGetCellPropEvent =
    std::function<void(TObject* Sender, int Column, int Row, TFont& AFont, TColor& AColor, TColor& AColorTo)>;
// May change a cell text before painting.
using TGetCellTextEvent = std::function<void(TObject* Sender, int Column, int Row, std::string& Text)>;

// The right edge of the text laid out on one line in (0, 0, 1000, 500) with the font.
int DropDownTextWidth(const TFont& Font, const std::string& Text);
// The bottom of the text word-wrapped in a rectangle Width wide and 500 high with the font.
int DropDownWrappedHeight(const TFont& Font, const std::string& Text, int Width);

template <class Tag>
class TDropDownColumnOf : public TCollectionItem {
public:
  explicit TDropDownColumnOf(TCollection* Collection) : TCollectionItem(Collection) {}
  // Copies every field from a column of the same set; other sources are ignored.
  void Assign(const TPersistent* Source) override {
    const auto* s = dynamic_cast<const TDropDownColumnOf*>(Source);
    if (s == nullptr) return;
    Wordwrap = s->Wordwrap;
    Width = s->Width;
    AutoSize = s->AutoSize;
    Header = s->Header;
    Alignment = s->Alignment;
    Color = s->Color;
    ColumnType = s->ColumnType;
    font_.Assign(s->font_);
    Ellipsis = s->Ellipsis;
  }
  bool Wordwrap = false;
  int Width = 80;
  bool AutoSize = false;
  std::string Header;
  TAlignment Alignment = taLeftJustify;
  TColor Color = clWhite;
  TColumnType ColumnType = ctText;
  TFont& Font() { return font_; }
  const TFont& Font() const { return font_; }
  void SetFont(const TFont& Value) { font_.Assign(Value); }
  bool Ellipsis = false;

private:
  TFont font_;
};

// A collection that counts its changes (an item added, removed or moved, an item's texts
// changed), so that an index built over its items knows when it has gone stale.
class TCountedCollection : public TCollection {
public:
  using TCollection::TCollection;
  // Grows with every change; while an update is open, changes may not be counted yet.
  std::uint64_t Generation() const { return generation_; }
  void NoteChange() { ++generation_; }

protected:
  void Update(TCollectionItem* Item) override {
    ++generation_;
    TCollection::Update(Item);
  }
  void Notify(TCollectionItem* Item, TCollectionNotification Action) override {
    ++generation_;
    TCollection::Notify(Item, Action);
  }

private:
  std::uint64_t generation_ = 0;
};

template <class Tag>
class TDropDownItemOf : public TCollectionItem {
public:
  explicit TDropDownItemOf(TCollection* Collection) : TCollectionItem(Collection) {
    text_.OnChange = [this](TObject*) {
      if (auto* counted = dynamic_cast<TCountedCollection*>(this->Collection())) counted->NoteChange();
    };
  }
  void Assign(const TPersistent* Source) override {
    const auto* s = dynamic_cast<const TDropDownItemOf*>(Source);
    if (s == nullptr) return;
    ImageIndex = s->ImageIndex;
    text_.Assign(&s->text_);
    ItemTag = s->ItemTag;
  }
  int ImageIndex = -1;
  // One string per column.
  TStringList& Text() { return text_; }
  const TStringList& Text() const { return text_; }
  void SetText(const TStrings& Value) { text_.Assign(&Value); }
  // The string of a column; empty when the item has fewer strings.
  std::string TextOf(int Column) const {
    return Column >= 0 && Column < text_.Count() ? text_.Strings(Column) : std::string();
  }
  int ItemTag = 0;

private:
  TStringList text_;
};

template <class Item>
class TDropDownCollectionOf : public TCountedCollection {
public:
  explicit TDropDownCollectionOf(TObject* AOwner)
      : TCountedCollection([](TCollection* C) { return new Item(C); }), owner_(AOwner) {}
  // The control that holds the collection.
  TObject* GetOwner() const { return owner_; }
  Item* Items(int Index) const { return static_cast<Item*>(TCollection::Items(Index)); }
  Item* Add() { return static_cast<Item*>(TCollection::Add()); }
  // An item with the given column texts.
  Item* AddRow(std::initializer_list<std::string> Texts) {
    Item* item = Add();
    for (const std::string& t : Texts) item->Text().Add(t);
    return item;
  }

private:
  TObject* owner_;
};

// Column widths scaled by Avail / (1 + the sum of the widths), each rounded to the nearest pixel
// (ties to even); the rounding error is carried from column to column and a column takes one
// pixel more whenever the carry passes one.
std::vector<int> ScaleColumnWidths(const std::vector<int>& Widths, int Avail);

// Whether any column wraps its texts.
template <class Columns>
bool AnyWordwrap(const Columns& C) {
  for (int i = 0; i < C.Count(); ++i)
    if (C.Items(i)->Wordwrap) return true;
  return false;
}

// The width an item's cell needs in a column: ImageWidth + 4 for a picture (ImageWidth 0: none
// counts), then the text's width + 6 when it has one.
template <class Column, class Item>
int ItemCellWidth(const Column& C, const Item& I, int Col, int ImageWidth) {
  int w = ImageWidth > 0 && C.ColumnType == ctImage && I.ImageIndex >= 0 ? ImageWidth + 4 : 0;
  const std::string text = I.TextOf(Col);
  if (!text.empty()) w += DropDownTextWidth(C.Font(), text) + 6;
  return w;
}

// The height an item's word-wrapped cell needs: ImageHeight + 6 for a picture (0: none counts),
// at least the wrapped text's height + 6 in a column Width wide.
template <class Column, class Item>
int ItemCellHeight(const Column& C, const Item& I, int Col, int ImageHeight, int Width) {
  int h = ImageHeight > 0 && C.ColumnType == ctImage && I.ImageIndex >= 0 ? ImageHeight + 6 : 0;
  const std::string text = I.TextOf(Col);
  if (!text.empty()) h = std::max(h, DropDownWrappedHeight(C.Font(), text, Width) + 6);
  return h;
}
