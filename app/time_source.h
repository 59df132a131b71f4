// The frames of a serial running-time device, assembled byte by byte into time values.
//
// Omega UNT: SOH starts a frame, EOT ends it; the value is the text after the last STX (a
// frame holding a form feed gives an empty value).
// Timetronics: the letter D starts a frame, CR ends it; the first six characters d1..d6
// become "d1d2:d3d4,d5d6" (a separator next to a missing digit becomes a blank).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The running-time protocols (item indices of the protocol choice).
enum TTimeProtocol : int { tpNone = 0, tpOmegaUnt = 1, tpTimetronics = 2 };

class TTimeFrameAssembler {
public:
  // The frame being assembled never grows beyond this; further bytes are dropped until the
  // frame ends or starts again.
  static constexpr size_t MaxLength = 50;

  void Clear() { buffer_.clear(); }
  const std::string& Buffer() const { return buffer_; }

  // Takes one received byte under the protocol. True when the byte completed a frame; its
  // value is then in value and the buffer is empty again. Bytes of no protocol (tpNone or
  // an unknown index) and control bytes the protocol does not know are dropped.
  bool Take(int protocol, uint8_t byte, std::string& value);

private:
  bool TakeOmega(uint8_t byte, std::string& value);
  bool TakeTimetronics(uint8_t byte, std::string& value);
  void Append(uint8_t byte);

  std::string buffer_;
};

// Whether a time value may be shown in the popup mode (0 off, 1 on, 2 automatic): always in
// mode 1; in mode 2 only a value that is not empty and holds neither " 0,0 " nor " 0.0 "
// (a clock standing at zero); never otherwise.
bool RunningTimeMayShow(int popupMode, const std::string& value);
