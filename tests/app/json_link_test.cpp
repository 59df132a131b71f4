// The JSON link: acceptance by ids and prefix, the envelope, the key order, and that no
// datagram, however broken, keeps the link from taking the next message.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/components/crypter_pc1.h"
#include "app/json_link.h"
#include "platform/base/exception.h"
#include "platform/kernel/timer.h"
#include "platform/base/textconv.h"

namespace {

using namespace std::string_literals;

// Records every key entry with its value's text.
class TRecordingKeys : public TJsonKeyHandler {
public:
  // Holds key entries as KEY=value and the closing call as "PanelSwitch:n" in one list, so a
  // single comparison checks order, values and absence of extra calls.
  std::vector<std::string> calls;
  // Starts at -1, a value no handler here sets as a panel, so a KeyNEXTATHLETE that never ran can
  // be told from one that saw panel 0.
  int panel_seen_by_next = -1;
  bool throw_at_scr = false;

  // ToText renders the value as JSON, so strings keep their quotes: a member "SCR":"4" is recorded
  // as SCR="4", while a number 4 would give SCR=4.
  void Record(const char* key, TQJSONbase& value) { calls.push_back(std::string(key) + "=" + TQJSON::ToText(&value)); }
  void KeyTIMESTR(TQJSONbase& v, TJsonMessage&) override { Record("TIMESTR", v); }
  void KeyTL(TQJSONbase& v, TJsonMessage&) override { Record("TL", v); }
  void KeyFBALL(TQJSONbase& v, TJsonMessage&) override { Record("FBALL", v); }
  void KeyAFBALL(TQJSONbase& v, TJsonMessage&) override { Record("AFBALL", v); }
  void KeyJPICT(TQJSONbase& v, TJsonMessage&) override { Record("JPICT", v); }
  void KeyVIDEO(TQJSONbase& v, TJsonMessage&) override { Record("VIDEO", v); }
  void KeySCR(TQJSONbase& v, TJsonMessage&) override {
    // Throws before Record, so the failing key leaves no entry in calls.
    if (throw_at_scr) throw EInvalidCast();
    Record("SCR", v);
  }
  void KeyCLS(TQJSONbase& v, TJsonMessage&) override { Record("CLS", v); }
  void KeyCLK(TQJSONbase& v, TJsonMessage&) override { Record("CLK", v); }
  void KeyQPANEL(TQJSONbase& v, TJsonMessage& m) override {
    Record("QPANEL", v);
    // Writes to the message itself, which is how a later handler of the same message, and
    // PanelSwitch, come to see panel 3.
    m.Panel = 3;
  }
  void KeyNEXTATHLETE(TQJSONbase& v, TJsonMessage& m) override {
    Record("NEXTATHLETE", v);
    panel_seen_by_next = m.Panel;
  }
  void KeyMEASURED(TQJSONbase& v, TJsonMessage&) override { Record("MEASURED", v); }
  void PanelSwitch(TJsonMessage& m) override { calls.push_back("PanelSwitch:" + std::to_string(m.Panel)); }
};

struct LinkFixture {
  LinkFixture() {
    // Reads the member at call time, so a test can change f.prefix between two messages and the
    // link follows.
    link.GetPrefix = [this] { return prefix; };
    link.KeyHandler = &keys;
    link.OnLog = [this](const std::string& line) { log.push_back(line); };
    link.OnSend = [this](std::string_view datagram) {
      sent.emplace_back(datagram);
      // Reports the whole datagram as sent; SendJSonMessage hands this count on to its caller,
      // which the size checks of the sending tests rely on.
      return static_cast<int>(datagram.size());
    };
    link.OnError = [this](int, const std::string& message) { errors.push_back(message); };
  }
  TJsonRxResult Receive(const std::string& text) { return link.Receive(text); }

  std::string prefix = "TBQ";
  TJsonLink link;
  TRecordingKeys keys;
  std::vector<std::string> log, sent, errors;
};

// Joins raw JSON fragments, so callers supply the quotes themselves and can pass a bare 12345 as a
// wrong-typed id. An empty fragment drops out together with its comma: id "A" in quotes and two
// empty strings give {"JIDS":"A"}.
std::string Message(const std::string& jids, const std::string& members, const std::string& sdij_member) {
  return "{\"JIDS\":" + jids + (members.empty() ? "" : "," + members) + (sdij_member.empty() ? "" : "," + sdij_member) +
         "}";
}

TEST(JsonLink, AcceptanceByIdsAndPrefix) {
  const std::string id = "\"TBQ22B65460\"";
  struct Case {
    const char* what;
    std::string prefix;
    std::string datagram;
    TJsonRxResult expected;
  };
  // The results separate the reasons for refusal: Rejected is for an object whose ids or prefix do
  // not fit, Discarded for text that yields no object, and Ignored for the four-byte datagram,
  // which is not even kept as the start of a message.
  const std::vector<Case> cases = {
      {"matching ids and prefix", "TBQ", Message(id, "\"SCR\":\"4\"", "\"SDIJ\":" + id), TJsonRxResult::Applied},
      {"other prefix", "XYZ", Message(id, "\"SCR\":\"4\"", "\"SDIJ\":" + id), TJsonRxResult::Rejected},
      {"prefix trimmed and upper-cased", " tbq\t", Message(id, "\"SCR\":\"4\"", "\"SDIJ\":" + id), TJsonRxResult::Applied},
      {"id upper-cased for the test", "TBQ", Message("\"tbq22B65460\"", "", "\"SDIJ\":\"tbq22B65460\""),
       TJsonRxResult::Applied},
      {"id of eight characters passes any prefix", "XYZ", Message("\"22B65460\"", "", "\"SDIJ\":\"22B65460\""),
       TJsonRxResult::Applied},
      {"empty prefix passes any id", "", Message("\"ANY22B65460\"", "", "\"SDIJ\":\"ANY22B65460\""),
       TJsonRxResult::Applied},
      {"no JIDS", "TBQ", "{\"SCR\":\"4\",\"SDIJ\":" + id + "}", TJsonRxResult::Rejected},
      {"empty JIDS", "", Message("\"\"", "", "\"SDIJ\":\"\""), TJsonRxResult::Rejected},
      {"JIDS not a string", "", Message("12345", "", ""), TJsonRxResult::Rejected},
      {"SDIJ differs", "TBQ", Message(id, "", "\"SDIJ\":\"TBQ22B65461\""), TJsonRxResult::Rejected},
      {"SDIJ empty", "TBQ", Message(id, "", "\"SDIJ\":\"\""), TJsonRxResult::Rejected},
      {"SDIJ not a string", "TBQ", Message(id, "", "\"SDIJ\":1"), TJsonRxResult::Rejected},
      {"no SDIJ, right prefix", "TBQ", Message(id, "\"SCR\":\"4\"", ""), TJsonRxResult::Applied},
      {"no SDIJ, wrong prefix", "TBQ", Message("\"XYZ22B65460\"", "\"SCR\":\"4\"", ""), TJsonRxResult::Rejected},
      {"four bytes", "", "{\"a\"", TJsonRxResult::Ignored},
      {"list instead of object", "", "[1,2,3]", TJsonRxResult::Discarded},
      {"garbage", "", "hello world", TJsonRxResult::Discarded},
      {"closed but malformed object", "", "{\"JIDS\":}", TJsonRxResult::Discarded},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new link for each case, so no leftover text or recorded call from one row can affect the
    // next.
    LinkFixture f;
    f.prefix = c.prefix;
    EXPECT_EQ(f.Receive(c.datagram), c.expected);
    EXPECT_EQ(f.link.Accumulation(), "");
    // Holds in both directions even for applied messages without any key members, because
    // PanelSwitch is still recorded for those.
    EXPECT_EQ(f.keys.calls.empty(), c.expected != TJsonRxResult::Applied);
  }
}

TEST(JsonLink, KeysFollowTheFixedOrderWithThePanelOfTheMessage) {
  LinkFixture f;
  // Members in reverse order; a trailing NUL as the program's own senders write it.
  const std::string text =
      "{\"JIDS\":\"TBQ00000001\",\"MEASURED\":[],\"NEXTATHLETE\":[],\"QPANEL\":[],\"CLK\":[],\"CLS\":[],"
      "\"SCR\":\"4\",\"VIDEO\":[],\"JPICT\":[],\"AFBALL\":[],\"FBALL\":[],\"TL\":{},\"TIMESTR\":\"1\","
      "\"UNKNOWN\":\"x\",\"SDIJ\":\"TBQ00000001\"}"s + '\0';
  EXPECT_EQ(f.Receive(text), TJsonRxResult::Applied);
  // The order comes from the link, not from the text, which lists these members backwards. UNKNOWN
  // has no entry: a member without a handler is passed over and does not spoil the message.
  const std::vector<std::string> expected = {"TIMESTR=\"1\"", "TL={}",    "FBALL=[]",  "AFBALL=[]",     "JPICT=[]",
                                             "VIDEO=[]",      "SCR=\"4\"", "CLS=[]",    "CLK=[]",        "QPANEL=[]",
                                             "NEXTATHLETE=[]", "MEASURED=[]", "PanelSwitch:3"};
  EXPECT_EQ(f.keys.calls, expected);
  // NEXTATHLETE stands before QPANEL in the text, yet it must see the 3 that KeyQPANEL set;
  // handling members in text order would break this.
  EXPECT_EQ(f.keys.panel_seen_by_next, 3);

  // The panel lives for one message only; a message without keys still runs the panel switch.
  f.keys.calls.clear();
  EXPECT_EQ(f.Receive("{\"JIDS\":\"TBQ00000002\",\"SDIJ\":\"TBQ00000002\"}"), TJsonRxResult::Applied);
  EXPECT_EQ(f.keys.calls, std::vector<std::string>{"PanelSwitch:0"});
}

TEST(JsonLink, MessageSplitOverDatagramsIsAppliedOnceWhenComplete) {
  LinkFixture f;
  const std::string message = "{\"JIDS\":\"TBQ00000001\",\"TL\":{\"Header\":[\"a\",\"\"]},\"SCR\":\"4\",\"SDIJ\":\"TBQ00000001\"}";
  // The first 29 bytes end with the opening quote of "Header", so the cut falls inside two open
  // objects and an open string.
  const std::string first = message.substr(0, 29), second = message.substr(29);  // cut inside "TL"
  EXPECT_EQ(f.Receive(first), TJsonRxResult::Incomplete);
  EXPECT_EQ(f.link.Accumulation(), first);
  EXPECT_TRUE(f.link.TimerRxTimeout()->Enabled());
  EXPECT_EQ(f.Receive(second), TJsonRxResult::Applied);
  // One SCR and one PanelSwitch entry show that the first part triggered nothing by itself and
  // that the joined text ran only once.
  EXPECT_EQ(f.keys.calls, (std::vector<std::string>{"TL={\"Header\":[\"a\",\"\"]}", "SCR=\"4\"", "PanelSwitch:0"}));
  EXPECT_EQ(f.link.Accumulation(), "");
  // Completing the message must also stop the timeout, or it would still be running when a later
  // message starts to accumulate.
  EXPECT_FALSE(f.link.TimerRxTimeout()->Enabled());
}

TEST(JsonLink, BadDatagramNeverBlocksTheNextMessage) {
  const std::string good = "{\"JIDS\":\"TBQ00000009\",\"SCR\":\"2\",\"SDIJ\":\"TBQ00000009\"}";
  struct Case {
    const char* what;
    std::string bad;
  };
  const std::vector<Case> cases = {
      {"garbage", "\x01\x02 not json at all"},
      {"a list", "[\"SCR\",\"4\"]"},
      {"a string", "\"just a string\""},
      {"a message without SDIJ (applied)", "{\"JIDS\":\"TBQ00000008\",\"SCR\":\"1\"}"},
      {"a message with an empty SDIJ", "{\"JIDS\":\"TBQ00000008\",\"SDIJ\":\"\"}"},
      {"a message of a foreign sender", "{\"JIDS\":\"XYZ00000008\",\"SDIJ\":\"XYZ00000008\"}"},
      {"a truncated message", "{\"JIDS\":\"TBQ00000008\",\"SCR\":\"1"},
      {"a truncated envelope", "{\"JSCrypt\":\"abcdefgh"},
      {"an envelope of foreign letters", "{\"JSCrypt\":\"xyzxyzxyz\"}"},
      {"an envelope hiding a list", "{\"JSCrypt\":\"" + TCrypterPC1().EncryptToLetters(TCrypterPC1::JsonKey, "[1]"s + '\0') + "\"}"},
      {"a malformed object closed", "{\"JIDS\" \"TBQ\" : }"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LinkFixture f;
    // The result is left unchecked because it differs from row to row; only the effect on the
    // following message counts here.
    f.Receive(c.bad);
    // One of the bad rows is a valid message that gets applied, so its SCR="1" entry has to go
    // before the comparison below.
    f.keys.calls.clear();
    // No timeout handler is run in between, so after a truncated row the link has to recover from
    // the arrival of the good message alone.
    EXPECT_EQ(f.Receive(good), TJsonRxResult::Applied);
    EXPECT_EQ(f.keys.calls, (std::vector<std::string>{"SCR=\"2\"", "PanelSwitch:0"}));
    EXPECT_EQ(f.link.Accumulation(), "");
  }
}

TEST(JsonLink, WrongValueKindIsLoggedAndTheLinkGoesOn) {
  LinkFixture f;
  f.keys.throw_at_scr = true;
  // TL, SCR and CLS are handled in that order, so the exception at SCR falls between a key that
  // was applied and one that must not be. PanelSwitch is skipped as well, as the recorded calls
  // show.
  EXPECT_EQ(f.Receive("{\"JIDS\":\"TBQ00000001\",\"TL\":{},\"SCR\":4,\"CLS\":[],\"SDIJ\":\"TBQ00000001\"}"),
            TJsonRxResult::Failed);
  // The keys before the error stay applied, the later ones are not.
  EXPECT_EQ(f.keys.calls, std::vector<std::string>{"TL={}"});
  ASSERT_EQ(f.log.size(), 1u);
  // The log line must carry the exception's own text, with the umlaut as the single byte FC rather
  // than as UTF-8.
  EXPECT_NE(f.log[0].find("Ung\xFCltige Typumwandlung"), std::string::npos);
  f.keys.throw_at_scr = false;
  EXPECT_EQ(f.Receive("{\"JIDS\":\"TBQ00000002\",\"SCR\":\"4\",\"SDIJ\":\"TBQ00000002\"}"), TJsonRxResult::Applied);

  // A first value that is not an object is logged too.
  f.log.clear();
  EXPECT_EQ(f.Receive("[1,2,3,4]"), TJsonRxResult::Discarded);
  EXPECT_EQ(f.log.size(), 1u);
}

TEST(JsonLink, UnfinishedMessageIsDroppedByTimeoutAndCap) {
  LinkFixture f;
  EXPECT_EQ(f.Receive("{\"JIDS\":\"TBQ0"), TJsonRxResult::Incomplete);
  // Calls the timer's handler directly, so the test need not wait out the 150 ms interval.
  f.link.TimerRxTimeoutTimer();
  EXPECT_EQ(f.link.Accumulation(), "");
  EXPECT_FALSE(f.link.TimerRxTimeout()->Enabled());
  EXPECT_EQ(f.link.TimerRxTimeout()->Interval(), 150u);

  // An object that never closes cannot grow past the cap.
  const std::string chunk = "{\"a\":[" + std::string(8000, ' ');
  // Each chunk is 8006 bytes, 160120 over the loop, so the size check means something only while
  // MaxAccumulation is below that total.
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(f.Receive(chunk), TJsonRxResult::Incomplete);
    EXPECT_LE(f.link.Accumulation().size(), TJsonLink::MaxAccumulation);
  }
  // Applied although unclosed chunks came just before it and no timeout has run.
  EXPECT_EQ(f.Receive("{\"JIDS\":\"TBQ00000002\",\"SCR\":\"4\",\"SDIJ\":\"TBQ00000002\"}"), TJsonRxResult::Applied);
}

TEST(JsonLink, EnvelopeIsUnwrapped) {
  LinkFixture f;
  TCrypterPC1 pc1;
  const std::string plain = "{\"JIDS\":\"TBQ00000001\",\"SCR\":\"5\",\"SDIJ\":\"TBQ00000001\"}";
  // Wraps a text as a sender does: the closing NUL is encrypted along with the text, not added
  // after the envelope.
  auto envelope = [&](const std::string& text) {
    return "{\"JSCrypt\":\"" + pc1.EncryptToLetters(TCrypterPC1::JsonKey, text + '\0') + "\"}";
  };
  EXPECT_EQ(f.Receive(envelope(plain)), TJsonRxResult::Applied);
  EXPECT_EQ(f.keys.calls, (std::vector<std::string>{"SCR=\"5\"", "PanelSwitch:0"}));

  // The prefix applies to the message inside.
  f.prefix = "XYZ";
  EXPECT_EQ(f.Receive(envelope(plain)), TJsonRxResult::Rejected);

  // Letters under another key decrypt to text that is no message.
  f.prefix = "TBQ";
  // The envelope itself is well formed, so a failed decryption ends as Rejected, like an object
  // without ids, and not as Discarded.
  EXPECT_EQ(f.Receive("{\"JSCrypt\":\"" + pc1.EncryptToLetters("other", plain + '\0') + "\"}"),
            TJsonRxResult::Rejected);

  // More than 20000 letters: the envelope is an object without ids.
  EXPECT_EQ(f.Receive("{\"JSCrypt\":\"" + std::string(20002, 'a') + "\"}"), TJsonRxResult::Rejected);
}

TEST(JsonLink, SendingPlainAndWrapped) {
  LinkFixture f;
  // The second argument 0 sends plain and 1 wraps. The text has 11 characters and the link adds a
  // NUL, hence 12.
  EXPECT_EQ(f.link.SendJSonMessage("{\"SCR\":\"4\"}", 0), 12);
  ASSERT_EQ(f.sent.size(), 1u);
  EXPECT_EQ(f.sent[0], "{\"SCR\":\"4\"}"s + '\0');

  const std::string text = "{\"JIDS\":\"TBQ00000001\",\"SCR\":\"4\",\"SDIJ\":\"TBQ00000001\"}";
  f.link.SendJSonMessage(text, 1);
  ASSERT_EQ(f.sent.size(), 2u);
  // A reference into f.sent, valid only as long as nothing more is sent through this fixture,
  // since a growing vector may move its elements.
  const std::string& wrapped = f.sent[1];
  ASSERT_EQ(wrapped.back(), '\0');
  ASSERT_EQ(wrapped.substr(0, 12), "{\"JSCrypt\":\"");
  // Cuts off the 12 characters of the opening {"JSCrypt":" and the last 3 bytes, which are the
  // quote, the brace and the NUL.
  const std::string letters = wrapped.substr(12, wrapped.size() - 12 - 3);
  EXPECT_EQ(wrapped.substr(wrapped.size() - 3), "\"}"s + '\0');
  // Each byte becomes two letters and the NUL is encrypted too: 53 characters of text give 2 * 54
  // = 108 letters.
  EXPECT_EQ(letters.size(), 2 * (text.size() + 1));
  EXPECT_EQ(TCrypterPC1().DecryptFromLetters(TCrypterPC1::JsonKey, letters), text + '\0');

  // What the link sends, it takes.
  EXPECT_EQ(f.Receive(wrapped), TJsonRxResult::Applied);
}

TEST(JsonLink, SendingRefusesOversizeDatagrams) {
  LinkFixture f;
  // 8191 bytes plain and 4087 bytes wrapped are the largest texts that fit.
  EXPECT_EQ(f.link.SendJSonMessage(std::string(8191, 'x'), 0), 8192);
  // Wrapping costs 2 * (4087 + 1) letters plus 15 bytes of envelope, 8191 in all. One more
  // character adds two bytes and makes 8193, so a wrapped datagram never hits 8192 exactly.
  EXPECT_EQ(f.link.SendJSonMessage(std::string(4087, 'x'), 1), 8191);
  EXPECT_TRUE(f.errors.empty());
  EXPECT_EQ(f.link.SendJSonMessage(std::string(8192, 'x'), 0), 0);
  EXPECT_EQ(f.link.SendJSonMessage(std::string(4088, 'x'), 1), 0);
  // Still the two datagrams from above: an oversize text returns 0 and reports an error without
  // reaching OnSend.
  EXPECT_EQ(f.sent.size(), 2u);
  ASSERT_EQ(f.errors.size(), 2u);
  EXPECT_EQ(f.errors[0], "UDP SendData: Paket zu gro\xDF (8193, max.: 8192 Byte).");
}

TEST(JsonLink, StringMemberLookup) {
  // Pict appears twice and the lookup must return the first, a.jpg.
  auto parsed = TQJSON::FromText("{\"Pict\":\"a.jpg\",\"Num\":5,\"Inner\":{\"Name\":\"x\"},\"Pict\":\"b.jpg\"}");
  ASSERT_TRUE(parsed);
  TQJSONstring* pict = GetJsonStringMember(parsed.get(), "Pict");
  ASSERT_TRUE(pict);
  EXPECT_EQ(pict->Value(), u"a.jpg");
  // A member of another kind counts as not found; the number is not converted to text.
  EXPECT_EQ(GetJsonStringMember(parsed.get(), "Num"), nullptr);
  // Name exists only inside Inner, so this shows that the lookup does not descend into nested
  // objects.
  EXPECT_EQ(GetJsonStringMember(parsed.get(), "Name"), nullptr);
  EXPECT_EQ(GetJsonStringMember(parsed.get(), "Missing"), nullptr);
  // A value that is not an object has no members, even when its own text equals the key; a null
  // pointer is answered the same way.
  TQJSONstring string_value(u"Pict");
  EXPECT_EQ(GetJsonStringMember(&string_value, "Pict"), nullptr);
  EXPECT_EQ(GetJsonStringMember(nullptr, "Pict"), nullptr);
}

}  // namespace
