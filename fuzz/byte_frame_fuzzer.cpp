// The byte-frame handler: the input once as a plain frame, once as a received datagram and
// once enciphered as a sender would, all carried out on a recording target.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "app/byte_frame.h"

namespace {

class RecordingTarget : public TByteFrameTarget {
public:
  int InstanceCount() override { return 2; }
  // A label that was never set reads as an empty text, because the map's operator[] inserts one.
  std::string Caption(int i, const std::string& label) override { return captions[{Check(i), label}]; }
  void SetCaption(int i, const std::string& label, const std::string& text) override {
    captions[{Check(i), label}] = text;
  }
  void SetFontColor(int i, const std::string&, TColor) override { Check(i); }
  void SetPanelColor(int i, const std::string&, TColor) override { Check(i); }
  // The two displays differ on purpose of the count: 8 rows for display 0, 9 for display 1.
  int RowCount(int i) override { return 8 + Check(i); }
  void StopVideo() override {}
  void ClearPictures(int i) override { Check(i); }
  int PopupMode(int i) override { return popup[Check(i)]; }
  void SetPopupMode(int i, int mode) override { popup[Check(i)] = mode; }
  void SetPopupVisible(int i, bool) override { Check(i); }
  bool ClockButtonDown() override { return true; }
  void PressClearScreenButton() override {}
  int ActivePage(int i) override { return page[Check(i)]; }
  void SelectPage(int i, int p) override { page[Check(i)] = p; }
  bool CaptureConnected(int i) override { return capture[Check(i)]; }
  void SetCaptureConnected(int i, bool connected) override { capture[Check(i)] = connected; }
  void CameraAction() override {}
  int BlockSeconds() override { return 3; }
  int BlockCountdown(int i) override { return countdown[Check(i)]; }
  void SetBlockCountdown(int i, int seconds) override { countdown[Check(i)] = seconds; }
  void SetRunningTimeText(bool, const std::string&) override {}
  void WriteSettings() override {}
  int CharsInLineWidth() override { return 300; }
  std::string VersionText() override { return "00.02.21"; }
  void CloseServer() override {}
  void Shutdown() override {}
  void LogFrame(const std::string&) override {}

private:
  // An instance outside the two displays is a fault of the link.
  static int Check(int i) {
    // InstanceCount() reports 2, so 0 and 1 are the valid indexes. The trap comes before the index
    // reaches an array, and the index is returned unchanged so the check fits inside a subscript.
    if (i < 0 || i > 1) __builtin_trap();
    return i;
  }
  std::map<std::pair<int, std::string>, std::string> captions;
  int popup[2] = {0, 0};
  int page[2] = {0, 0};
  bool capture[2] = {false, false};
  int countdown[2] = {0, 0};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  RecordingTarget target;
  TByteFrameLink link;
  link.Target = &target;
  // Replies must carry between 1 and 272 bytes.
  link.OnSend = [](const std::string&, std::uint16_t, const std::string& datagram) {
    if (datagram.empty() || datagram.size() > 256 + 16) __builtin_trap();
  };
  // One link and one target serve all the steps, so whatever this frame changes is still in place
  // when the datagrams arrive.
  link.HandleFrame(input, "127.0.0.1");
  link.Receive("127.0.0.1", input);
  if (!input.empty() && input.size() <= TByteFrameLink::MaxPayload) {
    // The first argument is the input's own first size % 16 bytes: a 20-byte input passes 4 bytes,
    // a 32-byte one none.
    const std::string datagram = link.EncodeDatagram(input.substr(0, input.size() % 16), input);
    std::string frame;
    // Decoding must succeed and return the exact input before the same datagram goes through
    // Receive().
    if (!link.DecodeDatagram(datagram, frame) || frame != input) __builtin_trap();
    link.Receive("127.0.0.1", datagram);
  }
  return 0;
}
