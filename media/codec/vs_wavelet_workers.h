// The wavelet codec's worker threads: started once, on the first picture large enough to share
// its work, woken for each picture's passes, and stopped when the program ends.
#pragma once

namespace wavelet {

// The calling thread and up to three workers.
inline constexpr int kMaxShares = 4;

// The threads ShareWork may run tasks on (1..kMaxShares): fewer on a machine with fewer cores.
int SharingThreads();

// Runs Task(Context, Slot, Index) once for every Index in 0 .. Count - 1 and returns when all are
// done. The calling thread takes tasks too (Slot 0), the workers take the others as they wake
// (Slots 1 .. SharingThreads() - 1); tasks on one slot never overlap, so a slot may own work
// buffers. While another thread's tasks hold the workers, every task runs on the calling thread.
// A task that throws stops the tasks not yet begun; the first exception is rethrown here.
void ShareWork(int Count, void (*Task)(void* Context, int Slot, int Index), void* Context);

template <class Fn>
void ShareWork(int Count, Fn& Task) {
  ShareWork(
      Count, [](void* Context, int Slot, int Index) { (*static_cast<Fn*>(Context))(Slot, Index); }, &Task);
}

}  // namespace wavelet
