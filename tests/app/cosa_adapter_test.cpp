// The COSA adapter: telegrams translated into JSON messages, framing over datagrams, and that
// stray or oversized input neither piles up nor stops the adapter.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/cosa_adapter.h"
#include "app/json_link.h"

namespace {

using namespace std::string_literals;

// Feeds a TCosaAdapter with semicolon-separated telegrams and compares what comes out of its
// callbacks. Receive collects datagram bytes, cuts out what stands between "CDC;" and ";CDC", and
// passes each telegram on for translation into a JSON message, a running-time text or nothing.
// Some tests enter further down, through HandleCosaUdpMessage with an unframed telegram or through
// Translate, which returns the result without sending it. The fixture replaces the prefix, file
// lookup, sending, display and log, so most tests need neither a disk nor a network.
const std::string kId = "TBQ22B65460";

// The table message as the adapter writes it: header and eight lines of five cells.
std::string Table(const std::string& header, std::vector<std::vector<std::string>> lines) {
  // The result is compared as text, so the order of the members matters, with the id first as JIDS
  // and last as SDIJ.
  std::string text = "{\"JIDS\":\"" + kId + "\",\"TL\":{\"Header\":[\"" + header + "\",\"\"],\"Lines\":{";
  // Pads with empty lines up to eight and would cut a longer list. Each line passed in needs five
  // cells, since the loop below reads that many unchecked.
  lines.resize(8, std::vector<std::string>(5));
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i) text += ",";
    // The key "Line" is repeated in the same object, once per line. A parser that keeps only one
    // value per key would lose the rest, which is another reason to compare text.
    text += "\"Line\":[";
    for (std::size_t c = 0; c < 5; ++c) text += (c ? ",\"" : "\"") + lines[i][c] + "\"";
    text += "]";
  }
  return text + "}},\"SCR\":\"4\",\"SDIJ\":\"" + kId + "\"}";
}

// A message that only switches the page, such as "0" for BLNK and HOME.
std::string Page(const char* page) {
  return "{\"JIDS\":\"" + kId + "\",\"SCR\":\"" + page + "\",\"SDIJ\":\"" + kId + "\"}";
}

struct CosaFixture {
  CosaFixture() {
    // Blanks and lower case are deliberate: the id test expects the adapter to turn this into
    // "TBQ".
    cosa.GetPrefix = [] { return " tbq "; };
    cosa.FileExists = [this](const std::string& name) { return files.count(name) > 0; };
    // Each message sent through this handler must carry flag 1. The text is only recorded, and the
    // 1 returned stands for a successful send.
    cosa.OnSendJson = [this](const std::string& text, std::uint8_t flag) {
      EXPECT_EQ(flag, 1);
      sent.push_back(text);
      return 1;
    };
    cosa.OnRunningTime = [this](const std::string& text) { running.push_back(text); };
    cosa.OnLog = [this](const std::string& line) { log.push_back(line); };
  }
  // The only files that exist for the adapter in these tests; other names in PICT or VIDEO give no
  // message.
  std::set<std::string> files{"C:\\Bilder\\logo.jpg", "/media/clip.mp4"};
  TCosaAdapter cosa;
  std::vector<std::string> sent, running, log;
};

TEST(CosaAdapter, TelegramsTranslateIntoMessages) {
  struct Case {
    std::string telegram;
    TCosaTranslation::TKind kind;
    std::string text;
  };
  // The number after the titles counts the entries: FREE;12 keeps the first eight, while 0 or a
  // non-number gives nothing. MEDL has three counts, so 1;2;1 labels its four entries G, S, S, B.
  // A running time shorter than eight characters gets half the missing number, rounded up, as
  // blanks on both sides: "12.3" lacks 4 and gets 2 and 2, while "9.9" lacks 5 and gets 3 and 3,
  // nine characters in all.
  const std::vector<Case> cases = {
      {"BLNK;", TCosaTranslation::JsonMessage, Page("0")},
      {"home;", TCosaTranslation::JsonMessage, Page("0")},
      {"FREE;3;a;b;c;", TCosaTranslation::JsonMessage, Table("", {{"", "", "a", "", ""}, {"", "", "b", "", ""}, {"", "", "c", "", ""}})},
      {"FREE;12;1;2;3;4;5;6;7;8;9;10;11;12;", TCosaTranslation::JsonMessage,
       Table("", {{"", "", "1", "", ""}, {"", "", "2", "", ""}, {"", "", "3", "", ""}, {"", "", "4", "", ""},
                  {"", "", "5", "", ""}, {"", "", "6", "", ""}, {"", "", "7", "", ""}, {"", "", "8", "", ""}})},
      {"FREE;0;a;", TCosaTranslation::None, ""},
      {"FREE;x;a;", TCosaTranslation::None, ""},
      {"SCED;2;10:00;Vorlauf;11:30;Finale;", TCosaTranslation::JsonMessage,
       Table("Zeitplan", {{"10:00", "", "Vorlauf", "", ""}, {"11:30", "", "Finale", "", ""}})},
      {"STRT;100m;Herren;1;1;Meier;TV Bonn;GER;", TCosaTranslation::JsonMessage,
       Table("100m Herren", {{"1", "Meier", "TV Bonn", "GER", ""}})},
      {"STRT;Title;;0;", TCosaTranslation::None, ""},
      {"RSLT;Weit;;2; 1 ;Meier;7,12;GER;2;Huber;7,01;AUT;", TCosaTranslation::JsonMessage,
       Table("Weit", {{"1", "", "Meier", "7,12", "GER"}, {"2", "", "Huber", "7,01", "AUT"}})},
      {"RSLT;;Zweiter Titel;1;1;a;b;c;", TCosaTranslation::JsonMessage, Table("", {{"1", "", "a", "b", "c"}})},
      {"MEDL;Title;;1;2;1;GER;1;0;AUT;0;1;SUI;0;1;ITA;0;0;", TCosaTranslation::JsonMessage,
       Table("Title", {{"G", "", "GER", "1", "0"}, {"S", "", "AUT", "0", "1"}, {"S", "", "SUI", "0", "1"},
                       {"B", "", "ITA", "0", "0"}})},
      {"MEDL;T;;0;0;0;", TCosaTranslation::None, ""},
      {"PICT;C:\\Bilder\\logo.jpg;", TCosaTranslation::JsonMessage,
       "{\"JIDS\":\"" + kId + "\",\"JPICT\":[{\"Pict\":\"C:\\\\Bilder\\\\logo.jpg\"}],\"SCR\":\"5\",\"SDIJ\":\"" + kId + "\"}"},
      {"PICT;missing.jpg;", TCosaTranslation::None, ""},
      {"PICT;;", TCosaTranslation::None, ""},
      {"VIDEO;/media/clip.mp4;", TCosaTranslation::JsonMessage,
       "{\"JIDS\":\"" + kId + "\",\"VIDEO\":[{\"Video\":\"\\/media\\/clip.mp4\"}],\"SCR\":\"6\",\"SDIJ\":\"" + kId + "\"}"},
      {"WETB;12.3;", TCosaTranslation::RunningTime, "  12.3  "},
      {"WETB;1:02.345;2;", TCosaTranslation::RunningTime, "1:02.345 2"},
      {"WETB;;", TCosaTranslation::RunningTime, "        "},
      // Umlauts arrive in UTF-8 and leave in UTF-8; a character Windows-1252 lacks becomes '?'.
      {"FREE;1;M\xC3\xBCller \xCE\xA9;", TCosaTranslation::JsonMessage, Table("", {{"", "", "M\xC3\xBCller ?", "", ""}})},
      {"FREE;1;M\xFCller;", TCosaTranslation::None, ""},  // not UTF-8
      {"XYZ;1;", TCosaTranslation::None, ""},
      {";", TCosaTranslation::None, ""},
  };
  // One adapter serves all cases, so a telegram that yields nothing must not disturb the next one.
  CosaFixture f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.telegram);
    TCosaTranslation t = f.cosa.Translate(c.telegram, kId);
    EXPECT_EQ(t.Kind, c.kind);
    EXPECT_EQ(t.Text, c.text);
  }
}

TEST(CosaAdapter, FramingOverDatagrams) {
  CosaFixture f;
  // A frame split over three datagrams is handled once, when its end arrives.
  f.cosa.Receive("\r\nCDC;BL");
  // The end marker is still missing after this part, so nothing may be sent yet.
  f.cosa.Receive("NK");
  EXPECT_TRUE(f.sent.empty());
  f.cosa.Receive(";CDC");
  ASSERT_EQ(f.sent.size(), 1u);
  EXPECT_NE(f.sent[0].find("\"SCR\":\"0\""), std::string::npos);
  // The finished frame is removed completely, including the line break that stood before it.
  EXPECT_EQ(f.cosa.Accumulation(), "");

  // Two frames in one datagram, in order, with stray bytes before and between them; a frame
  // start split right inside "CDC;" is still found.
  f.sent.clear();
  f.cosa.Receive("junk CDC;WETB;9.9;CDC\n");
  f.cosa.Receive("xxCD");
  // Joined with the "CD" kept from the previous datagram, this completes the start marker. The
  // blank before FREE and the tab after "a" do not reach the result.
  f.cosa.Receive("C; FREE;1;a\t;CDC");
  EXPECT_EQ(f.running, std::vector<std::string>{"   9.9   "});
  ASSERT_EQ(f.sent.size(), 1u);
  EXPECT_NE(f.sent[0].find("[\"\",\"\",\"a\",\"\",\"\"]"), std::string::npos);

  // A frame holding only blanks is dropped.
  f.sent.clear();
  f.cosa.Receive("CDC;  \t ;CDC");
  EXPECT_TRUE(f.sent.empty());
}

TEST(CosaAdapter, StrayAndOversizeInputIsNotKept) {
  CosaFixture f;
  // Bytes outside a frame: only what could begin "CDC;" stays.
  const std::string noise(100000, 'x');
  f.cosa.Receive(noise);
  EXPECT_EQ(f.cosa.Accumulation(), "");
  // "CD" may be the beginning of "CDC;", so it has to survive while the noise before it goes.
  f.cosa.Receive(noise + "CD");
  EXPECT_EQ(f.cosa.Accumulation(), "CD");

  // A frame that never ends is dropped at the cap; the adapter takes the next frame.
  f.cosa.Receive("C;FREE;1;");
  // 80000 bytes in pieces, so the cap has to work on the accumulated size and not just on a single
  // datagram.
  for (int i = 0; i < 10; ++i) f.cosa.Receive(std::string(8000, 'y'));
  EXPECT_LE(f.cosa.Accumulation().size(), TCosaAdapter::MaxFrame);
  // A full MaxFrame more exceeds the cap, whatever was still held.
  f.cosa.Receive(std::string(TCosaAdapter::MaxFrame, 'z'));
  // At most three bytes may remain, the longest incomplete start of "CDC;".
  EXPECT_LT(f.cosa.Accumulation().size(), 4u);
  EXPECT_FALSE(f.log.empty());
  f.cosa.Receive("CDC;HOME;CDC");
  // Exactly one message: HOME is handled, and the abandoned FREE frame was not sent in part.
  EXPECT_EQ(f.sent.size(), 1u);
}

TEST(CosaAdapter, TelegramsArrivingDuringRunningTimeWaitTheirTurn) {
  CosaFixture f;
  int depth = 0, deepest = 0;
  std::vector<std::string> order;
  f.cosa.OnRunningTime = [&](const std::string& text) {
    ++depth;
    deepest = std::max(deepest, depth);
    order.push_back(text);
    // The running-time page runs the message loop; frames arrive meanwhile, one begun, one whole.
    if (text == "   one   ") {
      // Receive is entered again from within its own callback. It may only store these bytes;
      // "two" is whole, while the third frame is completed by the next call.
      f.cosa.Receive("CDC;WETB;two;CDC CDC;WE");
      f.cosa.Receive("TB;three;CDC");
    }
    --depth;
  };
  f.cosa.Receive("CDC;WETB;one;CDC");
  // The outer Receive works off what arrived meanwhile before it returns, so no further call is
  // needed to get "two" and "three" out.
  EXPECT_EQ(order, (std::vector<std::string>{"   one   ", "   two   ", "  three  "}));
  // A depth of 2 would mean that a telegram was handled inside the handler of another.
  EXPECT_EQ(deepest, 1);
}

TEST(CosaAdapter, AFailingTelegramDoesNotStopTheOthers) {
  CosaFixture f;
  f.cosa.OnRunningTime = [](const std::string&) { throw std::runtime_error("no display"); };
  // The exception must not leave Receive: it becomes one log line, and HOME from the same datagram
  // is still sent.
  f.cosa.Receive("CDC;WETB;1;CDC CDC;HOME;CDC");
  EXPECT_EQ(f.log, std::vector<std::string>{"COSA: Telegramm abgebrochen: no display"});
  EXPECT_EQ(f.sent.size(), 1u);
}

TEST(CosaAdapter, SentMessageCarriesAFreshIdAndPassesTheJsonLink) {
  CosaFixture f;
  TJsonLink link;
  link.GetPrefix = [] { return "TBQ"; };
  std::vector<std::string> screens;
  struct Keys : TJsonKeyHandler {
    // A pointer, because a local struct cannot reach the test's variables by itself; it has to be
    // set before the first message arrives.
    std::vector<std::string>* screens;
    void KeySCR(TQJSONbase& value, TJsonMessage&) override { screens->push_back(TQJSON::ToText(&value)); }
  } keys;
  keys.screens = &screens;
  link.KeyHandler = &keys;
  // Short-circuits the link: whatever it sends, it receives at once, and it must accept the
  // adapter's message as valid.
  link.OnSend = [&](std::string_view datagram) {
    EXPECT_EQ(link.Receive(datagram), TJsonRxResult::Applied);
    return static_cast<int>(datagram.size());
  };
  f.cosa.OnSendJson = [&](const std::string& text, std::uint8_t flag) {
    // Recorded before the link gets it, so the checks below see the adapter's own text.
    f.sent.push_back(text);
    return link.SendJSonMessage(text, flag);
  };
  f.cosa.HandleCosaUdpMessage("HOME;");
  f.cosa.HandleCosaUdpMessage("STRT;a;b;1;1;2;3;4;");
  ASSERT_EQ(f.sent.size(), 2u);
  // ToText returns JSON text, so the quotes belong to the expected values.
  EXPECT_EQ(screens, (std::vector<std::string>{"\"0\"", "\"4\""}));
  auto message = TQJSON::FromText(f.sent[0]);
  auto* object = dynamic_cast<TQJSONobject*>(message.get());
  ASSERT_TRUE(object);
  const std::u16string id = object->WideStringAt(0);
  EXPECT_EQ(object->MemberNameAt(0), u"JIDS");
  EXPECT_EQ(object->MemberNameAt(object->ChildCount() - 1), u"SDIJ");
  EXPECT_EQ(object->WideStringAt(object->ChildCount() - 1), id);
  // Three characters of prefix and eight more, the same shape as kId.
  ASSERT_EQ(id.size(), 11u);
  EXPECT_EQ(id.substr(0, 3), u"TBQ");
}

TEST(CosaAdapter, FilesAreLookedUpOnDisk) {
  TCosaAdapter cosa;  // the default file check
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "cosa_files";
  std::filesystem::create_directories(dir);
  const std::string file = (dir / "pict.jpg").string();
  // The temporary stream is destroyed at the end of this statement, which closes the file before
  // the adapter looks for it.
  std::ofstream(file) << "x";
  EXPECT_EQ(cosa.Translate("PICT;" + file + ";", kId).Kind, TCosaTranslation::JsonMessage);
  EXPECT_EQ(cosa.Translate("PICT;" + (dir / "none.jpg").string() + ";", kId).Kind, TCosaTranslation::None);
  // The path exists but is no regular file, so a mere existence check would not be enough.
  EXPECT_EQ(cosa.Translate("VIDEO;" + dir.string() + ";", kId).Kind, TCosaTranslation::None);  // a folder
  std::filesystem::remove_all(dir);
}

}  // namespace
