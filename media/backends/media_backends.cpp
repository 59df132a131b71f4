/*
 * Calls the registration function of five groups of camera backends in a fixed order, so one call
 * makes them all known.
 */
#include "media/backends/media_backends.h"

#include "media/ffmpeg/vs_mffmpeg.h"
#include "media/gstreamer/vs_gst_camera.h"
#include "media/local/vs_local_sources.h"
#include "media/local/vs_webcam_camera.h"
#include "media/vendor/vs_ip_camera_api.h"

void RegisterMediaBackends() {
  RegisterVendorInterfaces();
  RegisterFFmpegStreamPlayer();
  RegisterGStreamerPlayer();
  RegisterLocalSources();
  RegisterWebCamSource();
}
