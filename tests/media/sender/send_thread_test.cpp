/*
 * Runs the send thread over loopback connections and checks what leaves its queue, in which order
 * and under which header, and what the sender reports about it. A test configures a sender or a
 * bare thread, hands it data and polls with a deadline, because sending and collecting go on in
 * other threads. Results that callbacks write are shared with the test body under a mutex. Tests
 * that need a fixed queue fill it while the thread is still suspended, so nothing can leave early.
 * Callbacks refer to locals of the test, so the sending has to be over before those locals go.
 */
#include "media/sender/vs_send_thread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "collecting_peer.h"
#include "media/sender/vs_stream_sender.h"
#include "platform/base/streams.h"
#include "stream_reader.h"
#include "tests/support/loopback_udp.h"
#include "tests/support/pump.h"

namespace {

// Notifications of a sender, as they reach the GUI thread.
struct Notes {
  // The key is read once and kept, so the destructor unregisters exactly the target that was
  // registered here.
  explicit Notes(TVsStreamSender& sender) : key(sender.NotifyTarget()) {
    for (UINT id : {VSM_REPAINT, VSM_DISCONNECTED, VSM_VALUE, VSM_CONNECTING, VSM_TEXT, VSM_DATA_KIND})
      MessagingSystem().RegisterHandler(key, id, [this, id](TMessage&) {
        std::lock_guard<std::mutex> lock(m);
        ids.push_back(static_cast<int>(id));
      });
  }
  // The handlers hold this, so they must be gone before the mutex and the list are. Tests declare
  // the notes after the sender, which makes them go first.
  ~Notes() { MessagingSystem().UnregisterTarget(key); }
  // Tells whether a message came at least once. Repeats and order are recorded in ids but not
  // judged here.
  bool Has(int id) {
    std::lock_guard<std::mutex> lock(m);
    return std::find(ids.begin(), ids.end(), id) != ids.end();
  }
  TVsTargetKey key;
  std::mutex m;
  std::vector<int> ids;
};

// A whole-picture payload of the kind with the given interval field.
TMemoryStream& Picture(TMemoryStream& s, int kind, std::uint32_t interval, const std::string& data) {
  // Half the kind picks the mark: 0 gives JG, 2 HW, 4 BM and 6 PN. Integer division puts an odd
  // kind on the even one below it, and a kind of 8 or more would read past the four entries.
  static const char* const marks[] = {"JG", "HW", "BM", "PN"};
  s.Clear();
  WritePicturePayload(s, marks[kind / 2], 10, interval, reinterpret_cast<const std::uint8_t*>(data.data()),
                      data.size());
  // Writing leaves the position at the end, so the payload is rewound before it is handed over.
  s.SetPosition(0);
  return s;
}

// Base setup for one loopback target. Later setter calls replace these values, so a test that
// needs another host or send parameter calls this first and then overrides it.
void Configure(TVsStreamSender& sender, std::uint16_t port, TVsProtocolEx kind) {
  sender.SetHost("127.0.0.1");
  sender.SetPort(port);
  sender.SetConnectionKind(kind);
  sender.SetActive(true);
  sender.SetSendParam(vsdtPicture, TVsSendParam{1400, 0});
}

// TCP to camera.example at Port, through the loopback proxy at ProxyPort.
void ConfigureThroughProxy(TVsStreamSender& sender, std::uint16_t port, std::uint16_t proxyPort) {
  Configure(sender, port, vspeTCP);
  // Replaces the loopback host that Configure has just set, so it has to come after that call.
  // From here on the loopback address is that of the proxy alone.
  sender.SetHost("camera.example");
  sender.SetProxyEnabled(true);
  sender.SetProxyHost("127.0.0.1");
  sender.SetProxyPort(proxyPort);
}

// Both senders get one picture and then nothing more to do. The TCP side must show exactly one
// stream followed by at least one keep-alive, while the UDP side must stay silent after its
// picture.
TEST(SendThread, IdleTcpConnectionGetsKeepAlivesAndUdpNone) {
  CollectingPeer peer;
  LoopbackUdpReceiver udp;
  TVsStreamSender tcpSender, udpSender;
  Configure(tcpSender, peer.Port(), vspeTCP);
  Configure(udpSender, udp.Port(), vspeUDP);
  Notes notes(tcpSender);
  TVsInfo info;
  TMemoryStream s;
  for (TVsStreamSender* sender : {&tcpSender, &udpSender}) {
    // The last argument asks for the thread to be created if there is none. It is given its data
    // first and resumed afterwards, so it finds the picture as soon as it runs.
    TVsSendStreamThread* t = sender->GetSendThread(vsdtPicture, 0, true);
    sender->PrepareThread(t, vsdtPicture, TGUID{}, TGUID{}, TGUID{}, &Picture(s, 0, 5, "first"), info);
    ResumeIfSuspended(t);
  }
  EXPECT_TRUE(WaitUntil(
      [&] {
        std::vector<ReceivedStream> streams;
        int keepAlives = 0;
        // The single stream is required together with the keep-alive, so a picture sent twice
        // fails as well as a connection left idle without one.
        return SplitTcp(peer.Bytes(), streams, keepAlives) && streams.size() == 1 && keepAlives >= 1;
      },
      4000));
  EXPECT_FALSE(udp.Receive(1000).empty());  // the picture
  EXPECT_TRUE(udp.Receive(300).empty());    // and nothing else
  EXPECT_TRUE(PumpUntil([&] { return notes.Has(VSM_TEXT); }, 2000));
  EXPECT_TRUE(notes.Has(VSM_CONNECTING));
  EXPECT_TRUE(notes.Has(VSM_REPAINT));
  // The connection has been kept open until now, so the disconnect notification is looked for only
  // after the threads are stopped.
  tcpSender.StopThreads();
  udpSender.StopThreads();
  EXPECT_TRUE(PumpUntil([&] { return notes.Has(VSM_DISCONNECTED); }, 2000));
}

// Three pictures are queued while the thread is suspended. Each replaces the one before, so only
// the third may reach the peer, and its interval field of 40 must arrive as 0.
TEST(SendThread, OnlyTheNewestQueuedPictureIsSentWithItsIntervalCleared) {
  CollectingPeer peer;
  TVsStreamSender sender;
  Configure(sender, peer.Port(), vspeTCP);
  Notes notes(sender);
  TVsSendStreamThread* t = sender.GetSendThread(vsdtPicture, 0, true);
  TVsInfo jpeg, wavelet;
  // Matches the kind of 2 given to Picture below. The peer later finds the same 2 in the extra
  // field of the packet header.
  wavelet.Kind = 2;
  TMemoryStream s;
  sender.PrepareThread(t, vsdtPicture, TGUID{}, TGUID{}, TGUID{}, &Picture(s, 0, 40, "one"), jpeg);
  sender.PrepareThread(t, vsdtPicture, TGUID{}, TGUID{}, TGUID{}, &Picture(s, 0, 40, "two"), jpeg);
  EXPECT_EQ(t->QueuedEntries(), 1);
  // Another kind of picture: the queue starts again and the sender hears of it.
  sender.PrepareThread(t, vsdtPicture, TGUID{}, TGUID{}, TGUID{}, &Picture(s, 2, 40, "three"), wavelet);
  EXPECT_EQ(t->QueuedEntries(), 1);
  ResumeIfSuspended(t);
  std::vector<ReceivedStream> streams;
  ASSERT_TRUE(WaitUntil([&] {
    int keepAlives = 0;
    return SplitTcp(peer.Bytes(), streams, keepAlives) && !streams.empty();
  }));
  // The wait above ends with any stream at all, so the exact count is checked here: a leftover
  // "one" or "two" would make it larger.
  ASSERT_EQ(streams.size(), 1u);
  EXPECT_EQ(streams[0].header.extra, 2);
  const std::string data(streams[0].data.begin(), streams[0].data.end());
  EXPECT_EQ(data.substr(0, 3), "HWB");
  // The payload starts with a mark of 3 bytes, a length of 4 and a time of 4, so the interval lies
  // at 3 + 4 + 4 = 11 and the data at 15.
  EXPECT_EQ(LE(data, 11, 4), 0u);  // interval
  EXPECT_EQ(data.substr(15, 5), "three");
  EXPECT_TRUE(PumpUntil([&] { return notes.Has(VSM_DATA_KIND); }, 2000));
  sender.StopThreads();
}

TEST(SendThread, ProxyMustAnswerConnectWith200) {
  for (const char* status : {"200", "403"}) {
    SCOPED_TRACE(status);
    std::string request;
    std::mutex m;
    // Plays the proxy: it takes the first line of the request, answers with the status of this
    // round and returns true only for 200, the round in which a stream has to follow.
    CollectingPeer proxy([&](ScriptedHttpServer::Connection& c) {
      // Reads as many bytes as the expected line has, 8 + 14 + 5 + 2 = 29, so a wrong line shows
      // up as different text in the comparison below.
      const std::string line = c.ReadBytes(std::string("CONNECT camera.example:8081\r\n").size());
      {
        std::lock_guard<std::mutex> lock(m);
        request = line;
      }
      c.Send(std::string("HTTP/1.1 ") + status + " Whatever\r\nServer: test\r\n\r\n");
      return std::string(status) == "200";
    });
    TVsStreamSender sender;
    ConfigureThroughProxy(sender, 8081, proxy.Port());
    Notes notes(sender);
    // The temporary stream dies with this full expression, while the thread may send later. The
    // payload must therefore have been taken over by the time the call returns.
    EXPECT_TRUE(sender.SendStream(0, 0, 0, Picture(*std::make_unique<TMemoryStream>(), 0, 0, "pic")));
    // Either outcome ends the wait: the proxy has closed the refused connection, or bytes have
    // come through the accepted one.
    EXPECT_TRUE(WaitUntil([&] { return proxy.Closed() > 0 || !proxy.Bytes().empty(); }, 4000));
    {
      std::lock_guard<std::mutex> lock(m);
      EXPECT_EQ(request, "CONNECT camera.example:8081\r\n");
    }
    if (std::string(status) == "200") {
      std::vector<ReceivedStream> streams;
      EXPECT_TRUE(WaitUntil([&] {
        int keepAlives = 0;
        return SplitTcp(proxy.Bytes(), streams, keepAlives) && streams.size() == 1;
      }));
    } else {
      // Refused: the thread ends with 1027 and sends nothing.
      EXPECT_TRUE(PumpUntil([&] { return notes.Has(VSM_VALUE); }, 3000));
      // With false as its last argument the lookup creates nothing, so a null result means that
      // the thread is gone.
      EXPECT_TRUE(WaitUntil([&] { return sender.GetSendThread(vsdtPicture, 0, false) == nullptr; }));
      EXPECT_EQ(proxy.Bytes(), "");
    }
    sender.StopThreads();
  }
}

// Port 0 means that the request names the host without a colon or number. The status line also
// differs from the test above in its version and its text, and the 200 must still be accepted.
TEST(SendThread, ProxyWithoutPortGetsTheBareHost) {
  std::string request;
  std::mutex m;
  CollectingPeer proxy([&](ScriptedHttpServer::Connection& c) {
    // The expected line has 24 bytes. Had the port been written, the same 24 bytes would end in
    // "camera.example:0" and the comparison would fail.
    const std::string line = c.ReadBytes(std::string("CONNECT camera.example\r\n").size());
    std::lock_guard<std::mutex> lock(m);
    request = line;
    c.Send("HTTP/1.0 200 Connection established\r\n\r\n");
    return true;
  });
  TVsStreamSender sender;
  ConfigureThroughProxy(sender, 0, proxy.Port());
  TMemoryStream s;
  EXPECT_TRUE(sender.SendStream(0, 0, 0, Picture(s, 0, 0, "pic")));
  // The picture may follow only after the proxy's answer, and request is stored before that answer
  // is sent, so it is complete once bytes have arrived.
  EXPECT_TRUE(WaitUntil([&] { return !proxy.Bytes().empty(); }));
  std::lock_guard<std::mutex> lock(m);
  EXPECT_EQ(request, "CONNECT camera.example\r\n");
  sender.StopThreads();
}

// After one POST with an empty body the connection carries the same stream format as plain TCP,
// which is why SplitTcp can take the collected bytes apart.
TEST(SendThread, HttpConnectionStartsWithAPost) {
  std::string post;
  std::mutex m;
  CollectingPeer server([&](ScriptedHttpServer::Connection& c) {
    const std::string r = c.ReadRequest();
    std::lock_guard<std::mutex> lock(m);
    post = r;
    return true;
  });
  TVsStreamSender sender;
  Configure(sender, server.Port(), vspeHTTP);
  TMemoryStream s;
  EXPECT_TRUE(sender.SendStream(0, 0, 0, Picture(s, 0, 0, "posted")));
  std::vector<ReceivedStream> streams;
  EXPECT_TRUE(WaitUntil([&] {
    int keepAlives = 0;
    return SplitTcp(server.Bytes(), streams, keepAlives) && streams.size() == 1;
  }));
  std::lock_guard<std::mutex> lock(m);
  // rfind with position 0 can match only at the start, so this is a prefix test. The port appears
  // in neither the POST line nor the Host line.
  EXPECT_EQ(post.rfind("POST http://127.0.0.1 HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: VsMedia\r\n", 0), 0u) << post;
  EXPECT_NE(post.find("Content-Length: 0\r\nContent-Type: application/x-www-form-urlencoded\r\n\r\n"),
            std::string::npos);
  sender.StopThreads();
}

// Without persistence each batch gets a thread and a connection of its own. The packet numbers
// must still run on, 0 and then 1, so the count has to outlive the thread.
TEST(SendThread, NonPersistentThreadsSendOneBatchAndNumbersContinue) {
  CollectingPeer peer;
  TVsStreamSender sender;
  Configure(sender, peer.Port(), vspeTCP);
  sender.SetPersistent(vsdtPicture, false);
  TMemoryStream s;
  ASSERT_TRUE(sender.SendStream(0, 0, 0, Picture(s, 0, 0, "a")));
  // The second picture waits for the end of the first thread, because a thread that is closing
  // takes no more data.
  EXPECT_TRUE(WaitUntil([&] { return sender.GetSendThread(vsdtPicture, 0, false) == nullptr; }));
  ASSERT_TRUE(sender.SendStream(0, 0, 0, Picture(s, 0, 0, "b")));
  EXPECT_TRUE(WaitUntil([&] { return sender.GetSendThread(vsdtPicture, 0, false) == nullptr && peer.Accepted() == 2; }));
  std::vector<ReceivedStream> streams;
  ASSERT_TRUE(WaitUntil([&] {
    int keepAlives = 0;
    return SplitTcp(peer.Bytes(), streams, keepAlives) && streams.size() == 2;
  }));
  // The peer reads its two connections on two threads: their order here is not the sending order.
  std::vector<int> numbers = {streams[0].header.number, streams[1].header.number};
  std::sort(numbers.begin(), numbers.end());
  EXPECT_EQ(numbers, (std::vector<int>{0, 1}));
}

}  // namespace

namespace {

// Unlike whole pictures, region frames must not replace one another in the queue, as a later frame
// can build on an earlier one. The limit bounds the queue, and passing it empties the queue
// altogether.
TEST(SendThread, RegionFramesAreAllKeptUpToTheirLimit) {
  TVsSendStreamThread t(true);  // never started: nothing leaves the queue
  TVsInfo regions;
  regions.Kind = 1;
  TMemoryStream s;
  for (int i = 0; i < TVsSendStreamThread::kMaxQueuedRegionFrames; ++i) {
    s.Clear();
    // A start directly followed by an end makes a frame without records, which is enough to count
    // as an entry.
    WriteRegionFrameStart(s, 8, 8, 0, 40, 0);
    WriteRegionFrameEnd(s);
    s.SetPosition(0);
    ASSERT_EQ(t.QueueData(s, TGUID{}, TGUID{}, TGUID{}, regions), 0);
  }
  EXPECT_EQ(t.QueuedEntries(), TVsSendStreamThread::kMaxQueuedRegionFrames);
  // The stream still holds the last frame, so rewinding it offers the same frame once more.
  s.SetPosition(0);
  // One more: all go, and the caller learns that the receiver needs a key frame.
  EXPECT_EQ(t.QueueData(s, TGUID{}, TGUID{}, TGUID{}, regions), 2);
  EXPECT_EQ(t.QueuedEntries(), 0);
}

}  // namespace

namespace {

struct SentItem {
  std::uint32_t number;
  std::string name;
  int channel;
};

// Collects the reports of sent items. The callback holds this and stays set on the sender, so the
// sender's threads must have ended before the log goes out of scope.
struct ItemLog {
  explicit ItemLog(TVsStreamSender& sender) {
    sender.OnItemSent = [this](TObject*, int, std::uint32_t number, const std::string& name, int channel) {
      std::lock_guard<std::mutex> lock(m);
      items.push_back({number, name, channel});
    };
  }
  // Returns a copy made under the lock, so a test can walk through it while further reports come
  // in.
  std::vector<SentItem> Items() {
    std::lock_guard<std::mutex> lock(m);
    return items;
  }
  std::mutex m;
  std::vector<SentItem> items;
};

// Raw data without the marks and lengths that Picture adds. Clearing first lets a test use one
// stream for all its items.
TMemoryStream& Bytes(TMemoryStream& s, const std::string& data) {
  s.Clear();
  s.WriteBuffer(data.data(), static_cast<std::int64_t>(data.size()));
  s.SetPosition(0);
  return s;
}

// Items are numbered from 1 in the order of queuing, and the reports must keep that order. It has
// to hold both for one lasting thread and for threads that end after each batch.
TEST(SendThread, ItemsAreReportedOnceSentInQueueOrder) {
  for (bool persistent : {true, false}) {
    SCOPED_TRACE(persistent);
    CollectingPeer peer;
    TVsStreamSender sender;
    Configure(sender, peer.Port(), vspeTCP);
    sender.SetPersistent(vsdtItems, persistent);
    ItemLog log(sender);
    TMemoryStream s;
    EXPECT_EQ(sender.QueueItem(2, "first", Bytes(s, "item-one")), 1u);
    EXPECT_EQ(sender.QueueItem(2, "second", Bytes(s, "item-two")), 2u);
    EXPECT_EQ(sender.QueueItem(2, "third", Bytes(s, "item-three")), 3u);
    ASSERT_TRUE(WaitUntil([&] { return log.Items().size() == 3; }, 4000));
    const std::vector<SentItem> items = log.Items();
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(items[i].number, static_cast<std::uint32_t>(i + 1));
      EXPECT_EQ(items[i].channel, 2);
    }
    EXPECT_EQ(items[0].name, "first");
    EXPECT_EQ(items[2].name, "third");
    EXPECT_EQ(sender.WaitingItems(), 0);
    // Reported only once the bytes are on the wire.
    EXPECT_TRUE(WaitUntil([&] { return peer.Bytes().find("item-three") != std::string::npos; }));
    sender.StopThreads();
    // Stopping the threads must not report an item a second time.
    EXPECT_EQ(log.Items().size(), 3u);
  }
}

// A thread that is not persistent ends after its batch: an item offered while it ends must go
// out on a new thread, never be taken and then dropped.
TEST(SendThread, ItemsOfferedWhileAThreadEndsAreAllSent) {
  // UDP with a pause after each packet: every batch takes a while, so items arrive while one goes.
  LoopbackUdpReceiver udp;
  TVsStreamSender sender;
  Configure(sender, udp.Port(), vspeUDP);
  // An item of 4000 bytes needs at least four packets of 1000, and the pause after each one keeps
  // the batch running while further items are offered.
  sender.SetSendParam(vsdtItems, TVsSendParam{1000, 0});
  sender.SetUDPPause(1);
  sender.SetPersistent(vsdtItems, false);
  ItemLog log(sender);
  constexpr int kItems = 40;
  TMemoryStream s;
  for (int i = 0; i < kItems; ++i) {
    // A result of 0 would mean that the item was not taken. The letter changes from item to item,
    // so neighbours differ in content.
    EXPECT_NE(sender.QueueItem(0, "item", Bytes(s, std::string(4000, char('a' + i % 26)))), 0u) << i;
    // The gaps run through 0 to 4, so the offers fall at different moments of a thread's life, its
    // end among them.
    SleepWithSync(static_cast<std::uint32_t>(i % 5));
  }
  EXPECT_TRUE(WaitUntil([&] { return log.Items().size() == kItems; }, 8000)) << log.Items().size();
  EXPECT_EQ(sender.WaitingItems(), 0);
  sender.StopThreads();
}

// Uses the thread without a sender, so the test sets the fields itself, and does so before Start.
// Once Closing is true both ways of handing over data must refuse, yet the batch taken earlier
// still has to arrive.
TEST(SendThread, AThreadThatTakesNoMoreDataRefusesIt) {
  CollectingPeer peer;
  TVsSendStreamThread t(true);
  t.Host = "127.0.0.1";
  t.Port = peer.Port();
  t.Persistent = false;
  t.RequestedPacketSize = 1400;
  TMemoryStream s;
  ASSERT_EQ(t.QueueData(Bytes(s, "last batch"), TGUID{}, TGUID{}, TGUID{}, TVsInfo{}), 0);
  t.Start();
  ASSERT_TRUE(WaitUntil([&] { return t.Closing(); }));
  // QueueData answers 0 for data taken and 1 for data refused by a closing thread. The 2 seen with
  // region frames means that the queue was emptied.
  EXPECT_EQ(t.QueueData(Bytes(s, "too late"), TGUID{}, TGUID{}, TGUID{}, TVsInfo{}), 1);
  EXPECT_FALSE(t.SetPendingStream(std::make_unique<TMemoryStream>(), TGUID{}, TGUID{}, TGUID{}, TVsInfo{}));
  t.WaitFor();
  EXPECT_TRUE(WaitUntil([&] { return peer.Bytes().find("last batch") != std::string::npos; }));
}

// The proxy turns the connection down, so the item was taken and numbered but cannot go out. It
// must then neither remain among the waiting items nor be reported as sent.
TEST(SendThread, ItemsOfAThreadThatNeverSentAreDroppedUnreported) {
  CollectingPeer proxy([](ScriptedHttpServer::Connection& c) {
    c.ReadBytes(std::string("CONNECT camera.example:8081\r\n").size());
    c.Send("HTTP/1.1 403 Forbidden\r\n\r\n");
    return false;
  });
  TVsStreamSender sender;
  ConfigureThroughProxy(sender, 8081, proxy.Port());
  ItemLog log(sender);
  TMemoryStream s;
  EXPECT_EQ(sender.QueueItem(0, "lost", Bytes(s, "never")), 1u);
  EXPECT_TRUE(WaitUntil([&] { return sender.GetSendThread(vsdtItems, 0, false) == nullptr; }, 4000));
  EXPECT_EQ(sender.WaitingItems(), 0);
  EXPECT_TRUE(log.Items().empty());
  sender.SetActive(false);
  // An inactive sender takes no items and gives 0, which is never a valid number because counting
  // starts at 1.
  EXPECT_EQ(sender.QueueItem(0, "inactive", Bytes(s, "no")), 0u);
}

TEST(SendThread, FileStreamsReportEveryPacketWithItsPlaceInTheFile) {
  LoopbackUdpReceiver udp;
  TVsStreamSender sender;
  Configure(sender, udp.Port(), vspeUDP);
  sender.SetSendParam(vsdtFile, TVsSendParam{1000, 0});
  sender.SetSenderGUID("{01234567-89AB-CDEF-0123-456789ABCDEF}");
  struct Packet {
    std::int64_t position, size;
    int type;
    bool senderGuid;
  };
  std::mutex m;
  std::vector<Packet> packets;
  TGUID expected;
  // The sender's own setting and the second GUID passed to PrepareThread hold this same value, and
  // the first GUID of every report is compared with it.
  StrToGUIDOrNull(sender.SenderGUID(), expected);
  sender.OnPacketSent = [&](TObject*, int, const TGUID& guid, const TGUID&, const TGUID&, TVsSocket,
                            const TVsInfo& info, int type) {
    std::lock_guard<std::mutex> lock(m);
    packets.push_back({info.File.Position, info.File.Size, type, SameGUID(guid, expected)});
  };
  TVsSendStreamThread* t = sender.GetSendThread(vsdtFile, 1, true);
  TVsInfo info;
  info.Channel = 1;
  info.File.Name = u"clip.bin";
  TMemoryStream s;
  sender.PrepareThread(t, vsdtFile, TGUID{}, expected, TGUID{}, &Bytes(s, std::string(2500, 'f')), info);
  ResumeIfSuspended(t);
  EXPECT_FALSE(udp.Receive(2000).empty());
  ASSERT_TRUE(WaitUntil([&] {
    std::lock_guard<std::mutex> lock(m);
    // With full steps of 1000 the positions are 0, 1000 and 2000, and 2000 + 1000 passes 2500, so
    // the last packet is in. The checks below ask only for rising positions, so shorter steps
    // would do as well.
    return packets.size() >= 3 && packets.back().position + 1000 > 2500;
  }));
  std::lock_guard<std::mutex> lock(m);
  std::int64_t previous = -1;
  for (const Packet& p : packets) {
    EXPECT_GT(p.position, previous);
    EXPECT_EQ(p.size, 2500);
    EXPECT_EQ(p.type, vsdtFile);
    EXPECT_TRUE(p.senderGuid);
    previous = p.position;
  }
  EXPECT_EQ(packets.front().position, 0);
  sender.StopThreads();
}

// A whole file stream handed over at once goes out in parts, each a TCP stream of its own whose
// header tells the part's place in the file; the receiver puts the file together again.
TEST(SendThread, WholeFileStreamsGoOutInPartsOverTcp) {
  // Two full parts and a rest, so the last part is shorter than the others as long as a part holds
  // more than 18928 bytes.
  const std::int64_t size = 2 * TVsSendStreamThread::PendingPartSize + 18928;
  std::string file(static_cast<std::size_t>(size), '\0');
  unsigned seed = 7;
  for (std::size_t i = 0; i < file.size(); ++i) {
    // Unsigned overflow wraps by definition, so the fixed seed gives the same file on every run.
    seed = seed * 1103515245u + 12345u;
    file[i] = static_cast<char>(i % 3 == 0 ? seed >> 24 : 'x');  // deflate shrinks it, not to nothing
  }
  struct Case {
    int compression;
    bool persistent;
    std::int64_t origin;  // where the stream stands when handed over
  };
  // The cases cover each compression value, a thread that ends after the stream, and a stream
  // handed over 100000 bytes from its start.
  for (const Case c : {Case{0, true, 0}, Case{1, true, 0}, Case{2, false, 0}, Case{0, true, 100000}}) {
    SCOPED_TRACE(testing::Message() << "compression " << c.compression << " persistent " << c.persistent
                                    << " origin " << c.origin);
    CollectingPeer peer;
    TVsStreamSender sender;
    Configure(sender, peer.Port(), vspeTCP);
    sender.SetSendParam(vsdtFile, TVsSendParam{1400, 0});
    sender.SetCompressionKind(vsdtFile, c.compression);
    sender.SetPersistent(vsdtFile, c.persistent);
    std::mutex m;
    std::vector<std::string> events;
    auto record = [&](const char* what) {
      // The text pointer is captured by value because the parameter of record is gone once the
      // handler runs. The mutex and the list are captured by reference and outlive the sending.
      return [&, what](TObject*, int, const TGUID&, const TGUID&, const TGUID&, TVsSocket socket, std::int64_t total,
                       int channel) {
        std::lock_guard<std::mutex> lock(m);
        // Gives for example "sent 4 3" for 4 bytes on channel 3. A missing socket adds a suffix,
        // so comparing the texts also checks that one was passed.
        events.push_back(std::string(what) + " " + std::to_string(total) + " " + std::to_string(channel) +
                         (socket > 0 ? "" : " no socket"));
      };
    };
    sender.OnStreamStarted = record("started");
    sender.OnStreamSent = record("sent");
    auto stream = std::make_unique<TMemoryStream>();
    stream->WriteBuffer(file.data(), size);
    stream->SetPosition(c.origin);
    TVsInfo info;
    info.File.Name = u"/srv/clips/clip.bin";
    // The stream is handed over for good, so the second one further down has to be a new object.
    ASSERT_TRUE(sender.SendWholeStream(vsdtFile, 3, std::move(stream), info));

    const std::size_t parts =
        static_cast<std::size_t>((size - c.origin + TVsSendStreamThread::PendingPartSize - 1) /
                                 TVsSendStreamThread::PendingPartSize);
    std::vector<ReceivedStream> streams;
    ASSERT_TRUE(WaitUntil([&] {
      int keepAlives = 0;
      return SplitTcp(peer.Bytes(), streams, keepAlives) && streams.size() == parts;
    }, 5000));
    // Bytes before the origin are not sent. Putting them in first makes the size of rebuilt equal
    // to the file position that the next part must carry.
    std::string rebuilt = file.substr(0, static_cast<std::size_t>(c.origin));
    int lastNumber = -1;  // every buffer of a part counts as a packet
    for (std::size_t i = 0; i < streams.size(); ++i) {
      const PacketHeader& h = streams[i].header;
      EXPECT_EQ(h.flags & 0xFF, vsdtFile);
      EXPECT_EQ(h.channel, 3);
      EXPECT_GT(h.number, lastNumber);
      lastNumber = h.number;
      // The name was given with its directories, and only the last component may travel.
      EXPECT_EQ(h.fileName, u"clip.bin");
      EXPECT_EQ(h.fileSize, static_cast<std::uint64_t>(size));
      EXPECT_EQ(h.filePosition, rebuilt.size());
      rebuilt.append(streams[i].data.begin(), streams[i].data.end());
    }
    // A plain comparison keeps a mismatch from printing both files, which EXPECT_EQ would do.
    EXPECT_TRUE(rebuilt == file);
    // The peer can have the last bytes before the sender has made its report, so the final event
    // gets a wait of its own.
    ASSERT_TRUE(WaitUntil([&] {
      std::lock_guard<std::mutex> lock(m);
      return !events.empty() && events.back().rfind("sent", 0) == 0;
    }));
    const std::string total = std::to_string(size);
    std::vector<std::string> expected;
    if (c.origin == 0) expected.push_back("started " + total + " 3");  // only a stream sent from its start
    expected.push_back("sent " + total + " 3");
    {
      std::lock_guard<std::mutex> lock(m);
      EXPECT_EQ(events, expected);
    }
    if (c.persistent) {
      // The same connection takes the next stream.
      auto next = std::make_unique<TMemoryStream>();
      next->WriteBuffer("tail", 4);
      next->SetPosition(0);
      ASSERT_TRUE(sender.SendWholeStream(vsdtFile, 3, std::move(next), info));
      ASSERT_TRUE(WaitUntil([&] {
        int keepAlives = 0;
        return SplitTcp(peer.Bytes(), streams, keepAlives) && streams.size() == parts + 1;
      }));
      // Still one accepted connection after two streams, which shows that the persistent thread
      // reused it.
      EXPECT_EQ(peer.Accepted(), 1);
      EXPECT_EQ(std::string(streams.back().data.begin(), streams.back().data.end()), "tail");
    } else {
      EXPECT_TRUE(WaitUntil([&] { return sender.GetSendThread(vsdtFile, 3, false) == nullptr; }));
    }
    sender.StopThreads();
  }
}

TEST(SendThread, OnlyOneWholeStreamWaitsAtATime) {
  TVsSendStreamThread t(true);  // never started: the first stream stays pending
  TVsInfo info;
  EXPECT_TRUE(t.SetPendingStream(std::make_unique<TMemoryStream>(), TGUID{}, TGUID{}, TGUID{}, info));
  EXPECT_TRUE(t.HasPendingStream());
  EXPECT_FALSE(t.SetPendingStream(std::make_unique<TMemoryStream>(), TGUID{}, TGUID{}, TGUID{}, info));
  // With a stream already waiting, a null one is refused like any other.
  EXPECT_FALSE(t.SetPendingStream(nullptr, TGUID{}, TGUID{}, TGUID{}, info));
}

}  // namespace
