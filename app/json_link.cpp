/*
 * Turns received datagrams into complete JSON messages and hands them to a key handler, and builds
 * and sends outgoing ones. Receive appends each datagram to a buffer and parses the whole; a
 * message can thus span several datagrams, and a timer drops one that is never finished. A
 * complete message is decrypted if it comes in a JSCrypt envelope, then checked by Accept, and
 * only then does ApplyJsonKeys call the handler. Buffer and timer belong together:
 * ClearAccumulation empties the one and stops the other.
 */
#include "app/json_link.h"

#include <exception>

#include "platform/kernel/application.h"
#include "platform/base/textconv.h"
#include "platform/kernel/timer.h"
#include "platform/base/sysutils.h"

// The default entry points do nothing: a key without a handler is left alone.
void TJsonKeyHandler::KeyTIMESTR(TQJSONbase&, TJsonMessage&) {}
void TJsonKeyHandler::KeyTL(TQJSONbase&, TJsonMessage&) {}
void TJsonKeyHandler::KeyFBALL(TQJSONbase&, TJsonMessage&) {}
void TJsonKeyHandler::KeyAFBALL(TQJSONbase&, TJsonMessage&) {}
void TJsonKeyHandler::KeyJPICT(TQJSONbase&, TJsonMessage&) {}
void TJsonKeyHandler::KeyVIDEO(TQJSONbase&, TJsonMessage&) {}
void TJsonKeyHandler::KeySCR(TQJSONbase&, TJsonMessage&) {}
void TJsonKeyHandler::KeyCLS(TQJSONbase&, TJsonMessage&) {}
void TJsonKeyHandler::KeyCLK(TQJSONbase&, TJsonMessage&) {}
void TJsonKeyHandler::KeyQPANEL(TQJSONbase&, TJsonMessage&) {}
void TJsonKeyHandler::KeyNEXTATHLETE(TQJSONbase&, TJsonMessage&) {}
void TJsonKeyHandler::KeyMEASURED(TQJSONbase&, TJsonMessage&) {}
void TJsonKeyHandler::PanelSwitch(TJsonMessage&) {}

// Keys are handled in the order of JsonKeyOrder, not in the order they appear in the message. This
// lets KeyQPANEL choose the panel before the athlete keys fill it. An exception from one key skips
// the remaining keys and PanelSwitch.
void ApplyJsonKeys(TQJSONobject& object, TJsonKeyHandler& handler) {
  using TEntry = void (TJsonKeyHandler::*)(TQJSONbase&, TJsonMessage&);
  // Entry i handles JsonKeyOrder[i], so both lists must change together. Too many entries do not
  // compile, but too few leave null member pointers at the end.
  static constexpr std::array<TEntry, JsonKeyOrder.size()> entries = {
      &TJsonKeyHandler::KeyTIMESTR, &TJsonKeyHandler::KeyTL,     &TJsonKeyHandler::KeyFBALL,
      &TJsonKeyHandler::KeyAFBALL,  &TJsonKeyHandler::KeyJPICT,  &TJsonKeyHandler::KeyVIDEO,
      &TJsonKeyHandler::KeySCR,     &TJsonKeyHandler::KeyCLS,    &TJsonKeyHandler::KeyCLK,
      &TJsonKeyHandler::KeyQPANEL,  &TJsonKeyHandler::KeyNEXTATHLETE, &TJsonKeyHandler::KeyMEASURED};
  TJsonMessage message(object);
  for (std::size_t i = 0; i < JsonKeyOrder.size(); ++i) {
    if (TQJSONbase* value = object.FieldByName(JsonKeyOrder[i])) (handler.*entries[i])(*value, message);
  }
  handler.PanelSwitch(message);
}

// Null, a value that is not an object, a missing member and a member that is not a string all give
// null, so callers need a single check.
TQJSONstring* GetJsonStringMember(TQJSONbase* value, std::string_view name) {
  auto* object = dynamic_cast<TQJSONobject*>(value);
  if (!object) return nullptr;
  return dynamic_cast<TQJSONstring*>(object->FieldByName(name));
}

// Strips bytes up to the blank at both ends and raises only the letters a to z, so " ab1\r\n"
// becomes "AB1". Accept compares this form with the upper-cased start of an id.
std::string NormalizeJsonPrefix(std::string_view prefix) {
  auto control = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  std::size_t first = 0, last = prefix.size();
  while (first < last && control(prefix[first])) ++first;
  while (last > first && control(prefix[last - 1])) --last;
  std::string result(prefix.substr(first, last - first));
  for (char& c : result)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return result;
}

namespace {

// Whether text that does not parse yet may still become an object: it begins (behind an
// optional byte-order mark and blanks) with '{' whose closing brace has not arrived. Anything
// else that fails to parse stays broken whatever follows.
bool MayBeIncomplete(std::string_view text) {
  std::size_t i = 0;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") i = 3;
  while (i < text.size() && static_cast<unsigned char>(text[i]) <= ' ') ++i;
  if (i >= text.size() || text[i] != '{') return false;
  int depth = 0;
  // Braces and brackets inside strings are text and must not change the depth.
  bool in_string = false;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (in_string) {
      if (c == '\\')
        ++i;  // the escaped byte never ends the string
      else if (c == '"')
        in_string = false;
      continue;
    }
    if (c == '"')
      in_string = true;
    else if (c == '{' || c == '[')
      ++depth;
    else if (c == '}' || c == ']') {
      // With {"a":[1,2 the depth is still 2 at the end, so more text may complete it; {"a":}
      // returns to 0, and no further text can repair it.
      if (--depth <= 0) return false;  // the value is closed, yet it did not parse
    }
  }
  return true;
}

}  // namespace

TJsonLink::TJsonLink(TComponent* AOwner) : TComponent(AOwner) {
  // The timer is owned by this component and is released with it, so the destructor has nothing to
  // delete.
  timer_ = new TTimer(this);
  timer_->SetEnabled(false);
  timer_->SetInterval(RxTimeoutMs);
  timer_->OnTimer = [this](TObject*) { TimerRxTimeoutTimer(); };
}

TJsonLink::~TJsonLink() = default;

void TJsonLink::Log(const std::string& line) {
  if (OnLog) OnLog(line);
}

void TJsonLink::ClearAccumulation() {
  accumulation_.clear();
  timer_->SetEnabled(false);
}

// Fires when no further datagram has arrived within RxTimeoutMs, so a lost part does not hold up
// the buffer for good.
void TJsonLink::TimerRxTimeoutTimer() {
  if (!accumulation_.empty()) Log("JSON: unvollst\xE4ndige Nachricht verworfen (" + std::to_string(accumulation_.size()) + " Byte)");
  ClearAccumulation();
}

TJsonRxResult TJsonLink::Receive(const char* buffer, int size) {
  const std::string prefix = NormalizeJsonPrefix(GetPrefix ? GetPrefix() : std::string());
  // A datagram of four bytes or fewer leaves both the buffer and the timer as they are.
  if (size <= 4 || !buffer) return TJsonRxResult::Ignored;
  // Switching off and on restarts the interval, so the timeout runs from the latest datagram and
  // not from the first part of the message.
  timer_->SetEnabled(false);
  timer_->SetEnabled(true);
  // Only the earlier text is dropped; the new datagram is still appended and may be a message of
  // its own.
  if (accumulation_.size() + static_cast<std::size_t>(size) > MaxAccumulation) {
    Log("JSON: Empfangspuffer \xFC" "bergelaufen, " + std::to_string(accumulation_.size()) + " Byte verworfen");
    accumulation_.clear();
  }
  // Taken before the append and after a possible overflow, so it says whether earlier text stands
  // in front of this datagram.
  const bool continued = !accumulation_.empty();
  const std::string_view datagram(buffer, static_cast<std::size_t>(size));
  accumulation_.append(datagram);

  std::unique_ptr<TQJSONbase> parsed = TQJSON::FromText(accumulation_);
  if (!parsed && continued) {
    // The earlier text does not go on with this datagram. A datagram that is a message of its
    // own, or the beginning of one, is not lost behind an unfinished or broken earlier one.
    parsed = TQJSON::FromText(datagram);
    // With {"a": pending, the datagram {"b":1} makes a joined text that still looks incomplete,
    // yet it parses by itself, so the 5 older bytes are dropped. If neither parses but the joined
    // text may still be completed, both parts are kept.
    if (parsed || !MayBeIncomplete(accumulation_)) {
      Log("JSON: unvollst\xE4ndige Nachricht verworfen (" + std::to_string(accumulation_.size() - datagram.size()) +
          " Byte)");
      accumulation_.assign(datagram);
    }
  }
  if (!parsed) {
    if (MayBeIncomplete(accumulation_)) return TJsonRxResult::Incomplete;
    ClearAccumulation();
    return TJsonRxResult::Discarded;
  }
  // A complete value: whatever becomes of it, the next datagram starts afresh.
  ClearAccumulation();
  // outer and message only borrow from the trees held by parsed and decrypted.
  auto* outer = dynamic_cast<TQJSONobject*>(parsed.get());
  if (!outer) {
    Log("JSON: Nachricht verworfen: kein Objekt (" + std::string(parsed->KindName()) + ")");
    return TJsonRxResult::Discarded;
  }

  // Declared outside the block below because message may point into it until the keys have been
  // applied.
  std::unique_ptr<TQJSONbase> decrypted;
  TQJSONobject* message = outer;
  if (TQJSONstring* envelope = GetJsonStringMember(outer, "JSCrypt")) {
    std::string letters = Utf16ToCp1252(envelope->Value());
    if (!letters.empty() && letters.size() <= MaxEnvelopeLetters) {
      std::string text = pc1_.DecryptFromLetters(TCrypterPC1::JsonKey, letters);
      // BuildDatagram puts a NUL behind the text before encrypting it; the parser gets only what
      // stands in front of it.
      if (std::size_t nul = text.find('\0'); nul != std::string::npos) text.resize(nul);
      if (text.empty()) return TJsonRxResult::Rejected;
      decrypted = TQJSON::FromText(text);
      if (!decrypted) return TJsonRxResult::Rejected;
      message = dynamic_cast<TQJSONobject*>(decrypted.get());
      if (!message) {
        Log("JSON: Nachricht verworfen: kein Objekt (" + std::string(decrypted->KindName()) + ")");
        return TJsonRxResult::Discarded;
      }
    }
  }

  if (!Accept(*message, prefix)) return TJsonRxResult::Rejected;
  if (!KeyHandler) return TJsonRxResult::Applied;
  try {
    // Keys handled before an exception keep their effect; only the rest of the message is dropped.
    ApplyJsonKeys(*message, *KeyHandler);
  } catch (const std::exception& e) {
    Log("JSON: Nachricht verworfen: " + TApplication::ExceptionMessage(e));
    return TJsonRxResult::Failed;
  }
  return TJsonRxResult::Applied;
}

// Requires a nonempty string JIDS. SDIJ may be absent, but when present it must be a string with
// the same text. For an id longer than eight characters, what precedes the last eight is the
// prefix: "ab112345678" yields "AB1".
bool TJsonLink::Accept(TQJSONobject& message, const std::string& prefix) {
  auto* jids = dynamic_cast<TQJSONstring*>(message.FieldByName("JIDS"));
  if (!jids) return false;
  std::string id = Utf16ToCp1252(jids->Value());
  if (id.empty()) return false;
  if (TQJSONbase* sdij = message.FieldByName("SDIJ")) {
    auto* repeat = dynamic_cast<TQJSONstring*>(sdij);
    if (!repeat || Utf16ToCp1252(repeat->Value()) != id) return false;
  }
  // Every message is checked against a configured prefix; ids of eight characters or fewer
  // carry none and pass.
  if (!prefix.empty() && id.size() > 8 && UpperCase(id.substr(0, id.size() - 8)) != prefix) return false;
  return true;
}

// Text behind a first NUL is cut off. Only the value 1 encrypts; any other sends the text as it
// is. The datagram ends with a NUL in both cases.
std::string TJsonLink::BuildDatagram(std::string_view text, std::uint8_t encrypt) {
  if (std::size_t nul = text.find('\0'); nul != std::string_view::npos) text = text.substr(0, nul);
  std::string datagram;
  if (encrypt == 1) {
    std::string plain(text);
    plain.push_back('\0');
    datagram = "{\"JSCrypt\":\"" + pc1_.EncryptToLetters(TCrypterPC1::JsonKey, plain) + "\"}";
  } else {
    datagram.assign(text);
  }
  datagram.push_back('\0');
  return datagram;
}

int TJsonLink::SendJSonMessage(std::string_view text, std::uint8_t encrypt) {
  std::string datagram = BuildDatagram(text, encrypt);
  // The size is checked on the finished datagram, since encryption, envelope and closing NUL add
  // to the text. Exactly DatagramSize bytes are still sent.
  if (datagram.size() > static_cast<std::size_t>(DatagramSize)) {
    if (OnError)
      OnError(0, "UDP SendData: Paket zu gro\xDF (" + std::to_string(datagram.size()) +
                     ", max.: " + std::to_string(DatagramSize) + " Byte).");
    return 0;
  }
  // 0 also comes back when no OnSend is set; otherwise the result is whatever OnSend returns.
  return OnSend ? OnSend(datagram) : 0;
}
