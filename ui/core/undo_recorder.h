// The grid's change recorder: while linked to a grid (the grid's UndoRedo property), every cell
// text the grid changes on the user's behalf is kept as one record (column, row, new and old
// text), and operations on many cells are bracketed by start and stop markers. The oldest
// record gives way when MaxLevel records are kept. Playing records back is left to the
// application.
#pragma once

#include "platform/base/collection.h"
#include "platform/base/component.h"

#include <functional>
#include <string>

class TUndoRedoItem : public TCollectionItem {
public:
  using TCollectionItem::TCollectionItem;

  int Row() const { return row_; }
  void SetRow(int V) { row_ = V; }
  int Col() const { return col_; }
  void SetCol(int V) { col_ = V; }
  const std::string& Value() const { return value_; }
  void SetValue(const std::string& V) { value_ = V; }
  const std::string& OrigValue() const { return origValue_; }
  void SetOrigValue(const std::string& V) { origValue_ = V; }
  bool SequenceStart() const { return start_; }
  void SetSequenceStart(bool V) { start_ = V; }
  bool SequenceStop() const { return stop_; }
  void SetSequenceStop(bool V) { stop_ = V; }

  void Assign(const TPersistent* Source) override;

private:
  int row_ = 0, col_ = 0;
  std::string value_, origValue_;
  bool start_ = false, stop_ = false;
};

class TUndoRedoCollection : public TCollection {
public:
  TUndoRedoCollection();
  TUndoRedoItem* Items(int Index) const { return static_cast<TUndoRedoItem*>(TCollection::Items(Index)); }
  TUndoRedoItem* Add() { return static_cast<TUndoRedoItem*>(TCollection::Add()); }
};

using TQvGridUndoRedoEvent = std::function<void(TObject* Sender, TComponent* Grid, int Col, int Row,
                                                const std::string& OrigValue, const std::string& NewValue)>;

class TQvGridUndoRedo : public TComponent {
public:
  explicit TQvGridUndoRedo(TComponent* AOwner = nullptr);
  ~TQvGridUndoRedo() override;

  // One cell change (real column and row).
  virtual void AddChange(int Col, int Row, const std::string& OrigValue, const std::string& Value);
  // Markers around a multi-cell operation; they never push old records out.
  virtual void StartSequence();
  virtual void StopSequence();

  TUndoRedoCollection& Items() { return items_; }
  int Level() const { return level_; }
  // The most records kept; 0 or less: no bound.
  int MaxLevel() const { return maxLevel_; }
  void SetMaxLevel(int V) { maxLevel_ = V; }
  // The linked grid (set by the grid; cleared when that grid goes away).
  TComponent* Grid() const { return grid_; }
  void SetGrid(TComponent* Value);

  TQvGridUndoRedoEvent OnUndo;
  TQvGridUndoRedoEvent OnRedo;

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  void AddMarker(bool Start);

  TUndoRedoCollection items_;
  TComponent* grid_ = nullptr;
  int level_ = 0;
  int maxLevel_ = 0;
};
