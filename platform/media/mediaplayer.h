// The video player of the wall display. It stands in for the closed Windows media-player
// library the display server used: the same functions with the same meaning, one stream
// per process, drawn into a panel window. Files are decoded on a thread of their own;
// the sound goes to the machine's default audio output when it has one (no sound device,
// or no sound in the file, is not an error: the pictures then keep their own time).
//
// Every function is called on the GUI thread and none of them throws.
#pragma once

#include <string>

class TWinControl;

namespace MediaPlayer {

// Frees a stream that is loaded, then opens `fileName` (8-bit Windows-1252 text) for playing
// in the panel's window. `answer` receives an empty text on success, else the reason of the
// failure; a file that cannot be opened or decoded leaves no stream (MediaStreamAvailable()
// false). With no panel the stream plays without showing its pictures. (mediaplayer_qt.h
// takes a bare Qt widget instead.)
void loadMediaFile(std::string& answer, const std::string& fileName, TWinControl* panel);

// True when a loaded stream exists (a file that could not be opened or decoded leaves none).
bool MediaStreamAvailable();
// True when the loaded stream has pictures.
bool VideoAvailable();
// True while the loaded stream is playing: from playMediaStream until stopMediaStream,
// freeMediaStream, the next load, or until the end of the file has been shown.
bool MediaStreamPlayed();
// Width in pixels of the loaded stream's pictures; 0 without a picture.
int getVideoWidth();
// Places the picture at this rectangle of the panel (pixels). The picture keeps its aspect
// ratio and is centred in the rectangle on black.
void setVideoPos(int left, int top, int width, int height);
// Starts playing the loaded stream from its beginning; nothing while it plays already or
// when no stream is loaded.
void playMediaStream();
// Stops playing; the last picture stays in the panel until the stream is freed. Returns
// once the decoding threads have ended.
void stopMediaStream();
// Stops and releases the loaded stream and removes its picture from the panel; nothing
// when no stream is loaded.
void freeMediaStream();

// The ALSA device for the sound, "default" unless set; an empty name plays no sound.
// Takes effect with the next load.
void SetAudioDevice(const std::string& device);

}  // namespace MediaPlayer
