// Stands in for the canvas lock of the GUI framework: a worker thread that draws on or reads a
// bitmap holds its canvas's lock so that no other thread uses the canvas meanwhile. The lock is
// recursive within one thread.
#include "platform/graphics/canvas.h"

void TCanvas::Lock() { lock_.lock(); }

void TCanvas::Unlock() { lock_.unlock(); }

bool TCanvas::TryLock() { return lock_.try_lock(); }
