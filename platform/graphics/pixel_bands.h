// Work on the rows of a picture cut into bands that several threads take one after another. The
// calling thread takes bands too and returns when every band is done; helpers that are slow to
// come (on a busy machine) simply find fewer bands left, so the work never waits for them more
// than one band's time. Each band must write only its own rows, so the result is the same
// however many threads there are and in whatever order the bands run.
#pragma once

#include <functional>

// Calls Band(First, Last) for consecutive ranges that together cover rows 0..Rows-1 (Last
// excluded), none shorter than MinRows unless the rows end. Small pictures stay on the calling
// thread.
void ForEachBand(int Rows, int MinRows, const std::function<void(int First, int Last)>& Band);
