// The capture window's media from this layer: AVI files through FFmpeg's muxer, sound from ALSA
// and frame conversion through FFmpeg's scaler and libjpeg. The program calls
// RegisterCaptureMedia once at start-up, before it makes its first capture window.
#pragma once

void RegisterCaptureMedia();
