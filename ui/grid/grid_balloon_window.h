// The grid's balloon tool tip: when the mouse rests on a cell it asks the grid for the cell's
// balloon (the text request the grid answers, with the width, colours and title it sends back)
// and shows it at the mouse; it goes when the mouse moves to another cell and after a while.
#pragma once

#include <memory>
#include <string>

#include "platform/gui/controls.h"
#include "platform/gui/hint_windows.h"
#include "platform/kernel/messages.h"

class TTimer;
class TQvStringGrid;

class TGridBalloonWindow {
public:
  // Delays in milliseconds; -1 keeps the tool tip's own timing.
  static constexpr int kInitialDelay = 500;
  static constexpr int kReshowDelay = 100;
  static constexpr int kAutoHideDelay = 5000;

  explicit TGridBalloonWindow(TQvStringGrid& Grid);
  ~TGridBalloonWindow();
  TGridBalloonWindow(const TGridBalloonWindow&) = delete;
  TGridBalloonWindow& operator=(const TGridBalloonWindow&) = delete;

  // The window the grid's answers go to.
  HWND Handle() const { return handle_; }
  TBalloonTip& Tip() { return tip_; }
  // The mouse is over the grid's cell (display column, row; -1 outside the cells).
  void MouseAt(int ACol, int ARow);
  void Hide();

private:
  void WndProc(TMessage& Message);
  void Elapsed();
  int Delay(int Setting, int Own) const { return Setting >= 0 ? Setting : Own; }

  TQvStringGrid& grid_;
  HWND handle_ = 0;
  TBalloonTip tip_;
  std::unique_ptr<TTimer> timer_;
  bool hiding_ = false;  // the timer runs to take the shown balloon away
  int col_ = -1, row_ = -1;
  std::string title_;
  int icon_ = 0;
};
