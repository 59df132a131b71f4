// Line control of the dispatcher: line settings with the wait for pending output, the DTR and
// RTS lines, hardware and software flow control, and the line-error and modem-status
// bookkeeping behind the status triggers.
#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/os/system_errors.h"
#include "serial/dispatcher.h"
#include "serial/errors.h"

namespace {

// Pairs a coded baud value with the rate in bits per second that it stands for.
struct LegacyBaud {
  uint32_t code;
  uint32_t rate;
};

constexpr LegacyBaud kLegacyBauds[] = {
    {0xFF10, 110},   {0xFF11, 300},   {0xFF12, 600},    {0xFF13, 1200},   {0xFF14, 2400},
    {0xFF15, 4800},  {0xFF16, 9600},  {0xFF17, 14400},  {0xFF18, 19200},  {0xFF1B, 38400},
    {0xFF1F, 56000}, {0xFF23, 128000}, {0xFF27, 256000},
};

void SleepMs(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

}  // namespace

// Turns a coded rate into bits per second and hands back unchanged whatever it does not find:
// 0xFF16 gives 9600, 0xFEFF gives 115200, and 19200 or 0 come back as they are. SetLine stores the
// caller's value untranslated, so code that calculates with a stored rate must pass it through
// here first.
uint32_t TSerBaseDispatcher::TranslateBaud(uint32_t baud) {
  if (baud == 0xFEFF) return 115200;
  for (const LegacyBaud& b : kLegacyBauds)
    if (b.code == baud) return b.rate;
  return baud;
}

// ---------------------------------------------------------------------------------------------
// Line errors and modem status

int TSerBaseDispatcher::TakeLineError() {
  // The first test that hits decides the answer, so an overflow recorded together with a framing
  // error is reported as leBuffer, and the reset below drops the framing bit with it.
  TCriticalSectionGuard g(generalLock_);
  int code = leNoError;
  if (lastError_ == -1)
    code = leDevice;
  else if (lastError_ & CE_RXOVER)
    code = leBuffer;
  else if (lastError_ & CE_OVERRUN)
    code = leOverrun;
  else if (lastError_ & CE_RXPARITY)
    code = leParity;
  else if (lastError_ & CE_FRAME)
    code = leFraming;
  else if (lastError_ & CE_BREAK)
    code = leBreak;
  if (code != leNoError) {
    // -1 has every bit set, so masking it would leave the break bit and all higher bits behind; it
    // is reset to 0 instead.
    if (lastError_ == -1)
      lastError_ = 0;
    else
      lastError_ &= ~0x0F;  // the break bit stays until TakeBreakFlag
  }
  return code;
}

bool TSerBaseDispatcher::TakeBreakFlag() {
  TCriticalSectionGuard g(generalLock_);
  // -1 would read as a break that was never received, so it is left in place for TakeLineError to
  // report.
  if (lastError_ == -1) return false;
  const bool set = (lastError_ & CE_BREAK) != 0;
  lastError_ &= ~static_cast<int>(CE_BREAK);
  return set;
}

void TSerBaseDispatcher::RefreshLineError() {
  TCommQueueStatus status;
  const uint32_t errors = TakeDeviceErrors(status);
  TCriticalSectionGuard g(generalLock_);
  comStatus_ = status;
  // New bits join those not yet taken, so errors from several refreshes add up until TakeLineError
  // or TakeBreakFlag clears them.
  if (lastError_ != -1) lastError_ |= static_cast<int>(errors & 0x1F);
}

// The high four bits of the answer are line levels, the low four are changes. The mask acts on the
// stored copy only, after the answer is taken: with 0x12 stored and the lines at 0x30, mask 0xF0
// returns 0x32 and leaves 0x30, while mask 0xFF leaves 0x32.
uint8_t TSerBaseDispatcher::ReadModemLines(uint8_t mask) {
  const uint8_t lines = DeviceModemLines() & 0xF0;
  TCriticalSectionGuard g(generalLock_);
  modemStatus_ = static_cast<uint8_t>(lines | (modemStatus_ & 0x0F));
  // A noted ring is handed over once, as the msTERI change bit, and then forgotten.
  if (ringFlag_) {
    modemStatus_ |= msTERI;
    ringFlag_ = false;
  }
  const uint8_t answer = modemStatus_;
  modemStatus_ &= mask;
  return answer;
}

uint8_t TSerBaseDispatcher::TakeModemStatus() { return ReadModemLines(0xF0); }

void TSerBaseDispatcher::RefreshModemStatus() {
  uint8_t old;
  {
    TCriticalSectionGuard g(generalLock_);
    old = modemStatus_;
  }
  ReadModemLines(0xFF);
  TCriticalSectionGuard g(generalLock_);
  // Each level that differs from the earlier one sets its change bit four places lower: 0x10
  // before and 0x30 now differ in 0x20, which sets 0x02. Earlier change bits stay until
  // TakeModemStatus clears them.
  modemStatus_ |= static_cast<uint8_t>(((modemStatus_ ^ old) & 0xF0) >> 4);
}

uint8_t TSerBaseDispatcher::ModemStatus() {
  TCriticalSectionGuard g(generalLock_);
  return modemStatus_;
}

// ---------------------------------------------------------------------------------------------
// Line settings

int TSerBaseDispatcher::SetLine(uint32_t baud, int parity, int stopBits, int dataBits) {
  {
    TCriticalSectionGuard g(generalLock_);
    if (ReadControlBlock(dcb_) != 0) return -GetLastSystemError();
    // The first pass edits a copy only to learn whether anything would change; if nothing does,
    // the call returns without waiting for output.
    TDeviceControlBlock wanted = dcb_;
    wanted.Binary = true;
    wanted.ParityCheck = false;
    wanted.DsrSensitivity = false;
    wanted.TXContinueOnXoff = true;
    wanted.NullStrip = false;
    // Baud 0, parity 5, 9 data bits and 3 stop bits each mean "keep the present setting". Other
    // stop bit counts are forced into range, so 0 becomes 1.
    if (stopBits != 3) stopBits = std::clamp(stopBits, 1, 2);
    if (baud != 0) wanted.BaudRate = baud;
    if (parity != 5) wanted.Parity = static_cast<uint8_t>(parity);
    if (dataBits != 9) wanted.ByteSize = static_cast<uint8_t>(dataBits);
    if (stopBits == 1) wanted.StopBits = dcb::OneStopBit;
    if (stopBits == 2) wanted.StopBits = dcb::TwoStopBits;
    // Five data bits cannot have two stop bits: the line gets one and a half.
    if (wanted.ByteSize == 5 && wanted.StopBits == dcb::TwoStopBits) wanted.StopBits = dcb::One5StopBits;
    if (wanted == dcb_) return 0;
  }
  // generalLock_ is free during this wait, which can last for seconds; holding it would stall
  // every other method that needs it.
  WaitForOutputDrain();
  TCriticalSectionGuard g(generalLock_);
  // Another thread may have changed the settings during the wait, so the block is read again and
  // the edits repeated on it, rather than writing back the earlier copy.
  if (ReadControlBlock(dcb_) != 0) return -GetLastSystemError();
  dcb_.Binary = true;
  dcb_.ParityCheck = false;
  dcb_.DsrSensitivity = false;
  dcb_.TXContinueOnXoff = true;
  dcb_.NullStrip = false;
  if (baud != 0) dcb_.BaudRate = baud;
  if (parity != 5) dcb_.Parity = static_cast<uint8_t>(parity);
  if (dataBits != 9) dcb_.ByteSize = static_cast<uint8_t>(dataBits);
  if (stopBits == 1) dcb_.StopBits = dcb::OneStopBit;
  if (stopBits == 2) dcb_.StopBits = dcb::TwoStopBits;
  if (dcb_.ByteSize == 5 && dcb_.StopBits == dcb::TwoStopBits) dcb_.StopBits = dcb::One5StopBits;
  return ApplyComState(dcb_);
}

// Gives the time of about 18 characters. At 9600 baud with 8 data bits, no parity and one stop
// bit, a bit takes 10000000 / 9600 = 1041 units, and 1041 * 10 * 18 = 187380 rounds up to 19 ms.
uint32_t TSerBaseDispatcher::DrainPauseMs() {
  TDeviceControlBlock block;
  uint32_t baud;
  {
    TCriticalSectionGuard g(generalLock_);
    if (ReadControlBlock(block) != 0) block = dcb_;
    // The rate the device runs at: the last one set is stale when the open found the line
    // already set as asked.
    baud = TranslateBaud(block.BaudRate != 0 ? block.BaudRate : lastBaud_);
  }
  // Without a known rate the division below would be by zero.
  if (baud == 0) baud = 115200;
  // Data bits, a start bit, the parity bit if there is one, and a stop bit; one and a half or two
  // stop bits count as one bit more.
  uint32_t bits = block.ByteSize + 1 + (block.Parity != dcb::NoParity ? 1 : 0) + 1;
  if (block.StopBits != dcb::OneStopBit) ++bits;
  uint64_t t = static_cast<uint64_t>(10000000 / baud) * bits * 18;  // tenths of a microsecond
  // Pauses below 1 ms are doubled before rounding: 256000 baud with 10 bits gives 39 * 10 * 18 =
  // 7020, doubled to 14040, so 2 ms.
  if (t < 10000) t *= 2;
  return static_cast<uint32_t>((t + 9999) / 10000);
}

// Both loops draw on the same step count, so a ring that never empties leaves no steps for the
// driver's queue. Running out of steps is not reported, and the caller carries on.
void TSerBaseDispatcher::WaitForOutputDrain() {
  // The output ring first, then what the driver still holds; 5000 steps of 2 ms at most in all.
  int steps = 5000;
  auto ringUsed = [this] {
    TCriticalSectionGuard o(outputLock_);
    return oBuffer_ ? OutputUsed() : 0u;
  };
  while (steps > 0 && ringUsed() > 0) {
    SleepMs(2);
    --steps;
  }
  while (steps > 0 && DeviceOutputQueued() > 0) {
    SleepMs(2);
    --steps;
  }
  // An empty queue does not prove that the last bits have left the line, hence the extra pause.
  SleepMs(DrainPauseMs());
}

// The flow and line setters all finish here, most of them with generalLock_ already held, so the
// lock must allow the same thread to enter again.
int TSerBaseDispatcher::ApplyComState(TDeviceControlBlock& block) {
  TCriticalSectionGuard g(generalLock_);
  // A line without automatic control is written with its remembered level, so that applying other
  // settings does not switch it.
  if (!dtrAuto_) block.DtrControl = dtrState_ ? dcb::DtrControlEnable : dcb::DtrControlDisable;
  if (!rtsAuto_) block.RtsControl = rtsState_ ? dcb::RtsControlEnable : dcb::RtsControlDisable;
  const int result = WriteControlBlock(block);
  lastBaud_ = block.BaudRate;
  dcb_ = block;
  SetDtrLine(dtrState_);
  if (!rs485Mode_) SetRtsLine(rtsState_);
  return result;
}

void TSerBaseDispatcher::ReadLineSettings(uint32_t& baud, int& parity, int& dataBits, int& stopBits) {
  TCriticalSectionGuard g(generalLock_);
  TDeviceControlBlock block;
  if (ReadControlBlock(block) != 0) block = dcb_;
  baud = TranslateBaud(block.BaudRate);
  parity = block.Parity;
  dataBits = block.ByteSize;
  // One and a half stop bits are reported as 2; given back to SetLine with five data bits, that 2
  // becomes one and a half again.
  stopBits = block.StopBits == dcb::OneStopBit ? 1 : 2;
}

int TSerBaseDispatcher::SetDtrLine(bool on) {
  TCriticalSectionGuard g(generalLock_);
  // Under handshake control the line is not set by hand: the request is dropped, dtrState_ keeps
  // its value and the answer is 1.
  if (dtrAuto_) return 1;
  const int r = LineFunction(on ? SETDTR : CLRDTR);
  dtrState_ = on;
  return r < 0 ? ecBadArgument : r;
}

int TSerBaseDispatcher::SetRtsLine(bool on) {
  TCriticalSectionGuard g(generalLock_);
  if (rtsAuto_) return 1;
  const int r = LineFunction(on ? SETRTS : CLRRTS);
  rtsState_ = on;
  return r < 0 ? ecBadArgument : r;
}

// ---------------------------------------------------------------------------------------------
// Flow control

int TSerBaseDispatcher::ApplyHardwareFlow(uint32_t fullLevel, uint32_t resumeLevel, uint16_t options) {
  TCriticalSectionGuard g(generalLock_);
  // The levels must satisfy resume <= full <= queue size; this also keeps the subtraction for
  // XoffLim from wrapping below zero.
  if (resumeLevel > fullLevel || fullLevel > inQueueSize_) return ecBadArgument;
  TDeviceControlBlock block;
  if (ReadControlBlock(block) != 0) return -GetLastSystemError();
  block.OutxCtsFlow = false;
  block.OutxDsrFlow = false;
  block.DtrControl = dcb::DtrControlDisable;
  block.RtsControl = dcb::RtsControlDisable;
  // The flags change only after the block was read successfully, and before ApplyComState, which
  // uses them to decide whether to overwrite the DTR and RTS modes chosen here.
  dtrAuto_ = false;
  rtsAuto_ = false;
  if (options & hfUseDTR) {
    block.DtrControl = dcb::DtrControlHandshake;
    dtrAuto_ = true;
  } else if (dtrState_) {
    block.DtrControl = dcb::DtrControlEnable;
  }
  if (options & hfUseRTS) {
    block.RtsControl = dcb::RtsControlHandshake;
    rtsAuto_ = true;
  } else if (rtsState_) {
    block.RtsControl = dcb::RtsControlEnable;
  }
  // In RS-485 mode toggling replaces whichever RTS mode was chosen above.
  if (rs485Mode_) {
    block.RtsControl = dcb::RtsControlToggle;
    rtsAuto_ = true;
  }
  // XoffLim counts free space, not filled space: a queue of 4096 with a full level of 3072 gives
  // 1024.
  block.XoffLim = static_cast<uint16_t>(inQueueSize_ - fullLevel);
  block.XonLim = static_cast<uint16_t>(resumeLevel);
  if (options & hfRequireDSR) block.OutxDsrFlow = true;
  if (options & hfRequireCTS) block.OutxCtsFlow = true;
  return ApplyComState(block);
}

int TSerBaseDispatcher::ApplySoftwareFlow(uint32_t fullLevel, uint32_t resumeLevel, uint16_t directions) {
  TCriticalSectionGuard g(generalLock_);
  if (resumeLevel > fullLevel || fullLevel > inQueueSize_) return ecBadArgument;
  TDeviceControlBlock block;
  if (ReadControlBlock(block) != 0) return -GetLastSystemError();
  // A direction that is not named keeps its present setting; DisableSoftwareFlow turns both off.
  // The limits are the same two fields that ApplyHardwareFlow writes, so the later call decides
  // them.
  if (directions & sfReceiveFlow) {
    block.InX = true;
    block.XoffLim = static_cast<uint16_t>(inQueueSize_ - fullLevel);
    block.XonLim = static_cast<uint16_t>(resumeLevel);
    // 17 and 19 are the ASCII XON and XOFF characters. They replace any set through
    // ApplyFlowChars, so special characters have to be applied after this call.
    block.XonChar = 17;
    block.XoffChar = 19;
  }
  if (directions & sfTransmitFlow) {
    block.OutX = true;
    block.XonChar = 17;
    block.XoffChar = 19;
  }
  return ApplyComState(block);
}

int TSerBaseDispatcher::DisableSoftwareFlow() {
  TCriticalSectionGuard g(generalLock_);
  TDeviceControlBlock block;
  if (ReadControlBlock(block) != 0) return -GetLastSystemError();
  block.InX = false;
  block.OutX = false;
  return ApplyComState(block);
}

int TSerBaseDispatcher::ApplyFlowChars(char xon, char xoff) {
  TCriticalSectionGuard g(generalLock_);
  TDeviceControlBlock block;
  if (ReadControlBlock(block) != 0) return -GetLastSystemError();
  block.XonChar = xon;
  block.XoffChar = xoff;
  return ApplyComState(block);
}

void TSerBaseDispatcher::ReadFlowOptions(uint16_t& hardware, uint16_t& software, char& xon, char& xoff) {
  TCriticalSectionGuard g(generalLock_);
  TDeviceControlBlock block;
  if (ReadControlBlock(block) != 0) block = dcb_;
  hardware = 0;
  if (block.DtrControl == dcb::DtrControlHandshake) hardware |= hfUseDTR;
  // RTS toggling, as used for RS-485, is not a handshake and is not reported as hfUseRTS.
  if (block.RtsControl == dcb::RtsControlHandshake) hardware |= hfUseRTS;
  if (block.OutxDsrFlow) hardware |= hfRequireDSR;
  if (block.OutxCtsFlow) hardware |= hfRequireCTS;
  software = 0;
  if (block.OutX) software |= sfTransmitFlow;
  if (block.InX) software |= sfReceiveFlow;
  xon = block.XonChar;
  xoff = block.XoffChar;
}
