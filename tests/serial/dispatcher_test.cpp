// The dispatcher's ring, triggers and line control over an in-memory device: the test thread
// plays the dispatch thread, and trigger messages to its own windows run at once.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/kernel/messages.h"
#include "serial/device_dispatcher.h"
#include "serial/errors.h"
#include "tests/support/pump.h"

namespace {

// Replaces the device calls of the dispatcher with in-memory ones, while its queueing, trigger and
// line logic stays that of the base class. No thread is started, so nothing moves until a test
// calls ProcessQueues or PollTimerAndStatusTriggers itself.
class TFakeDispatcher : public TSerWin32Dispatcher {
public:
  TFakeDispatcher() : TSerWin32Dispatcher(nullptr) {}
  // Closing has to happen here: once the base destructor runs, virtual calls no longer reach the
  // overrides of this class.
  ~TFakeDispatcher() override { ClosePort(); }

  // Received bytes as the read thread queues them: blocks of up to 256.
  void Receive(const std::string& bytes) {
    // 300 bytes, for example, become one block of 256 and one of 44; an empty string queues
    // nothing.
    for (size_t at = 0; at < bytes.size(); at += 256) {
      const size_t n = std::min<size_t>(256, bytes.size() - at);
      auto* buffer = new TDataBuffer(256);
      std::copy(bytes.begin() + at, bytes.begin() + at + n, buffer->Data());
      buffer->SetUsed(static_cast<uint32_t>(n));
      ReceiveQueue().Push(buffer);
    }
  }
  // Plants a device failure under the lock, which TakeLineError then reports once as leDevice.
  void FailDevice() {
    TCriticalSectionGuard g(generalLock_);
    lastError_ = -1;
  }
  uint32_t ringTail() {
    TCriticalSectionGuard d(dispatchLock_);
    return dTail_;
  }

  // The simulated device's settings: WriteControlBlock stores here and ReadControlBlock copies
  // from here, so tests can check what the dispatcher would have sent to the device.
  TDeviceControlBlock block;
  // CE_ bits that the next TakeDeviceErrors call hands out and clears, so one injection is seen by
  // one query.
  uint32_t injectedErrors = 0;
  // Lets a test prove that a call wrote no settings at all, which comparing the block alone could
  // not show.
  int controlWrites = 0;
  std::vector<uint32_t> lineCalls;

protected:
  int OpenDevice(const std::string&) override { return 1; }
  int CloseDevice() override {
    deviceHandle_ = -1;
    return 0;
  }
  void StartThreads() override {}
  void StopThreads() override {}
  bool SetQueueSizes(uint32_t, uint32_t) override { return true; }
  int ReadControlBlock(TDeviceControlBlock& b) override {
    b = block;
    return 0;
  }
  int WriteControlBlock(const TDeviceControlBlock& b) override {
    block = b;
    ++controlWrites;
    return 0;
  }
  // Reports an empty status and clears the errors on reading, so a second query without a new
  // injection finds none.
  uint32_t TakeDeviceErrors(TCommQueueStatus& status) override {
    status = {};
    const uint32_t e = injectedErrors;
    injectedErrors = 0;
    return e;
  }
  int LineFunction(uint32_t f) override {
    lineCalls.push_back(f);
    return 0;
  }
  uint8_t DeviceModemLines() override { return 0; }
};

// One recorded trigger message: data is the low word of lParam, taken holds the characters read
// while the message was being handled.
struct Message {
  UINT msg;
  WPARAM wParam;
  uint16_t data;
  std::string taken;
};

// A handler window that records every trigger message and takes up to `take` characters of
// each avail or data message (when negative: as many as the message announced).
class Handler {
public:
  Handler(TFakeDispatcher& d, int take = -1) : take(take), d_(d) {
    // The callback captures this, so a Handler must stay at its address for as long as its window
    // exists.
    window_ = AllocateHWnd([this](TMessage& m) { Handle(m); });
    d_.RegisterWndTriggerHandler(window_);
    d_.RecomputeDelivery(1);
  }
  ~Handler() { DeallocateHWnd(window_); }
  int take;
  std::vector<Message> messages;

private:
  void Handle(TMessage& m) {
    Message rec{m.Msg, m.WParam, static_cast<uint16_t>(m.LParam & 0xFFFF), {}};
    if (m.Msg == APW_TRIGGERAVAIL || m.Msg == APW_TRIGGERDATA) {
      // The announced count sits in different places: in wParam for an avail message, in the low
      // word of lParam for a data message, whose wParam is the trigger handle. A take of 0 reads
      // nothing.
      int left = take >= 0 ? take : static_cast<int>(m.Msg == APW_TRIGGERAVAIL ? m.WParam : rec.data);
      // CharReady ends the loop early when fewer characters wait than the handler would take.
      while (left != 0 && d_.CharReady()) {
        char c;
        if (d_.GetChar(c) != 0) break;
        rec.taken.push_back(c);
        if (left > 0) --left;
      }
    }
    // Recorded after the reading, so the entry already carries what was taken.
    messages.push_back(rec);
  }
  TFakeDispatcher& d_;
  HWND window_;
};

// The output size is a parameter because some tests need a small ring to fill. The length trigger
// of 1 makes a single new character enough for an avail message.
std::unique_ptr<TFakeDispatcher> OpenFake(uint32_t outSize = 4096) {
  auto d = std::make_unique<TFakeDispatcher>();
  EXPECT_EQ(d->OpenPort("fake", 9600, ipAssertDTR | ipAssertRTS, outSize, 4096, 1, 8, 0), 0);
  d->SetLengthTrigger(1);
  return d;
}

// The pattern repeats every 26 characters, which does not divide the block size of 256, so a
// dropped or swapped neighbouring block shows up when the strings are compared.
std::string Sequence(size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s.push_back(static_cast<char>('A' + i % 26));
  return s;
}

}  // namespace

TEST(Dispatcher, AvailAnnouncesEverythingWaitingAndTheRingAdvancesByWhatWasTaken) {
  auto d = OpenFake();
  Handler h(*d, 4);
  d->Receive("hello world");
  d->ProcessQueues();
  // All 11 characters are announced though the handler takes 4, which leaves 7 in the ring. The
  // later "!" makes that 8.
  ASSERT_EQ(h.messages.size(), 1u);
  EXPECT_EQ(h.messages[0].msg, APW_TRIGGERAVAIL);
  EXPECT_EQ(h.messages[0].wParam, 11u);
  EXPECT_EQ(h.messages[0].taken, "hell");
  EXPECT_EQ(d->WaitingCount(), 7u);

  d->ProcessQueues();  // nothing new arrived: no second announcement
  EXPECT_EQ(h.messages.size(), 1u);

  h.take = -1;
  d->Receive("!");
  d->ProcessQueues();
  ASSERT_EQ(h.messages.size(), 2u);
  EXPECT_EQ(h.messages[1].wParam, 8u);  // the unread ones count again
  EXPECT_EQ(h.messages[1].taken, "o world!");
  EXPECT_FALSE(d->CharReady());
  char c;
  // Reading from an empty ring answers with an error code at once; it does not wait for data.
  EXPECT_EQ(d->GetChar(c), ecBufferIsEmpty);
}

TEST(Dispatcher, AFullRingIsAnnouncedAndRefillsOnlyAfterCharactersAreTaken) {
  auto d = OpenFake();
  Handler h(*d, 0);  // takes nothing
  const std::string data = Sequence(kDispatchBufferSize + 100);
  d->Receive(data);
  d->ProcessQueues();
  ASSERT_EQ(h.messages.size(), 1u);
  EXPECT_EQ(h.messages[0].wParam, kDispatchBufferSize);  // the whole ring, wrapped onto itself
  EXPECT_EQ(d->WaitingCount(), kDispatchBufferSize);
  EXPECT_TRUE(d->CharReady());

  d->ProcessQueues();  // full: nothing moves, nothing new to announce
  EXPECT_EQ(h.messages.size(), 1u);
  // 100 characters did not fit, yet the queue reports 256, so this figure is not the number of
  // unread characters.
  EXPECT_EQ(d->ReceiveQueue().BytesQueued(), 256u);

  char c;
  // Taken outside a trigger message, this character frees its place at once.
  ASSERT_EQ(d->GetChar(c), 0);
  EXPECT_EQ(c, data[0]);
  EXPECT_EQ(d->WaitingCount(), kDispatchBufferSize - 1);
  h.take = -1;
  d->ProcessQueues();  // one place free: one more character comes in and is announced
  ASSERT_EQ(h.messages.size(), 2u);
  EXPECT_EQ(h.messages[1].wParam, kDispatchBufferSize);
  // The ring now holds characters 1 up to kDispatchBufferSize, since character 0 was taken above.
  // Comparing inside EXPECT_TRUE keeps a mismatch from printing the whole ring.
  EXPECT_TRUE(h.messages[1].taken == data.substr(1, kDispatchBufferSize));
  d->ProcessQueues();
  ASSERT_EQ(h.messages.size(), 3u);
  // The remaining 99 characters: 100 did not fit at first, and one of them came in with the freed
  // place.
  EXPECT_EQ(h.messages[2].taken, data.substr(kDispatchBufferSize + 1));
}

TEST(Dispatcher, BatchesThatWrapPastTheRingEndArriveInOrder) {
  auto d = OpenFake();
  Handler h(*d);
  std::string all;
  for (size_t chunk : {8000u, 500u, 300u, 8100u}) {
    // Cuts each part out of one continuous sequence, so the second one starts at character 8000,
    // an 'S', and not at 'A' again. Lost or reordered characters at a seam therefore break the
    // final comparison.
    const std::string part = Sequence(chunk + all.size()).substr(all.size());
    all += part;
    d->Receive(part);
    while (d->ReceiveQueue().Count() > 0) d->ProcessQueues();  // as the dispatch thread does
  }
  std::string got;
  for (const Message& m : h.messages) got += m.taken;
  EXPECT_EQ(got.size(), all.size());
  EXPECT_TRUE(got == all);
}

// Both handlers read from the first unread character, so their counts do not add up: with 3 and 5
// taken, the ring advances by 5 and 5 of 10 remain.
TEST(Dispatcher, HandlersOfOneDeliveryReadFromTheSameStartAndTheLargestCountWins) {
  auto d = OpenFake();
  Handler first(*d, 3);
  Handler second(*d, 5);
  d->Receive("0123456789");
  d->ProcessQueues();
  ASSERT_EQ(first.messages.size(), 1u);
  ASSERT_EQ(second.messages.size(), 1u);
  EXPECT_EQ(first.messages[0].taken, "012");
  EXPECT_EQ(second.messages[0].taken, "01234");
  EXPECT_EQ(d->WaitingCount(), 5u);
}

// 40 of 64 bytes leave 24 free: a block of 25 is refused whole, one of 24 fits exactly. An empty
// block succeeds.
TEST(Dispatcher, OutputRingTakesABlockOfExactlyItsFreeSpaceAndNotOneByteMore) {
  auto d = OpenFake(64);
  EXPECT_EQ(d->PutBlock("", 0), 0);
  EXPECT_EQ(d->PutBlock(std::string(40, 'a').data(), 40), 0);
  EXPECT_EQ(d->OutputFree(), 24u);
  EXPECT_EQ(d->PutBlock(std::string(25, 'b').data(), 25), ecOutputBufferTooSmall);
  EXPECT_EQ(d->OutputFree(), 24u);  // nothing of the refused block was queued
  EXPECT_EQ(d->PutBlock(std::string(24, 'c').data(), 24), 0);
  EXPECT_EQ(d->OutputFree(), 0u);
  EXPECT_EQ(d->PutBlock("x", 1), ecOutputBufferTooSmall);
  d->DiscardOutput();
  EXPECT_EQ(d->OutputFree(), 64u);
}

TEST(Dispatcher, DataTriggersMatchAcrossRestartsAndAnnounceWhatCameBefore) {
  auto d = OpenFake();
  Handler h(*d);
  const int plain = d->AddDataTrigger("aab", false);
  const int anyCase = d->AddDataTrigger("END", true);
  ASSERT_GT(plain, 0);
  ASSERT_GT(anyCase, 0);
  // After "xaa" the third 'a' breaks the match of "aab", but the last two still count as its
  // beginning. A matcher that started over from nothing would miss the trigger.
  d->Receive("xaaab");
  d->ProcessQueues();
  ASSERT_EQ(h.messages.size(), 2u);
  EXPECT_EQ(h.messages[0].msg, APW_TRIGGERAVAIL);
  EXPECT_EQ(h.messages[0].taken, "xa");  // the characters before the match
  EXPECT_EQ(h.messages[1].msg, APW_TRIGGERDATA);
  EXPECT_EQ(h.messages[1].wParam, static_cast<WPARAM>(plain));
  // The low word carries the length of the match, which is also how many characters the handler
  // then takes.
  EXPECT_EQ(h.messages[1].data, 3);
  EXPECT_EQ(h.messages[1].taken, "aab");
  d->Receive("the eNd");
  d->ProcessQueues();
  ASSERT_EQ(h.messages.size(), 4u);
  EXPECT_EQ(h.messages[2].taken, "the ");
  EXPECT_EQ(h.messages[3].msg, APW_TRIGGERDATA);
  EXPECT_EQ(h.messages[3].wParam, static_cast<WPARAM>(anyCase));
  EXPECT_EQ(h.messages[3].taken, "eNd");
}

TEST(Dispatcher, StatusAndTimerTriggersFireOnceWhenArmed) {
  auto d = OpenFake(100);
  Handler h(*d);
  const int sent = d->AddStatusTrigger(stOutSent);
  const int free = d->AddStatusTrigger(stOutBuffFree);
  const int timer = d->AddTimerTrigger();
  // The kind of a status trigger can be read back from its handle alone.
  ASSERT_EQ(TSerBaseDispatcher::StatusKind(static_cast<uint16_t>(sent)), stOutSent);
  ASSERT_EQ(d->SetStatusTrigger(static_cast<uint16_t>(sent), 0, true), 0);
  // The level is 80 free bytes. With 30 of 100 queued only 70 are free, so the first poll fires
  // just the sent trigger; after the discard 100 are free and this one fires too.
  ASSERT_EQ(d->SetStatusTrigger(static_cast<uint16_t>(free), 80, true), 0);
  ASSERT_EQ(d->PutBlock(std::string(30, 'x').data(), 30), 0);
  d->PollTimerAndStatusTriggers();
  ASSERT_EQ(h.messages.size(), 1u);  // 70 free: below the level of the free trigger
  EXPECT_EQ(h.messages[0].msg, APW_TRIGGERSTATUS);
  EXPECT_EQ(h.messages[0].wParam, static_cast<WPARAM>(sent));
  d->DiscardOutput();
  d->PollTimerAndStatusTriggers();
  ASSERT_EQ(h.messages.size(), 2u);
  EXPECT_EQ(h.messages[1].wParam, static_cast<WPARAM>(free));
  EXPECT_EQ(h.messages[1].data, 100);  // the free count
  d->PollTimerAndStatusTriggers();
  EXPECT_EQ(h.messages.size(), 2u);  // disarmed after firing

  ASSERT_EQ(d->SetTimerTrigger(static_cast<uint16_t>(timer), 1, true), 0);
  // Polled right after arming, the timer is not due yet; the repeated polling below waits for it.
  d->PollTimerAndStatusTriggers();
  EXPECT_EQ(h.messages.size(), 2u);
  ASSERT_TRUE(WaitUntil([&] {
    d->PollTimerAndStatusTriggers();
    return h.messages.size() >= 3;
  }));
  ASSERT_EQ(h.messages.size(), 3u);
  EXPECT_EQ(h.messages[2].msg, APW_TRIGGERTIMER);
  EXPECT_EQ(h.messages[2].wParam, static_cast<WPARAM>(timer));
  EXPECT_EQ(d->RemoveTrigger(static_cast<uint16_t>(timer)), 0);
  // The first removal made the handle unknown, so the second one gets an error code.
  EXPECT_EQ(d->RemoveTrigger(static_cast<uint16_t>(timer)), -5003);
}

// The saved set outlives the closed dispatcher and goes into a different one, where the data
// trigger must keep its old handle, because callers still compare wParam with it.
TEST(Dispatcher, SavedTriggersComeBackAfterAReopen) {
  auto d = OpenFake();
  d->SetLengthTrigger(3);
  const int data = d->AddDataTrigger("OK", false);
  TSavedTriggers saved;
  d->SaveTriggers(saved);
  d->ClosePort();
  auto again = OpenFake();
  again->RestoreTriggers(saved);
  EXPECT_EQ(again->LengthTrigger(), 3);
  Handler h(*again);
  again->Receive("OK");
  again->ProcessQueues();
  ASSERT_FALSE(h.messages.empty());
  // Only the last message is checked, so the test does not depend on whether others came before
  // the match.
  EXPECT_EQ(h.messages.back().msg, APW_TRIGGERDATA);
  EXPECT_EQ(h.messages.back().wParam, static_cast<WPARAM>(data));
  EXPECT_GT(again->AddTimerTrigger(), data);  // new handles do not collide with restored ones
}

TEST(DispatcherLine, UnchangedSettingsDoNotWaitForTheOutput) {
  auto d = OpenFake();
  const int writes = d->controlWrites;
  ASSERT_EQ(d->PutBlock("pending", 7), 0);  // no writer: this would keep a drain wait busy
  // With no thread to empty the output, a wait for it could end only by timing out; the short time
  // limit and the unchanged write count show that SetLine returned early.
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(d->SetLine(9600, 0, 1, 8), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
  EXPECT_EQ(d->controlWrites, writes);
  d->DiscardOutput();
  // The arguments run baud, parity, stop bits, data bits, while ReadLineSettings hands back data
  // bits before stop bits.
  EXPECT_EQ(d->SetLine(19200, 1, 1, 8), 0);
  EXPECT_EQ(d->block.BaudRate, 19200u);
  EXPECT_EQ(d->block.Parity, dcb::OddParity);
}

TEST(DispatcherLine, ComputesTheDrainPauseAndTranslatesLegacyRates) {
  auto d = OpenFake();
  ASSERT_EQ(d->SetLine(9600, 0, 1, 8), 0);
  // 180 bits at 9600 baud take 18.75 ms, which becomes 19.
  EXPECT_EQ(d->DrainPauseMs(), 19u);  // 18 characters of 10 bits
  EXPECT_EQ(TSerBaseDispatcher::TranslateBaud(0xFF16), 9600u);
  EXPECT_EQ(TSerBaseDispatcher::TranslateBaud(0xFEFF), 115200u);
  // A value that is no known legacy code comes back unchanged, just like a plain rate such as
  // 250000.
  EXPECT_EQ(TSerBaseDispatcher::TranslateBaud(0xFF19), 0xFF19u);
  EXPECT_EQ(TSerBaseDispatcher::TranslateBaud(250000), 250000u);
}

TEST(DispatcherLine, StopBitsFollowTheDataBits) {
  auto d = OpenFake();
  ASSERT_EQ(d->SetLine(9600, 0, 2, 5), 0);
  EXPECT_EQ(d->block.StopBits, dcb::One5StopBits);  // five data bits cannot have two
  ASSERT_EQ(d->SetLine(9600, 0, 1, 5), 0);
  EXPECT_EQ(d->block.StopBits, dcb::OneStopBit);
  ASSERT_EQ(d->SetLine(9600, 0, 7, 8), 0);
  EXPECT_EQ(d->block.StopBits, dcb::TwoStopBits);  // above 2 counts as 2
  uint32_t baud;
  int parity, dataBits, stopBits;
  d->ReadLineSettings(baud, parity, dataBits, stopBits);
  // Reads back the 2 that took effect, not the 7 that was asked for.
  EXPECT_EQ(stopBits, 2);
  EXPECT_EQ(dataBits, 8);
}

// Taking the break flag removes the break from the pending errors, so only the framing error is
// left to report. In the second round the flag is not taken, and the overrun comes out ahead of
// the break.
TEST(DispatcherLine, LineErrorsAreTakenOneCodeAtATime) {
  auto d = OpenFake();
  d->injectedErrors = CE_BREAK | CE_FRAME;
  d->RefreshLineError();
  EXPECT_TRUE(d->TakeBreakFlag());
  EXPECT_FALSE(d->TakeBreakFlag());
  EXPECT_EQ(d->TakeLineError(), leFraming);
  EXPECT_EQ(d->TakeLineError(), leNoError);

  d->injectedErrors = CE_OVERRUN | CE_BREAK;
  d->RefreshLineError();
  EXPECT_EQ(d->TakeLineError(), leOverrun);
  EXPECT_EQ(d->TakeLineError(), leBreak);  // the break stays until its flag is taken

  d->FailDevice();
  EXPECT_EQ(d->TakeLineError(), leDevice);
  EXPECT_EQ(d->TakeLineError(), leNoError);
}

TEST(DispatcherLine, LinesUnderHardwareControlAreLeftAlone) {
  auto d = OpenFake();
  // The first number is the fill level that stops the sender, the second the level that lets it
  // resume. The control block wants the stop limit as free space, so 3686 of 4096 becomes 410.
  ASSERT_EQ(d->ApplyHardwareFlow(3686, 409, hfUseDTR | hfRequireCTS), 0);
  EXPECT_EQ(d->block.DtrControl, dcb::DtrControlHandshake);
  EXPECT_TRUE(d->block.OutxCtsFlow);
  EXPECT_EQ(d->block.XoffLim, 4096 - 3686);
  EXPECT_EQ(d->block.XonLim, 409);
  d->lineCalls.clear();
  // DTR belongs to the handshake, so the call answers 1 and no line function reaches the device.
  // RTS was not claimed and is still switched by hand.
  EXPECT_EQ(d->SetDtrLine(false), 1);
  EXPECT_TRUE(d->lineCalls.empty());
  EXPECT_EQ(d->SetRtsLine(false), 0);
  EXPECT_EQ(d->lineCalls, std::vector<uint32_t>{CLRRTS});
  EXPECT_EQ(d->ApplyHardwareFlow(100, 200, hfUseRTS), ecBadArgument);  // resume above full
  EXPECT_EQ(d->ApplyHardwareFlow(5000, 10, hfUseRTS), ecBadArgument);  // above the queue
  uint16_t hw, sw;
  char xon, xoff;
  // Software flow control is added to the hardware options set above. These are still in force
  // when read back, so the two refused calls changed nothing either.
  ASSERT_EQ(d->ApplySoftwareFlow(3072, 1024, sfReceiveFlow | sfTransmitFlow), 0);
  d->ReadFlowOptions(hw, sw, xon, xoff);
  EXPECT_EQ(hw, hfUseDTR | hfRequireCTS);
  EXPECT_EQ(sw, sfReceiveFlow | sfTransmitFlow);
  EXPECT_EQ(xon, 17);
  EXPECT_EQ(xoff, 19);
}
