// TByteFrameLink: the compact remote control in encrypted byte frames.
//
// Envelope (both directions): one byte 0xA0 + n (n = key length 0..15), the n key bytes, then
// the payload, enciphered by the settings crypter (key type 1) under that key; n = 0 uses the
// crypter's default key. A payload of 256 bytes or more cannot be deciphered: such a datagram
// is logged and dropped, never carried out.
//
// A plain frame is a run of commands, each beginning with its command byte; fixed-length
// commands may be followed by more commands, the others take the rest of the frame. Every
// frame is logged as a hexadecimal line. Queries are answered to the sender's address on the
// reply port in a frame of their own, under 15 random key bytes.
//
// Frames are carried out one after another: a frame that arrives while another is being
// carried out (a command that lets the message loop run) waits in a bounded queue.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/base/component.h"
#include "platform/graphics/graphics.h"

class TCrypter;

// What the commands act on: both display instances (0 the wall, 1 the control monitor when it
// exists), the main window, the settings and the system. The data module provides it.
class TByteFrameTarget {
public:
  virtual ~TByteFrameTarget() = default;

  // 1 (the wall) or 2 (wall and control monitor).
  virtual int InstanceCount() = 0;

  // Labels and panels are named as on the display form.
  virtual std::string Caption(int instance, const std::string& label) = 0;
  virtual void SetCaption(int instance, const std::string& label, const std::string& text) = 0;
  virtual void SetFontColor(int instance, const std::string& label, TColor color) = 0;
  virtual void SetPanelColor(int instance, const std::string& panel, TColor color) = 0;
  // The table row count of the instance (also the line count of the line list).
  virtual int RowCount(int instance) = 0;

  // Stops the video; failures are swallowed by the target.
  virtual void StopVideo() = 0;
  // Empties the pictures of the picture page and of the set-and-game page and hides that
  // page's picture and video panel.
  virtual void ClearPictures(int instance) = 0;

  // The running-time popup: its mode (the panel's tag: 0 off, 1 on, 2 automatic) and
  // visibility.
  virtual int PopupMode(int instance) = 0;
  virtual void SetPopupMode(int instance, int mode) = 0;
  virtual void SetPopupVisible(int instance, bool visible) = 0;

  // Pages. The clock buttons of the main window: whether the analog or digital clock button is
  // down, and putting the clear-screen button down instead (no click action runs).
  virtual bool ClockButtonDown() = 0;
  virtual void PressClearScreenButton() = 0;
  virtual int ActivePage(int instance) = 0;
  virtual void SelectPage(int instance, int page) = 0;
  virtual bool CaptureConnected(int instance) = 0;
  // Connecting may raise; the link swallows it.
  virtual void SetCaptureConnected(int instance, bool connected) = 0;
  // The main window's camera action (selects the camera page and starts the stream).
  virtual void CameraAction() = 0;
  // Seconds of page block after a text page (the configuration dialog's up-down), and the
  // running countdown of the instance (its block timer's tag).
  virtual int BlockSeconds() = 0;
  virtual int BlockCountdown(int instance) = 0;
  virtual void SetBlockCountdown(int instance, int seconds) = 0;

  // The main window's large and small running-time texts, and writing the settings.
  virtual void SetRunningTimeText(bool large, const std::string& text) = 0;
  virtual void WriteSettings() = 0;

  // Query answers: how many "M" fit into line 2 of the wall's line list, and the version text.
  virtual int CharsInLineWidth() = 0;
  virtual std::string VersionText() = 0;

  // Closing the program through the main window, shutting the machine down.
  virtual void CloseServer() = 0;
  virtual void Shutdown() = 0;

  // A line for the protocol window.
  virtual void LogFrame(const std::string& line) = 0;
};

class TByteFrameLink : public TComponent {
public:
  static constexpr std::uint16_t DefaultReplyPort = 57000;
  static constexpr std::size_t MaxPending = 256;
  // The longest payload the crypter takes.
  static constexpr std::size_t MaxPayload = 255;

  explicit TByteFrameLink(TComponent* AOwner = nullptr);
  ~TByteFrameLink() override;

  // The datagram handler of the byte-frame socket.
  void Receive(const std::string& host, const char* buffer, int size);
  void Receive(const std::string& host, std::string_view datagram) {
    Receive(host, datagram.data(), static_cast<int>(datagram.size()));
  }

  // Carries out one plain frame (logged first). Replies go to host.
  void HandleFrame(std::string frame, const std::string& host);
  // Enciphers a message of 1 to 254 bytes under 15 random key bytes and sends it to host on
  // the reply port; other lengths are dropped.
  void SendMessageTo(const std::string& host, const std::string& message);

  // The envelope. Decode: false for a datagram that is empty or has no 0xA? first byte, or
  // whose payload cannot be deciphered; otherwise frame holds the plain frame.
  bool DecodeDatagram(std::string_view datagram, std::string& frame);
  // Encode: the datagram for the plain frame under the key (at most 15 bytes).
  std::string EncodeDatagram(const std::string& key, const std::string& frame);

  // The colour of four bytes, most significant first, as a signed 32-bit value.
  static TColor ColorFromBytes(std::string_view bytes);

  // The crypter (the data module's); the link has its own until one is set.
  void SetCrypter(TCrypter* crypter) { crypter_ = crypter; }
  TCrypter* Crypter() const { return crypter_; }

  std::uint16_t ReplyPort() const { return reply_port_; }
  void SetReplyPort(std::uint16_t port) { reply_port_ = port; }

  TByteFrameTarget* Target = nullptr;
  // Sends one datagram to host:port (the byte-frame socket).
  std::function<void(const std::string& host, std::uint16_t port, const std::string& datagram)> OnSend;

private:
  void HandlePending();
  void Log(const std::string& line);
  // Each returns the number of bytes the command used; 0 ends the frame.
  std::size_t TextCommand(const std::string& frame);
  std::size_t QueryCommand(const std::string& frame, const std::string& host);
  std::size_t ColorCommand(const std::string& frame);
  std::size_t PopupCommand(const std::string& frame);
  std::size_t PageCommand(const std::string& frame);
  std::size_t SystemCommand(const std::string& frame);
  void ShowPage(int page);
  void DisconnectCapture(int instance);

  TCrypter* own_crypter_ = nullptr;
  TCrypter* crypter_ = nullptr;
  std::uint16_t reply_port_ = DefaultReplyPort;
  std::deque<std::pair<std::string, std::string>> pending_;  // frame, host
  bool handling_ = false;
};
