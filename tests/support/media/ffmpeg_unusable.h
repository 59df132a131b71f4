// FFmpeg made unusable for a scope: its libraries are looked for in an empty folder, so
// FFmpegAvailable answers false and every caller takes its road without FFmpeg; the normal search
// runs again afterwards. For tests of what a machine without FFmpeg does (a test links the FFmpeg
// library itself).
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "media/ffmpeg/vs_ffmpeg_binding.h"

struct FFmpegUnusable {
  std::filesystem::path folder = std::filesystem::temp_directory_path() / ("qv-no-ffmpeg-" + std::to_string(::getpid()));
  FFmpegUnusable() {
    std::filesystem::create_directories(folder);
    LoadFFmpeg(folder.string());
  }
  ~FFmpegUnusable() {
    LoadFFmpeg("");
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
  FFmpegUnusable(const FFmpegUnusable&) = delete;
  FFmpegUnusable& operator=(const FFmpegUnusable&) = delete;
};
