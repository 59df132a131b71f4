// Loading a file into the video player (mediaplayer.h) for a panel given as a Qt widget.
#pragma once

#include <string>

class QWidget;

namespace MediaPlayer {

// Frees a stream that is loaded, then opens `fileName` (8-bit Windows-1252 text) for playing
// in `panel`. `answer` receives an empty text on success, else the reason of the failure;
// a file that cannot be opened or decoded leaves no stream (MediaStreamAvailable() false).
// With a null panel the stream plays without showing its pictures.
void loadMediaFile(std::string& answer, const std::string& fileName, QWidget* panel);

}  // namespace MediaPlayer
