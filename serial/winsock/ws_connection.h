// One connection of the TCP device layer: the circular input buffer that received bytes wait
// in until the dispatcher takes them, the circular output buffer that the dispatcher's block
// output is queued in, and the Telnet option handling on both ways (option negotiation,
// terminal type, IAC doubling and the CR NUL rule of the network virtual terminal).
//
// The connection does no socket calls of its own: received bytes are handed to
// FilterReceived, and output leaves through the RawSend function its owner sets. Negotiation
// answers are queued in the output buffer ahead of later data, so none is lost when the
// socket would block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace telnet {
constexpr uint8_t IAC = 255, DONT = 254, DO = 253, WONT = 252, WILL = 251, SB = 250, SE = 240;
constexpr uint8_t OptBinary = 0, OptEcho = 1, OptSuppressGoAhead = 3, OptTerminalType = 24;
constexpr uint8_t TermTypeIs = 0, TermTypeSend = 1;
// A sub-negotiation longer than this is abandoned (its bytes are dropped) and the data that
// follows is taken as data again.
constexpr size_t kMaxSubnegotiation = 512;
}  // namespace telnet

// Dispatch-log sub-types of Telnet entries.
enum : uint16_t {
  lsSentWill = 20,
  lsSentWont = 21,
  lsSentDo = 22,
  lsSentDont = 23,
  lsRecvWill = 24,
  lsRecvWont = 25,
  lsRecvDo = 26,
  lsRecvDont = 27,
  lsCommand = 28,
  lsSentTerm = 29
};

class TWsConnection {
public:
  // Puts bytes on the wire: the count taken, 0 when the socket would block, -1 on failure.
  using TRawSend = std::function<int(const uint8_t* data, int length)>;
  // A Telnet entry for the dispatch log: sub-type, option or command, data bytes.
  using TLogEntry = std::function<void(uint16_t subType, uint32_t value, const std::string& data)>;

  enum TOptionState : uint8_t { osOff = 0, osRequested = 1, osAgreed = 2 };

  TWsConnection(uint32_t inputSize, uint32_t outputSize);

  int Socket = -1;
  int AcceptedSocket = -1;
  void* Dispatcher = nullptr;
  int State = 0;  // 0 idle, 1 connected
  bool ClientMode = false;
  bool Telnet = false;
  std::string TerminalType = "vt100";
  TRawSend RawSend;
  TLogEntry OnLog;

  TOptionState OptionState(uint8_t option) const;
  void SetOptionState(uint8_t option, TOptionState state);
  bool BinaryMode() const { return binary_ == osAgreed; }

  // Free room of the input buffer: how many bytes may be read from the socket at most (the
  // filter never makes more bytes than it is given).
  uint32_t InputFree() const { return static_cast<uint32_t>(input_.size()) - inputCount_; }
  uint32_t InputWaiting() const { return inputCount_; }
  uint32_t OutputPending() const { return outputCount_; }

  // Received bytes: through the Telnet filter (with the Telnet flag) into the input buffer.
  // Bytes beyond the free room are dropped; the caller reads at most InputFree() bytes.
  void FilterReceived(const uint8_t* data, size_t length);
  // Takes up to size waiting bytes: the count.
  int Receive(uint8_t* buffer, uint32_t size);
  // Queues the caller's bytes (Telnet-encoded with the Telnet flag) and sends what the socket
  // takes: the number of caller bytes queued. A byte is queued whole or not at all.
  int Send(const uint8_t* data, uint32_t length);
  // Sends what the output buffer holds, as far as the socket takes it: the bytes sent, or -1
  // when the socket failed.
  int Flush();
  void PurgeInput();
  void PurgeOutput();

  // Negotiates one received option command (WILL, WON'T, DO, DON'T).
  void NegotiateOption(uint8_t command, uint8_t option);
  void SendTerminalType();

private:
  enum TParse : uint8_t { psData, psIac, psOption, psSub, psSubIac };

  void PutInput(uint8_t b);
  // Queues raw bytes, all or none: whether they fit.
  bool QueueRaw(const uint8_t* data, size_t length);
  void Answer(uint8_t command, uint8_t option);
  void Log(uint16_t subType, uint32_t value, const std::string& data = {});
  void EndSubnegotiation();

  std::vector<uint8_t> input_;
  uint32_t inputRead_ = 0;
  uint32_t inputCount_ = 0;

  std::vector<uint8_t> output_;
  uint32_t outputSend_ = 0;
  uint32_t outputCount_ = 0;

  TOptionState binary_ = osOff;
  TOptionState echo_ = osOff;
  TOptionState suppressGoAhead_ = osOff;

  TParse parse_ = psData;
  uint8_t command_ = 0;
  bool lastWasCr_ = false;
  size_t subLength_ = 0;
  std::string sub_;  // the start of the current sub-negotiation
};
