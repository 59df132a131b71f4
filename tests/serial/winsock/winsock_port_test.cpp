// A com port on the TCP device layer against loopback peers: as a Telnet client of a scripted
// peer that checks the negotiation bytes and echoes data, and as a listener that takes one peer.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "serial/com_port.h"
#include "serial/winsock/winsock_dispatcher.h"
#include "tests/support/config_home.h"
#include "tests/support/pty_pair.h"
#include "tests/support/pump.h"

namespace {

std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += static_cast<char>(v);
  return s;
}

// Reads from fd until count bytes came or the time ran out.
std::string ReadSome(int fd, size_t count, int timeoutMs = 3000) {
  std::string got;
  const auto end = SteadyClock::now() + std::chrono::milliseconds(timeoutMs);
  while (got.size() < count && SteadyClock::now() < end) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 50) <= 0) continue;
    char buffer[256];
    const ssize_t n = ::recv(fd, buffer, std::min(sizeof buffer, count - got.size()), 0);
    if (n <= 0) break;
    got.append(buffer, static_cast<size_t>(n));
  }
  return got;
}

void SendAll(int fd, const std::string& bytes) {
  ASSERT_EQ(::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
}

// A listening socket on the loopback address with a port the system chose.
struct LoopbackListener {
  LoopbackListener() {
    fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(fd, 1);
    socklen_t length = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length);
    port = ntohs(a.sin_port);
  }
  ~LoopbackListener() { ::close(fd); }
  int fd = -1;
  uint16_t port = 0;
};

int ConnectLoopback(uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(port);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// A port whose dispatcher is the TCP layer's, set up by the test.
class TcpPort : public TSerComPort {
public:
  std::function<void(TSerWinsockDispatcher&)> Configure;
  TSerWinsockDispatcher* Tcp() const { return static_cast<TSerWinsockDispatcher*>(Dispatcher()); }

protected:
  TSerBaseDispatcher* CreateDispatcher() override {
    auto* d = new TSerWinsockDispatcher(this);
    Configure(*d);
    return d;
  }
};

class TcpLayer : public ::testing::Test {
protected:
  void SetUp() override {
    port = std::make_unique<TcpPort>();
    port->SetComNumber(9);
    port->SetAutoOpen(false);
    port->SetLogName(dir.File("APRO.LOG"));
    port->OnTriggerAvail = [this](TObject*, uint16_t) {
      while (port->CharReady()) received.push_back(port->GetChar());
    };
  }
  void TearDown() override { port.reset(); }
  ScopedTempDir dir;
  std::unique_ptr<TcpPort> port;
  std::string received;
};

TEST_F(TcpLayer, TelnetClientNegotiatesWithThePeerAndCarriesData) {
  LoopbackListener peer;
  port->Configure = [&](TSerWinsockDispatcher& d) {
    d.ClientMode = true;
    d.Telnet = true;
    d.SetRemoteAddress("127.0.0.1", peer.port);
    d.SetLocalAddress("127.0.0.1", 0);
  };
  port->SetLogging(tlOn);

  std::string answers, echoed;
  std::atomic<bool> answered{false}, done{false};  // each publishes the text written before it
  std::thread script([&] {
    const int fd = ::accept(peer.fd, nullptr, nullptr);
    // The peer asks for the terminal type, offers to echo and asks this side to echo.
    SendAll(fd, Bytes({255, 253, 24, 255, 251, 1, 255, 253, 1}));
    answers = ReadSome(fd, 9);
    SendAll(fd, Bytes({255, 250, 24, 1, 255, 240}));
    answers += ReadSome(fd, 11);
    answered = true;
    // Echo what arrives, Telnet bytes and all.
    echoed = ReadSome(fd, 10);
    SendAll(fd, echoed);
    done = true;
    ReadSome(fd, 1, 2000);  // until the port closes
    ::close(fd);
  });
  // However the test ends, the script ends with it.
  struct Joiner {
    std::thread& t;
    int listener;
    ~Joiner() {
      ::shutdown(listener, SHUT_RDWR);
      if (t.joinable()) t.join();
    }
  } joiner{script, peer.fd};

  port->SetOpen(true);
  ASSERT_TRUE(port->Open());
  ASSERT_TRUE(PumpUntil([&] { return port->Tcp()->Connected(); }));
  ASSERT_TRUE(PumpUntil([&] { return answered.load(); }));
  EXPECT_EQ(answers, Bytes({255, 251, 24, 255, 253, 1, 255, 252, 1, 255, 250, 24, 0, 'v', 't', '1', '0', '0', 255, 240}));

  port->PutString(std::string("hi\xff\rx\r\n", 7));
  ASSERT_TRUE(PumpUntil([&] { return done.load(); }));
  EXPECT_EQ(echoed, std::string("hi\xff\xff\r\0x\r\n", 9) + "");
  ASSERT_TRUE(PumpUntil([&] { return received.size() == 7; }));
  EXPECT_EQ(received, std::string("hi\xff\rx\r\n", 7));

  port->SetOpen(false);
  // The negotiation in the dispatch log.
  std::vector<std::string> telnet;
  for (const std::string& line : ReadTextLines(dir.File("APRO.LOG")))
    if (line.find("Telnet") == 10) telnet.push_back(line.substr(20, 14) + line.substr(44));
  const std::vector<std::string> expected = {
      "Recv DO       [Terminal Type]", "Sent WILL     [Terminal Type]", "Recv WILL     [Echo]", "Sent DO       [Echo]",
      "Recv DO       [Echo]",          "Sent WON'T    [Echo]",          "Sent Term     vt100"};
  EXPECT_EQ(telnet, expected);
}

TEST_F(TcpLayer, ListenerTakesOnePeerWhenThePortAgrees) {
  int asked = 0;
  bool agree = true;
  port->Configure = [&](TSerWinsockDispatcher& d) {
    d.SetLocalAddress("127.0.0.1", 0);
    d.OnAcceptPeer = [&] {
      ++asked;
      return agree;
    };
  };
  port->SetOpen(true);
  ASSERT_TRUE(port->Open());
  const uint16_t listening = port->Tcp()->BoundPort();
  ASSERT_NE(listening, 0);

  const int first = ConnectLoopback(listening);
  ASSERT_GE(first, 0);
  ASSERT_TRUE(PumpUntil([&] { return port->Tcp()->Connected(); }));
  SendAll(first, std::string("abc\xff", 4));  // no Telnet: every byte is data
  ASSERT_TRUE(PumpUntil([&] { return received.size() == 4; }));
  EXPECT_EQ(received, std::string("abc\xff", 4));
  port->PutString("xyz");
  EXPECT_EQ(ReadSome(first, 3), "xyz");

  // A second peer is accepted and closed at once.
  const int second = ConnectLoopback(listening);
  ASSERT_GE(second, 0);
  ASSERT_TRUE(PumpUntil([&] {
    char byte;
    return ::recv(second, &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 0;  // the port closed it
  }));
  EXPECT_EQ(ReadSome(second, 1, 1000), "");
  EXPECT_EQ(asked, 1);
  ::close(second);

  // The peer leaves; the next one is asked again, and refused.
  ::close(first);
  ASSERT_TRUE(PumpUntil([&] { return !port->Tcp()->Connected(); }));
  agree = false;
  const int third = ConnectLoopback(listening);
  ASSERT_TRUE(PumpUntil([&] { return asked == 2; }));
  EXPECT_EQ(ReadSome(third, 1, 1000), "");
  EXPECT_FALSE(port->Tcp()->Connected());
  ::close(third);
  port->SetOpen(false);
}

TEST_F(TcpLayer, WithoutAnAnswerThePortWindowRefusesPeers) {
  port->Configure = [&](TSerWinsockDispatcher& d) { d.SetLocalAddress("127.0.0.1", 0); };
  port->SetOpen(true);
  ASSERT_TRUE(port->Open());
  const int peer = ConnectLoopback(port->Tcp()->BoundPort());
  ASSERT_GE(peer, 0);
  EXPECT_EQ(ReadSome(peer, 1, 1500), "");  // closed by the port
  EXPECT_FALSE(port->Tcp()->Connected());
  ::close(peer);
}

TEST_F(TcpLayer, AConnectionRefusedIsNoConnection) {
  uint16_t closedPort;
  {
    LoopbackListener gone;
    closedPort = gone.port;
  }
  port->Configure = [&](TSerWinsockDispatcher& d) {
    d.ClientMode = true;
    d.SetRemoteAddress("127.0.0.1", closedPort);
  };
  port->SetOpen(true);
  ASSERT_TRUE(port->Open());
  PumpFor(300);  // a window in which a closed port may not connect
  EXPECT_FALSE(port->Tcp()->Connected());
  // Output waits for a connection that never comes; closing drops it.
  port->PutString("x");
  EXPECT_FALSE(port->Tcp()->Connected());
  port->SetOpen(false);
}

}  // namespace

namespace {

TEST(DeviceSocketStartUp, AMissingSocketLibraryIsOnlyRecordedUntilASocketIsWanted) {
  TSerDeviceSocket missing("WSOCK32.DLL");
  EXPECT_FALSE(missing.Loaded());
  EXPECT_EQ(missing.StartupError(), ecWinsockLoad);
  try {
    missing.WsNewStreamSocket();
    FAIL() << "no exception";
  } catch (const ESerSocketException& e) {
    EXPECT_EQ(e.Message(), "Winsock not initialized - Error loading Winsock DLL");
  }

  TSerDeviceSocket loaded;
  EXPECT_TRUE(loaded.Loaded());
  EXPECT_EQ(loaded.StartupError(), 0);
  // Errors without an error event are raised with their text.
  TWsSockAddrIn nowhere;
  EXPECT_THROW(loaded.WsBind(-1, nowhere), ESerSocketException);
}

}  // namespace
