/*
 * Checks delivery from a stream sender straight to a receiver in the same process, with no socket
 * between them. Each connection of the receiver asks for certain data types by a bit mask; the
 * sender puts data into the connections that match, and the test takes it out again. A connection
 * holds one waiting picture at a time, so what a send returns depends on whether the earlier one
 * was taken. The missing send threads show that the network path stayed unused.
 */
#include "media/sender/vs_local_receiver.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "media/core/vs_image_wrapper.h"
#include "media/sender/vs_send_thread.h"
#include "media/sender/vs_stream_sender.h"
#include "platform/base/streams.h"
#include "platform/base/textconv.h"
#include "stream_reader.h"

namespace {

// Refills the caller's stream and rewinds it, so that one stream serves several sends. It returns
// the same object, which lets the call stand inside the argument list.
TMemoryStream& Bytes(TMemoryStream& s, const std::string& data) {
  s.Clear();
  s.WriteBuffer(data.data(), static_cast<std::int64_t>(data.size()));
  s.SetPosition(0);
  return s;
}

// The marker for nothing waiting keeps that case apart from a payload that is empty. Taking also
// empties the connection, which makes room for the next delivery.
std::string Taken(TVsLocalConnection& c, int* type = nullptr) {
  std::vector<std::uint8_t> data;
  if (!c.Take(data, type)) return "<none>";
  return std::string(data.begin(), data.end());
}

// A sender set to deliver in place to a receiver with three connections.
struct LocalRig {
  // The receiver comes first: the connections below are made from it, and the sender, which is
  // given its address, is destroyed before it.
  TVsLocalReceiver receiver;
  TVsStreamSender sender;
  TVsLocalConnection* picturesAndItems = receiver.AddConnection(vsdtPicture | vsdtItems);
  TVsLocalConnection* files = receiver.AddConnection(vsdtFile);
  TVsLocalConnection* other = receiver.AddConnection(vsdtOtherData);
  LocalRig() {
    sender.SetActive(true);
    sender.SetLocalDelivery(true);
    sender.SetLocalReceiver(&receiver);
    sender.SetHost("127.0.0.1");
    sender.SetPort(1);  // nothing listens: a connection attempt would show
    sender.SetSenderGUID("{01234567-89AB-CDEF-0123-456789ABCDEF}");
    sender.SetSecondAddressGUID("{11111111-2222-3333-4444-555555555555}");
  }
};

TEST(LocalDelivery, PicturesGoToTheConnectionsThatTakeThemOneAtATime) {
  LocalRig rig;
  rig.sender.SetSendMode(3);
  TMemoryStream s;
  // The leading 2 is the channel, which the connection's Info reports back further down.
  ASSERT_TRUE(rig.sender.SendStream(2, 0, 0, Bytes(s, "first picture")));
  // Not taken yet: a second whole picture passes by, the first stays.
  EXPECT_TRUE(rig.sender.SendStream(2, 0, 0, Bytes(s, "second picture")));
  int type = 0;
  EXPECT_EQ(Taken(*rig.picturesAndItems, &type), "first picture");
  EXPECT_EQ(type, vsdtPicture);
  EXPECT_EQ(Taken(*rig.picturesAndItems), "<none>");
  // The picture that passed by is not counted, although its send reported success.
  EXPECT_EQ(rig.picturesAndItems->Frames(), 1);
  EXPECT_EQ(rig.picturesAndItems->Info().Channel, 2);
  EXPECT_FALSE(rig.other->HasWaiting());
  EXPECT_FALSE(rig.files->HasWaiting());

  // What the receiver learned of its sender.
  TGUID expected;
  StrToGUIDOrNull(rig.sender.SenderGUID(), expected);
  EXPECT_TRUE(SameGUID(rig.receiver.SenderGUID(), expected));
  StrToGUIDOrNull(rig.sender.SecondAddressGUID(), expected);
  EXPECT_TRUE(SameGUID(rig.receiver.SecondAddressGUID(vsdtPicture), expected));
  // The rig sets no first address GUID, so the receiver reports a null one and not a copy of
  // another.
  EXPECT_TRUE(IsNullGUID(rig.receiver.FirstAddressGUID(vsdtPicture)));
  EXPECT_EQ(rig.receiver.SendMode(), 3);

  // A region frame that a connection lets pass is refused: the sender starts again with a key frame.
  ASSERT_TRUE(rig.sender.SendStream(2, 3, 0, Bytes(s, "key frame")));
  EXPECT_FALSE(rig.sender.SendStream(2, 3, 0, Bytes(s, "region frame")));
  EXPECT_EQ(Taken(*rig.picturesAndItems), "key frame");

  // Nothing went near the network.
  EXPECT_EQ(rig.sender.GetSendThread(vsdtPicture, 2, false), nullptr);
}

TEST(LocalDelivery, AWholeFrameArrivesAsItsPayload) {
  LocalRig rig;
  rig.sender.SetSendMode(4);  // BMP
  TVsMBitmap frame(8, 6);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x) frame.ScanLine(y)[x] = 0xFF3366CCu;
  rig.sender.ReceiveFrame(frame);
  const std::string payload = Taken(*rig.picturesAndItems);
  // The framing alone takes 18 bytes, 15 before the bitmap file and 3 for the end mark, so a
  // longer payload must hold picture data.
  ASSERT_GT(payload.size(), 18u);
  EXPECT_EQ(payload.substr(0, 3), "BMB");
  EXPECT_EQ(payload.substr(payload.size() - 3), "BME");
  EXPECT_EQ(payload.substr(15, 2), "BM");  // the bitmap file
  EXPECT_EQ(rig.picturesAndItems->Info().Kind, 4);
}

TEST(LocalDelivery, ItemsAndTheirCompressionFlag) {
  LocalRig rig;
  // Compression is on for items as a whole; the names in the cases decide which of them are left
  // out.
  rig.sender.SetCompressionKind(vsdtItems, 1);
  std::vector<std::string> sent;
  rig.sender.OnItemSent = [&](TObject*, int, std::uint32_t number, const std::string& name, int channel) {
    sent.push_back(std::to_string(number) + " " + name + " " + std::to_string(channel));
  };
  struct Case {
    const char* name;
    bool compressed;
  };
  std::uint32_t number = 0;
  // Names that begin with VS_, VSS_ or VSSU_ go uncompressed. The match respects case and looks
  // only at the start, so vs_lower and XVS_ are compressed.
  for (const Case c : {Case{"scores", true}, Case{"VS_state", false}, Case{"VSS_x", false}, Case{"VSSU_y", false},
                       Case{"vs_lower", true}, Case{"XVS_", true}}) {
    SCOPED_TRACE(c.name);
    TMemoryStream s;
    // Numbers are given out from 1 in the order of queueing, so the sixth item gets 6.
    EXPECT_EQ(rig.sender.QueueItem(1, c.name, Bytes(s, std::string("item ") + c.name)), ++number);
    EXPECT_EQ(rig.receiver.Compressed(vsdtItems), c.compressed);
    // The flag only describes the item: its text arrives unchanged even where compression is
    // reported. Taking it here also frees the connection for the next one.
    EXPECT_EQ(Taken(*rig.picturesAndItems), std::string("item ") + c.name);
  }
  ASSERT_EQ(sent.size(), 6u);
  EXPECT_EQ(sent[0], "1 scores 1");
  EXPECT_EQ(rig.sender.GetSendThread(vsdtItems, 1, false), nullptr);
}

TEST(LocalDelivery, FilesTellTheirSize) {
  LocalRig rig;
  // A writable array, because mkstemp puts the final name in place of the X's.
  char path[] = "/tmp/qv_local_delivery_XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, "0123456789", 10), 10);
  close(fd);
  TVsInfo info;
  info.File.Name = Utf8ToUtf16(path);
  // The stream is left empty, so the 10 bytes reported can only come from the file named in the
  // info.
  auto stream = std::make_unique<TMemoryStream>();
  ASSERT_TRUE(rig.sender.SendWholeStream(vsdtFile, 0, std::move(stream), info));
  EXPECT_EQ(rig.files->FileSize(), 10);
  // Only the size reaches the connection; the file's bytes are not queued there.
  EXPECT_FALSE(rig.files->HasWaiting());
  std::remove(path);
  info.File.Name = u"/nonexistent/clip.bin";
  ASSERT_TRUE(rig.sender.SendWholeStream(vsdtFile, 0, std::make_unique<TMemoryStream>(), info));
  // A file that can't be found is still accepted by the send, and -1 takes the place of its size.
  EXPECT_EQ(rig.files->FileSize(), -1);
  EXPECT_EQ(rig.sender.GetSendThread(vsdtFile, 0, false), nullptr);
}

TEST(LocalDelivery, ADisabledReceiverTakesNothing) {
  LocalRig rig;
  rig.receiver.SetEnabled(false);
  TMemoryStream s;
  EXPECT_FALSE(rig.sender.SendStream(0, 0, 0, Bytes(s, "picture")));
  // 0 is the refusal, as numbers of accepted items start at 1.
  EXPECT_EQ(rig.sender.QueueItem(0, "item", Bytes(s, "item")), 0u);
  EXPECT_FALSE(rig.picturesAndItems->HasWaiting());
  rig.receiver.SetEnabled(true);
  rig.receiver.RemoveConnection(rig.picturesAndItems);
  // No connection takes pictures: taken all the same (nobody is left to fall behind).
  EXPECT_TRUE(rig.sender.SendStream(0, 1, 0, Bytes(s, "region")));
}

}  // namespace
