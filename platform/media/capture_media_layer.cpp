/*
 * Fills one table of media functions and hands it over whole to the capture code; the first two
 * entries are factories that build a fresh writer or sound input on each call.
 */
#include "platform/media/capture_media_layer.h"

#include <memory>

#include "platform/media/audio_capture.h"
#include "platform/media/avi_writer.h"
#include "platform/media/capture/capture_media.h"
#include "platform/media/video_frame_convert.h"

void RegisterCaptureMedia() {
  TCaptureMedia media;
  media.NewFileWriter = [] { return std::make_unique<TAviWriter>(); };
  media.NewSoundInput = [] { return std::make_unique<TAudioCapture>(); };
  media.FindSoundDevice = FindAudioCaptureDevice;
  media.SoundSupports = AudioCaptureSupports;
  media.CanConvert = CanConvertFrameFormat;
  media.Convert = ConvertFrameToBgra;
  SetCaptureMedia(std::move(media));
}
