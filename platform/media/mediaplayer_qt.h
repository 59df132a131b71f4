// Loading a file into the video player (mediaplayer.h) for a panel given as a Qt widget.
#pragma once

#include <string>

class QWidget;

namespace MediaPlayer {

// As loadMediaFile of mediaplayer.h, drawing into this widget.
void loadMediaFile(std::string& answer, const std::string& fileName, QWidget* panel);

}  // namespace MediaPlayer
