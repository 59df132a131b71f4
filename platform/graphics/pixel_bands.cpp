#include "platform/graphics/pixel_bands.h"

#include <algorithm>
#include <cstdint>
#include <thread>

#include "platform/graphics/worker_pool.h"

namespace {

// At most three helpers beside the caller: the copies and effects are bound by memory, which
// more threads do not widen.
TWorkerPool& Workers() {
  static TWorkerPool workers(static_cast<int>(std::min(std::max(1u, std::thread::hardware_concurrency()), 4u)) - 1,
                             "TPixelBands");
  return workers;
}

}  // namespace

void ForEachBand(int Rows, int MinRows, const std::function<void(int First, int Last)>& Band) {
  if (Rows <= 0) return;
  // Four bands per thread, so that a late helper leaves little for the others to wait on.
  const int count = std::clamp(Rows / std::max(MinRows, 1), 1, 4 * (Workers().Helpers() + 1));
  if (count == 1) {
    Band(0, Rows);
    return;
  }
  const std::function<void(int)> task = [&](int i) {
    Band(static_cast<int>(static_cast<std::int64_t>(Rows) * i / count),
         static_cast<int>(static_cast<std::int64_t>(Rows) * (i + 1) / count));
  };
  TWorkerJob job;
  job.task = &task;
  job.count = count;
  // Another caller has the helpers: this one takes every band itself.
  if (!Workers().Run(job)) job.Work();
  job.Rethrow();
}
