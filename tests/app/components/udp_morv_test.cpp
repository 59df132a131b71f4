// The datagram component on the loopback interface, with ephemeral ports.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/components/udp_morv.h"
#include "platform/kernel/application.h"
#include "platform/os/sockets/udp_socket.h"
#include "tests/support/pump.h"

namespace {

using namespace std::string_literals;

// Exercises a UDP component with real datagrams on loopback. Each endpoint binds a port of the
// system's choosing, and the peer learns it through BoundPort, so the receiver has to be activated
// before a sender can be aimed at it. Arrivals are delivered from the message loop: a test sends
// first, pumps until the expected number has been recorded, and only then looks at the records.
// Failures show up as a recorded error together with a zero send result or a socket that stays
// inactive.
struct Datagram {
  std::string host;
  std::uint16_t port;
  std::string data;
};

// A component with recording handlers.
struct Endpoint {
  // The handlers capture this, so an Endpoint has to stay where it was constructed; a copy or a
  // move would leave them writing into the old object.
  explicit Endpoint(std::uint16_t rx_port = 0) {
    // Port 0 lets the system pick a free port. With the component's default of 65001, two
    // endpoints in one test would compete for the same port.
    udp.SetRxPort(rx_port);
    udp.OnReceive = [this](const std::string& host, std::uint16_t port, const char* buffer, int size) {
      // The explicit size keeps embedded NULs, and the copy keeps the bytes after the handler has
      // returned.
      received.push_back({host, port, std::string(buffer, static_cast<std::size_t>(size))});
    };
    udp.OnError = [this](int error_no, const std::string& msg) { errors.emplace_back(error_no, msg); };
  }
  TUDPMorv udp;
  std::vector<Datagram> received;
  std::vector<std::pair<int, std::string>> errors;
};

TEST(UDPMorv, Defaults) {
  TUDPMorv udp;
  EXPECT_FALSE(udp.Active());
  EXPECT_EQ(udp.RxPort(), 65001);
  EXPECT_EQ(udp.TxPort(), 65000);
  EXPECT_EQ(udp.TxIPAddr(), "localhost");
  EXPECT_TRUE(udp.OnReceive);
  EXPECT_TRUE(udp.OnError);
  EXPECT_EQ(udp.BoundPort(), 0);
}

TEST(UDPMorv, SendsAndReceivesOnLoopback) {
  Endpoint receiver, sender;
  receiver.udp.SetActive(true);
  sender.udp.SetActive(true);
  ASSERT_TRUE(receiver.udp.Active());
  ASSERT_TRUE(sender.udp.Active());
  // BoundPort is 0 while closed; once open it gives the port really bound, not the 0 that was
  // asked for.
  ASSERT_NE(receiver.udp.BoundPort(), 0);

  sender.udp.SetTxPort(receiver.udp.BoundPort());
  sender.udp.SetTxIPAddr("127.0.0.1");
  EXPECT_EQ(sender.udp.SendData("first"), 5);
  sender.udp.SetTxIPAddr("localhost");  // resolved as a host name
  // The s suffix keeps the bytes after the NUL: 6 + 1 + 8 = 15. A plain literal converted to a
  // string would end after "second".
  EXPECT_EQ(sender.udp.SendData("second\0with NUL"s), 15);
  // Exactly the largest size allowed. The leading NUL would make the text look empty to code that
  // measures it as a C string.
  std::string largest(TUDPMorv::BufferSize, 'x');
  largest[0] = '\0';
  EXPECT_EQ(sender.udp.SendData(largest), TUDPMorv::BufferSize);

  // An assertion, because the checks below index three elements.
  ASSERT_TRUE(PumpUntil([&] { return receiver.received.size() == 3; }));
  EXPECT_EQ(receiver.received[0].data, "first");
  EXPECT_EQ(receiver.received[0].host, "127.0.0.1");
  EXPECT_EQ(receiver.received[0].port, sender.udp.BoundPort());
  EXPECT_EQ(receiver.received[1].data, "second\0with NUL"s);
  EXPECT_EQ(receiver.received[2].data, largest);
  EXPECT_TRUE(receiver.errors.empty());
  EXPECT_TRUE(sender.errors.empty());

  // A datagram to a port where nobody listens is no error, neither now nor on the next
  // receive.
  Endpoint gone;
  // Opening and closing an endpoint yields a port number that was free a moment ago.
  gone.udp.SetActive(true);
  std::uint16_t closed_port = gone.udp.BoundPort();
  gone.udp.SetActive(false);
  receiver.udp.SetTxIPAddr("127.0.0.1");
  receiver.udp.SetTxPort(closed_port);
  // The result counts the bytes handed to the system, not their delivery, so 6 is right even
  // without a listener.
  EXPECT_EQ(receiver.udp.SendData("nobody"), 6);
  // Winsock can report an earlier unreachable target as an error of the next receive on the same
  // socket. This datagram gives the receiver such a receive, and it has to arrive normally.
  EXPECT_EQ(sender.udp.SendData("after"), 5);
  ASSERT_TRUE(PumpUntil([&] { return receiver.received.size() == 4; }));
  PumpFor(50);  // a window in which no error may be reported
  EXPECT_TRUE(receiver.errors.empty());
}

TEST(UDPMorv, OversizeDatagramsAreReportedNotCut) {
  Endpoint receiver;
  receiver.udp.SetActive(true);
  ASSERT_TRUE(receiver.udp.Active());
  std::uint32_t loopback = 0;
  ASSERT_TRUE(ParseIPv4("127.0.0.1", loopback));
  // A raw socket sends the datagram because SendData itself refuses anything above BufferSize.
  TUdpSocket raw;
  ASSERT_TRUE(raw.Create());
  std::string oversize(TUDPMorv::BufferSize + 1, 'y');
  ASSERT_EQ(raw.SendTo(loopback, receiver.udp.BoundPort(), oversize.data(), static_cast<int>(oversize.size())),
            static_cast<int>(oversize.size()));
  // Sent behind the oversize one, this shows that reception goes on after the error.
  ASSERT_EQ(raw.SendTo(loopback, receiver.udp.BoundPort(), "fits", 4), 4);

  ASSERT_TRUE(PumpUntil([&] { return receiver.received.size() == 1; }));
  EXPECT_EQ(receiver.received[0].data, "fits");
  ASSERT_EQ(receiver.errors.size(), 1u);
  // Exactly one error and no shortened datagram: the 8193 bytes appear in the error list only.
  EXPECT_EQ(receiver.errors[0], std::make_pair(0, "UDPOnReceive: Message too long"s));
}

TEST(UDPMorv, BurstWhileTheGuiThreadIsBusyArrivesWhole) {
  TUdpSocket probe;
  ASSERT_TRUE(probe.Create());
  // The burst carries 2000 * 300 = 600000 bytes of payload, but the system also charges its own
  // overhead per datagram to the buffer. 2 MiB leaves about 1048 bytes for each; with less, a loss
  // would say nothing about the component.
  if (probe.ReceiveBufferSize() < 2 * 1024 * 1024)
    GTEST_SKIP() << "the system grants only " << probe.ReceiveBufferSize() << " bytes of receive buffer";
  Endpoint receiver;
  receiver.udp.SetActive(true);
  ASSERT_TRUE(receiver.udp.Active());
  std::uint32_t loopback = 0;
  ASSERT_TRUE(ParseIPv4("127.0.0.1", loopback));
  TUdpSocket sender;
  ASSERT_TRUE(sender.Create());
  // Nothing is read while the burst arrives; the default buffer held a few hundred of these.
  const int count = 2000;
  const std::string datagram(300, 'b');
  for (int i = 0; i < count; ++i)
    ASSERT_EQ(sender.SendTo(loopback, receiver.udp.BoundPort(), datagram.data(), static_cast<int>(datagram.size())),
              static_cast<int>(datagram.size()));
  // Only an expectation, so that after a timeout the next line still prints how many datagrams did
  // arrive.
  EXPECT_TRUE(PumpUntil([&] { return static_cast<int>(receiver.received.size()) == count; }));
  EXPECT_EQ(static_cast<int>(receiver.received.size()), count);
}

TEST(UDPMorv, SendFailures) {
  Endpoint endpoint;
  endpoint.udp.SetTxPort(9);
  endpoint.udp.SetTxIPAddr("127.0.0.1");
  // The target is complete here, so the closed socket is the sole reason for the refusal.
  EXPECT_EQ(endpoint.udp.SendData("x"), 0);  // not active
  endpoint.udp.SetActive(true);
  ASSERT_TRUE(endpoint.udp.Active());
  endpoint.udp.SetTxIPAddr("");
  EXPECT_EQ(endpoint.udp.SendData("x"), 0);
  endpoint.udp.SetTxIPAddr("127.0.0.1");
  // One byte above the limit, 8193 against 8192; the message quotes both numbers.
  EXPECT_EQ(endpoint.udp.SendData(std::string(TUDPMorv::BufferSize + 1, 'z')), 0);
  const std::vector<std::pair<int, std::string>> expected = {
      {0, "UDP SendData: kein Socket gebunden."},
      {0, "UDP SendData: kein Ziel angegeben."},
      {0, "UDP SendData: Paket zu gro\xDF (8193, max.: 8192 Byte)."},
  };
  // Comparing the whole list also proves that each refused send reported once, and in this order.
  // The texts are single-byte encoded: \xDF is the sharp s.
  EXPECT_EQ(endpoint.errors, expected);
}

// The target is taken afresh whenever TxIPAddr changes: after a dotted address, a host that is
// not found fails, and the dotted address works again after it.
TEST(UDPMorv, SendsToTheTargetSetLast) {
  Endpoint receiver, sender;
  receiver.udp.SetActive(true);
  sender.udp.SetActive(true);
  ASSERT_TRUE(receiver.udp.Active() && sender.udp.Active());
  sender.udp.SetTxPort(receiver.udp.BoundPort());
  sender.udp.SetTxIPAddr("127.0.0.1");
  EXPECT_EQ(sender.udp.SendData("one"), 3);
  // The top-level domain .invalid is reserved and does not resolve, so the lookup fails on any
  // properly configured network.
  sender.udp.SetTxIPAddr("no-such-host.invalid");
  EXPECT_EQ(sender.udp.SendData("lost"), 0);
  sender.udp.SetTxIPAddr("localhost");
  EXPECT_EQ(sender.udp.SendData("two"), 3);
  sender.udp.SetTxIPAddr("127.0.0.1");
  EXPECT_EQ(sender.udp.SendData("three"), 5);
  // "lost" must not turn up among the three; had the previous address been kept after the failed
  // lookup, it would arrive second.
  ASSERT_TRUE(PumpUntil([&] { return receiver.received.size() == 3; }));
  EXPECT_EQ(receiver.received[0].data, "one");
  EXPECT_EQ(receiver.received[1].data, "two");
  EXPECT_EQ(receiver.received[2].data, "three");
  const std::vector<std::pair<int, std::string>> expected = {{0, "UDP SendData: Ziel nicht gefunden."}};
  EXPECT_EQ(sender.errors, expected);
}

TEST(UDPMorv, OpenFailuresAndRepeatedOpen) {
  Endpoint first;
  first.udp.SetActive(true);
  ASSERT_TRUE(first.udp.Active());
  std::uint16_t port = first.udp.BoundPort();

  // Opening twice is reported and leaves the open socket as it was.
  first.udp.SetActive(true);
  ASSERT_EQ(first.errors.size(), 1u);
  EXPECT_EQ(first.errors[0], std::make_pair(0, "UDP: Socket not started because ist's already running"s));
  EXPECT_TRUE(first.udp.Active());
  EXPECT_EQ(first.udp.BoundPort(), port);

  // A port another socket holds.
  Endpoint second(port);
  // The bind fails without an exception: the component stays inactive and reports one error.
  second.udp.SetActive(true);
  EXPECT_FALSE(second.udp.Active());
  ASSERT_EQ(second.errors.size(), 1u);
  EXPECT_EQ(second.errors[0],
            std::make_pair(0, "UDP: Socket schon anderweitig gebunden oder nicht unterst\xFCtzt."s));

  // The first still receives; once it is closed the port is free again.
  Endpoint sender;
  sender.udp.SetActive(true);
  sender.udp.SetTxIPAddr("127.0.0.1");
  sender.udp.SetTxPort(port);
  sender.udp.SendData("still here");
  ASSERT_TRUE(PumpUntil([&] { return first.received.size() == 1; }));
  first.udp.SetActive(false);
  // Closing an already closed socket is allowed and changes nothing.
  first.udp.SetActive(false);
  EXPECT_FALSE(first.udp.Active());
  // The failed attempt left the configured port in place, so the same object can simply be
  // activated again.
  second.udp.SetActive(true);
  EXPECT_TRUE(second.udp.Active());
  EXPECT_EQ(second.udp.BoundPort(), port);
}

TEST(UDPMorv, HandlerMayCloseTheSocketAndPumpMessages) {
  Endpoint receiver, sender;
  receiver.udp.SetActive(true);
  sender.udp.SetActive(true);
  sender.udp.SetTxIPAddr("127.0.0.1");
  sender.udp.SetTxPort(receiver.udp.BoundPort());

  // A handler that pumps sees the next datagram inside; its own bytes stay intact.
  std::vector<std::string> seen;
  int depth = 0, max_depth = 0;
  receiver.udp.OnReceive = [&](const std::string&, std::uint16_t, const char* buffer, int size) {
    ++depth;
    max_depth = std::max(max_depth, depth);
    std::string mine(buffer, static_cast<std::size_t>(size));
    // Traced: "one" enters with seen empty and pumps, which delivers "two" one level deeper. That
    // call also finds seen empty, waits out its limit because no third datagram exists, and
    // records "two". Only then does the outer call record "one", hence the reversed order and a
    // depth of 2.
    if (seen.empty()) PumpUntil([&] { return seen.size() >= 1; }, 300);
    // The nested delivery must not have overwritten the buffer the outer call is still using.
    EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(size)), mine);
    seen.push_back(mine);
    --depth;
  };
  sender.udp.SendData("one");
  sender.udp.SendData("two");
  ASSERT_TRUE(PumpUntil([&] { return seen.size() == 2; }));
  EXPECT_EQ(max_depth, 2);
  EXPECT_EQ(seen, (std::vector<std::string>{"two", "one"}));

  // Closing from inside the handler ends the deliveries at once.
  int calls = 0;
  receiver.udp.OnReceive = [&](const std::string&, std::uint16_t, const char*, int) {
    ++calls;
    // "b" may already be waiting in the socket at this point; it has to be discarded with the
    // socket instead of being delivered.
    receiver.udp.SetActive(false);
  };
  sender.udp.SendData("a");
  sender.udp.SendData("b");
  ASSERT_TRUE(PumpUntil([&] { return calls == 1; }));
  PumpFor(50);  // a window in which the switched-off receiver may take nothing more
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(receiver.udp.Active());
  EXPECT_TRUE(receiver.errors.empty());
}

TEST(UDPMorv, AddressesAndErrorTexts) {
  std::uint32_t address = 0;
  // Between them the addresses hold octets of one, two and three digits and both extremes, so a
  // swapped byte order or a lost digit shows in the round trip.
  for (const char* dotted : {"10.1.2.254", "0.0.0.0", "255.255.255.255", "1.9.10.99", "100.199.200.109"}) {
    ASSERT_TRUE(ResolveHostAddr(dotted, address)) << dotted;
    EXPECT_EQ(IPAddrToStr(address), dotted);
  }
  ASSERT_TRUE(ResolveHostAddr("localhost", address));
  EXPECT_EQ(IPAddrToStr(address), "127.0.0.1");
  EXPECT_FALSE(ResolveHostAddr("", address));

  EXPECT_EQ(WinsockErrorText(10040), "Message too long");
  EXPECT_EQ(WinsockErrorText(10048), "Address already in use");
  EXPECT_EQ(WinsockErrorText(11004), "No Data");
  // Codes without a text give an empty string, and so does 0.
  EXPECT_EQ(WinsockErrorText(10072), "");
  EXPECT_EQ(WinsockErrorText(0), "");
}

}  // namespace
