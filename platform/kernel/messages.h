// Stands in for window handles and window messages: hidden windows with a window procedure,
// posted (FIFO) and sent (synchronous, across threads with a time-out) messages, registered
// message ids and per-handle timers.
//
// A handle belongs to the thread that allocated it (normally the GUI thread); its window procedure
// only ever runs on that thread. Posted messages, messages sent from other threads and WM_TIMER
// are delivered when the owning thread pumps: on the GUI thread inside the Qt event loop
// (QApplication::exec, modal loops, Application->ProcessMessages / HandleMessage / Run), on any
// other thread inside Application->ProcessMessages / HandleMessage called there. Messages sent
// from other threads are also answered while the owning thread waits in a TEvent / TThread wait or
// in its own SendMessage to another thread. Every delivery from the queue runs through SafeCall,
// so an exception of a window procedure goes to Application->HandleException.
//
// Controls of the visual layer get their handle the same way: AllocateHWnd with a method that
// dispatches to the control; SetWindowMethod replaces it (subclassing); Perform runs a message
// through a handle's procedure directly on the calling thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

using HWND = std::uintptr_t;   // 0 = no window
using UINT = std::uint32_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

struct TMessage {
  UINT Msg = 0;
  WPARAM WParam = 0;
  LPARAM LParam = 0;
  LRESULT Result = 0;
};

using TWndMethod = std::function<void(TMessage& Message)>;

constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_MOVE = 0x0003;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_ENABLE = 0x000A;
constexpr UINT WM_SETREDRAW = 0x000B;
constexpr UINT WM_SETTEXT = 0x000C;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_SHOWWINDOW = 0x0018;
constexpr UINT WM_GETDLGCODE = 0x0087;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_SYSKEYDOWN = 0x0104;
constexpr UINT WM_SYSKEYUP = 0x0105;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_MOUSEWHEEL = 0x020A;
constexpr UINT WM_USER = 0x0400;
constexpr UINT WM_APP = 0x8000;

// A new hidden window owned by the calling thread. Handles are never reused.
HWND AllocateHWnd(TWndMethod Method);
// Destroys the window: its timers stop, its queued messages are dropped and senders waiting on
// it get a failure. Safe inside the window's own procedure, from any thread, and for 0 or a
// handle that is gone.
void DeallocateHWnd(HWND Wnd);
bool IsWindow(HWND Wnd);
// Replaces the window's procedure; false for a dead handle.
bool SetWindowMethod(HWND Wnd, TWndMethod Method);
// The kernel id of the thread that owns the window, 0 for a dead handle.
std::uint64_t GetWindowThreadID(HWND Wnd);
// Default handling: nothing, Result 0.
void DefWindowProc(TMessage& Message);

// Runs the message through the window's procedure on the calling thread and returns its Result
// (0 for a dead handle). Exceptions of the procedure reach the caller.
LRESULT Perform(HWND Wnd, TMessage& Message);

// Queues the message for the owning thread; false when the handle is dead. Messages posted to
// one window arrive in the order they were posted.
bool PostMessage(HWND Wnd, UINT Msg, WPARAM WParam = 0, LPARAM LParam = 0);
// Runs the message on the owning thread and returns its Result: directly when called there,
// otherwise waits (without limit) until the owning thread has run it. 0 for a dead handle.
LRESULT SendMessage(HWND Wnd, UINT Msg, WPARAM WParam = 0, LPARAM LParam = 0);
// As SendMessage, waiting at most TimeoutMs. Returns true and stores the procedure's result when
// the message ran in time. False on time-out or a dead handle: a message that the owning thread
// had not begun by then is withdrawn and never runs; one that had begun runs to its end there
// while the caller goes on (its result is dropped).
bool SendMessageTimeout(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam, std::uint32_t TimeoutMs,
                        LRESULT* Result = nullptr);

// The same name (ASCII case-insensitive) gives the same id, in 0xC000..0xFFFF; 0 for an empty
// name or when the range is used up.
UINT RegisterWindowMessage(const std::string& Name);

// Starts or restarts timer IDEvent of the window: WM_TIMER with WParam = IDEvent every Elapse ms
// (at least 1). Returns IDEvent, or 0 for a dead handle or IDEvent 0. Like every WM_TIMER, a tick
// that comes due while the previous one is still pending is merged with it.
std::uintptr_t SetTimer(HWND Wnd, std::uintptr_t IDEvent, std::uint32_t Elapse);
bool KillTimer(HWND Wnd, std::uintptr_t IDEvent);

// Delivers what is pending for the calling thread's windows (sent messages, then posted ones,
// then due timers) without blocking. Returns true when something ran.
// Application->ProcessMessages calls it; other code rarely needs it directly.
bool ProcessThreadMessages();

// What the GUI thread runs besides its messages each time it drains its queue or waits: the
// thread layer installs its hand-over of Synchronize and Queue calls here, so the message queue
// needs nothing of the layers above it. The hook returns true when something ran.
using TMainThreadHook = bool (*)();
void SetMainThreadHook(TMainThreadHook Hook);
