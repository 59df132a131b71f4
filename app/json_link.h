// TJsonLink: the data module's JSON remote-control input and the sending of the program's own
// JSON messages.
//
// Reception: datagrams of the JSON socket are collected into an accumulation text and parsed
// with the JSON library. A "JSCrypt" envelope is unwrapped with PC1 under the fixed key. A
// message is accepted by its ids: a non-empty "JIDS"; an "SDIJ", when present, must repeat it;
// when a sender prefix is configured, an id longer than eight characters must begin with it
// (the id less its last eight characters, upper-cased, equals the prefix). An accepted message
// is applied key by key in the fixed order of JsonKeyOrder through a TJsonKeyHandler.
//
// The accumulation holds at most one message: it is emptied after every text that parses
// (applied, rejected or not an object), after text that can never become a message, when it
// would grow past MaxAccumulation, and when the receive time-out passes without the message
// being completed. Only the beginning of an object whose end has not arrived yet is kept, so a
// message may still span several datagrams.
//
// A message that breaks while being applied (a value of the wrong kind, an error of a key) is
// dropped with a line in the protocol log; the keys applied before stay applied.
//
// Sending: a text goes out plain or wrapped in the envelope, always followed by one NUL byte, in
// one datagram of at most 8192 bytes.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "app/components/crypter_pc1.h"
#include "app/json/qjson.h"
#include "platform/base/component.h"

class TTimer;

// What lives during the handling of one accepted message.
struct TJsonMessage {
  explicit TJsonMessage(TQJSONobject& object) : Object(object) {}
  TQJSONobject& Object;
  // The athlete panel that "QPANEL" chose (1..5); 0 while none is chosen.
  int Panel = 0;
};

// The entry points of the keys. Each is called with the key's value only when the message
// carries the key (the first member of that name); PanelSwitch runs after "MEASURED" for every
// accepted message. An exception ends the handling of the message: the keys after it are not
// applied.
class TJsonKeyHandler {
public:
  virtual ~TJsonKeyHandler() = default;

  virtual void KeyTIMESTR(TQJSONbase& value, TJsonMessage& message);
  virtual void KeyTL(TQJSONbase& value, TJsonMessage& message);
  virtual void KeyFBALL(TQJSONbase& value, TJsonMessage& message);
  virtual void KeyAFBALL(TQJSONbase& value, TJsonMessage& message);
  virtual void KeyJPICT(TQJSONbase& value, TJsonMessage& message);
  virtual void KeyVIDEO(TQJSONbase& value, TJsonMessage& message);
  virtual void KeySCR(TQJSONbase& value, TJsonMessage& message);
  virtual void KeyCLS(TQJSONbase& value, TJsonMessage& message);
  virtual void KeyCLK(TQJSONbase& value, TJsonMessage& message);
  virtual void KeyQPANEL(TQJSONbase& value, TJsonMessage& message);
  virtual void KeyNEXTATHLETE(TQJSONbase& value, TJsonMessage& message);
  virtual void KeyMEASURED(TQJSONbase& value, TJsonMessage& message);
  virtual void PanelSwitch(TJsonMessage& message);
};

// The order in which the keys of a message are applied, whatever their order in the message.
inline constexpr std::array<std::string_view, 12> JsonKeyOrder = {
    "TIMESTR", "TL", "FBALL", "AFBALL", "JPICT", "VIDEO", "SCR", "CLS", "CLK", "QPANEL", "NEXTATHLETE", "MEASURED"};

// Applies the keys of the message in the fixed order, then the panel switch. Exceptions of the
// handler go to the caller.
void ApplyJsonKeys(TQJSONobject& message, TJsonKeyHandler& handler);

// The string member of that name of an object (the first member of the name), or nullptr when
// the value is no object, the member is missing or holds another kind. Never raises.
TQJSONstring* GetJsonStringMember(TQJSONbase* value, std::string_view name);

// The configured sender prefix as the link compares it: blanks and control characters removed
// at both ends, the letters a-z upper-cased.
std::string NormalizeJsonPrefix(std::string_view prefix);

// What became of one received datagram.
enum class TJsonRxResult {
  Ignored,     // 4 bytes or fewer
  Incomplete,  // the beginning of a message: kept for the next datagram
  Discarded,   // text that can never become a message, or a first value that is no object
  Rejected,    // a message refused by its ids
  Applied,     // accepted and applied
  Failed,      // accepted, but applying it raised an error (logged)
};

class TJsonLink : public TComponent {
public:
  static constexpr int DatagramSize = 8192;
  // The most the accumulation may hold; an envelope of 20000 letters fits with room to spare.
  static constexpr std::size_t MaxAccumulation = 65536;
  static constexpr std::size_t MaxEnvelopeLetters = 20000;
  static constexpr std::uint32_t RxTimeoutMs = 150;

  explicit TJsonLink(TComponent* AOwner = nullptr);
  ~TJsonLink() override;

  // The datagram handler of the JSON socket.
  TJsonRxResult Receive(const char* buffer, int size);
  TJsonRxResult Receive(std::string_view datagram) {
    return Receive(datagram.data(), static_cast<int>(datagram.size()));
  }

  // Sends the text (cut at a NUL byte it may hold) followed by one NUL byte; encrypt 1 wraps
  // it in the envelope first. The number of bytes sent, 0 when refused or failed. A datagram
  // longer than 8192 bytes is refused and reported through OnError.
  int SendJSonMessage(std::string_view text, std::uint8_t encrypt);

  // The datagram SendJSonMessage sends for the text.
  std::string BuildDatagram(std::string_view text, std::uint8_t encrypt);

  const std::string& Accumulation() const { return accumulation_; }
  TTimer* TimerRxTimeout() const { return timer_; }
  // The receive time-out's action: a message that was begun but not completed within the
  // time-out is dropped.
  void TimerRxTimeoutTimer();

  // The configured sender prefix, read for every datagram (the configuration dialog's field).
  std::function<std::string()> GetPrefix;
  // Applies accepted messages; without one they are accepted and nothing changes.
  TJsonKeyHandler* KeyHandler = nullptr;
  // A line for the protocol window.
  std::function<void(const std::string& line)> OnLog;
  // Sends one datagram on the JSON socket; the number of bytes sent.
  std::function<int(std::string_view datagram)> OnSend;
  // A sending failure found by the link itself.
  std::function<void(int error_no, const std::string& message)> OnError;

private:
  bool Accept(TQJSONobject& message, const std::string& prefix);
  void ClearAccumulation();
  void Log(const std::string& line);

  std::string accumulation_;
  TTimer* timer_ = nullptr;
  TCrypterPC1 pc1_;
};
