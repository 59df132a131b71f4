/*
 * Buffers both directions of a connection in two rings and translates between Telnet's wire form
 * and plain data. Received bytes pass through FilterReceived, a state machine that stores data for
 * Receive and hands option commands to NegotiateOption. Send encodes the caller's bytes into the
 * output ring, where negotiation answers are queued too, and Flush passes them to RawSend in
 * order. Parser and option states last between calls, so a sequence may be split across reads.
 * There is no locking here; callers must serialize access.
 */
#include "serial/winsock/ws_connection.h"

#include <algorithm>

using namespace telnet;

namespace {

// Room kept in the output buffer beyond the caller's size, for Telnet doubling and answers.
constexpr uint32_t kOutputReserve = 4096;
// Bytes of a sub-negotiation kept for its interpretation (option and sub-command).
constexpr size_t kSubnegotiationKept = 2;

}  // namespace

// The input ring has at least one byte, because its size is the divisor in the index arithmetic.
TWsConnection::TWsConnection(uint32_t inputSize, uint32_t outputSize)
    : input_(std::max<uint32_t>(inputSize, 1)), output_(outputSize + kOutputReserve) {}

TWsConnection::TOptionState TWsConnection::OptionState(uint8_t option) const {
  switch (option) {
    case OptBinary: return binary_;
    case OptEcho: return echo_;
    case OptSuppressGoAhead: return suppressGoAhead_;
    // Untracked options read as off, and SetOptionState ignores them.
    default: return osOff;
  }
}

void TWsConnection::SetOptionState(uint8_t option, TOptionState state) {
  switch (option) {
    case OptBinary: binary_ = state; break;
    case OptEcho: echo_ = state; break;
    case OptSuppressGoAhead: suppressGoAhead_ = state; break;
    default: break;
  }
}

void TWsConnection::Log(uint16_t subType, uint32_t value, const std::string& data) {
  if (OnLog) OnLog(subType, value, data);
}

// ---------------------------------------------------------------------------------------------
// Input

void TWsConnection::PutInput(uint8_t b) {
  if (inputCount_ == input_.size()) return;  // the reader asked for no more than fits
  input_[(inputRead_ + inputCount_) % input_.size()] = b;
  ++inputCount_;
}

void TWsConnection::FilterReceived(const uint8_t* data, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    const uint8_t b = data[i];
    if (!Telnet) {
      PutInput(b);
      continue;
    }
    // The state outlives the call: if one read ends with IAC and the next begins with IAC, a
    // single 255 is stored.
    switch (parse_) {
      case psData:
        if (b == IAC) {
          parse_ = psIac;
        } else if (b == 0 && lastWasCr_ && !BinaryMode()) {
          lastWasCr_ = false;  // CR NUL stands for CR alone
        } else {
          PutInput(b);
          lastWasCr_ = b == '\r';
        }
        break;
      case psIac:
        // Any IAC sequence after a CR ends the CR NUL pairing, so a NUL that follows it is kept as
        // data.
        lastWasCr_ = false;
        if (b == IAC) {
          PutInput(IAC);
          parse_ = psData;
        } else if (b == WILL || b == WONT || b == DO || b == DONT) {
          command_ = b;
          parse_ = psOption;
        } else if (b == SB) {
          sub_.clear();
          subLength_ = 0;
          parse_ = psSub;
        } else {
          Log(lsCommand, b);
          parse_ = psData;
        }
        break;
      case psOption:
        // Back to data before negotiating, since the option byte completes the command.
        parse_ = psData;
        NegotiateOption(command_, b);
        break;
      case psSub:
      case psSubIac:
        if (parse_ == psSubIac) {
          if (b == SE) {
            parse_ = psData;
            EndSubnegotiation();
            break;
          }
          parse_ = psSub;
          // A doubled IAC stands for one content byte 255 and falls through to be counted below.
          if (b != IAC) break;  // a stray command inside the sub-negotiation is skipped
        } else if (b == IAC) {
          parse_ = psSubIac;
          break;
        }
        if (sub_.size() < kSubnegotiationKept) sub_.push_back(static_cast<char>(b));
        // Counts all content bytes although only two are stored. The 513th abandons the
        // sub-negotiation, so a lost IAC SE cannot swallow the stream for ever.
        if (++subLength_ > kMaxSubnegotiation) {
          sub_.clear();
          parse_ = psData;  // never ended: give up on it
        }
        break;
    }
  }
}

void TWsConnection::EndSubnegotiation() {
  // Only a request to send the terminal type is acted on; other sub-negotiations are dropped.
  if (sub_.size() >= 2 && static_cast<uint8_t>(sub_[0]) == OptTerminalType &&
      static_cast<uint8_t>(sub_[1]) == TermTypeSend)
    SendTerminalType();
  sub_.clear();
}

int TWsConnection::Receive(uint8_t* buffer, uint32_t size) {
  const uint32_t n = std::min(size, inputCount_);
  for (uint32_t i = 0; i < n; ++i) {
    buffer[i] = input_[inputRead_];
    inputRead_ = (inputRead_ + 1) % input_.size();
  }
  inputCount_ -= n;
  return static_cast<int>(n);
}

// Parser state is left alone, so a Telnet command cut by the purge is still recognized when its
// remaining bytes arrive.
void TWsConnection::PurgeInput() {
  inputRead_ = 0;
  inputCount_ = 0;
}

// ---------------------------------------------------------------------------------------------
// Negotiation

void TWsConnection::Answer(uint8_t command, uint8_t option) {
  const uint8_t bytes[3] = {IAC, command, option};
  // If the three bytes do not fit, nothing is queued or logged.
  if (!QueueRaw(bytes, 3)) return;
  // The log sub-types run in the same order as the commands: DO is 253, so 20 + (253 - 251) gives
  // 22, lsSentDo.
  Log(static_cast<uint16_t>(lsSentWill + (command - WILL)), option);
  Flush();
}

void TWsConnection::NegotiateOption(uint8_t command, uint8_t option) {
  Log(static_cast<uint16_t>(lsRecvWill + (command - WILL)), option);
  const bool tracked = option == OptBinary || option == OptEcho || option == OptSuppressGoAhead;
  const TOptionState state = OptionState(option);
  // A command that confirms the state already held is not answered, so that two ends never
  // answer each other's answers for ever. Options this side does not track are off.
  switch (command) {
    case WILL:
      if (!tracked) {
        Answer(DONT, option);
      } else if (state == osRequested) {
        SetOptionState(option, osAgreed);
      } else if (state == osOff) {
        Answer(DO, option);
        SetOptionState(option, osAgreed);
      }
      break;
    case WONT:
      if (tracked) {
        // Only the loss of an agreed option is acknowledged; a refused request just goes back to
        // off.
        if (state == osAgreed) Answer(DONT, option);
        SetOptionState(option, osOff);
      }
      break;
    case DO:
      // Agreeing here sends no name yet; that waits for the peer's sub-negotiation.
      if (option == OptTerminalType) {
        Answer(WILL, option);
      } else if (option == OptBinary) {
        if (state == osOff) Answer(WILL, option);
        SetOptionState(option, osAgreed);
      } else if (option == OptSuppressGoAhead) {
        // Granted only when this side had requested it; otherwise an option that is off is
        // refused.
        if (state == osRequested)
          SetOptionState(option, osAgreed);
        else if (state == osOff)
          Answer(WONT, option);
      } else {
        Answer(WONT, option);  // this side never echoes
      }
      break;
    case DONT:
      if (option == OptBinary || option == OptSuppressGoAhead) {
        if (state == osAgreed) Answer(WONT, option);
        SetOptionState(option, osOff);
      }
      break;
    default: break;
  }
}

void TWsConnection::SendTerminalType() {
  // For "vt100" this makes 11 bytes: IAC SB 24 0, the five characters, IAC SE. The name is not
  // IAC-escaped, so it must not contain byte 255.
  std::string bytes = {static_cast<char>(IAC), static_cast<char>(SB), static_cast<char>(OptTerminalType),
                       static_cast<char>(TermTypeIs)};
  bytes += TerminalType;
  bytes += static_cast<char>(IAC);
  bytes += static_cast<char>(SE);
  if (!QueueRaw(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())) return;
  Log(lsSentTerm, OptTerminalType, TerminalType);
  Flush();
}

// ---------------------------------------------------------------------------------------------
// Output

bool TWsConnection::QueueRaw(const uint8_t* data, size_t length) {
  // outputCount_ never exceeds the ring's size, so the subtraction cannot wrap.
  if (output_.size() - outputCount_ < length) return false;
  for (size_t i = 0; i < length; ++i) output_[(outputSend_ + outputCount_ + i) % output_.size()] = data[i];
  outputCount_ += static_cast<uint32_t>(length);
  return true;
}

int TWsConnection::Send(const uint8_t* data, uint32_t length) {
  uint32_t taken = 0;
  for (; taken < length; ++taken) {
    const uint8_t b = data[taken];
    uint8_t encoded[2] = {b, 0};
    size_t n = 1;
    if (Telnet && b == IAC) {
      encoded[1] = IAC;
      n = 2;
    } else if (Telnet && b == '\r' && !BinaryMode() && (taken + 1 == length || data[taken + 1] != '\n')) {
      n = 2;  // CR NUL
    }
    // Full: the rest of the caller's bytes is not taken.
    if (outputCount_ + n > output_.size()) break;
    QueueRaw(encoded, n);
  }
  // The result is ignored because the count means bytes queued, not sent; what the socket leaves
  // goes out with a later Flush.
  Flush();
  return static_cast<int>(taken);
}

int TWsConnection::Flush() {
  if (!RawSend) return 0;
  int sent = 0;
  while (outputCount_ > 0) {
    // RawSend needs one unbroken run, so pending data that wraps takes two calls: in a ring of
    // 5096 with outputSend_ at 5090 and 10 bytes pending, 6 go first and then 4 from the start.
    const uint32_t contiguous = std::min<uint32_t>(outputCount_, static_cast<uint32_t>(output_.size()) - outputSend_);
    const int r = RawSend(output_.data() + outputSend_, static_cast<int>(contiguous));
    // Bytes not yet sent stay queued after a failure.
    if (r < 0) return -1;
    if (r == 0) break;
    outputSend_ = (outputSend_ + static_cast<uint32_t>(r)) % output_.size();
    outputCount_ -= static_cast<uint32_t>(r);
    sent += r;
    // A short count means the socket is full for now, so no further call is made.
    if (static_cast<uint32_t>(r) < contiguous) break;
  }
  return sent;
}

// Negotiation answers still waiting in the ring are discarded along with the data.
void TWsConnection::PurgeOutput() {
  outputSend_ = 0;
  outputCount_ = 0;
}
