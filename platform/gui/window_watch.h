// The application-wide watch on window placement: listeners are told whenever any widget of the
// application moves or changes size (what a thread-wide hook on window-position messages sees).
#pragma once

#include <functional>

using TWindowPlacementListener = std::function<void()>;

// Adds a listener; the returned id removes it. The watch is installed with the first listener
// and taken away with the last.
int AddWindowPlacementListener(TWindowPlacementListener Listener);
void RemoveWindowPlacementListener(int Id);
int WindowPlacementListenerCount();
