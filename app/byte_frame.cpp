/*
 * Turns encrypted datagrams into actions on a display and sends query answers back in the same
 * envelope. Receive deciphers a datagram and queues the plain frame with its sender; HandlePending
 * passes the frames one at a time to HandleFrame, which takes commands off the front until one
 * reports 0 bytes used. The command methods reach the display only through Target, which
 * HandleFrame checks before it calls them. Decoding and encoding share one crypter, so each sets
 * its key type, action, key and data again before Execute.
 */
#include "app/byte_frame.h"

#include <exception>

#include "app/components/crypter.h"
#include "app/components/hex_bin.h"
#include "platform/base/swallow.h"
#include "platform/kernel/application.h"

namespace {

// The label that a selector byte of the text and colour commands names.
const char* LabelOf(unsigned char selector) {
  // Selectors 0x42, 0x43 and 0x57 are missing here because the commands that know them test for
  // them first. An unknown selector gives a null pointer, which callers must check.
  switch (selector) {
    case 0x11: return "LbRunningTime";
    case 0x12: return "LbButtonLabel";
    case 0x21: return "LbVereinLinks";
    case 0x22: return "LbVereinRechts";
    case 0x23: return "LbToreLinks";
    case 0x24: return "LbToreRechts";
    case 0x31: return "LbAFVereinLinks";
    case 0x32: return "LbAFVereinRechts";
    case 0x33: return "LbAFStandLinks";
    case 0x34: return "LbAFStandRechts";
    case 0x35: return "LbAFZeit";
    case 0x41: return "LbEqHeader1";
    case 0x51: return "LbSSVereinLinks";
    case 0x52: return "LbSSVereinRechts";
    case 0x53: return "LbSSStandLinks";
    case 0x54: return "LbSSStandRechts";
    case 0x55: return "LbSSSatzLinks";
    case 0x56: return "LbSSSatzRechts";
    default: return nullptr;
  }
}

std::string LineLabel(int line) { return "LbLqContents" + std::to_string(line); }

// Plain char may be signed, and a byte such as 0xC0 would then be negative and match no case
// label. The caller makes sure that index lies inside the frame.
unsigned char Byte(const std::string& frame, std::size_t index) { return static_cast<unsigned char>(frame[index]); }

}  // namespace

TByteFrameLink::TByteFrameLink(TComponent* AOwner) : TComponent(AOwner) {
  // The link is the owner of this crypter. SetCrypter replaces only the pointer in use.
  own_crypter_ = new TCrypter(this);
  crypter_ = own_crypter_;
}

TByteFrameLink::~TByteFrameLink() = default;

void TByteFrameLink::Log(const std::string& line) {
  if (Target) Target->LogFrame(line);
}

TColor TByteFrameLink::ColorFromBytes(std::string_view bytes) {
  std::uint32_t value = 0;
  // Bytes 12 34 56 78 give 0x12345678. Fewer than four bytes fill only the low end, and further
  // bytes are ignored.
  for (std::size_t i = 0; i < 4 && i < bytes.size(); ++i) value = (value << 8) | static_cast<unsigned char>(bytes[i]);
  return static_cast<TColor>(value);
}

bool TByteFrameLink::DecodeDatagram(std::string_view datagram, std::string& frame) {
  if (datagram.empty()) return false;
  const unsigned char envelope = static_cast<unsigned char>(datagram[0]);
  if ((envelope >> 4) != 0xA) return false;
  std::string_view rest = datagram.substr(1);
  // The low half of the first byte is the key length. 0xA3 followed by ten bytes means three key
  // bytes and seven of payload. If fewer bytes follow than promised, the key takes them all and
  // the payload is empty.
  std::size_t key_length = std::min<std::size_t>(envelope & 0x0F, rest.size());
  std::string key(rest.substr(0, key_length));
  std::string cipher(rest.substr(key_length));
  if (cipher.size() > MaxPayload) return false;  // the crypter cannot take it
  crypter_->SetKeyType(1);
  crypter_->SetAction(TCrypter::crDecrypt);
  crypter_->SetKeyStr(key);
  crypter_->SetDataStr(cipher);
  if (!crypter_->Execute()) return false;
  // The caller's frame is touched only after deciphering succeeded.
  frame = crypter_->DataStr();
  return true;
}

std::string TByteFrameLink::EncodeDatagram(const std::string& key, const std::string& frame) {
  // The length must fit into the low half of the envelope byte, so longer keys are cut; 15 bytes
  // give 0xAF.
  std::string used_key = key.substr(0, 15);
  crypter_->SetKeyType(1);
  crypter_->SetAction(TCrypter::crEncrypt);
  // An empty key in the envelope means the default key on the other side.
  crypter_->SetKeyStr(used_key.empty() ? TCrypter::DefaultKey() : used_key);
  crypter_->SetDataStr(frame);
  crypter_->Execute();
  std::string datagram(1, static_cast<char>(0xA0 | used_key.size()));
  datagram += used_key;
  datagram += crypter_->DataStr();
  return datagram;
}

void TByteFrameLink::Receive(const std::string& host, const char* buffer, int size) {
  if (!buffer || size <= 0) return;
  std::string_view datagram(buffer, static_cast<std::size_t>(size));
  // Datagrams without the 0xA mark are dropped silently. Testing this before decoding keeps them
  // out of the log, which then reports only marked datagrams that failed.
  if ((static_cast<unsigned char>(datagram[0]) >> 4) != 0xA) return;
  std::string frame;
  if (!DecodeDatagram(datagram, frame)) {
    Log("Rahmen verworfen (nicht entschl\xFCsselbar, " + std::to_string(size) + " Byte): " +
        THexBin::BytesToHexText(datagram));
    return;
  }
  // The frame being carried out has already left the queue and does not count. When the queue is
  // full the newest frame is lost and the waiting ones stay.
  if (pending_.size() >= MaxPending) {
    Log("Rahmen verworfen (zu viele wartende Rahmen): " + THexBin::BytesToHexText(frame));
    return;
  }
  pending_.emplace_back(std::move(frame), host);
  HandlePending();
}

void TByteFrameLink::HandlePending() {
  if (handling_) return;  // the frame being carried out comes back here when it is done
  handling_ = true;
  try {
    while (!pending_.empty()) {
      // The frame is moved out and removed before it is carried out, since Receive may add to the
      // queue in the meantime.
      auto [frame, host] = std::move(pending_.front());
      pending_.pop_front();
      // A display operation that fails ends its frame, not the link.
      try {
        HandleFrame(std::move(frame), host);
      } catch (const std::exception& e) {
        Log("Rahmen abgebrochen: " + TApplication::ExceptionMessage(e));
      }
    }
  } catch (...) {
    // Reached by exceptions not derived from std::exception and by a failure while logging. With
    // the flag left set, later frames would only pile up. Frames still waiting are taken up by the
    // next Receive.
    handling_ = false;
    throw;
  }
  handling_ = false;
}

void TByteFrameLink::HandleFrame(std::string frame, const std::string& host) {
  Log(THexBin::BytesToHexText(frame));
  if (!Target) return;
  while (!frame.empty()) {
    std::size_t used = 0;
    // For C0 21, four colour bytes, D0 06, the colour command uses 6 bytes and the page command
    // then finds D0 06 at the front. An unknown command byte leaves used at 0 and ends the frame,
    // because its length cannot be known.
    switch (Byte(frame, 0)) {
      case 0x10: used = TextCommand(frame); break;
      case 0x80: used = QueryCommand(frame, host); break;
      case 0xC0: used = ColorCommand(frame); break;
      case 0xC1: used = PopupCommand(frame); break;
      case 0xD0: used = PageCommand(frame); break;
      case 0xEE: used = SystemCommand(frame); break;
      default: break;
    }
    if (used == 0) break;
    frame.erase(0, used);
  }
}

std::size_t TByteFrameLink::TextCommand(const std::string& frame) {
  if (frame.size() < 2) return 0;
  const unsigned char selector = Byte(frame, 1);
  const int instances = Target->InstanceCount();
  if (selector == 0x43) {
    const int line = frame.size() > 2 ? Byte(frame, 2) : 0;
    if (line == 0) return 0;
    const std::string text = frame.size() > 3 ? frame.substr(3) : std::string();
    for (int i = 0; i < instances; ++i)
      if (Target->RowCount(i) >= line) Target->SetCaption(i, LineLabel(line), text);
    return 0;
  }
  if (selector == 0x57) {
    // Wrapped so that the pictures are cleared even if stopping the video fails.
    Swallow("byte frame: stopping the video", [&] { Target->StopVideo(); });
    for (int i = 0; i < instances; ++i) Target->ClearPictures(i);
    return 0;
  }
  if (const char* label = LabelOf(selector)) {
    const std::string text = frame.substr(2);
    // Instance 0 stands for all: if it already shows the text, no instance is written.
    if (Target->Caption(0, label) != text)
      for (int i = 0; i < instances; ++i) Target->SetCaption(i, label, text);
  }
  return 0;
}

std::size_t TByteFrameLink::QueryCommand(const std::string& frame, const std::string& host) {
  if (frame.size() < 2) return 0;
  std::string reply;
  switch (Byte(frame, 1)) {
    case 0xFD:
      reply = "\x10\xFD";
      // One byte per count, so 300 would arrive as 44.
      reply.push_back(static_cast<char>(Target->CharsInLineWidth() & 0xFF));
      reply.push_back(static_cast<char>(Target->RowCount(0) & 0xFF));
      reply += Target->VersionText();
      break;
    case 0xFE:
      reply = "\x10\xFE" + Target->VersionText();
      break;
    default:
      return 0;
  }
  SendMessageTo(host, reply);
  return 0;
}

// An unknown selector changes nothing but still uses six bytes, so the commands behind it are
// carried out.
std::size_t TByteFrameLink::ColorCommand(const std::string& frame) {
  if (frame.size() < 6) return 0;
  const unsigned char selector = Byte(frame, 1);
  const TColor color = ColorFromBytes(std::string_view(frame).substr(2, 4));
  const int instances = Target->InstanceCount();
  for (int i = 0; i < instances; ++i) {
    if (selector == 0x42) {
      Target->SetPanelColor(i, "PnEqTextList", color);
    } else if (selector == 0x43) {
      // The row count is read per instance, as the two may differ.
      for (int line = 1, rows = Target->RowCount(i); line <= rows; ++line) Target->SetFontColor(i, LineLabel(line), color);
    } else if (const char* label = LabelOf(selector)) {
      Target->SetFontColor(i, label, color);
    }
  }
  return 6;
}

std::size_t TByteFrameLink::PopupCommand(const std::string& frame) {
  if (frame.size() < 3) return 0;
  if (Byte(frame, 1) == 0x40) {
    const unsigned char mode = Byte(frame, 2);
    for (int i = 0, n = Target->InstanceCount(); i < n; ++i) {
      if (mode == 0 || mode == 1) {
        Target->SetPopupMode(i, mode);
        Target->SetPopupVisible(i, mode == 1);
      } else {
        // Leaving mode 1 hides the popup; from other modes its visibility stays as it is. The old
        // mode must be read before the next line overwrites it. Any value above 1 is stored as 2.
        if (Target->PopupMode(i) == 1) Target->SetPopupVisible(i, false);
        Target->SetPopupMode(i, 2);
      }
    }
  }
  return 3;
}

std::size_t TByteFrameLink::PageCommand(const std::string& frame) {
  // A page command ends the clock display, even when it is cut short or its page is refused.
  if (Target->ClockButtonDown()) {
    Target->PressClearScreenButton();
    for (int i = 0, n = Target->InstanceCount(); i < n; ++i) Target->SetCaption(i, "LbButtonLabel", "");
  }
  if (frame.size() < 2) return 0;
  ShowPage(Byte(frame, 1));
  // Also returned for a refused page, so the rest of the frame goes on.
  return 2;
}

void TByteFrameLink::DisconnectCapture(int instance) {
  // A failure in one instance does not keep the caller's loop from reaching the next.
  Swallow("byte frame: disconnecting the capture", [&] {
    if (Target->CaptureConnected(instance)) Target->SetCaptureConnected(instance, false);
  });
}

void TByteFrameLink::ShowPage(int page) {
  const int instances = Target->InstanceCount();
  auto stop_video = [&] { Swallow("byte frame: stopping the video", [&] { Target->StopVideo(); }); };
  switch (page) {
    case 6:
      for (int i = 0; i < instances; ++i) {
        DisconnectCapture(i);
        Target->SelectPage(i, 6);
      }
      return;
    case 7:
      // Every instance shows the page before the first capture is connected.
      for (int i = 0; i < instances; ++i) Target->SelectPage(i, 7);
      // One capture device serves one panel: the monitor connects first, so the wall, which
      // connects last, takes the device over from it.
      for (int i = instances - 1; i >= 0; --i) Swallow("byte frame: connecting the capture", [&] { Target->SetCaptureConnected(i, true); });
      return;
    case 8:
      for (int i = 0; i < instances; ++i) {
        // The wall keeps a set-and-game page it already shows; the monitor is always reset.
        if (i > 0 || Target->ActivePage(i) != 8) {
          DisconnectCapture(i);
          stop_video();
        }
        Target->SelectPage(i, 8);
      }
      return;
    case 13:
      for (int i = 0; i < instances; ++i) {
        if (Target->ActivePage(i) != 13) {
          DisconnectCapture(i);
          stop_video();
        }
      }
      Target->CameraAction();
      return;
    case 0xF6:
      // 0xF6 selects no page; it only stops the video.
      stop_video();
      return;
    default:
      break;
  }
  // Larger numbers without a case above are refused before anything is disconnected.
  if (page > 12) return;
  for (int i = 0; i < instances; ++i) DisconnectCapture(i);
  stop_video();
  const int block = Target->BlockSeconds();
  // While a countdown runs, only pages 4 and 11 get through. With 7 seconds left page 5 is not
  // selected, though capture and video have already been stopped.
  if (block == 0 || Target->BlockCountdown(0) == 0 || page == 4 || page == 11)
    for (int i = 0; i < instances; ++i) Target->SelectPage(i, page);
  // Asks for the page really shown, not the one requested. A refused request while page 4 or 11 is
  // showing therefore also sets the countdown back to its full length.
  const int shown = Target->ActivePage(0);
  if (block >= 1 && (shown == 4 || shown == 11))
    for (int i = 0; i < instances; ++i) Target->SetBlockCountdown(i, block);
}

std::size_t TByteFrameLink::SystemCommand(const std::string& frame) {
  if (frame.size() < 2) return 0;
  const std::string text = frame.substr(2);
  switch (Byte(frame, 1)) {
    case 0xA1:
    case 0xA2:
      Target->SetRunningTimeText(Byte(frame, 1) == 0xA1, text);
      // Written at once, so the text is in the settings without a separate command.
      Target->WriteSettings();
      break;
    case 0xEE:
      if (text == "Shutdown")
        Target->Shutdown();
      else if (text == "CloseServer")
        Target->CloseServer();
      break;
    default:
      break;
  }
  return 0;
}

void TByteFrameLink::SendMessageTo(const std::string& host, const std::string& message) {
  if (message.empty() || message.size() > 254) return;
  // Every message gets a fresh random key, which travels in its envelope.
  std::string datagram = EncodeDatagram(TCrypter::RandomKey(15), message);
  if (OnSend) OnSend(host, reply_port_, datagram);
}
