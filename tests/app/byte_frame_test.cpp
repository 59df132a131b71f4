// The byte-frame link: the envelope against an independent implementation of the cipher, every
// command on a recording display target, query replies, and malformed or flooding input.
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/byte_frame.h"
#include "app/components/crypter.h"
#include "frame_peer.h"
#include "tests/support/swallow_log.h"

namespace {

using namespace std::string_literals;

// Holds what one display would show, so a test can set a starting state and read back the result.
// The write counters sit beside the values because a repeated write of the same text leaves the
// map unchanged and shows only in the count.
struct FakeDisplay {
  std::map<std::string, std::string> captions;
  std::map<std::string, TColor> fonts, panels;
  int rows = 8;
  int page = 0;
  bool capture = false;
  int popup_mode = 0;
  bool popup_visible = false;
  int countdown = 0;
  int caption_writes = 0;
  int pictures_cleared = 0;
};

// Stands in for the program behind the link: setters store or count, getters return what the test
// put in, and the throw flags make a chosen call fail. There are two displays by default, so a
// test can tell a command that reaches both from one that treats index 0 differently.
class FakeTarget : public TByteFrameTarget {
public:
  std::vector<FakeDisplay> displays = std::vector<FakeDisplay>(2);
  bool clock_down = false, clear_pressed = false;
  int block = 0, stop_video = 0, camera = 0, writes = 0, closes = 0, shutdowns = 0;
  bool stop_throws = false, connect_throws = false;
  std::string large, small;
  std::vector<std::string> log;
  std::vector<std::string> events;
  // Runs inside SelectPage, which lets a test act while the link is still in the middle of a
  // frame.
  std::function<void(int page)> on_select;

  int InstanceCount() override { return static_cast<int>(displays.size()); }
  // Reading through operator[] creates an empty entry for an unknown label. A later count() of 0
  // therefore proves that the label was neither written nor even read.
  std::string Caption(int i, const std::string& label) override { return displays[i].captions[label]; }
  void SetCaption(int i, const std::string& label, const std::string& text) override {
    displays[i].captions[label] = text;
    ++displays[i].caption_writes;
  }
  void SetFontColor(int i, const std::string& label, TColor c) override { displays[i].fonts[label] = c; }
  void SetPanelColor(int i, const std::string& panel, TColor c) override { displays[i].panels[panel] = c; }
  int RowCount(int i) override {
    if (rows_throw) throw std::runtime_error("no rows");
    return displays[i].rows;
  }
  void StopVideo() override {
    // Counted before the throw, so a failed attempt still shows in stop_video.
    ++stop_video;
    if (stop_throws) throw std::runtime_error("no video");
  }
  void ClearPictures(int i) override { ++displays[i].pictures_cleared; }
  int PopupMode(int i) override { return displays[i].popup_mode; }
  void SetPopupMode(int i, int mode) override { displays[i].popup_mode = mode; }
  void SetPopupVisible(int i, bool visible) override { displays[i].popup_visible = visible; }
  bool ClockButtonDown() override { return clock_down; }
  // Only records the press and releases the clock button. It leaves the captions alone, so a
  // caption found empty afterwards was emptied by the link.
  void PressClearScreenButton() override {
    clock_down = false;
    clear_pressed = true;
  }
  int ActivePage(int i) override { return displays[i].page; }
  void SelectPage(int i, int page) override {
    displays[i].page = page;
    events.push_back("page " + std::to_string(i) + ":" + std::to_string(page));
    // Called for display 0 only, so a page command that goes to both displays triggers the hook
    // once. The new page is already stored at this point.
    if (i == 0 && on_select) on_select(page);
  }
  bool CaptureConnected(int i) override { return displays[i].capture; }
  void SetCaptureConnected(int i, bool connected) override {
    // Throws before the state is stored, so a failed connect leaves capture as it was.
    // Disconnecting does not fail.
    if (connected && connect_throws) throw std::runtime_error("no driver");
    displays[i].capture = connected;
  }
  void CameraAction() override {
    ++camera;
    // Sets the page directly instead of through SelectPage, so the camera action leaves no entry
    // in events and does not run on_select.
    for (auto& d : displays) d.page = 13;
  }
  int BlockSeconds() override { return block; }
  int BlockCountdown(int i) override { return displays[i].countdown; }
  void SetBlockCountdown(int i, int seconds) override { displays[i].countdown = seconds; }
  void SetRunningTimeText(bool is_large, const std::string& text) override { (is_large ? large : small) = text; }
  void WriteSettings() override { ++writes; }
  int CharsInLineWidth() override { return 300; }
  bool rows_throw = false;
  std::string VersionText() override { return "00.02.21 (2023-AUG-19; 18:35)"; }
  void CloseServer() override { ++closes; }
  void Shutdown() override { ++shutdowns; }
  void LogFrame(const std::string& line) override { log.push_back(line); }
};

struct Sent {
  std::string host;
  std::uint16_t port;
  std::string datagram;
};

struct FrameFixture {
  FrameFixture() {
    // The link keeps the address of target, and the send callback captures this, so a fixture has
    // to stay where it was constructed.
    link.Target = &target;
    link.OnSend = [this](const std::string& host, std::uint16_t port, const std::string& datagram) {
      sent.push_back({host, port, datagram});
    };
  }
  // A frame as a controller sends it, under a key of its own.
  void Send(const std::string& frame, const std::string& key = "\x05secret") {
    // The default key is seven bytes, 0x05 and then "secret", because the hex escape ends at the
    // "s". Tests that use Send therefore also pass through the deciphering.
    link.Receive("192.168.7.9", PeerEncode(key, frame));
  }
  FakeTarget target;
  TByteFrameLink link;
  std::vector<Sent> sent;
};

TEST(ByteFrame, EnvelopeMatchesAnIndependentPeer) {
  FrameFixture f;
  // Key lengths 0, 1, 15 and 3 cover both ends of what the low half of the first byte can hold.
  // The s suffix keeps the zero byte inside the last key, where a plain C string would end.
  for (const std::string& key : {""s, "\x01"s, "0123456789ABCDE"s, "\xFE\x00\x80"s}) {
    for (std::size_t size : {1u, 2u, 100u, 255u}) {
      SCOPED_TRACE("key " + std::to_string(key.size()) + ", payload " + std::to_string(size));
      std::string plain;
      // Gives 11, 48, 85 and so on, modulo 256. As 37 is odd, no value repeats within 255 bytes,
      // so a swapped or shifted byte cannot go unnoticed.
      for (std::size_t i = 0; i < size; ++i) plain.push_back(static_cast<char>(i * 37 + 11));
      const std::string ours = f.link.EncodeDatagram(key, plain);
      EXPECT_EQ(ours, PeerEncode(key, plain));
      EXPECT_EQ(PeerDecode(ours), plain);
      std::string frame;
      ASSERT_TRUE(f.link.DecodeDatagram(PeerEncode(key, plain), frame));
      EXPECT_EQ(frame, plain);
    }
  }
  std::string frame = "unchanged";
  EXPECT_FALSE(f.link.DecodeDatagram(""s, frame));
  // The upper half of the first byte must be 0xA; here it is 5, although the lower half is a valid
  // key length.
  EXPECT_FALSE(f.link.DecodeDatagram("\x5F"s + std::string(20, 'x'), frame));
  // 0xA0 announces no key, so all 256 bytes are payload, one more than the 255 accepted above.
  EXPECT_FALSE(f.link.DecodeDatagram("\xA0"s + std::string(256, 'x'), frame));
  // A refused datagram leaves the caller's string untouched.
  EXPECT_EQ(frame, "unchanged");
  // A key length beyond the datagram's end takes what is there and leaves an empty frame.
  ASSERT_TRUE(f.link.DecodeDatagram("\xAF\x01\x02"s, frame));
  // 0xAF announces 15 key bytes and only two follow. The call still succeeds, so the earlier
  // "unchanged" is replaced by an empty frame.
  EXPECT_EQ(frame, "");
}

TEST(ByteFrame, LabelTexts) {
  FrameFixture f;
  // 0x10 sets a text, 0x11 picks the label and the rest is the text. The literal is split because
  // a hex escape takes in all hex digits that follow: unsplit, \x11 would swallow the 1 and 2 of
  // the time.
  f.Send("\x10\x11" "12:34,5");
  for (auto& d : f.target.displays) EXPECT_EQ(d.captions["LbRunningTime"], "12:34,5");
  // The same text again changes nothing.
  f.Send("\x10\x11" "12:34,5");
  for (auto& d : f.target.displays) EXPECT_EQ(d.caption_writes, 1);

  f.Send("\x10\x24" "3");
  f.Send("\x10\x56" "2");
  EXPECT_EQ(f.target.displays[1].captions["LbToreRechts"], "3");
  EXPECT_EQ(f.target.displays[1].captions["LbSSSatzRechts"], "2");

  // Line n of the line list, only where the row count reaches n.
  f.target.displays[0].rows = 5;
  f.target.displays[1].rows = 4;
  f.Send("\x10\x43\x05" "Zeile fuenf"s);
  EXPECT_EQ(f.target.displays[0].captions["LbLqContents5"], "Zeile fuenf");
  EXPECT_EQ(f.target.displays[1].captions.count("LbLqContents5"), 0u);
  f.Send("\x10\x43\x00" "nichts"s);
  f.Send("\x10\x99" "nichts"s);
  EXPECT_EQ(f.target.displays[0].caption_writes, 4);

  // Stop the video and empty the pictures; a failing stop does not stop the rest, and it is logged.
  SwallowLog swallowed;
  f.target.stop_throws = true;
  f.Send("\x10\x57"s);
  // One stop serves the whole command, while the pictures are emptied on each display.
  EXPECT_EQ(f.target.stop_video, 1);
  for (auto& d : f.target.displays) EXPECT_EQ(d.pictures_cleared, 1);
  EXPECT_EQ(swallowed.Lines(), std::vector<std::string>{"byte frame: stopping the video: no video (ignored)"});
}

TEST(ByteFrame, ColoursChainWithFixedLengthCommands) {
  FrameFixture f;
  // A colour command is six bytes: 0xC0, the label and four colour bytes, highest first. Its fixed
  // length is what lets the page command 0xD0 0x05 follow in the same frame, which a text command
  // would not allow.
  f.Send("\xC0\x11\x00\x00\x00\xFF\xD0\x05"s);
  for (auto& d : f.target.displays) {
    EXPECT_EQ(d.fonts["LbRunningTime"], 0x000000FF);
    EXPECT_EQ(d.page, 5);
  }
  f.target.displays[1].rows = 2;
  f.Send("\xC0\x42\x00\x12\x34\x56\xC0\x43\x00\x00\xFF\x00\xC0\x35\x80\x00\x00\x01"s);
  EXPECT_EQ(f.target.displays[0].panels["PnEqTextList"], 0x123456);
  EXPECT_EQ(f.target.displays[0].fonts.count("LbLqContents8"), 1u);
  EXPECT_EQ(f.target.displays[1].fonts.count("LbLqContents3"), 0u);
  EXPECT_EQ(f.target.displays[1].fonts["LbLqContents2"], 0x00FF00);
  EXPECT_EQ(f.target.displays[0].fonts["LbAFZeit"], static_cast<TColor>(0x80000001u));
  // Cut short: nothing.
  f.Send("\xC0\x12\x00\x00\xFF"s);
  // Only three of the four colour bytes were there, so the label got no colour at all rather than
  // a partial one.
  EXPECT_EQ(f.target.displays[0].fonts.count("LbButtonLabel"), 0u);
}

TEST(ByteFrame, PopupModes) {
  // One popup command: the state before it, the byte m that is sent, and the mode and visibility
  // expected after it.
  struct Case {
    int before;
    bool visible_before;
    unsigned char m;
    int mode;
    bool visible;
  };
  // Bytes 0, 1 and 2 set the mode of that number, and only 1 shows the popup. Larger values such
  // as 7 and 0xFF also end in mode 2, but the popup that was showing stays visible.
  const std::vector<Case> cases = {
      {2, true, 0, 0, false}, {0, false, 1, 1, true}, {1, true, 2, 2, false}, {0, true, 7, 2, true}, {2, true, 0xFF, 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.before) + " -> " + std::to_string(c.m));
    FrameFixture f;
    for (auto& d : f.target.displays) {
      d.popup_mode = c.before;
      d.popup_visible = c.visible_before;
    }
    // The page command behind it shows that the popup command takes exactly three bytes, whatever
    // the value of m.
    f.Send("\xC1\x40"s + static_cast<char>(c.m) + "\xD0\x02"s);
    for (auto& d : f.target.displays) {
      EXPECT_EQ(d.popup_mode, c.mode);
      EXPECT_EQ(d.popup_visible, c.visible);
      EXPECT_EQ(d.page, 2);
    }
  }
}

TEST(ByteFrame, PageBlockAfterTextPages) {
  FrameFixture f;
  f.target.block = 30;
  f.Send("\xD0\x04"s);
  EXPECT_EQ(f.target.displays[1].page, 4);
  EXPECT_EQ(f.target.displays[1].countdown, 30);
  // A value other than 30, so that the restart by page 11 below can be seen.
  f.target.displays[0].countdown = 12;
  f.Send("\xD0\x09"s);  // refused while the block runs
  EXPECT_EQ(f.target.displays[0].page, 4);
  EXPECT_EQ(f.target.displays[1].page, 4);
  f.Send("\xD0\x0B"s);  // a text page passes and restarts the countdown
  EXPECT_EQ(f.target.displays[0].page, 11);
  EXPECT_EQ(f.target.displays[0].countdown, 30);
  // Only display 0 is set to zero; display 1 still has 30 seconds left. Page 9 nevertheless
  // reaches display 1, so the countdown of display 0 decides for both.
  f.target.displays[0].countdown = 0;
  f.Send("\xD0\x09"s);
  EXPECT_EQ(f.target.displays[1].page, 9);
}

TEST(ByteFrame, PagesWithCaptureVideoAndCamera) {
  FrameFixture f;
  // A page command ends the clock display, even when cut short or refused.
  f.target.clock_down = true;
  f.target.displays[0].captions["LbButtonLabel"] = "kelmor";
  // The page number is missing, so the clock display ends but the page stays at 0.
  f.Send("\xD0"s);
  EXPECT_TRUE(f.target.clear_pressed);
  EXPECT_EQ(f.target.displays[0].captions["LbButtonLabel"], "");
  EXPECT_EQ(f.target.displays[0].page, 0);

  // Capture: connected on page 7 (a driver failure is swallowed), disconnected by page 6.
  f.Send("\xD0\x07"s);
  for (auto& d : f.target.displays) EXPECT_TRUE(d.capture && d.page == 7);
  f.Send("\xD0\x06"s);
  for (auto& d : f.target.displays) EXPECT_TRUE(!d.capture && d.page == 6);
  // Neither the capture page nor page 6 stops the video.
  EXPECT_EQ(f.target.stop_video, 0);
  f.target.connect_throws = true;
  // The connect fails on page 7, yet the second command of the same frame still runs and brings up
  // page 2.
  f.Send("\xD0\x07\xD0\x02"s);
  for (auto& d : f.target.displays) EXPECT_EQ(d.page, 2);

  // Set and game: the wall keeps a running video when it shows the page already.
  f.target.stop_video = 0;
  f.Send("\xD0\x08"s);
  // Both displays came from page 2, so the video is stopped once for each.
  EXPECT_EQ(f.target.stop_video, 2);
  f.Send("\xD0\x08"s);
  // Display 0 already shows page 8 and skips its stop; display 1 stops again although it shows the
  // page too, hence 3 and not 4.
  EXPECT_EQ(f.target.stop_video, 3);

  // Camera page through the main window's action; stop-video page; pages without effect.
  f.Send("\xD0\x0D"s);
  EXPECT_EQ(f.target.camera, 1);
  f.target.stop_video = 0;
  f.Send("\xD0\xF6\xD0\x0E\xD0\x20"s);
  // The one stop comes from 0xF6. Pages 0x0E and 0x20 change nothing, so both displays stay on the
  // camera page 13.
  EXPECT_EQ(f.target.stop_video, 1);
  for (auto& d : f.target.displays) EXPECT_EQ(d.page, 13);
}

TEST(ByteFrame, SystemCommands) {
  FrameFixture f;
  f.Send("\xEE\xA1" "GROSS");
  f.Send("\xEE\xA2" "klein");
  EXPECT_EQ(f.target.large, "GROSS");
  EXPECT_EQ(f.target.small, "klein");
  // The settings are written once for each of the two texts.
  EXPECT_EQ(f.target.writes, 2);
  // The word has to match in full and in case: one extra character or a small letter and nothing
  // happens.
  f.Send("\xEE\xEE" "Shutdownx");
  f.Send("\xEE\xEE" "closeserver");
  EXPECT_EQ(f.target.shutdowns + f.target.closes, 0);
  f.Send("\xEE\xEE" "Shutdown");
  EXPECT_EQ(f.target.shutdowns, 1);
  f.Send("\xEE\xEE" "CloseServer");
  EXPECT_EQ(f.target.closes, 1);
}

TEST(ByteFrame, QueriesAreAnsweredToTheSender) {
  FrameFixture f;
  f.Send("\x80\xFE"s);
  ASSERT_EQ(f.sent.size(), 1u);
  EXPECT_EQ(f.sent[0].host, "192.168.7.9");
  // The port used when none has been set. Receive is given only the sender's host, so the reply
  // port is a setting of the link.
  EXPECT_EQ(f.sent[0].port, 57000);
  const std::string& reply = f.sent[0].datagram;
  // One leading byte and 15 key bytes come before the payload, so a reply with any content is
  // longer than 16 bytes.
  ASSERT_GT(reply.size(), 16u);
  EXPECT_EQ(static_cast<unsigned char>(reply[0]), 0xAF);
  for (int i = 1; i <= 15; ++i) EXPECT_NE(static_cast<unsigned char>(reply[i]), 0xFF);
  EXPECT_EQ(PeerDecode(reply), "\x10\xFE" "00.02.21 (2023-AUG-19; 18:35)");

  f.link.SetReplyPort(45678);
  f.target.displays[0].rows = 12;
  f.Send("\x80\xFD\xD0\x05"s);  // a query takes the rest of the frame
  ASSERT_EQ(f.sent.size(), 2u);
  EXPECT_EQ(f.sent[1].port, 45678);
  // The two bytes after the echoed query are the line width and the row count. A width of 300 is
  // 0x12C, of which one byte carries 0x2C; 12 rows give 0x0C.
  EXPECT_EQ(PeerDecode(f.sent[1].datagram), "\x10\xFD\x2C\x0C" "00.02.21 (2023-AUG-19; 18:35)"s);
  EXPECT_EQ(f.target.displays[0].page, 0);

  // Unknown queries and replies outside 1..254 bytes go nowhere.
  f.Send("\x80\x01"s);
  f.link.SendMessageTo("h", "");
  f.link.SendMessageTo("h", std::string(255, 'x'));
  EXPECT_EQ(f.sent.size(), 2u);
  // 254 is the longest message that is sent, one byte less than the longest payload DecodeDatagram
  // accepts.
  f.link.SendMessageTo("h", std::string(254, 'x'));
  EXPECT_EQ(f.sent.size(), 3u);
}

TEST(ByteFrame, EveryFrameIsLoggedAndBadOnesDoNothing) {
  FrameFixture f;
  f.Send("\x10\x11" "A");
  f.Send("\x42\x43"s);  // nothing executable, still logged
  f.Send(""s);          // an empty frame under a key
  EXPECT_EQ(f.target.log, (std::vector<std::string>{"10 11 41", "42 43", ""}));

  // Wrong envelope and empty datagrams: dropped without a line.
  f.link.Receive("h", "\x10\x11" "B"s);
  f.link.Receive("h", ""s);
  EXPECT_EQ(f.target.log.size(), 3u);

  // A payload too long to decipher is logged and dropped, never taken as plain text.
  std::string raw = "\xA0\xEE\xEE" "CloseServer"s;
  // One leading byte without a key, then 256 bytes of payload. The command stands readable at the
  // front, so it would close the server if the link fell back to reading the bytes as they are.
  raw.resize(1 + 256, ' ');
  f.link.Receive("h", raw);
  EXPECT_EQ(f.target.closes, 0);
  ASSERT_EQ(f.target.log.size(), 4u);
  // rfind with position 0 tests for a prefix, which leaves the rest of the log line open.
  EXPECT_EQ(f.target.log[3].rfind("Rahmen verworfen", 0), 0u);

  // Commands cut short end the frame quietly.
  for (const std::string& frame : {"\x10"s, "\x80"s, "\xEE"s, "\xC1\x40"s, "\xC0\x11\x00"s}) f.Send(frame);
  // Still the single write of "A" from the start of the test.
  EXPECT_EQ(f.target.displays[0].caption_writes, 1);
  f.Send("\xD0\x03"s);
  EXPECT_EQ(f.target.displays[0].page, 3);
}

TEST(ByteFrame, AFailingDisplayEndsItsFrameButNotTheLink) {
  FrameFixture f;
  f.target.rows_throw = true;
  f.Send("\x10\x43\x01" "x\xD0\x05"s);
  f.target.rows_throw = false;
  // The frame is logged before it is executed, so its own line comes first and the line about the
  // abort second.
  ASSERT_EQ(f.target.log.size(), 2u);
  EXPECT_EQ(f.target.log[1], "Rahmen abgebrochen: no rows");
  f.Send("\xD0\x05"s);
  EXPECT_EQ(f.target.displays[0].page, 5);
}

TEST(ByteFrame, FramesArrivingDuringAFrameWaitTheirTurn) {
  FrameFixture f;
  int depth = 0, deepest = 0, nested = 0;
  // Counts how many page selections are active at once. If the link executed an arriving frame
  // straight away, the Send calls in here would enter this hook again and deepest would reach 2.
  f.target.on_select = [&](int page) {
    ++depth;
    deepest = std::max(deepest, depth);
    // The display lets the message loop run: more frames arrive, each wanting a page.
    if (page == 1 && nested++ == 0)
      for (int i = 0; i < 3; ++i) f.Send("\xD0"s + static_cast<char>(2 + i));
    --depth;
  };
  // The text command stands behind the page command that triggers the burst, so it is still
  // waiting to run when the three new frames arrive.
  f.Send("\xD0\x01\x10\x11" "after"s);
  EXPECT_EQ(deepest, 1);
  // The first frame finishes (its text command included) before the next one starts.
  EXPECT_EQ(f.target.log, (std::vector<std::string>{"D0 01 10 11 61 66 74 65 72", "D0 02", "D0 03", "D0 04"}));
  // The queued pages 2, 3 and 4 ran in the order of arrival, so the last one remains.
  EXPECT_EQ(f.target.displays[0].page, 4);
  EXPECT_EQ(f.target.displays[0].captions["LbRunningTime"], "after");
}

}  // namespace
