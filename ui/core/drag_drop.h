// Drag and drop of the grid: a drop target that looks at what a dragged data object offers and
// hands the drop to the operations a grid's own target implements, a drop source and a data
// object with which the grid drags text, rich text, cells or a column, and a reader of data
// objects.
//
// Data from other programs is not trusted: every block is read within its size. A text without
// its zero, a cell stream whose byte count runs past the block, an integer shorter than four
// bytes or a file list whose offset or names leave the block makes the drop refused (no effect,
// no drop operation), and a data object that cannot list its formats is refused as well.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/streams.h"
#include "platform/base/strings.h"
#include "platform/graphics/graphics.h"
#include "platform/gui/controls.h"
#include "platform/gui/qt/ole_drag_drop.h"

// The formats the grid registers by name; 0 until registered (RegisterDragFormats).
struct TDragFormats {
  CLIPFORMAT RTF = 0;            // "Rich Text Format": 8-bit, zero-terminated
  CLIPFORMAT Col = 0;            // "Grid Column": a 32-bit column index
  CLIPFORMAT Cells = 0;          // "TQvStringGrid Cells": 32-bit byte count, then the cell stream
  CLIPFORMAT URL = 0;            // "UniformResourceLocator"
  CLIPFORMAT URL2 = 0;           // the same format through its second identifier
  CLIPFORMAT FileContents = 0;   // registered, never offered or read
  CLIPFORMAT FileGroupDescriptor = 0;
  CLIPFORMAT FileGroupDescriptorW = 0;
};
const TDragFormats& DragFormats();
void RegisterDragFormats();

// Whether rich text is offered and taken (process-wide, off at start).
void SetAllowRTFDrop(bool Allow);
bool AllowRTFDrop();

// Ctrl -> copy; else move when allowed; else copy.
DWORD ChooseDropEffect(TShiftState Shift, DWORD AllowedEffects);
TShiftState KeyStateToShift(DWORD KeyState);

// Offered-format flags a drop target passes to DragMouseMove.
enum : std::uint8_t {
  dfText = 1,
  dfFiles = 2,
  dfCol = 4,
  dfRTF = 8,
  dfURL = 16,
  dfCells = 32,
  dfURL2 = 64,
  dfFileContents = 128
};

// Reads a data object for one drag call.
class TEnumFormats {
public:
  explicit TEnumFormats(std::shared_ptr<IDataObject> DataObject);

  void SetDataObject(std::shared_ptr<IDataObject> DataObject);
  // False when the data object gave no format enumerator: nothing is offered then.
  bool HasEnumerator() const { return enum_ != nullptr; }
  void Reset();
  bool Next();
  int Count() const { return count_; }
  bool Valid() const { return valid_; }
  const FORMATETC& Current() const { return current_; }

  bool HasFormat(CLIPFORMAT Format);
  // The current record's block; false when there is none.
  bool GetHGlobal(std::vector<std::uint8_t>& Block);
  // Zero-terminated 8-bit text; empty when absent or bad.
  std::string GetText(CLIPFORMAT Format);
  // The first 32-bit value; -1 when absent or bad.
  int GetInteger(CLIPFORMAT Format);
  // A new stream with the length-prefixed bytes, at position 0; null when absent or bad.
  std::unique_ptr<TMemoryStream> GetStream(CLIPFORMAT Format);
  // The names of the CF_HDROP block; true when there are any.
  bool GetFileNames(TStrings& List);
  TStringList& FileNames() { return fileNames_; }

  bool HasText() { return HasFormat(CF_TEXT); }
  bool HasRTF() { return DragFormats().RTF != 0 && HasFormat(DragFormats().RTF); }
  bool HasCol() { return DragFormats().Col != 0 && HasFormat(DragFormats().Col); }
  bool HasFiles() { return HasFormat(CF_HDROP); }
  bool HasURL() { return DragFormats().URL != 0 && HasFormat(DragFormats().URL); }
  bool HasURL2() { return DragFormats().URL2 != 0 && HasFormat(DragFormats().URL2); }
  bool HasCells() { return DragFormats().Cells != 0 && HasFormat(DragFormats().Cells); }
  bool HasFileContents() { return false; }

  // A block read since the data object was attached was malformed.
  bool BadData() const { return bad_; }

private:
  std::shared_ptr<IDataObject> data_;
  std::shared_ptr<IEnumFORMATETC> enum_;
  FORMATETC current_;
  bool valid_ = false;
  int count_ = 0;
  bool bad_ = false;
  TStringList fileNames_;
};

// The grid's drop target: the Drop... operations are the grid's.
class TQSGDropTarget : public IDropTarget {
public:
  TQSGDropTarget() = default;

  bool AcceptText() const { return acceptText_; }
  void SetAcceptText(bool Value) { acceptText_ = Value; }
  bool AcceptFiles() const { return acceptFiles_; }
  void SetAcceptFiles(bool Value) { acceptFiles_ = Value; }
  bool AcceptCols() const { return acceptCols_; }
  void SetAcceptCols(bool Value) { acceptCols_ = Value; }
  bool AcceptURLs() const { return acceptURLs_; }
  void SetAcceptURLs(bool Value) { acceptURLs_ = Value; }
  bool Accepted() const { return accepted_; }
  bool URLDrag() const { return urlDrag_; }
  std::uint8_t OfferedFormats() const { return offered_; }

  HRESULT DragEnter(const std::shared_ptr<IDataObject>& Data, DWORD KeyState, POINTL Point,
                    DWORD& Effect) override;
  HRESULT DragOver(DWORD KeyState, POINTL Point, DWORD& Effect) override;
  HRESULT DragLeave() override;
  HRESULT Drop(const std::shared_ptr<IDataObject>& Data, DWORD KeyState, POINTL Point,
               DWORD& Effect) override;

  // False refuses the drop: the dispatch then reports no effect, so a source that moved the
  // data keeps it.
  virtual bool DropText(TPoint Pt, const std::string& Text) = 0;
  virtual bool DropCells(TPoint Pt, TMemoryStream& Stream) = 0;
  virtual void DropCol(TPoint Pt, int Index) = 0;
  virtual void DropRTF(TPoint Pt, const std::string& Text) = 0;
  virtual void DropFiles(TPoint Pt, TStrings& Files) = 0;
  virtual void DropReserved() = 0;
  virtual void DropURL(TPoint Pt, const std::string& URL) = 0;
  virtual void DragMouseMove(TPoint Pt, bool& Allow, std::uint8_t Formats);
  virtual void DragMouseEnter() = 0;
  virtual void DragMouseLeave() = 0;

private:
  bool acceptText_ = true;
  bool acceptFiles_ = true;
  bool acceptCols_ = false;
  bool acceptURLs_ = true;
  bool accepted_ = false;
  bool urlDrag_ = false;
  std::uint8_t offered_ = 0;
};

class TQSGDropSource : public IDropSource {
public:
  TQSGDropSource() = default;
  bool NoAccept() const { return noAccept_; }

  HRESULT QueryContinueDrag(bool EscapePressed, DWORD KeyState) override;
  HRESULT GiveFeedback(DWORD Effect) override;

  virtual void DragDropStop() {}
  virtual void CurrentEffect(DWORD Effect) { (void)Effect; }
  virtual void QueryDrag() {}

private:
  bool noAccept_ = false;
};

// What a grid drag offers. The cell stream is not owned: it must outlive the drag.
class TSourceDataObject : public IDataObject {
public:
  TSourceDataObject(std::string Text, TMemoryStream* Cells, int Col, std::string RTF);

  HRESULT GetData(const FORMATETC& Format, STGMEDIUM& Medium) override;
  HRESULT GetDataHere(const FORMATETC& Format, STGMEDIUM& Medium) override;
  HRESULT QueryGetData(const FORMATETC& Format) override;
  HRESULT GetCanonicalFormatEtc(const FORMATETC& In, FORMATETC& Out) override;
  HRESULT SetData(const FORMATETC& Format, const STGMEDIUM& Medium, bool Release) override;
  HRESULT EnumFormatEtc(DWORD Direction, std::shared_ptr<IEnumFORMATETC>& Enum) override;
  HRESULT DAdvise(const FORMATETC& Format, DWORD Flags, void* Sink, DWORD& Connection) override;
  HRESULT DUnadvise(DWORD Connection) override;
  HRESULT EnumDAdvise(void*& Enum) override;

private:
  std::string text_;
  std::string rtf_;
  int col_;
  TMemoryStream* cells_;
};

// CF_TEXT, CF_UNICODETEXT, "Rich Text Format", then "Grid Column" and "TQvStringGrid Cells" when
// the drag has them.
class TSourceEnumFormatEtc : public IEnumFORMATETC {
public:
  TSourceEnumFormatEtc(bool HasCol, bool HasCells, std::uint32_t Index = 0);
  HRESULT Next(std::uint32_t Count, FORMATETC* Records, std::uint32_t* Fetched) override;
  HRESULT Skip(std::uint32_t Count) override;
  HRESULT Reset() override;
  HRESULT Clone(std::shared_ptr<IEnumFORMATETC>& Enum) override;

private:
  std::vector<CLIPFORMAT> Formats() const;
  bool hasCol_;
  bool hasCells_;
  std::uint32_t index_;
};

// Runs a drag of the texts and cells (a grid allows copy and move: 3). DRAGDROP_S_CANCEL when the
// last feedback showed no effect, else what the drag returned.
HRESULT StartTextDragDrop(const std::shared_ptr<TQSGDropSource>& Source, const std::string& Text,
                          const std::string& RTF, DWORD& Effect, DWORD AllowedEffects,
                          TMemoryStream* Cells = nullptr);
HRESULT StartColumnDragDrop(const std::shared_ptr<TQSGDropSource>& Source, int Col, DWORD AllowedEffects,
                            DWORD& Effect);
