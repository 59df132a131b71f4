// The control model of the GUI framework on Qt widgets. Stands in for the framework's TControl,
// TWinControl, TGraphicControl and TCustomControl: every control is a component with a window
// handle (window procedure, messages, Perform) and a Qt widget underneath. Geometry is in pixels
// relative to the parent's client area; Align and Anchors lay children out; fonts, colours and
// captions (Windows-1252) follow the parent unless set; keys arrive as virtual-key codes that a
// handler can consume by setting the key to 0; every event handler runs through SafeCall.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/canvas.h"
#include "platform/gui/qt/bridged_control.h"
#include "platform/gui/qt/input_codes.h"
#include "platform/base/component.h"
#include "platform/graphics/graphics.h"
#include "platform/kernel/messages.h"

class QPainter;
class QWidget;
class TKeptPicture;
class TWinControl;
class TCustomForm;
class TPopupMenu;

// Border of a form (all values) or of a panel, edit or list (bsNone, bsSingle).
enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
using TBorderStyle = TFormBorderStyle;

// The scroll bars a memo or a grid shows.
enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };

enum TAnchorKind : unsigned { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };
using TAnchors = unsigned;

using TKeyEvent = std::function<void(TObject* Sender, std::uint16_t& Key, TShiftState Shift)>;
using TKeyPressEvent = std::function<void(TObject* Sender, char& Key)>;
using TMouseEvent =
    std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)>;

// Messages the controls understand through their window procedure.
constexpr UINT CM_BASE = 0xB000;
constexpr UINT CM_ENABLEDCHANGED = CM_BASE + 4;
constexpr UINT CM_COLORCHANGED = CM_BASE + 5;
constexpr UINT CM_FONTCHANGED = CM_BASE + 6;
constexpr UINT CM_VISIBLECHANGED = CM_BASE + 10;
// The control came on the screen (WParam 1) or left it (WParam 0): it, or a parent, was shown or
// hidden. Sent as the change happens, whatever caused it.
constexpr UINT CM_SHOWINGCHANGED = CM_BASE + 11;
constexpr UINT CM_MOUSEENTER = CM_BASE + 19;
constexpr UINT CM_MOUSELEAVE = CM_BASE + 20;
constexpr UINT CM_TEXTCHANGED = CM_BASE + 18;
// Focus notices after the focus moved: the old control gets CM_EXIT, then the new one CM_ENTER.
constexpr UINT CM_ENTER = CM_BASE + 41;
constexpr UINT CM_EXIT = CM_BASE + 42;
// WParam a virtual key (Tab, arrows, Enter, Escape): a control answering non-zero takes it as
// an ordinary key instead of letting it move the focus.
constexpr UINT CM_WANTSPECIALKEY = CM_BASE + 43;
// A mouse button went down somewhere in the program (LParam the pressed TControl*): sent to the
// control with the focus first, which ends what it has open (a drop-down list, a drag).
constexpr UINT CM_CANCELMODE = CM_BASE + 50;
// A character typed with Alt (WParam the character, LParam the key data), offered to every
// visible, enabled control of the form, children first in their order, until one answers
// non-zero (it took the character as its accelerator).
constexpr UINT CM_DIALOGCHAR = CM_BASE + 51;
// A hint is about to show (LParam a THintInfo* the control may change); non-zero suppresses it.
constexpr UINT CM_HINTSHOW = CM_BASE + 52;
// Property-change notices, sent through the control's window procedure after the change
// (CM_ENABLEDCHANGED, CM_COLORCHANGED, CM_FONTCHANGED, CM_TEXTCHANGED and CM_VISIBLECHANGED
// above; the parent's font or colour taken over; the cursor).
constexpr UINT CM_PARENTFONTCHANGED = CM_BASE + 53;
constexpr UINT CM_PARENTCOLORCHANGED = CM_BASE + 54;
constexpr UINT CM_CURSORCHANGED = CM_BASE + 55;

// Commands and notices of the standard controls: WM_COMMAND carries the notice code in the high
// and the id in the low 16 bits of WParam and the sender's handle in LParam (a menu command: code
// 0, the item's id); WM_NOTIFY carries a pointer to a TNMHdr in LParam.
constexpr UINT WM_NOTIFY = 0x004E;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_CUT = 0x0300;
constexpr UINT WM_COPY = 0x0301;
constexpr UINT WM_PASTE = 0x0302;
constexpr UINT WM_CLEAR = 0x0303;
constexpr UINT WM_UNDO = 0x0304;
constexpr UINT EN_CHANGE = 0x0300;
constexpr UINT CBN_SELCHANGE = 1;
constexpr UINT CBN_DROPDOWN = 7;
constexpr UINT CBN_CLOSEUP = 8;
struct TNMHdr {
  HWND hwndFrom = 0;
  std::uintptr_t idFrom = 0;
  int code = 0;
};
constexpr WPARAM MakeWParam(unsigned Low, unsigned High) {
  return static_cast<WPARAM>((Low & 0xFFFF) | ((High & 0xFFFF) << 16));
}
constexpr unsigned LoWord(std::uintptr_t Value) { return static_cast<unsigned>(Value & 0xFFFF); }
constexpr unsigned HiWord(std::uintptr_t Value) { return static_cast<unsigned>((Value >> 16) & 0xFFFF); }

// Answers to WM_GETDLGCODE: the keys a control takes itself instead of the form's navigation.
constexpr LRESULT DLGC_WANTARROWS = 0x0001;
constexpr LRESULT DLGC_WANTTAB = 0x0002;
constexpr LRESULT DLGC_WANTALLKEYS = 0x0004;
constexpr LRESULT DLGC_WANTCHARS = 0x0080;
// Key data (LParam of the key messages): bit 22 marks the keypad's decimal key, bit 29 a held
// Alt key.
constexpr LPARAM KF_KEYPAD_DECIMAL = 0x00400000;
constexpr LPARAM KF_ALTDOWN_DATA = 0x20000000;
// The shift state of key messages: Shift and Ctrl as the keyboard reports them, Alt from bit 29.
TShiftState KeyDataToShiftState(LPARAM KeyData);
// The display rectangle of a page control: LParam points at a TRect holding the client rectangle,
// WParam 0 asks for the display area inside it.
constexpr UINT TCM_ADJUSTRECT = 0x1300 + 40;

class TControl;
// A kind of hint window (platform/gui/hint_windows.h): makes the window a hint shows in.
class THintWindowBase;
using THintWindowClass = std::function<std::unique_ptr<THintWindowBase>()>;

// What a hint shows: filled before CM_HINTSHOW, which may change any of it.
struct THintInfo {
  TControl* HintControl = nullptr;
  // Where the hint window's top left corner goes, in screen coordinates.
  TPoint HintPos;
  int HintMaxWidth = 0;
  TColor HintColor = clInfoBk;
  // The kind of window the hint shows in (empty: the system's hint).
  THintWindowClass HintWindowClass;
  // The hint stays while the mouse is inside this rectangle (client coordinates).
  TRect CursorRect;
  // The mouse position in client coordinates.
  TPoint CursorPos;
  std::string HintStr;
};

// Whether Key is the accelerator of Caption: the character after a single "&" (compared without
// case); "&&" is a plain "&".
bool IsAccel(char Key, const std::string& Caption);

class TControl : public TComponent, public TBridgedControl {
public:
  explicit TControl(TComponent* AOwner);
  ~TControl() override;

  // Window handle and procedure. WindowProc may be replaced (keep the old one and call it).
  HWND Handle() const { return handle_; }
  TWndMethod WindowProc;
  LRESULT Perform(UINT Msg, WPARAM WParam = 0, LPARAM LParam = 0);

  TWinControl* Parent() const { return parent_; }
  virtual void SetParent(TWinControl* AParent);
  TCustomForm* GetParentForm() const;
  // How the control's text is rasterised: as its form says (the desktop's way by default).
  TTextRendering TextRendering() const;

  // True until the control's destruction begins. Whoever may outlive the control and still call
  // into it (the Qt widgets that carry it) keeps this token and asks it before every call.
  std::shared_ptr<const bool> LivenessToken() const override { return alive_; }

  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetLeft(int Value) { SetBounds(Value, top_, width_, height_); }
  void SetTop(int Value) { SetBounds(left_, Value, width_, height_); }
  void SetWidth(int Value) { SetBounds(left_, top_, Value, height_); }
  void SetHeight(int Value) { SetBounds(left_, top_, width_, Value); }
  virtual void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
  TRect BoundsRect() const { return Bounds(left_, top_, width_, height_); }
  void SetBoundsRect(const TRect& R) { SetBounds(R.Left, R.Top, R.Width(), R.Height()); }
  virtual int ClientWidth() const { return width_; }
  virtual int ClientHeight() const { return height_; }
  void SetClientWidth(int Value);
  void SetClientHeight(int Value);
  TRect ClientRect() const { return Rect(0, 0, ClientWidth(), ClientHeight()); }

  TAlign Align() const { return align_; }
  void SetAlign(TAlign Value);
  TAnchors Anchors() const { return anchors_; }
  void SetAnchors(TAnchors Value) { anchors_ = Value; }

  bool Visible() const { return visible_; }
  virtual void SetVisible(bool Value);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  // Visible and every parent visible (and, for a form, on the screen).
  bool Showing() const;
  bool Enabled() const { return enabled_; }
  virtual void SetEnabled(bool Value);

  TColor Color() const { return color_; }
  void SetColor(TColor Value);
  bool ParentColor() const { return parentColor_; }
  void SetParentColor(bool Value);
  TFont& Font() { return font_; }
  const TFont& Font() const { return font_; }
  void SetFont(const TFont& Value) { font_.Assign(Value); }
  bool ParentFont() const { return parentFont_; }
  void SetParentFont(bool Value);

  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& Value);
  const std::string& Text() const { return Caption(); }
  void SetText(const std::string& Value) { SetCaption(Value); }
  const std::string& Hint() const { return hint_; }
  void SetHint(const std::string& Value);
  bool ShowHint() const { return showHint_; }
  void SetShowHint(bool Value);
  TCursor Cursor() const { return cursor_; }
  void SetCursor(TCursor Value);
  TPopupMenu* PopupMenu() const { return popupMenu_; }
  void SetPopupMenu(TPopupMenu* Value);
  bool DoubleBuffered() const { return doubleBuffered_; }
  void SetDoubleBuffered(bool Value) { doubleBuffered_ = Value; }
  // The control's paint covers every pixel of what it is asked to paint: what lies under it (the
  // parent's background) is not painted first (a window that answers WM_ERASEBKGND itself).
  void SetOpaquePaint(bool Value);
  // Whether a quick second press is a double click (OnDblClick, ssDouble); off, it is one more
  // ordinary press, and its release a click. On by default.
  bool DoubleClicks() const { return doubleClicks_; }
  void SetDoubleClicks(bool Value) { doubleClicks_ = Value; }

  // The whole control is painted again (a control may add what belongs to it).
  virtual void Invalidate();
  // Only the rectangle (client coordinates) is painted again.
  void InvalidateRect(const TRect& R);
  // Repaints at once.
  void Repaint();
  void Refresh() { Repaint(); }
  void Update();
  void BringToFront();
  void SendToBack();
  TPoint ClientToScreen(TPoint P) const;
  TPoint ScreenToClient(TPoint P) const;
  bool MouseCapture() const;
  void SetMouseCapture(bool Value);

  // Copies the published properties of a control of the same kind (not its name or parent):
  // geometry, alignment, visibility, colours, font, caption, hint, tag, cursor, popup menu and the
  // event handlers. Derived controls add theirs.
  virtual void AssignProperties(const TControl& Source);

  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;
  TMouseEvent OnMouseDown;
  TMouseEvent OnMouseUp;
  TMouseMoveEvent OnMouseMove;
  TNotifyEvent OnResize;

  virtual void Click();
  virtual void DblClick();

  // Offers a character typed with Alt to the controls (CM_DIALOGCHAR); true when one took it.
  bool DialogChar(char Key, LPARAM KeyData = 0);

  // --- platform internals
  QWidget* Widget() const override { return widget_; }
  // Called by the widget bridge.
  void DispatchMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y, bool Double) override;
  void DispatchMouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void DispatchMouseMove(TShiftState Shift, int X, int Y) override;
  void DispatchMouseEnter() override;
  void DispatchMouseLeave() override;
  // The pointer moves over the control: WM_SETCURSOR (set_cursor.h).
  void DispatchSetCursor() override;
  // Paints the control through the painter; a DoubleBuffered control that buffers its paint
  // paints into a picture of its size first; a control that keeps its picture shows that one
  // instead of painting while its paint is held (double_buffer.h).
  void DispatchPaint(void* QtPainter) override;
  // Whether DoubleBuffered puts the control's paint through a picture of its own (the window
  // system's paint is buffered already; a control that wants its own picture says so).
  virtual bool BuffersPaint() const { return false; }
  // Whether the control keeps a picture of what it shows while its drawing is suspended, and
  // whether it is suspended now (also while WM_SETREDRAW has it off): a paint then shows that
  // picture unchanged and Paint does not run (a window that does not paint keeps its pixels).
  virtual bool KeepsPicture() const { return false; }
  virtual bool PaintHeld() const { return false; }
  // The control's drawing is about to be suspended: it paints itself once into the picture it
  // keeps meanwhile (nothing for a control that keeps none, or one not shown).
  void KeepShownPicture();
  // Drawing resumed: what the held paints left unpainted is painted now (as a window left invalid
  // by a paint that did not paint), and the kept picture is let go.
  void PaintOwed();
  void DispatchResize(int W, int H) override;
  void DispatchMove(int X, int Y) override;
  void DispatchShowing(bool Shown) override;
  void DispatchContextPopup(int ScreenX, int ScreenY);
  bool DispatchContextMenu(int ScreenX, int ScreenY) override;
  // The window system asks for the hint at a point of the client area; false: no hint shows.
  bool DispatchHintShow(TPoint ClientPos, THintInfo& Info);
  bool DispatchHint(TPoint ClientPos, TBridgeHint& Hint) override;
  // Only windowed controls take the focus.
  void DispatchFocusIn() override {}
  void DispatchFocusOut(bool) override {}
  bool CustomPainted() const override { return true; }
  // The colour that fills the control before it paints; clNone paints nothing.
  virtual TColor BackgroundColor() const { return color_; }
  // The parent form changed visibility or the control was re-parented.
  void SyncWidgetVisibility();

protected:
  // Subclasses that sit on a ready-made Qt widget create it and pass it here.
  TControl(TComponent* AOwner, QWidget* AWidget);

  void Notification(TComponent* AComponent, TOperation Operation) override;
  // Whether a left click (press and release inside) runs Click; controls on native Qt widgets
  // that report clicks themselves switch it off.
  bool clickOnRelease_ = true;

  virtual void WndProc(TMessage& Message);
  virtual void Paint() {}
  TCanvas& Canvas() { return canvas_; }
  virtual void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
  virtual void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
  virtual void MouseMove(TShiftState Shift, int X, int Y);
  virtual void Resize();
  virtual void Moved() {}
  virtual void FontChanged();
  virtual void ColorChanged();
  virtual void TextChanged();
  virtual void EnabledChanged();
  virtual void VisibleChanged();
  virtual void ParentChanged() {}
  // Re-sizes an auto-sizing control to its content.
  virtual void AdjustSize() {}
  // Applies the bounds to the widget.
  virtual void UpdateWidgetGeometry();
  // Asks the parent to lay out its aligned children again.
  void RequestAlign();
  // The widget's bounds as our geometry, after Qt changed them (a user resizing a window).
  void TakeGeometry(int ALeft, int ATop, int AWidth, int AHeight);
  void ParentFontChanged(const TFont& ParentFont);
  void ParentColorChanged(TColor ParentColor);
  bool InsideDispatch() const { return updatingFromWidget_ > 0; }
  // Notes that the program moved the window now: the window system's move reports of the next
  // moments answer that move and do not replace our position (they may still count a frame the
  // window had a moment ago).
  void MarkProgrammaticMove();

  int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  bool pressed_ = false;

private:
  friend class TWinControl;
  friend void SetControlCursorShape(TControl& Control, TCursor Cursor);
  friend TCursor ShownControlCursor(const TControl& Control);
  void Init();
  void PaintThrough(QPainter* Painter);

  QWidget* widget_ = nullptr;
  HWND handle_ = 0;
  TWinControl* parent_ = nullptr;
  // This control as a windowed control (set while its TWinControl part lives), for the point
  // mappings every mouse move asks for.
  const TWinControl* asWinControl_ = nullptr;
  TAlign align_ = alNone;
  TAnchors anchors_ = akLeft | akTop;
  bool visible_ = true;
  bool enabled_ = true;
  TColor color_ = clBtnFace;
  bool parentColor_ = true;
  TFont font_;
  bool parentFont_ = true;
  bool fontFromParent_ = false;
  std::string caption_;
  std::string hint_;
  bool showHint_ = false;
  TCursor cursor_ = crDefault;
  // The shape a set-cursor notice chose in place of cursor_ (SetControlCursorShape), while set.
  bool shapeChosen_ = false;
  TCursor chosenShape_ = crDefault;
  TPopupMenu* popupMenu_ = nullptr;
  bool doubleBuffered_ = false;
  bool doubleClicks_ = true;
  TCanvas canvas_;
  std::unique_ptr<TKeptPicture> keptPicture_;
  bool redrawOff_ = false;  // WM_SETREDRAW 0 on a control that keeps its picture
  int updatingFromWidget_ = 0;
  std::int64_t lastProgrammaticMove_ = 0;
  std::shared_ptr<bool> alive_;
};

// A control that cannot hold children or take the focus.
class TGraphicControl : public TControl {
public:
  explicit TGraphicControl(TComponent* AOwner);
  using TControl::Canvas;
};

class TWinControl : public TControl {
public:
  explicit TWinControl(TComponent* AOwner);
  ~TWinControl() override;

  int ControlCount() const { return static_cast<int>(controls_.size()); }
  TControl* Controls(int Index) const { return controls_.at(static_cast<std::size_t>(Index)); }
  bool ContainsControl(const TControl* Control) const;
  // Paints the control and its children into a canvas with the top-left corner at (X, Y),
  // whether the control is shown or not.
  void PaintTo(TCanvas& Canvas, int X, int Y);

  bool TabStop() const { return tabStop_; }
  void SetTabStop(bool Value);
  int TabOrder() const { return tabOrder_; }
  void SetTabOrder(int Value) { tabOrder_ = Value; }
  virtual bool CanFocus() const;
  virtual void SetFocus();
  bool Focused() const;
  // Moves the focus to the next (or previous) control of the window in the tab order, as Tab
  // does; false when there is none.
  bool SelectNextControl(bool Forward = true);

  TNotifyEvent OnEnter;
  TNotifyEvent OnExit;
  TKeyEvent OnKeyDown;
  TKeyEvent OnKeyUp;
  TKeyPressEvent OnKeyPress;

  // Lays out the aligned children and applies the anchors of the others.
  void Realign();
  void DisableAlign() { ++alignDisabled_; }
  void EnableAlign();

  void AssignProperties(const TControl& Source) override;

  // --- platform internals
  // The widget that children of this control live on.
  virtual QWidget* ClientWidget() const { return Widget(); }
  void InsertControl(TControl* Control);
  void RemoveControl(TControl* Control);
  // Keys go through the window procedure as WM_KEYDOWN, WM_CHAR and WM_KEYUP (KeyData bit 22
  // for the keypad's decimal key); a handler that sets the key to 0 consumes it.
  void DispatchKeyDown(std::uint16_t& Key, TShiftState Shift, bool KeypadDecimal = false);
  void DispatchKeyUp(std::uint16_t& Key, TShiftState Shift, bool KeypadDecimal = false);
  void DispatchKeyPress(char& Key, bool KeypadDecimal = false);
  // A typed character outside Windows-1252 for a control that keeps wide text: WM_CHAR carries
  // its UTF-16 code (the 8-bit handlers see 255, see WndProc).
  void DispatchWideKeyPress(char16_t& Key, bool KeypadDecimal = false);
  // Whether typed characters outside Windows-1252 reach the control as their UTF-16 code.
  virtual bool WantsWideChars() const { return false; }
  // Whether the control takes the key itself (CM_WANTSPECIALKEY, then WM_GETDLGCODE) rather than
  // leaving it to the form's focus navigation (Tab).
  bool WantsSpecialKey(std::uint16_t Key);
  // The window system moved the focus: the old control gets WM_KILLFOCUS at once, the new one
  // WM_SETFOCUS, then the old one and its containers that the focus left CM_EXIT and the new
  // one's containers that it came into and the new one CM_ENTER (focus moving between a control
  // and its own child neither exits nor enters the control).
  void DispatchFocusOut(bool FocusStaysInProgram) override;
  void DispatchFocusIn() override;
  void ClientResized();

protected:
  void SendFocusNotices();
  friend class TControl;
  TWinControl(TComponent* AOwner, QWidget* AWidget);

  // WM_KEYDOWN, WM_KEYUP, WM_CHAR, CM_ENTER, CM_EXIT and WM_GETDLGCODE (0: no special keys).
  void WndProc(TMessage& Message) override;
  virtual void KeyDown(std::uint16_t& Key, TShiftState Shift);
  virtual void KeyUp(std::uint16_t& Key, TShiftState Shift);
  virtual void KeyPress(char& Key);
  virtual void DoEnter();
  virtual void DoExit();
  // The area that aligned children fill (the client rectangle less frames and tab strips).
  virtual void AdjustClientRect(TRect& R);
  void FontChanged() override;
  void ColorChanged() override;
  void Resize() override;

private:
  void AlignControls();
  std::vector<TControl*> controls_;
  bool tabStop_ = false;
  int tabOrder_ = -1;
  int alignDisabled_ = 0;
  bool aligning_ = false;
  int lastClientWidth_ = -1;
  int lastClientHeight_ = -1;
};

// The control behind a bridged control (nullptr stays nullptr).
TControl* ControlOfBridged(TBridgedControl* Control);
// The control that a widget (or its nearest ancestor) carries.
TControl* ControlOfWidget(QWidget* Widget);

// A windowed control that draws itself.
class TCustomControl : public TWinControl {
public:
  explicit TCustomControl(TComponent* AOwner);
  using TControl::Canvas;
};
