// Top-level windows: forms, the screen and data modules. Stands in for the framework's TForm,
// TScreen and TDataModule on Qt top-level widgets: caption, border style, stay-on-top, absolute
// position on the virtual desktop (a second monitor lies right of the first), client size,
// constraints, show/hide/modal, close with its query, key preview and menu short-cuts.
// Closing the application's main form ends the program.
#pragma once

#include <utility>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/kernel/application.h"
#include "platform/gui/controls.h"

class TMainMenu;

enum TBorderIcon : unsigned { biSystemMenu = 1, biMinimize = 2, biMaximize = 4, biHelp = 8 };
using TBorderIcons = unsigned;
enum TFormStyle { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
enum TPosition {
  poDesigned,
  poDefault,
  poDefaultPosOnly,
  poDefaultSizeOnly,
  poScreenCenter,
  poDesktopCenter,
  poMainFormCenter,
  poOwnerFormCenter
};
enum TWindowState { wsNormal, wsMinimized, wsMaximized };
enum TCloseAction { caNone, caHide, caFree, caMinimize };

using TModalResult = int;
constexpr TModalResult mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5,
                       mrYes = 6, mrNo = 7, mrAll = 8, mrNoToAll = 9, mrYesToAll = 10;

using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;
using TCloseQueryEvent = std::function<void(TObject* Sender, bool& CanClose)>;

class EInvalidOperation : public Exception {
public:
  using Exception::Exception;
};

// Minimum and maximum size of a form; 0 means no limit.
class TSizeConstraints {
public:
  int MinWidth() const { return minWidth_; }
  int MinHeight() const { return minHeight_; }
  int MaxWidth() const { return maxWidth_; }
  int MaxHeight() const { return maxHeight_; }
  void SetMinWidth(int v) { minWidth_ = v; Changed(); }
  void SetMinHeight(int v) { minHeight_ = v; Changed(); }
  void SetMaxWidth(int v) { maxWidth_ = v; Changed(); }
  void SetMaxHeight(int v) { maxHeight_ = v; Changed(); }
  std::function<void()> OnChange;

private:
  void Changed() {
    if (OnChange) OnChange();
  }
  int minWidth_ = 0, minHeight_ = 0, maxWidth_ = 0, maxHeight_ = 0;
};

class TCustomForm : public TWinControl {
public:
  explicit TCustomForm(TComponent* AOwner);
  ~TCustomForm() override;

  TFormBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TFormBorderStyle Value);
  TBorderIcons BorderIcons() const { return borderIcons_; }
  void SetBorderIcons(TBorderIcons Value);
  TFormStyle FormStyle() const { return formStyle_; }
  // Also ends a stay-on-top state set with SetWindowTopMost.
  void SetFormStyle(TFormStyle Value);
  // Keeps the window above the others without changing FormStyle (the window's own extended
  // style, as the framework's forms have it beside their form style).
  void SetWindowTopMost(bool Value);
  bool WindowTopMost() const;
  TPosition Position() const { return position_; }
  void SetPosition(TPosition Value) { position_ = Value; }
  TWindowState WindowState() const { return windowState_; }
  void SetWindowState(TWindowState Value);
  // How the text of the form's controls is rasterised (platform/graphics/canvas.h). Forms that an
  // audience watches from afar take greyscale smoothing; the others follow the desktop.
  TTextRendering TextRendering() const { return textRendering_; }
  void SetTextRendering(TTextRendering Value);
  bool KeyPreview() const { return keyPreview_; }
  void SetKeyPreview(bool Value) { keyPreview_ = Value; }
  TMainMenu* Menu() const { return menu_; }
  void SetMenu(TMainMenu* Value);
  TSizeConstraints& Constraints() { return constraints_; }
  TModalResult ModalResult() const { return modalResult_; }
  void SetModalResult(TModalResult Value) { modalResult_ = Value; }
  bool Modal() const { return modal_; }
  bool Active() const;

  void SetVisible(bool Value) override;
  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
  int ClientHeight() const override;
  // Shows the form and brings it to the front (a form that was hidden also becomes the active
  // window).
  void Show();
  void Hide() { SetVisible(false); }
  // Shows the form modally and runs the message loop until ModalResult is set.
  TModalResult ShowModal();
  // Asks OnCloseQuery, runs OnClose and hides, frees or minimises the form as it says; closing
  // the main form terminates the application.
  void Close();
  // Frees the form once the current event is over.
  void Release();
  bool CloseQuery();
  // Raises the window above the others without taking the keyboard focus.
  void BringToFront();
  // True when a main-menu short-cut took the key.
  bool IsShortCut(std::uint16_t Key, TShiftState Shift);

  TNotifyEvent OnCreate;
  // Runs from the base destructor, when a derived form's members are gone already: a derived form
  // runs its own destroy handler in its destructor instead.
  TNotifyEvent OnDestroy;
  TNotifyEvent OnShow;
  TNotifyEvent OnHide;
  TCloseEvent OnClose;
  TCloseQueryEvent OnCloseQuery;
  TNotifyEvent OnActivate;
  TNotifyEvent OnDeactivate;

  // --- platform internals
  QWidget* ClientWidget() const override { return client_; }
  void DispatchCloseRequest();
  void DispatchActivation(bool Active);
  void LayoutClient();
  void RebuildMenuBar();

protected:
  void DoShow();
  void DoHide();
  void Resize() override;
  void UpdateWidgetGeometry() override;
  void TextChanged() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  void ApplyWindowFlags();
  void ApplyConstraints();
  void PlaceForShowing();
  int MenuHeight() const;

  QWidget* client_ = nullptr;
  QWidget* menuBar_ = nullptr;
  TFormBorderStyle borderStyle_ = bsSizeable;
  TBorderIcons borderIcons_ = biSystemMenu | biMinimize | biMaximize;
  TFormStyle formStyle_ = fsNormal;
  TPosition position_ = poDesigned;
  TWindowState windowState_ = wsNormal;
  bool keyPreview_ = false;
  TTextRendering textRendering_ = TTextRendering::trDesktop;
  TMainMenu* menu_ = nullptr;
  TSizeConstraints constraints_;
  TModalResult modalResult_ = mrNone;
  bool modal_ = false;
  bool placed_ = false;
  bool applyingFlags_ = false;
  bool topMost_ = false;
};

class TForm : public TCustomForm {
public:
  explicit TForm(TComponent* AOwner) : TCustomForm(AOwner) {}
};

// A non-visual container of components with creation and destruction events.
class TDataModule : public TComponent {
public:
  explicit TDataModule(TComponent* AOwner) : TComponent(AOwner) {}
  ~TDataModule() override;
  TNotifyEvent OnCreate;
  // Runs from the base destructor, when a derived module's members are gone already: a derived
  // module runs its own destroy handler in its destructor instead.
  TNotifyEvent OnDestroy;
};

struct TMonitor {
  int MonitorNum = 0;
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
  bool Primary = false;
  // The monitor's area less the panels and docks of the desktop.
  TRect WorkareaRect;
  TRect BoundsRect() const { return Bounds(Left, Top, Width, Height); }
};

class TScreen {
public:
  // Size of the primary monitor (the first test monitor while tests lay out their own).
  int Width() const;
  int Height() const;
  int MonitorCount() const;
  // Monitors in the order of the desktop, the primary one first.
  TMonitor Monitors(int Index) const;
  // The bounds of the whole desktop.
  TRect DesktopRect() const;
  // The primary monitor's area less the desktop's panels and docks.
  TRect WorkAreaRect() const;
  // The monitor that holds the point, else the one nearest to it; false when there is none.
  bool MonitorFromPoint(TPoint P, TMonitor& Result) const;
  // Tests lay out monitors of their own (a work area left of 0, a second screen); an empty list
  // goes back to the real ones.
  void SetMonitorsForTesting(std::vector<TMonitor> Monitors) { testMonitors_ = std::move(Monitors); }
  int PixelsPerInch() const { return ScreenPixelsPerInch; }
  TCursor Cursor() const { return cursor_; }
  // crDefault restores the controls' own cursors; any other shows over the whole application.
  void SetCursor(TCursor Value);
  // The forms that exist, in creation order.
  int FormCount() const { return static_cast<int>(forms_.size()); }
  TCustomForm* Forms(int Index) const { return forms_.at(static_cast<std::size_t>(Index)); }
  TCustomForm* ActiveForm() const;

  // --- platform internals
  void AddForm(TCustomForm* Form) { forms_.push_back(Form); }
  void RemoveForm(TCustomForm* Form);

private:
  TCursor cursor_ = crDefault;
  std::vector<TCustomForm*> forms_;
  std::vector<TMonitor> testMonitors_;
};

extern TScreen* Screen;

// Creates a form or data module owned by the application. The reference is set before the
// constructor runs, so code running during the construction can compare against it. The first
// form created this way becomes the main form. Arguments after the reference follow the owner
// into the constructor.
template <class T, class... Args>
void CreateForm(T*& Reference, Args&&... Arguments) {
  void* memory = ::operator new(sizeof(T));
  Reference = static_cast<T*>(memory);
  try {
    new (memory) T(Application, std::forward<Args>(Arguments)...);
  } catch (...) {
    Reference = nullptr;
    ::operator delete(memory);
    throw;
  }
  if (Application->MainForm() == nullptr)
    if (auto* form = dynamic_cast<TCustomForm*>(static_cast<TComponent*>(Reference)))
      Application->SetMainForm(form);
}

// Installs the visual layer's parts of the application object: the main-form show hook, the
// exception report in a message box and the key routing. Forms do it when the first is created.
void InstallFormsGlue();
