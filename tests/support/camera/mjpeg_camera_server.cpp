/*
 * Serves a scripted MJPEG camera over HTTP. For each request the connection handler checks the
 * login, then the fixed status, and only then turns the connection into an endless multipart
 * stream that ends when the client goes, the picture limit is reached or the stop flag is set.
 * Pictures come from the test's ready list or from a cache of solid-colour JPEGs. Picture numbers
 * come from one counter shared by all connections, so a second stream continues the numbering
 * instead of starting at 0.
 */
#include "tests/support/camera/mjpeg_camera_server.h"

#include <chrono>
#include <thread>

#include "platform/base/md5.h"
#include "media/http/vs_url.h"
#include "platform/graphics/jpeg.h"
#include "tests/support/scripted_http_server.h"
#include "tests/support/pump.h"

namespace {

// The value of name="value" or name=value inside a header line.
std::string Field(const std::string& Line, const std::string& Name) {
  // A match counts only at the start of the line or after a space or comma. Looking for nonce in
  // cnonce="a", nonce="b" first hits the tail of cnonce, is preceded by 'c', and so moves on to
  // give b.
  std::size_t at = 0;
  while ((at = Line.find(Name + "=", at)) != std::string::npos) {
    if (at == 0 || Line[at - 1] == ' ' || Line[at - 1] == ',') break;
    at += Name.size();
  }
  if (at == std::string::npos) return {};
  at += Name.size() + 1;
  if (at < Line.size() && Line[at] == '"') {
    const std::size_t end = Line.find('"', at + 1);
    return Line.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
  }
  // An unquoted value such as nc=00000001 runs to the next comma or line end, or to the end of the
  // string.
  const std::size_t end = Line.find_first_of(",\r\n", at);
  return Line.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

std::string HeaderLine(const std::string& Request, const std::string& Name) {
  std::size_t at = 0;
  // Starting at the first CR LF skips the request line. The name is compared with its exact case,
  // and a header that is absent gives an empty string.
  while ((at = Request.find("\r\n", at)) != std::string::npos) {
    at += 2;
    if (Request.compare(at, Name.size() + 1, Name + ":") == 0) {
      const std::size_t end = Request.find("\r\n", at);
      std::string value = Request.substr(at + Name.size() + 1, end - at - Name.size() - 1);
      value.erase(0, value.find_first_not_of(' '));
      return value;
    }
  }
  return {};
}

}  // namespace

std::vector<std::uint8_t> MjpegCameraServer::SolidJpeg(std::uint32_t Rgb, int Width, int Height, int Quality) {
  // Widening before the multiplication keeps the pixel count from being computed as int. The mask
  // clears the top byte, leaving 0xRRGGBB.
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(Width) * Height, Rgb & 0xFFFFFFu);
  return EncodeJpeg(pixels.data(), Width, Height, Quality);
}

MjpegCameraServer::MjpegCameraServer(MjpegCameraOptions Options) : options_(std::move(Options)) {
  // The server is made in the constructor body because its handler captures this and reads the
  // options and counters, which must already be in place.
  server_ = std::make_unique<ScriptedHttpServer>([this](ScriptedHttpServer::Connection& c, int) {
    for (;;) {
      const std::string request = c.ReadRequest(5000);
      if (request.empty() || stop_) return;
      if (!Authorized(request)) {
        ++refused_;
        const std::string challenge = Challenge();
        if (!c.Send("HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: " + challenge + "\r\nContent-Length: 0\r\n\r\n"))
          return;
        // The connection stays open after a 401, so the client can repeat the request with
        // credentials on the same socket.
        continue;
      }
      if (options_.status != 200) {
        const std::string body = options_.status == 503 ? "Service Unavailable" : "";
        if (!c.Send("HTTP/1.1 " + std::to_string(options_.status) + " Status\r\nContent-Length: " +
                    std::to_string(body.size()) + "\r\n\r\n" + body))
          return;
        continue;
      }
      // From here the connection carries nothing but the stream: every way out of the picture loop
      // returns, and no further request is read.
      ++streams_;
      if (!c.Send("HTTP/1.1 200 OK\r\nContent-Type: multipart/x-mixed-replace; boundary=myboundary\r\n"
                  "Cache-Control: no-cache\r\nConnection: close\r\n\r\n"))
        return;
      std::string batch;
      for (int n = 0; !stop_; ++n) {
        // With closeAfter 3, pictures n = 0, 1 and 2 are handled and the connection ends when n
        // reaches 3.
        if (options_.closeAfter > 0 && n >= options_.closeAfter) {
          if (options_.cutShort) c.Send(HalfPart());
          c.Close();
          c.WaitClosed(2000);
          return;
        }
        // Counted before the write, so PicturesSent() includes pictures still waiting in a batch
        // or whose write fails.
        const std::uint64_t index = sent_++;
        const std::uint32_t colour = ColourOf ? ColourOf(index) : colour_.load();
        // Both branches are const lvalues, so this binds to the stored JPEG without copying it.
        const std::vector<std::uint8_t>& ready = Pictures != nullptr ? (*Pictures)[index % Pictures->size()] : Picture(colour);
        std::string part = "--myboundary\r\nContent-Type: image/jpeg\r\nContent-Length: ";
        std::vector<std::uint8_t> broken;
        if (corrupt_ && Pictures == nullptr) {
          broken.assign(200, 0x5A);
          // Markers around bytes that are no JPEG.
          broken[0] = 0xFF;
          broken[1] = 0xD8;
          broken[198] = 0xFF;
          broken[199] = 0xD9;
        }
        const std::vector<std::uint8_t>& jpeg = broken.empty() ? ready : broken;
        part.reserve(jpeg.size() + 128);
        part += std::to_string(jpeg.size()) + "\r\n\r\n";
        part.append(reinterpret_cast<const char*>(jpeg.data()), jpeg.size());
        // The extra marker comes after the number of bytes announced in Content-Length, so a
        // client that reads by length finds two stray bytes before the line end.
        if (options_.doubledEoi) part += "\xFF\xD9";
        part += "\r\n";
        if (OnPictureSent) OnPictureSent(index);
        bool ok = true;
        // Splitting takes precedence: with both switches on, pictures go out in halves and are not
        // batched.
        if (options_.splitFrames) {
          const std::size_t half = part.size() / 2;
          ok = c.Send(std::string_view(part).substr(0, half));
          PeerPause(5);
          ok = ok && c.Send(std::string_view(part).substr(half));
        } else if (options_.threePerWrite) {
          batch += part;
          // The batch is written at n = 2, 5, 8 and so on; in between, ok stays true without
          // anything being sent.
          if (n % 3 == 2) {
            ok = c.Send(batch);
            batch.clear();
          }
        } else {
          ok = c.Send(part);
        }
        if (!ok) return;
        if (options_.intervalMs > 0) PeerPause(options_.intervalMs);
      }
      return;
    }
  });
}

// The head of one more picture and half its bytes: a camera gone away while sending.
std::string MjpegCameraServer::HalfPart() {
  // Reads the counter without advancing it, so the half picture is not counted as sent. The header
  // announces the full size, which leaves the client short of the promised bytes.
  const std::vector<std::uint8_t>& jpeg = Pictures != nullptr ? (*Pictures)[sent_ % Pictures->size()] : Picture(colour_);
  std::string part = "--myboundary\r\nContent-Type: image/jpeg\r\nContent-Length: " + std::to_string(jpeg.size()) + "\r\n\r\n";
  part.append(reinterpret_cast<const char*>(jpeg.data()), jpeg.size() / 2);
  return part;
}

MjpegCameraServer::~MjpegCameraServer() {
  // The flag must be set before the server is destroyed, because it is what ends a handler that is
  // still streaming. Resetting here does so while the fields the handler uses still exist.
  stop_ = true;
  server_.reset();
}

std::uint16_t MjpegCameraServer::Port() const { return server_->Port(); }

std::string MjpegCameraServer::Url(const std::string& Path) const {
  return "http://127.0.0.1:" + std::to_string(Port()) + Path;
}

int MjpegCameraServer::Connections() const { return server_->Accepted(); }

std::vector<std::string> MjpegCameraServer::Requests() const { return server_->Requests(); }

const std::vector<std::uint8_t>& MjpegCameraServer::Picture(std::uint32_t Rgb) {
  // The lock covers lookup and insertion only. The returned reference stays valid afterwards
  // because std::map does not move its elements on insertion and nothing is erased here. Colour
  // alone is enough as key, since size and quality are fixed per server.
  std::lock_guard<std::mutex> guard(cacheLock_);
  auto it = cache_.find(Rgb);
  if (it == cache_.end())
    it = cache_.emplace(Rgb, SolidJpeg(Rgb, options_.width, options_.height, options_.quality)).first;
  return it->second;
}

std::string MjpegCameraServer::Challenge() const {
  if (options_.login == MjpegCameraOptions::Basic) return "Basic realm=\"camera\"";
  // Authorized() compares against the same nonce text, so the two must be changed together.
  return "Digest realm=\"camera\", nonce=\"5eed1234\", qop=\"auth\"";
}

bool MjpegCameraServer::Authorized(const std::string& Request) const {
  if (options_.login == MjpegCameraOptions::None) return true;
  const std::string line = HeaderLine(Request, "Authorization");
  if (options_.login == MjpegCameraOptions::Basic)
    return line == "Basic " + Base64Encode(options_.user + ":" + options_.password);
  // The user name is compared directly; the password is proved only through the hash below.
  if (line.rfind("Digest ", 0) != 0 || Field(line, "username") != options_.user) return false;
  const std::string realm = Field(line, "realm"), nonce = Field(line, "nonce"), uri = Field(line, "uri");
  const std::string qop = Field(line, "qop"), nc = Field(line, "nc"), cnonce = Field(line, "cnonce");
  const std::string ha1 = MD5Hex(options_.user + ":" + realm + ":" + options_.password);
  const std::string ha2 = MD5Hex("GET:" + uri);
  // Without qop the response hashes just HA1, nonce and HA2; with it, nc, cnonce and qop go in
  // between, in this order. HA2 is built for GET, so a digest computed for another method does not
  // match.
  const std::string expected = qop.empty() ? MD5Hex(ha1 + ":" + nonce + ":" + ha2)
                                           : MD5Hex(ha1 + ":" + nonce + ":" + nc + ":" + cnonce + ":" + qop + ":" + ha2);
  return nonce == "5eed1234" && Field(line, "response") == expected;
}
