// TCosaAdapter: takes the text telegrams of the COSA competition software and turns each into
// one of the program's own JSON messages, which goes PC1-wrapped to the program's own JSON port
// and from there takes the road of every JSON message. "WETB" alone is shown directly on the
// running-time page.
//
// Framing: a frame is "CDC;", the telegram and ";CDC"; frames may be split over datagrams or
// share one. Bytes outside frames are discarded (only the last few that could begin "CDC;" are
// kept), a frame that grows past MaxFrame is dropped, and a completed telegram is taken out of
// the accumulation before it is handled. Telegrams are handled one after another: one that
// completes while another is being handled (the running-time page lets the message loop run)
// waits until that one is done.
//
// Telegram: UTF-8 fields separated by ';', the first one the command.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

#include "platform/base/component.h"

// The result of translating one telegram.
struct TCosaTranslation {
  enum TKind {
    None,         // nothing to do (unknown or empty command, count 0, missing file, bad UTF-8)
    JsonMessage,  // Text is the JSON message to send
    RunningTime,  // Text is the running-time text for both displays
  };
  TKind Kind = None;
  std::string Text;
};

class TCosaAdapter : public TComponent {
public:
  static constexpr std::size_t MaxFrame = 65536;
  // Telegrams that may wait while one is being handled; further ones are dropped.
  static constexpr std::size_t MaxPending = 64;
  // Table lines of a table message.
  static constexpr int TableLines = 8;

  explicit TCosaAdapter(TComponent* AOwner = nullptr);

  // The datagram handler of the COSA socket (the caller checks that COSA reception is on).
  void Receive(const char* buffer, int size);
  void Receive(std::string_view datagram) { Receive(datagram.data(), static_cast<int>(datagram.size())); }

  // Translates one telegram (the frame's content followed by ';') and carries it out: sends
  // the JSON message with a fresh id, or shows the running time.
  void HandleCosaUdpMessage(const std::string& telegram);

  // The translation alone, with the given message id. The telegram is UTF-8; texts in the
  // message are Windows-1252 text encoded by the JSON writer.
  TCosaTranslation Translate(std::string_view telegram, const std::string& id) const;

  const std::string& Accumulation() const { return accumulation_; }

  // The configured JSON id prefix (the configuration dialog's field), for the message ids.
  std::function<std::string()> GetPrefix;
  // Sends a JSON text on the JSON socket (flag 1: wrapped in the envelope).
  std::function<int(const std::string& text, std::uint8_t encrypt)> OnSendJson;
  // "WETB": shows the text on the running-time page of both displays.
  std::function<void(const std::string& text)> OnRunningTime;
  // Whether a file named in a telegram exists (8-bit name); the file system by default.
  std::function<bool(const std::string& name)> FileExists;
  // A line for the protocol window.
  std::function<void(const std::string& line)> OnLog;

private:
  void TakeByte(char byte);
  void HandlePending();
  void Log(const std::string& line);

  std::string accumulation_;
  std::deque<std::string> pending_;
  bool handling_ = false;
};
