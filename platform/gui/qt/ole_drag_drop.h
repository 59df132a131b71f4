// Drag and drop between windows in the shape of the system's data-object protocol: a data object
// offers formats (clipboard format ids) as blocks of global memory, a drop target registered for
// a control hears a drag enter, move over, leave and drop, and a drop source runs a drag with
// `DoDragDrop`.
//
// Over the window system, a drop target of a control is fed from the widget's drag events and
// sees the dragged mime data as a data object: plain text as CF_TEXT (Windows-1252) and
// CF_UNICODETEXT, "text/rtf" as "Rich Text Format", local files of a URI list as a CF_HDROP block
// (DROPFILES, wide names), other URLs as "UniformResourceLocator" with the URL as text, and every
// private "application/x-qv-..." type as the format registered under that name. A drag started
// here carries the source's formats the same way.
//
// The drag itself runs through a drag session: the window system's drag in the program; tests
// put a scripted session in its place (a real drag blocks without a display).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/qt/com_results.h"
#include "platform/kernel/messages.h"

class TBridgedControl;

using DWORD = std::uint32_t;
using CLIPFORMAT = std::uint16_t;

constexpr CLIPFORMAT CF_TEXT = 1;
constexpr CLIPFORMAT CF_UNICODETEXT = 13;
constexpr CLIPFORMAT CF_HDROP = 15;

constexpr DWORD DVASPECT_CONTENT = 1;
constexpr DWORD TYMED_HGLOBAL = 1;
constexpr DWORD TYMED_NULL = 0;
constexpr DWORD DATADIR_GET = 1;
constexpr DWORD DATADIR_SET = 2;

constexpr DWORD DROPEFFECT_NONE = 0;
constexpr DWORD DROPEFFECT_COPY = 1;
constexpr DWORD DROPEFFECT_MOVE = 2;
constexpr DWORD DROPEFFECT_LINK = 4;

// Key state of the drag calls.
constexpr DWORD MK_LBUTTON = 0x01;
constexpr DWORD MK_RBUTTON = 0x02;
constexpr DWORD MK_SHIFT = 0x04;
constexpr DWORD MK_CONTROL = 0x08;
constexpr DWORD MK_MBUTTON = 0x10;
constexpr DWORD MK_ALT = 0x20;

constexpr HRESULT DRAGDROP_S_DROP = 0x00040100;
constexpr HRESULT DRAGDROP_S_CANCEL = 0x00040101;
constexpr HRESULT DRAGDROP_S_USEDEFAULTCURSORS = 0x00040102;
constexpr HRESULT DRAGDROP_E_NOTREGISTERED = static_cast<HRESULT>(0x80040100);
constexpr HRESULT DRAGDROP_E_ALREADYREGISTERED = static_cast<HRESULT>(0x80040101);
constexpr HRESULT DV_E_FORMATETC = static_cast<HRESULT>(0x80040064);
constexpr HRESULT OLE_E_ADVISENOTSUPPORTED = static_cast<HRESULT>(0x80040003);

struct POINTL {
  std::int32_t x = 0;
  std::int32_t y = 0;
};

struct FORMATETC {
  CLIPFORMAT cfFormat = 0;
  const void* ptd = nullptr;  // target device: always none here
  DWORD dwAspect = DVASPECT_CONTENT;
  std::int32_t lindex = -1;
  DWORD tymed = TYMED_HGLOBAL;
};

// A transferred block: global memory is a byte block whose size is the block's size.
struct STGMEDIUM {
  DWORD tymed = TYMED_NULL;
  std::vector<std::uint8_t> hGlobal;
};

// DROPFILES, the head of a CF_HDROP block: the names follow at pFiles.
struct DROPFILES {
  DWORD pFiles = 0;
  POINTL pt;
  std::int32_t fNC = 0;
  std::int32_t fWide = 0;
};
constexpr std::size_t DROPFILES_SIZE = 20;

class IEnumFORMATETC {
public:
  virtual ~IEnumFORMATETC() = default;
  // Copies up to Count records from the current place; S_OK when Count were copied.
  virtual HRESULT Next(std::uint32_t Count, FORMATETC* Records, std::uint32_t* Fetched) = 0;
  virtual HRESULT Skip(std::uint32_t Count) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT Clone(std::shared_ptr<IEnumFORMATETC>& Enum) = 0;
};

class IDataObject {
public:
  virtual ~IDataObject() = default;
  virtual HRESULT GetData(const FORMATETC& Format, STGMEDIUM& Medium) = 0;
  virtual HRESULT GetDataHere(const FORMATETC& Format, STGMEDIUM& Medium) = 0;
  virtual HRESULT QueryGetData(const FORMATETC& Format) = 0;
  virtual HRESULT GetCanonicalFormatEtc(const FORMATETC& In, FORMATETC& Out) = 0;
  virtual HRESULT SetData(const FORMATETC& Format, const STGMEDIUM& Medium, bool Release) = 0;
  virtual HRESULT EnumFormatEtc(DWORD Direction, std::shared_ptr<IEnumFORMATETC>& Enum) = 0;
  virtual HRESULT DAdvise(const FORMATETC& Format, DWORD Flags, void* Sink, DWORD& Connection) = 0;
  virtual HRESULT DUnadvise(DWORD Connection) = 0;
  virtual HRESULT EnumDAdvise(void*& Enum) = 0;
};

class IDropTarget {
public:
  virtual ~IDropTarget() = default;
  virtual HRESULT DragEnter(const std::shared_ptr<IDataObject>& Data, DWORD KeyState, POINTL Point,
                            DWORD& Effect) = 0;
  virtual HRESULT DragOver(DWORD KeyState, POINTL Point, DWORD& Effect) = 0;
  virtual HRESULT DragLeave() = 0;
  virtual HRESULT Drop(const std::shared_ptr<IDataObject>& Data, DWORD KeyState, POINTL Point,
                       DWORD& Effect) = 0;
};

class IDropSource {
public:
  virtual ~IDropSource() = default;
  virtual HRESULT QueryContinueDrag(bool EscapePressed, DWORD KeyState) = 0;
  virtual HRESULT GiveFeedback(DWORD Effect) = 0;
};

// The control's drops go to the target from now on; DRAGDROP_E_ALREADYREGISTERED when the control
// has one, E_INVALIDARG for a missing control or target. A control's destruction revokes it.
HRESULT RegisterDragDrop(TBridgedControl* Control, std::shared_ptr<IDropTarget> Target);
HRESULT RevokeDragDrop(TBridgedControl* Control);
// The target registered for the control, or null.
std::shared_ptr<IDropTarget> RegisteredDropTarget(TBridgedControl* Control);

// Runs a drag of the data object: while it runs, the source is asked again and again whether it
// goes on (with the left button and the modifier keys held; its answer DRAGDROP_S_CANCEL ends the
// drag), it hears the feedback of every effect change, and it decides at the end (escape cancels,
// a released left button drops). DRAGDROP_S_DROP with the
// effect the target chose, or DRAGDROP_S_CANCEL with DROPEFFECT_NONE.
HRESULT DoDragDrop(const std::shared_ptr<IDataObject>& Data, const std::shared_ptr<IDropSource>& Source,
                   DWORD AllowedEffects, DWORD& Effect);

// How a drag runs. While the drag is on, the session asks Continue with the key state (MK_*)
// whenever the pointer may have moved, and ends the drag as cancelled when it answers false; it
// reports each effect the target shows to Feedback and returns the drop's effect, or
// DROPEFFECT_NONE when the user cancelled or the target refused.
class TDragSession {
public:
  using TContinue = std::function<bool(DWORD KeyState)>;
  virtual ~TDragSession() = default;
  virtual DWORD Run(const std::shared_ptr<IDataObject>& Data, DWORD AllowedEffects,
                    const std::function<void(DWORD Effect)>& Feedback, const TContinue& Continue) = 0;
};

// A scripted drag: asks Continue with each of the key states in turn (an answer false cancels),
// shows the feedback effects in turn, then ends with the effect (limited to the allowed effects;
// none cancels). It keeps the formats and blocks the last drag offered.
class TScriptedDragSession : public TDragSession {
public:
  std::vector<DWORD> KeyStates;
  std::vector<DWORD> FeedbackEffects;
  DWORD EndEffect = DROPEFFECT_NONE;
  // Called with the data object while the drag is on (to drop it onto a target, say).
  std::function<void(const std::shared_ptr<IDataObject>& Data)> During;

  int Runs = 0;
  DWORD LastAllowedEffects = 0;
  struct TBlock {
    CLIPFORMAT Format = 0;
    std::vector<std::uint8_t> Bytes;
  };
  std::vector<TBlock> LastBlocks;

  DWORD Run(const std::shared_ptr<IDataObject>& Data, DWORD AllowedEffects,
            const std::function<void(DWORD Effect)>& Feedback, const TContinue& Continue) override;
};

// Replaces the drag session (null puts the window system's back); returns the one it replaced.
std::shared_ptr<TDragSession> SetDragSession(std::shared_ptr<TDragSession> Session);

// The mime type that carries a format: "text/plain" for CF_TEXT and CF_UNICODETEXT, "text/rtf" for
// "Rich Text Format", "text/uri-list" for CF_HDROP, the private type of any other registered name
// (see ClipboardFormatMimeType); empty for an unknown format.
std::string DragFormatMimeType(CLIPFORMAT Format);
// The registered format a private mime type stands for; 0 when none.
CLIPFORMAT DragFormatOfMimeType(const std::string& MimeType);
// A DROPFILES block with the names (UTF-16 with the wide flag, else 8-bit), each zero-terminated,
// and an empty name at the end.
std::vector<std::uint8_t> MakeDropFilesBlock(const std::vector<std::u16string>& FileNames);
std::vector<std::uint8_t> MakeDropFilesBlock(const std::vector<std::string>& FileNames);

// A data object holding ready blocks, offered in the order added. Without an enumerator it
// answers EnumFormatEtc with E_NOTIMPL (as some sources do).
class TBlockDataObject : public IDataObject {
public:
  void Add(CLIPFORMAT Format, std::vector<std::uint8_t> Bytes);
  // An 8-bit text with its zero.
  void AddText(CLIPFORMAT Format, const std::string& Text);
  bool HasEnumerator = true;
  int Count() const { return static_cast<int>(blocks_.size()); }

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
  std::vector<TScriptedDragSession::TBlock> blocks_;
};
