// The balloon tool-tip window of the grid and of its footer panel: one tool covers its owner's
// client area; while the mouse rests there (the owner relays its moves, as the tool's window is
// watched) the window asks the owner for the text by a TTN_NEEDTEXTA notice, takes the width,
// colours and title the owner sends back and shows the balloon at the mouse. TTM_POP takes it
// away; it also goes by itself after a while and then shows again only after a TTM_POP or once
// the mouse left the tool.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/gui/controls.h"
#include "platform/gui/hint_windows.h"
#include "platform/gui/tooltip_notify.h"
#include "platform/kernel/messages.h"

class TTimer;

class TGridBalloonWindow {
public:
  // The tool tip's own delays in milliseconds, kept while none is set (or -1 is).
  static constexpr int kInitialDelay = 500;
  static constexpr int kReshowDelay = 100;
  static constexpr int kAutoHideDelay = 5000;

  // Style: the TTS_ styles; Parent: the control that owns the window.
  TGridBalloonWindow(unsigned Style, TControl* Parent);
  ~TGridBalloonWindow();
  TGridBalloonWindow(const TGridBalloonWindow&) = delete;
  TGridBalloonWindow& operator=(const TGridBalloonWindow&) = delete;

  // The window the tool-tip messages go to.
  HWND Handle() const { return handle_; }
  // Adds the window's one tool: Owner's client area, identified by Owner's window and watched
  // through it (Owner relays its mouse moves), its text asked of Owner by TTN_NEEDTEXTA.
  void AddOwnerTool(const TControl& Owner);
  TBalloonTip& Tip() { return tip_; }
  // The mouse moved over the tool's window (client coordinates), or left it.
  void RelayMouseMove(const TPoint& ClientPos);
  void RelayMouseLeave();

  // --- what the window was given (for checks)
  unsigned Style() const { return style_; }
  TControl* Parent() const { return parent_; }
  bool HasTool() const { return hasTool_; }
  const TToolInfo& Tool() const { return tool_; }
  // The delay TTDT_INITIAL, TTDT_RESHOW or TTDT_AUTOPOP in use.
  int Delay(WPARAM Which) const;
  const std::string& Title() const { return title_; }
  int Icon() const { return icon_; }

private:
  enum class TState { Idle, Waiting, Showing, Spent };
  void WndProc(TMessage& Message);
  void SetDelay(WPARAM Which, int Value);
  void Pop();
  void Elapsed();
  void ShowTip();

  unsigned style_;
  TControl* parent_;
  HWND handle_ = 0;
  TBalloonTip tip_;
  std::unique_ptr<TTimer> timer_;
  TState state_ = TState::Idle;
  bool reshow_ = false;  // a balloon went just now: the next one comes after the reshow delay
  TPoint lastPos_{-1, -1};  // where the mouse was when the wait began
  bool hasTool_ = false;
  TToolInfo tool_;
  int initialDelay_ = kInitialDelay, reshowDelay_ = kReshowDelay, autoPopDelay_ = kAutoHideDelay;
  std::string title_;
  int icon_ = 0;
};

// Makes the window layered with the overall opacity Alpha (255 opaque), showing its own picture
// at R's top left corner in R's size.
void SetWindowTransparency(HWND Window, std::uint8_t Alpha, const TRect& R);
