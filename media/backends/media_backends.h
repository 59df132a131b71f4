// The one place that hands the camera object every road the camera library builds: the vendor
// interfaces of the model table (pan/tilt, image settings), the FFmpeg decoder of the grab
// threads, the GStreamer player, the sources of this machine (desktop, application-painted
// frames, files) and the web cameras. The camera core knows none of these libraries; a program
// calls RegisterMediaBackends once at start-up, before it makes its first camera.
#pragma once

// Registers every backend with the camera library (calling it again changes nothing).
void RegisterMediaBackends();
