// The camera's side of the GStreamer player: copies the camera's address, credentials, stream
// format, settings and handlers into a player and turns its pictures into TVsCamera::PushFrame.
// RegisterGStreamerPlayer hands the camera the availability test and the maker.
#pragma once

#include <memory>

#include "media/camera/vs_camera.h"
#include "media/gstreamer/vs_gst_player.h"

class TVsGstCameraPlayer : public TVsGStreamerPlayerLink {
public:
  explicit TVsGstCameraPlayer(TVsCamera* Camera, TVsGstBinding* Binding = nullptr);
  ~TVsGstCameraPlayer() override;
  void Configure(bool Start) override;
  void TakeSettings(const TVsGStreamerProperty& Settings) override;
  void RequestStop(bool Wait) override { player_->RequestStop(Wait); }
  void RequestStart() override { player_->RequestStart(); }
  bool IsActive() const override { return player_->IsActive(); }
  TVsMGstreamer& Player() { return *player_; }

private:
  TVsCamera* camera_;
  std::unique_ptr<TVsMGstreamer> player_;
};

// The player's source kind and input caps kind for a camera's device type and video format.
std::uint8_t GstSourceKindOf(TVsDeviceType Type, TVsVideoFormat Format);
std::uint8_t GstCapsKindOf(TVsVideoFormat Format);

// Makes cameras with UseGStreamer play network streams through the player (the process-wide
// binding answers whether GStreamer is there).
void RegisterGStreamerPlayer();
