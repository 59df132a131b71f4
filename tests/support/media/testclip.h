// Small media files made at test time with the FFmpeg encoders: pictures of solid colours,
// optionally with a sine tone, or sound alone.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TestClip {
  std::string container = "avi";       // FFmpeg muxer name: "avi", "matroska", "wav", ...
  std::vector<uint32_t> colours;       // 0xRRGGBB, one run of pictures each; empty: no pictures
  int framesPerColour = 5;
  int fps = 10;
  int width = 64;
  int height = 48;
  double audioSeconds = 0;             // length of a 440 Hz stereo tone; 0: no sound
  std::string videoCodec = "mpeg4";    // FFmpeg encoder name: "mpeg4", "mjpeg", "libx264"
  bool pattern = false;                // a moving pattern over the colour instead of a flat picture
};

// Writes the clip to `path` (a UTF-8 file name); false with a reason on failure.
bool WriteTestClip(const std::string& path, const TestClip& clip, std::string& error);

// A small, valid JPEG stream (a few hundred bytes) whose header declares width x height pixels,
// as a hostile upload would: the scan data covers only a few blocks.
std::vector<uint8_t> JpegDeclaringSize(int width, int height);
