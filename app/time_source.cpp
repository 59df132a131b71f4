/*
 * Builds time values from a serial clock's bytes and decides whether a value may pop up. Take
 * hands each byte to its protocol's routine, which gathers text through Append and delivers it at
 * the end byte. Both protocols share one buffer that survives between calls, so a partial frame
 * left by one would run into the other unless Clear is called.
 */
#include "app/time_source.h"

namespace {
constexpr uint8_t SOH = 0x01, STX = 0x02, EOT = 0x04, BS = 0x08, FF = 0x0C, CR = 0x0D, DC4 = 0x14;
constexpr uint8_t kTimetronicsStart = 0x44;  // 'D'

// The control bytes both protocols keep in the frame; every byte from the blank up is kept
// too.
bool KeptControl(uint8_t byte) { return byte == STX || byte == BS || byte == FF || byte == DC4; }
}  // namespace

void TTimeFrameAssembler::Append(uint8_t byte) {
  if (buffer_.size() < MaxLength) buffer_.push_back(static_cast<char>(byte));
}

bool TTimeFrameAssembler::Take(int protocol, uint8_t byte, std::string& value) {
  switch (protocol) {
    case tpOmegaUnt: return TakeOmega(byte, value);
    case tpTimetronics: return TakeTimetronics(byte, value);
    default: return false;
  }
}

bool TTimeFrameAssembler::TakeOmega(uint8_t byte, std::string& value) {
  if (byte == SOH) {
    buffer_.clear();
  } else if (byte == EOT) {
    if (buffer_.find(static_cast<char>(FF)) != std::string::npos) {
      buffer_.clear();
    } else {
      // The last STX counts: "1", STX, "2", STX, "34" gives "34"; without an STX the whole buffer
      // is the value.
      const size_t stx = buffer_.rfind(static_cast<char>(STX));
      if (stx != std::string::npos) buffer_.erase(0, stx + 1);
    }
    value = buffer_;
    buffer_.clear();
    return true;
  } else if (byte >= 0x20 || KeptControl(byte)) {
    Append(byte);
  }
  return false;
}

bool TTimeFrameAssembler::TakeTimetronics(uint8_t byte, std::string& value) {
  if (byte == CR) {
    // Padding to six makes every index below valid: "1234" gives "12:34" and three blanks,
    // "123456" gives "12:34,56".
    const std::string d = (buffer_ + std::string(6, ' ')).substr(0, 6);
    const char minutesSeparator = d[1] == ' ' ? ' ' : ':';
    const char fractionSeparator = d[4] == ' ' ? ' ' : ',';
    value = d.substr(0, 2) + minutesSeparator + d.substr(2, 2) + fractionSeparator + d.substr(4, 2);
    buffer_.clear();
    return true;
  }
  // Tested before the printable range, which would otherwise store the D as text.
  if (byte == kTimetronicsStart) {
    buffer_.clear();
  } else if (byte >= 0x20 || KeptControl(byte) || byte == SOH || byte == EOT) {
    Append(byte);
  }
  return false;
}

bool RunningTimeMayShow(int popupMode, const std::string& value) {
  if (popupMode == 1) return true;
  if (popupMode != 2) return false;
  // The leading blank in the pattern lets " 10,0 " through.
  return !value.empty() && value.find(" 0,0 ") == std::string::npos && value.find(" 0.0 ") == std::string::npos;
}
