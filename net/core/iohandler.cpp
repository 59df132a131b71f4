/*
 * Moves bytes between a connection and its callers through buffers, with optional intercepts that
 * transform the data on its way. Reading methods wait until inputBuffer_ holds enough and then
 * take from it; ReceiveSome is the step that fills it from the source. Writing methods encode down
 * to bytes and end in SendDirect, either at once or by way of pendingOutput_ while write buffering
 * is on. The flags opened_ and closedGracefully_ are shared by both directions, so a failure in
 * one is seen by the other. Open must come before any transfer, and it drops what an earlier
 * session left buffered.
 */
#include "net/core/iohandler.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <fstream>

#include "net/core/exceptions.h"
#include "net/core/textutil.h"
#include "platform/base/swallow.h"


namespace {

// The one error code that leaves the connection open; ReceiveSome and SendDirect close it on other
// failures.
constexpr int kTimedOutCode = 10060;

// Uses the steady clock, so a change of the system time cannot stretch or shorten a line timeout.
int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Clips a requested range to what the buffer holds, with a negative length meaning up to the end.
// For 10 bytes and offset 4, length -1 gives 6 and length 3 gives 3; offset 12 gives 0.
int RangeLength(const TNetBytes& buffer, int length, int offset) {
  long long n = static_cast<long long>(buffer.size()) - offset;
  if (n < 0) n = 0;
  if (length >= 0 && length < n) n = length;
  return static_cast<int>(n);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Intercepts

TNetConnectionIntercept::TNetConnectionIntercept(TComponent* owner) : TNetBaseComponent(owner) {}

TNetConnectionIntercept::~TNetConnectionIntercept() { SetIntercept(nullptr); }

void TNetConnectionIntercept::SetIntercept(TNetConnectionIntercept* next) {
  if (next == intercept_) return;
  // Walks the chain that would follow this intercept before anything is changed, so a refused link
  // leaves the old one in place. With A linked to B, linking B to A visits A, then B itself, and
  // throws; otherwise Send and Receive would recurse without end.
  for (TNetConnectionIntercept* i = next; i != nullptr; i = i->intercept_) {
    if (i == this) throw ENetInterceptCircularLink("TNetConnectionIntercept: Circular links are not allowed");
  }
  if (intercept_ != nullptr) RemoveFreeNotification(intercept_);
  intercept_ = next;
  if (intercept_ != nullptr) FreeNotification(intercept_);
}

void TNetConnectionIntercept::Notification(TComponent* component, TOperation operation) {
  TNetBaseComponent::Notification(component, operation);
  // The linked component is being destroyed, so the pointer is dropped here before it can dangle.
  if (operation == TOperation::opRemove && component == intercept_) intercept_ = nullptr;
}

void TNetConnectionIntercept::Connect(TComponent* connection) {
  connection_ = connection;
  if (OnConnect) OnConnect(this);
  if (intercept_ != nullptr) intercept_->Connect(connection);
}

void TNetConnectionIntercept::Disconnect() {
  // Runs in the opposite order to Connect, the far end of the chain first. connection_ is cleared
  // last so that OnDisconnect can still look at it.
  if (intercept_ != nullptr) intercept_->Disconnect();
  if (OnDisconnect) OnDisconnect(this);
  connection_ = nullptr;
}

void TNetConnectionIntercept::Receive(TNetBytes& buffer) {
  // Receiving runs the chain backwards compared with Send, so that transformations are undone in
  // reverse. If this intercept compresses and the next one encrypts, Send compresses then
  // encrypts, and Receive decrypts then decompresses.
  if (intercept_ != nullptr) intercept_->Receive(buffer);
  if (OnReceive) OnReceive(this, buffer);
}

void TNetConnectionIntercept::Send(TNetBytes& buffer) {
  if (OnSend) OnSend(this, buffer);
  if (intercept_ != nullptr) intercept_->Send(buffer);
}

// ---------------------------------------------------------------------------------------------
// I/O handler

TNetIOHandler::TNetIOHandler(TComponent* owner) : TNetComponent(owner) {
  defStringEncoding_ = EncodingOfKind(EncodingDefault);
  defAnsiEncoding_ = EncodingOfKind(EncodingOSDefault);
  // The reading methods below do not call WorkProgress themselves; read progress comes from this
  // callback, while SendDirect reports written bytes directly.
  inputBuffer_ = std::make_unique<TNetBuffer>([this](TNetBuffer*, int count) { WorkProgress(wmRead, count); });
}

TNetIOHandler::~TNetIOHandler() {
  // Close passes on an exception from the intercept, and an exception leaving a destructor would
  // end the program, so it is contained here. The derived part of the object is already gone,
  // hence the call to this class's own version.
  Swallow("I/O handler: close", [&] { TNetIOHandler::Close(); });
  SetIntercept(nullptr);
}

void TNetIOHandler::SetDefStringEncoding(const INetTextEncoding& v) {
  // A null encoding means going back to the default, so the member is not left empty.
  defStringEncoding_ = v ? v : EncodingOfKind(EncodingDefault);
}

void TNetIOHandler::SetDefAnsiEncoding(const INetTextEncoding& v) {
  defAnsiEncoding_ = v ? v : EncodingOfKind(EncodingOSDefault);
}

void TNetIOHandler::SetIntercept(TNetConnectionIntercept* intercept) {
  if (intercept == intercept_) return;
  if (intercept_ != nullptr) RemoveFreeNotification(intercept_);
  intercept_ = intercept;
  if (intercept_ != nullptr) FreeNotification(intercept_);
}

void TNetIOHandler::Notification(TComponent* component, TOperation operation) {
  TNetComponent::Notification(component, operation);
  if (operation == TOperation::opRemove && component == intercept_) intercept_ = nullptr;
}

void TNetIOHandler::Open() {
  opened_ = false;
  closedGracefully_ = false;
  // Only the contents go: if write buffering was on, it stays on for the new session.
  if (pendingOutput_) pendingOutput_->Clear();
  inputBuffer_->Clear();
  opened_ = true;
}

void TNetIOHandler::Close() {
  try {
    // The intercept is told first, while the handler still counts as open. If it throws, the state
    // is reset all the same before the exception goes on. The input buffer is left alone, so bytes
    // received before the close can still be taken.
    if (intercept_ != nullptr) intercept_->Disconnect();
  } catch (...) {
    opened_ = false;
    if (pendingOutput_) pendingOutput_->Clear();
    throw;
  }
  opened_ = false;
  if (pendingOutput_) pendingOutput_->Clear();
}

bool TNetIOHandler::Connected() {
  CheckForDisconnect(false);
  // After the peer has closed, the handler still counts as connected while unread bytes remain, so
  // callers can drain them. Once opened_ is false the answer is false, whatever the buffer holds.
  return opened_ && ((!closedGracefully_ && inputBuffer_) || inputBuffer_->Size() > 0);
}

bool TNetIOHandler::CheckForDataOnSource(int timeout) {
  const int before = inputBuffer_->Size();
  if (!Connected()) return false;
  // Connected() may itself bring in data, so growth since the start of the call counts as success.
  // Bytes that were buffered before the call do not. A timeout makes ReceiveSome return -1, which
  // also gives false here.
  if (inputBuffer_->Size() > before) return true;
  return ReceiveSome(false, timeout, false) > 0;
}

// Makes one successful receive and returns the number of bytes added to the input buffer, 0 when
// disconnected, or -1 on a timeout; the two raise flags turn those last two results into
// exceptions.
int TNetIOHandler::ReceiveSome(bool raiseIfDisconnected, int timeout, bool raiseOnTimeout) {
  // A timeout of -1 selects readTimeout_: with 5000 set there, 5000 is used, and with 0 or -1 the
  // value handed to WaitReadable is -2.
  if (timeout == -1) timeout = (readTimeout_ != -1 && readTimeout_ != 0) ? readTimeout_ : -2;
  CheckForDisconnect(raiseIfDisconnected, false);
  if (!SourceIsAvailable()) {
    if (raiseIfDisconnected) throw ENetNotConnected("Not Connected");
    return 0;
  }
  for (;;) {
    if (!WaitReadable(timeout)) {
      if (raiseOnTimeout) throw ENetReadTimeout("Read timed out.");
      return -1;
    }
    int count = 0;
    if (opened_ && SourceIsAvailable()) {
      TNetBytes buffer(static_cast<size_t>(std::max(recvBufferSize_, 1)));
      count = ReadDataFromSource(buffer);
      if (count > 0) {
        buffer.resize(static_cast<size_t>(count));
        if (intercept_ != nullptr) {
          intercept_->Receive(buffer);
          // An intercept may grow or shrink the data, so the count is taken again and the result
          // matches what goes into the input buffer.
          count = static_cast<int>(buffer.size());
        }
        inputBuffer_->Write(buffer);
      }
    } else if (opened_) {
      if (raiseIfDisconnected) throw ENetClosedSocket("Disconnected.");
    } else {
      if (raiseIfDisconnected) throw ENetNotConnected("Not Connected");
    }
    if (count < 0) {
      const int code = CheckForError(count);
      if (code == kTimedOutCode) {
        if (raiseOnTimeout) throw ENetReadTimeout("Read timed out.");
        return -1;
      }
      closedGracefully_ = true;
      Close();
      // The error is raised only when no received bytes are left; otherwise the caller gets to
      // read those first.
      if (inputBuffer_->Size() == 0 && raiseIfDisconnected) RaiseForErrorCode(code);
      count = 0;
    }
    if (count == 0) closedGracefully_ = true;
    CheckForDisconnect(raiseIfDisconnected, false);
    if (count != 0) return count;
    if (!SourceIsAvailable()) return 0;
  }
}

// ---------------------------------------------------------------------------------------------
// Reading

std::string TNetIOHandler::ReadTextLine() { return ReadTextLine("\n", -1, -1); }

std::string TNetIOHandler::ReadTextLine(const std::string& terminator, int timeout, int maxLength,
                                        const INetTextEncoding& byteEncoding, const INetTextEncoding& ansiEncoding) {
  const INetTextEncoding wire = WireEncoding(byteEncoding);
  const INetTextEncoding ansi = AnsiEncoding(ansiEncoding);
  // A negative maximum selects maxLineLength_. If the value is still zero or less after that, the
  // length checks below are off.
  if (maxLength < 0) maxLength = maxLineLength_;
  const std::string term = terminator.empty() ? std::string("\n") : terminator;
  const TNetBytes termBytes = netcore::EncodeText(term, wire, ansi);
  const int termLen = static_cast<int>(termBytes.size());
  // Both flags are reset on each call, because an empty result alone does not tell an empty line
  // from a timeout; ReadTextLineWaiting relies on this.
  readLnSplit_ = false;
  readLnTimedOut_ = false;
  const int64_t start = NowMs();
  int found = -1;
  int searchStart = 0;
  for (;;) {
    const int n = inputBuffer_->Size();
    if (n > 0) {
      found = searchStart < n ? inputBuffer_->PositionOf(termBytes, searchStart) : -1;
      // Bytes already searched are skipped, except for a tail that could be the start of a
      // terminator. With a two-byte terminator and 10 bytes searched in vain, the next search
      // starts at 9 and finds one that was split between two receives.
      searchStart = std::max(n - (termLen - 1), 0);
    }
    // A line longer than the maximum is refused (or split) as soon as it is seen, so a peer
    // cannot make the buffer grow without bound.
    if (maxLength > 0 && (found > maxLength || (found < 0 && searchStart > maxLength))) {
      if (maxLineAction_ == maException) throw ENetReadLnMaxLineLengthExceeded("Max line length exceeded.");
      readLnSplit_ = true;
      // Only the first maxLength bytes are taken; the rest of the line stays buffered and comes
      // back from the next call. A line of exactly maxLength bytes is not split, since the test is
      // for more than the maximum.
      return inputBuffer_->TakeString(maxLength, wire, ansi);
    }
    if (found < 0) {
      CheckForDisconnect(true, true);
      if (ReceiveSome(true, timeout, false) == -1) readLnTimedOut_ = true;
      // Measures from the start of the call, because each receive that brings data would otherwise
      // begin a fresh wait. With a timeout of 5000 and one byte arriving per second, the call
      // gives up after about five bytes. What has arrived stays buffered for the next call.
      if (timeout >= 0 && NowMs() - start >= timeout) readLnTimedOut_ = true;
      if (readLnTimedOut_) return {};
      continue;
    }
    TNetBytes line;
    // The terminator is taken from the buffer too and then cut off. For "abc\r\n" with terminator
    // "\n", found is 4, five bytes are taken, four are kept, and the trailing '\r' is dropped to
    // leave "abc".
    inputBuffer_->TakeBytes(line, found + termLen);
    line.resize(static_cast<size_t>(found));
    if (term == "\n" && !line.empty() && line.back() == '\r') line.pop_back();
    return netcore::DecodeBytes(line, wire, ansi);
  }
}

// Skips blank lines, up to failCount reads. With 3, two blank lines followed by "x" give "x",
// while three blank lines throw; with 0 it throws without reading.
std::string TNetIOHandler::ReadTextLineWaiting(int failCount, const INetTextEncoding& byteEncoding,
                                               const INetTextEncoding& ansiEncoding) {
  for (int attempt = 0; attempt < failCount; ++attempt) {
    const std::string line = Trim(ReadTextLine("\n", -1, -1, byteEncoding, ansiEncoding));
    if (!line.empty()) return line;
    if (readLnTimedOut_) throw ENetReadTimeout("Read timed out.");
  }
  throw ENetReadLnWaitMaxAttemptsExceeded("Max line read attempts exceeded.");
}

// A positive count waits until that many bytes are buffered, a negative one waits once if the
// buffer is empty, and zero does not wait.
void TNetIOHandler::WaitForBytes(int count) {
  if (count > 0) {
    while (inputBuffer_->Size() < count) {
      // Disconnects are not raised by the receive itself, so bytes that came in just before a
      // close still satisfy the request; the check below raises when they were not enough.
      const int got = ReceiveSome(false, -1, true);
      if (got > 0 && inputBuffer_->Size() >= count) break;
      CheckForDisconnect(true, true);
    }
  } else if (count < 0 && inputBuffer_->Size() == 0) {
    ReceiveSome(false, readTimeout_, false);
    CheckForDisconnect(true, true);
  }
}

void TNetIOHandler::ReadByteArray(TNetBytes& buffer, int count, bool append) {
  WaitForBytes(count);
  inputBuffer_->TakeBytes(buffer, count, append);
}

uint8_t TNetIOHandler::ReadByte() {
  WaitForBytes(1);
  return inputBuffer_->ExtractToByte();
}

int32_t TNetIOHandler::ReadLongInt(bool convert) {
  WaitForBytes(4);
  return static_cast<int32_t>(inputBuffer_->ExtractToUInt32(convert));
}

int64_t TNetIOHandler::ReadInt64Value(bool convert) {
  WaitForBytes(8);
  return inputBuffer_->ExtractToInt64(convert);
}

char TNetIOHandler::ReadTextChar(const INetTextEncoding& byteEncoding, const INetTextEncoding& ansiEncoding) {
  const INetTextEncoding wire = WireEncoding(byteEncoding);
  const INetTextEncoding ansi = AnsiEncoding(ansiEncoding);
  // Bounds how many bytes are tried, so input that does not decode cannot keep the loop reading.
  const int maxBytes = std::max(wire->MaxByteCountOf(2), 1);
  TNetBytes bytes;
  for (int i = 0; i < maxBytes; ++i) {
    bytes.push_back(ReadByte());
    const TNetWideChars chars = wire->DecodeBytes(bytes);
    if (chars.empty()) continue;
    // A replacement character means the bytes so far form an incomplete sequence. In UTF-8, C3
    // alone does not decode, so another byte is read, and C3 A9 then gives one character.
    if (std::find(chars.begin(), chars.end(), u'\uFFFD') != chars.end()) continue;
    break;
  }
  const std::string text = netcore::DecodeBytes(bytes, wire, ansi);
  return text.empty() ? '\0' : text[0];
}

void TNetIOHandler::ReadIntoStream(TStream* stream, int64_t byteCount, bool readUntilDisconnect) {
  // Without a given size, the count is read from the connection first, as 8 bytes with
  // largeStream_ set and 4 without. This matches the prefix that WriteStream sends, so both ends
  // need the same setting.
  if (byteCount == -1 && !readUntilDisconnect) byteCount = largeStream_ ? ReadInt64Value() : ReadLongInt();
  if (stream != nullptr && byteCount >= 0) {
    const int64_t pos = stream->Position();
    if (pos > INT64_MAX - byteCount) throw ENetIOHandlerStreamDataTooLarge("Data is too large for stream");
    // Sizes the stream up front and returns to the starting position. With position 100 and 50
    // bytes expected, the size becomes 150; if only 20 arrive, finish cuts it back to 120.
    stream->SetSize(pos + byteCount);
    stream->SetPosition(pos);
  }
  if (byteCount < 0) readUntilDisconnect = true;
  int64_t remaining = byteCount;
  BeginWorkPhase(wmRead, readUntilDisconnect ? 0 : byteCount);
  auto moveBuffered = [&] {
    int64_t n = inputBuffer_->Size();
    // Takes no more than the stream is due, so following protocol data stays buffered for the next
    // read. Without a stream the bytes are consumed and discarded.
    if (!readUntilDisconnect) n = std::min(n, remaining);
    if (n <= 0) return;
    if (stream != nullptr)
      inputBuffer_->TakeStream(stream, static_cast<int>(n));
    else
      inputBuffer_->Remove(static_cast<int>(n));
    if (!readUntilDisconnect) remaining -= n;
  };
  auto finish = [&] {
    EndWorkPhase(wmRead);
    if (stream != nullptr && stream->Size() > stream->Position()) stream->SetSize(stream->Position());
  };
  try {
    moveBuffered();
    while (readUntilDisconnect || remaining > 0) {
      int got;
      try {
        // With a known size a disconnect is an error; when reading until disconnect it is the
        // normal end and returns 0. A timeout raises in both cases.
        got = ReceiveSome(!readUntilDisconnect, -1, true);
      } catch (...) {
        // Saves what reached the buffer before the failure, so the stream keeps all data received
        // so far.
        moveBuffered();
        throw;
      }
      moveBuffered();
      if (got < 1) {
        CheckForDisconnect(false);
        break;
      }
      TNetAntiFreezeBase::DoProcess(true);
    }
  } catch (...) {
    finish();
    throw;
  }
  finish();
}

void TNetIOHandler::Capture(std::vector<std::string>& dest, int& lineCount, const std::string& delimiter,
                            bool usesDotTransparency, const INetTextEncoding& byteEncoding,
                            const INetTextEncoding& ansiEncoding) {
  lineCount = 0;
  BeginWorkPhase(wmRead, 0);
  try {
    for (;;) {
      std::string line = ReadTextLine("\n", -1, -1, byteEncoding, ansiEncoding);
      // The delimiter is tested before the dot is removed. A content line "." travels as "..", so
      // it does not end the capture and becomes "." again below.
      if (line == delimiter) break;
      if (maxCapturedLines_ > 0 && lineCount > maxCapturedLines_)
        throw ENetMaxCaptureLineExceeded("Maximum number of line allowed exceeded");
      if (usesDotTransparency && line.compare(0, 2, "..") == 0) line.erase(0, 1);
      ++lineCount;
      // Lines are appended, so earlier contents of dest stay, and lines read before a failure
      // remain there.
      dest.push_back(line);
    }
  } catch (...) {
    EndWorkPhase(wmRead);
    throw;
  }
  EndWorkPhase(wmRead);
}

void TNetIOHandler::Capture(TStream* dest, int& lineCount, const std::string& delimiter, bool usesDotTransparency,
                            const INetTextEncoding& byteEncoding, const INetTextEncoding& ansiEncoding) {
  if (dest == nullptr) throw ENetObjectTypeNotSupported("Object type not supported.");
  std::vector<std::string> lines;
  lineCount = 0;
  BeginWorkPhase(wmRead, 0);
  try {
    for (;;) {
      std::string line = ReadTextLine("\n", -1, -1, byteEncoding, ansiEncoding);
      if (line == delimiter) break;
      if (maxCapturedLines_ > 0 && lineCount > maxCapturedLines_)
        throw ENetMaxCaptureLineExceeded("Maximum number of line allowed exceeded");
      if (usesDotTransparency && line.compare(0, 2, "..") == 0) line.erase(0, 1);
      ++lineCount;
      // Each line is written with "\r\n", whichever line ending it arrived with.
      const TNetBytes bytes = netcore::EncodeText(line + "\r\n", WireEncoding(byteEncoding), AnsiEncoding(ansiEncoding));
      if (!bytes.empty()) dest->WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    }
  } catch (...) {
    EndWorkPhase(wmRead);
    throw;
  }
  EndWorkPhase(wmRead);
}

std::string TNetIOHandler::ReadMaskedLine(char mask, bool echo, int tabWidth, int maxLength,
                                          const INetTextEncoding& byteEncoding,
                                          const INetTextEncoding& ansiEncoding) {
  if (maxLength < 0) maxLength = maxLineLength_;
  std::string result;
  for (;;) {
    const char c = ReadTextChar(byteEncoding, ansiEncoding);
    if (c == '\n') break;
    if (static_cast<int>(result.size()) > maxLength) continue;
    switch (c) {
      case 8:
        if (!result.empty()) {
          result.pop_back();
          // Steps back, overwrites the character with a space and steps back again, which erases
          // it on the peer's terminal.
          if (echo) Write(std::string("\b \b"), byteEncoding, ansiEncoding);
        }
        break;
      case 9:
        if (tabWidth > 0) {
          // Pads to the next tab stop: with width 8, three characters typed give 5 spaces, and
          // eight give 8.
          const std::string spaces(static_cast<size_t>(tabWidth - static_cast<int>(result.size()) % tabWidth), ' ');
          result += spaces;
          if (echo) Write(spaces, byteEncoding, ansiEncoding);
        } else {
          result += c;
          if (echo) WriteChar(c, byteEncoding, ansiEncoding);
        }
        break;
      case 10:
      case 13:
      case 27:
        break;
      default:
        result += c;
        if (echo) WriteChar(mask != '\0' ? mask : c, byteEncoding, ansiEncoding);
        break;
    }
  }
  while (!result.empty() && (result.back() == '\r' || result.back() == '\n')) result.pop_back();
  if (echo) WriteTextLine(std::string(), byteEncoding, ansiEncoding);
  return result;
}

std::string TNetIOHandler::ReadUntilClosed(const INetTextEncoding& byteEncoding,
                                           const INetTextEncoding& ansiEncoding) {
  BeginWorkPhase(wmRead, 0);
  Swallow("I/O handler: reading until closed", [&] {
    if (Connected()) {
      // A timeout returns -1 and keeps the loop going, so a quiet peer does not end the read; only
      // 0, the disconnect, does. A failure ends the loop too, and the text buffered until then is
      // still returned.
      while (ReceiveSome(false, 250, false) != 0) {
      }
    }
  });
  std::string text;
  Swallow("I/O handler: buffered text", [&] { text = BufferedText(byteEncoding, ansiEncoding); });
  EndWorkPhase(wmRead);
  return text;
}

std::string TNetIOHandler::BufferedText(const INetTextEncoding& byteEncoding, const INetTextEncoding& ansiEncoding) {
  return inputBuffer_->TakeString(-1, WireEncoding(byteEncoding), AnsiEncoding(ansiEncoding));
}

// ---------------------------------------------------------------------------------------------
// Writing

void TNetIOHandler::Write(const TNetBytes& buffer, int length, int offset) {
  if (offset < 0) offset = 0;
  const int n = RangeLength(buffer, length, offset);
  if (n <= 0) return;
  if (pendingOutput_) {
    pendingOutput_->Write(buffer, n, offset);
    // Full blocks go out as soon as they are complete: with a threshold of 1000 and 2500 bytes
    // pending, two blocks are sent and 500 bytes wait. A threshold of zero or less holds
    // everything until an explicit flush or close.
    if (writeBufferThreshold_ > 0) {
      while (pendingOutput_ && pendingOutput_->Size() >= writeBufferThreshold_) FlushWriteBuffer(writeBufferThreshold_);
    }
    return;
  }
  SendDirect(buffer, n, offset);
}

void TNetIOHandler::SendDirect(const TNetBytes& buffer, int length, int offset) {
  if (offset < 0) offset = 0;
  int remaining = RangeLength(buffer, length, offset);
  if (remaining <= 0) return;
  CheckForDisconnect(true, true);
  TNetBytes filtered;
  const TNetBytes* source = &buffer;
  int pos = offset;
  if (intercept_ != nullptr) {
    // The intercept works on a copy, because the caller's buffer is const and the intercept may
    // change both its contents and its length.
    filtered.assign(buffer.begin() + offset, buffer.begin() + offset + remaining);
    intercept_->Send(filtered);
    source = &filtered;
    pos = 0;
    remaining = static_cast<int>(filtered.size());
  }
  while (remaining > 0) {
    // The target may accept only part of the data, so the loop goes on from where the last write
    // stopped.
    const int sent = WriteDataToTarget(*source, pos, remaining);
    if (sent < 0) {
      const int code = CheckForError(sent);
      // A timeout still raises but leaves the connection open; other errors close it first.
      if (code != kTimedOutCode) {
        closedGracefully_ = true;
        Close();
      }
      RaiseForErrorCode(code);
    }
    TNetAntiFreezeBase::DoProcess(false);
    if (sent == 0) closedGracefully_ = true;
    CheckForDisconnect(true, false);
    WorkProgress(wmWrite, sent);
    pos += sent;
    remaining -= sent;
  }
}

void TNetIOHandler::Write(const std::string& text, const INetTextEncoding& byteEncoding,
                          const INetTextEncoding& ansiEncoding) {
  if (text.empty()) return;
  Write(netcore::EncodeText(text, WireEncoding(byteEncoding), AnsiEncoding(ansiEncoding)));
}

void TNetIOHandler::WriteChar(char c, const INetTextEncoding& byteEncoding, const INetTextEncoding& ansiEncoding) {
  Write(netcore::EncodeText(std::string(1, c), WireEncoding(byteEncoding), AnsiEncoding(ansiEncoding)));
}

void TNetIOHandler::WriteByte(uint8_t value) { Write(TNetBytes{value}); }

namespace {
TNetBytes IntBytes(uint64_t v, int size, bool bigEndian) {
  TNetBytes b(static_cast<size_t>(size));
  for (int i = 0; i < size; ++i) {
    // Picks bytes from the lowest up and places them by order: 0x0102 in two bytes becomes 01 02
    // when big-endian and 02 01 otherwise.
    const uint8_t byte = static_cast<uint8_t>(v >> (8 * i));
    b[static_cast<size_t>(bigEndian ? size - 1 - i : i)] = byte;
  }
  return b;
}
}  // namespace

void TNetIOHandler::WriteInt16(int16_t value, bool convert) {
  Write(IntBytes(static_cast<uint16_t>(value), 2, convert));
}
void TNetIOHandler::WriteInt32(int32_t value, bool convert) {
  Write(IntBytes(static_cast<uint32_t>(value), 4, convert));
}
void TNetIOHandler::WriteInt64(int64_t value, bool convert) {
  Write(IntBytes(static_cast<uint64_t>(value), 8, convert));
}

void TNetIOHandler::WriteTextLine(const std::string& text, const INetTextEncoding& byteEncoding,
                                  const INetTextEncoding& ansiEncoding) {
  Write(text + "\r\n", byteEncoding, ansiEncoding);
}

void TNetIOHandler::WriteReplyLine(const std::string& text, const INetTextEncoding& byteEncoding,
                                   const INetTextEncoding& ansiEncoding) {
  // Doubles a leading dot so that the line cannot be taken for the "." that ends a block; Capture
  // removes the extra dot when dot transparency is on.
  if (!text.empty() && text[0] == '.')
    WriteTextLine("." + text, byteEncoding, ansiEncoding);
  else
    WriteTextLine(text, byteEncoding, ansiEncoding);
}

void TNetIOHandler::WriteRFCStrings(const std::vector<std::string>& lines, bool writeTerminator,
                                    const INetTextEncoding& byteEncoding, const INetTextEncoding& ansiEncoding) {
  for (const auto& line : lines) WriteReplyLine(line, byteEncoding, ansiEncoding);
  // Goes through WriteTextLine, since WriteReplyLine would double the dot and the receiver would
  // not see the end.
  if (writeTerminator) WriteTextLine(".", byteEncoding, ansiEncoding);
}

void TNetIOHandler::WriteStrings(const std::vector<std::string>& lines, bool writeLinesCount,
                                 const INetTextEncoding& byteEncoding, const INetTextEncoding& ansiEncoding) {
  // OpenWriteBuffer clears pending output, so a buffer the caller has already opened is used as it
  // is, and is neither closed nor cancelled here.
  const bool ownBuffer = !WriteBufferingActive();
  if (ownBuffer) OpenWriteBuffer(-1);
  try {
    if (writeLinesCount) WriteInt32(static_cast<int32_t>(lines.size()), true);
    for (const auto& line : lines) WriteTextLine(line, byteEncoding, ansiEncoding);
    if (ownBuffer) CloseWriteBuffer();
  } catch (...) {
    if (ownBuffer) CancelWriteBuffer();
    throw;
  }
}

void TNetIOHandler::WriteStream(TStream* stream, int64_t size, bool writeByteCount) {
  // A negative size sends from the current position to the end, zero rewinds and sends the whole
  // stream, and a positive size sends that many bytes from the current position. For a stream of
  // 100 bytes at position 30, -1 sends 70 and 0 sends 100.
  if (size < 0) {
    size = stream->Size() - stream->Position();
  } else if (size == 0) {
    stream->SetPosition(0);
    size = stream->Size();
  }
  if (writeByteCount) {
    if (largeStream_) {
      WriteInt64(size, true);
    } else {
      if (size > INT32_MAX)
        throw ENetIOHandlerRequiresLargeStream("Set LargeStream to True to send streams greater than 2GB");
      WriteInt32(static_cast<int32_t>(size), true);
    }
  }
  BeginWorkPhase(wmWrite, size);
  try {
    TNetBytes block;
    while (size > 0) {
      const int chunk = static_cast<int>(std::min<int64_t>(size, std::max(sendBufferSize_, 1)));
      block.resize(static_cast<size_t>(chunk));
      const int64_t got = stream->Read(block.data(), chunk);
      // A stream that ends before the promised size raises instead of looping forever; what was
      // already written is not taken back.
      if (got <= 0) throw ENetNoDataToRead("No data to read.");
      Write(block, static_cast<int>(got), 0);
      size -= got;
    }
  } catch (...) {
    EndWorkPhase(wmWrite);
    throw;
  }
  EndWorkPhase(wmWrite);
}

int64_t TNetIOHandler::WriteFile(const std::string& fileName, bool) {
  std::ifstream in(fileName, std::ios::binary);
  if (!in) throw ENetFileNotFound("File \"" + fileName + "\" not found");
  in.seekg(0, std::ios::end);
  // The size is fixed here: a file that grows meanwhile is sent only up to this size, and one that
  // shrinks raises below.
  const int64_t size = static_cast<int64_t>(in.tellg());
  in.seekg(0, std::ios::beg);
  BeginWorkPhase(wmWrite, size);
  try {
    TNetBytes block(static_cast<size_t>(std::max(sendBufferSize_, 1)));
    int64_t left = size;
    while (left > 0) {
      const auto chunk = static_cast<std::streamsize>(std::min<int64_t>(left, static_cast<int64_t>(block.size())));
      in.read(reinterpret_cast<char*>(block.data()), chunk);
      const auto got = in.gcount();
      if (got <= 0) throw ENetNoDataToRead("No data to read.");
      Write(block, static_cast<int>(got), 0);
      left -= got;
    }
  } catch (...) {
    EndWorkPhase(wmWrite);
    throw;
  }
  EndWorkPhase(wmWrite);
  return size;
}

// ---------------------------------------------------------------------------------------------
// Write buffering

void TNetIOHandler::OpenWriteBuffer(int threshold) {
  // Opening again discards pending output that was not flushed and sets the new threshold.
  if (pendingOutput_)
    pendingOutput_->Clear();
  else
    pendingOutput_ = std::make_unique<TNetBuffer>();
  writeBufferThreshold_ = threshold;
}

void TNetIOHandler::FlushWriteBuffer(int byteCount) {
  if (!pendingOutput_ || pendingOutput_->Size() == 0) return;
  TNetBytes bytes;
  // The bytes leave the pending buffer before they are sent, so a failed send loses them and a
  // later flush does not repeat them.
  pendingOutput_->TakeBytes(bytes, byteCount < 0 ? -1 : std::min(byteCount, pendingOutput_->Size()));
  SendDirect(bytes);
}

void TNetIOHandler::CloseWriteBuffer() {
  try {
    FlushWriteBuffer(-1);
  } catch (...) {
    // Buffering ends even when the flush fails, so later writes go straight to SendDirect.
    pendingOutput_.reset();
    throw;
  }
  pendingOutput_.reset();
}

void TNetIOHandler::ClearWriteBuffer() {
  if (pendingOutput_) pendingOutput_->Clear();
}

void TNetIOHandler::CancelWriteBuffer() {
  ClearWriteBuffer();
  pendingOutput_.reset();
}

// ---------------------------------------------------------------------------------------------
// Class registry

namespace {
TNetIOHandlerClass& DefaultClass() {
  // A function-local static is built on first use, so handler classes can be registered from
  // static initializers in other source files, whatever order those run in.
  static TNetIOHandlerClass cls;
  return cls;
}
}  // namespace

std::vector<TNetIOHandlerClass>& TNetIOHandler::RegisteredClasses() {
  static std::vector<TNetIOHandlerClass> classes;
  return classes;
}

void TNetIOHandler::RegisterHandlerClass(const TNetIOHandlerClass& cls) {
  auto& classes = RegisteredClasses();
  for (const auto& c : classes)
    if (c.name == cls.name) return;
  // The newest class goes to the front. The first registration of a name wins, and later ones with
  // that name are ignored.
  classes.insert(classes.begin(), cls);
}

void TNetIOHandler::SetDefaultHandlerClass(const TNetIOHandlerClass& cls) {
  // The default is replaced even when the name is already registered; the list then keeps its
  // earlier entry.
  DefaultClass() = cls;
  RegisterHandlerClass(cls);
}

TNetIOHandler* TNetIOHandler::CreateDefaultIOHandler(TComponent* owner) {
  // Fails with a clear exception when no default was set, instead of calling an empty creator.
  if (!DefaultClass().create) RaiseNoHandlerOfClass("TNetIOHandler");
  return DefaultClass().create(owner);
}

void TNetIOHandler::RaiseNoHandlerOfClass(const std::string& baseName) {
  throw ENetException("No IOHandler of type " + baseName + " is installed.");
}
