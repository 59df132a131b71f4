/*
 * Runs the program's message loop, through Qt when a QCoreApplication exists on the main thread
 * and by waiting on the thread's wake signal otherwise. The loop entry points refresh the Qt hooks
 * first, so an application or dispatcher created later is still picked up. Terminate sets a flag
 * that the loops test between turns, then wakes a wait in progress. Exceptions from handlers
 * arrive through SafeCall and are reported on the main thread.
 */
#include "platform/kernel/application.h"

#include "platform/kernel/messages.h"
#include "platform/base/textconv.h"
#include "platform/kernel/threads.h"
#include "platform/kernel/wait_internal.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>

#include <cstdio>
#include <filesystem>
#include <system_error>

struct TApplication::QtGlue {
  // The QPointers turn null when Qt destroys the object, so a successor counts as new even at the
  // same address.
  QPointer<QAbstractEventDispatcher> dispatcher;
  QPointer<QCoreApplication> app;
  QEventLoop* loop = nullptr;
};

namespace {

TApplication gApplication;

void DestroyApplicationComponents() {
  if (Application) Application->DestroyComponents();
}

}  // namespace

// Initialized with a constant address, so it is set before the constructor of gApplication runs;
// the destructor clears it, which is why the callbacks test it.
TApplication* Application = &gApplication;

TApplication::TApplication() : TComponent(nullptr), glue_(std::make_unique<QtGlue>()) {
  SetSafeCallHandler([](const std::exception& e) {
    if (Application) Application->HandleException(e);
  });
}

TApplication::~TApplication() {
  DestroyComponents();
  if (Application == this) Application = nullptr;
}

void TApplication::Initialize() { EnsureHooks(); }

void TApplication::EnsureHooks() {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || !IsMainThread()) return;
  if (glue_->app != app) {
    glue_->app = app;
    // Free the forms and other owned components while the QApplication still exists.
    qAddPostRoutine(&DestroyApplicationComponents);
  }
  QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(app->thread());
  if (dispatcher && glue_->dispatcher != dispatcher) {
    glue_->dispatcher = dispatcher;
    QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, [] {
      if (Application) Application->DoIdle();
    });
  }
}

void TApplication::DoIdle() {
  // A handler that pumps messages can bring the dispatcher back here; the flag keeps OnIdle from
  // nesting.
  if (inIdle_) return;
  inIdle_ = true;
  bool done = true;
  if (OnIdle) SafeCall([&] { OnIdle(done); });
  inIdle_ = false;
  if (!done) platform_detail::ScheduleMainDrain();
}

void TApplication::ProcessMessages() {
  EnsureHooks();
  if (IsMainThread() && QCoreApplication::instance())
    QCoreApplication::processEvents(QEventLoop::AllEvents);
  ProcessThreadMessages();
}

void TApplication::HandleMessage() {
  EnsureHooks();
  if (Terminated()) return;
  const bool main = IsMainThread();
  if (main && QCoreApplication::instance()) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    ProcessThreadMessages();
    return;
  }
  auto signal = platform_detail::CurrentWakeSignal();
  // Read before the queue is checked, so that a message arriving between the check and the wait
  // shows as a changed generation.
  const auto seen = signal->Generation();
  if (ProcessThreadMessages()) return;
  bool done = true;
  if (main && OnIdle) SafeCall([&] { OnIdle(done); });
  if (!done || Terminated()) return;
  const std::uint32_t ms = platform_detail::MillisecondsToNextTimer();
  // A timer is already due: return at once and let the next call run it.
  if (ms == 0) return;
  if (ms == INFINITE) {
    signal->WaitChanged(seen, nullptr);
  } else {
    const auto deadline = platform_detail::Clock::now() + std::chrono::milliseconds(ms);
    signal->WaitChanged(seen, &deadline);
  }
}

void TApplication::Run() {
  EnsureHooks();
  if (Terminated()) return;
  if (showMainForm_ && MainFormShowHook) SafeCall(MainFormShowHook);
  if (IsMainThread() && QCoreApplication::instance()) {
    ProcessThreadMessages();
    while (!Terminated()) {
      QEventLoop loop;
      glue_->loop = &loop;
      // Tested again once the loop is published: an earlier Terminate is caught here, a later one
      // finds the loop through its queued quit.
      if (!Terminated()) loop.exec();
      glue_->loop = nullptr;
    }
    return;
  }
  while (!Terminated()) HandleMessage();
}

void TApplication::Terminate() {
  terminated_ = true;
  platform_detail::WakeMainThread();
  if (QCoreApplication* app = QCoreApplication::instance()) {
    // The loop belongs to the application's thread, so the quit is queued there and looks the loop
    // up only when it runs; by then Run may have cleared it.
    QMetaObject::invokeMethod(
        app,
        [] {
          if (Application && Application->glue_->loop) Application->glue_->loop->quit();
        },
        Qt::QueuedConnection);
  }
}

std::string TApplication::ExeName() {
  std::error_code ec;
  auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  return path.string();
}

std::string TApplication::ExceptionMessage(const std::exception& E) {
  if (auto* ours = dynamic_cast<const Exception*>(&E)) return ours->Message();
  return E.what();
}

void TApplication::HandleException(const std::exception& E) {
  if (!IsMainThread()) {
    // Only the text crosses threads, since E may be gone when the queued call runs. OnException
    // then receives a plain Exception, not the original type.
    const std::string message = ExceptionMessage(E);
    TThread::Queue(nullptr, [message] {
      if (Application) Application->HandleException(Exception(message));
    });
    return;
  }
  try {
    if (OnException)
      OnException(E);
    else
      ShowException(E);
  } catch (const std::exception& inner) {
    // A failure in the report itself ends here, because letting it out could unwind through Qt.
    std::fprintf(stderr, "Exception in the exception handler: %s\n", Cp1252ToUtf8(ExceptionMessage(inner)).c_str());
  } catch (...) {
    std::fprintf(stderr, "Unknown exception in the exception handler\n");
  }
}

void TApplication::ShowException(const std::exception& E) {
  const std::string message = ExceptionMessage(E);
  if (ShowExceptionHook) {
    ShowExceptionHook(message);
    return;
  }
  std::fprintf(stderr, "%s\n", Cp1252ToUtf8(message).c_str());
  std::fflush(stderr);
}
