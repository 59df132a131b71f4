// A network camera on a loopback ephemeral port for camera tests and benchmarks: answers GET
// with a multipart/x-mixed-replace MJPEG stream of solid-colour JPEGs made with libjpeg at run
// time. Switches: Basic or Digest login, a fixed error status (404, 503, ...), closing after N
// pictures (or halfway through the next one), corrupt pictures, pictures split across two writes, three pictures per write, and a
// doubled end-of-image marker after each picture. The colour and the corrupt switch may change
// while it streams.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class ScriptedHttpServer;

struct MjpegCameraOptions {
  enum Login { None, Basic, Digest };
  Login login = None;
  std::string user = "cam";
  std::string password = "secret";
  int status = 200;           // anything else is answered alone (503 with a text body)
  int closeAfter = 0;         // pictures per connection before it is closed (0: never)
  bool cutShort = false;      // with closeAfter: the connection ends halfway through one more picture
  bool splitFrames = false;   // each picture in two writes
  bool threePerWrite = false; // three pictures in one write
  bool doubledEoi = false;    // FF D9 twice after each picture
  int intervalMs = 40;        // between pictures; 0 as fast as the socket takes them
  int width = 64;
  int height = 48;
  int quality = 90;
};

class MjpegCameraServer {
public:
  explicit MjpegCameraServer(MjpegCameraOptions Options = {});
  ~MjpegCameraServer();

  std::uint16_t Port() const;
  // "http://127.0.0.1:<port><Path>"
  std::string Url(const std::string& Path = "/video.mjpg") const;
  // 0xRRGGBB of the pictures from now on.
  void SetColour(std::uint32_t Rgb) { colour_ = Rgb; }
  // Pictures from now on are corrupt (start and end markers around bytes no decoder takes).
  void SetCorrupt(bool On) { corrupt_ = On; }
  // Called with the index of each picture right before its bytes are written (benchmarks).
  std::function<void(std::uint64_t Index)> OnPictureSent;
  // When set, picture Index is (*Pictures)[Index % size] (ready JPEGs; colour and corrupt
  // switches do not apply).
  const std::vector<std::vector<std::uint8_t>>* Pictures = nullptr;
  // When set, gives the colour of picture Index (instead of SetColour).
  std::function<std::uint32_t(std::uint64_t Index)> ColourOf;

  int Connections() const;
  int StreamsStarted() const { return streams_; }
  std::uint64_t PicturesSent() const { return sent_; }
  int LoginsRefused() const { return refused_; }
  std::vector<std::string> Requests() const;

  // A baseline JPEG of one colour (cached by colour and size).
  static std::vector<std::uint8_t> SolidJpeg(std::uint32_t Rgb, int Width, int Height, int Quality = 90);

private:
  std::string HalfPart();
  bool Authorized(const std::string& Request) const;
  std::string Challenge() const;
  const std::vector<std::uint8_t>& Picture(std::uint32_t Rgb);

  MjpegCameraOptions options_;
  std::atomic<bool> stop_{false};
  std::atomic<std::uint32_t> colour_{0x0000FF};
  std::atomic<bool> corrupt_{false};
  std::atomic<int> streams_{0};
  std::atomic<int> refused_{0};
  std::atomic<std::uint64_t> sent_{0};
  std::mutex cacheLock_;
  std::map<std::uint32_t, std::vector<std::uint8_t>> cache_;
  std::unique_ptr<ScriptedHttpServer> server_;
};
