/*
 * Exercises Winsock entry points that bind on use, the library's start and stop, and the walk over
 * control messages. Library and bindings are shared by the whole process, so a test that needs an
 * unbound entry point checks IsBound first and skips itself otherwise. A failed binding arrives as
 * ENetWinsockStubError, while a bound call that fails returns WS_SOCKET_ERROR and leaves its code
 * in WSAGetLastError. The layout test works on a plain buffer and starts nothing.
 */
#include "net/system/winsock2.h"
#include "platform/base/winsock_errors.h"

#include <gtest/gtest.h>

#include <cstring>

// ctest runs every test in a process of its own; when the whole program runs at once, another
// test may have bound the entry point already.
TEST(WinsockBinding, CallsBeforeStartRaiseUntilStarted) {
  StopWinsock();
  if (Winsock::gethostname.IsBound()) GTEST_SKIP() << "bound by an earlier test of this process";
  char name[256];
  try {
    Winsock::gethostname(name, sizeof name);
    FAIL();
  } catch (const ENetWinsockStubError& e) {
    EXPECT_EQ(e.LastErrorCode(), 10093u);
    EXPECT_EQ(e.Title(), "Error on call to Winsock2 library function gethostname");
    EXPECT_EQ(e.Message().rfind(e.Title() + ": ", 0), 0u);
  }
  EXPECT_FALSE(Winsock::gethostname.IsBound());  // a failed binding is tried again
  StartWinsock();
  EXPECT_EQ(Winsock::gethostname(name, sizeof name), 0);
  EXPECT_TRUE(Winsock::gethostname.IsBound());
  StopWinsock();
  EXPECT_EQ(Winsock::gethostname(name, sizeof name), 0);  // stays bound
}

TEST(WinsockBinding, StartAndStopOnlyOnce) {
  StopWinsock();
  StopWinsock();  // nothing loaded: nothing happens
  EXPECT_FALSE(IsWinsockLoaded());
  // The count is compared with the value found here, so the test doesn't depend on what it was
  // before.
  int before = WsStartupCount();
  StartWinsock();
  StartWinsock();  // no second start-up
  EXPECT_TRUE(IsWinsockLoaded());
  EXPECT_NE(WinsockLibraryHandle(), nullptr);
  EXPECT_EQ(WsStartupCount(), before + 1);
  StopWinsock();
  EXPECT_EQ(WsStartupCount(), before);
  EXPECT_FALSE(IsWinsockLoaded());
}

TEST(WinsockBinding, ExtensionFunctionsBindPerSocket) {
  StartWinsock();
  if (Winsock::TransmitFile.IsBound()) GTEST_SKIP() << "bound by an earlier test of this process";
  // A handle that is no socket cannot give the extension function.
  try {
    Winsock::TransmitFile(0, 0, 0, 0, nullptr, nullptr, 0);
    FAIL();
  } catch (const ENetWinsockStubError& e) {
    EXPECT_EQ(e.LastErrorCode(), static_cast<std::uint32_t>(WSAENOTSOCK));
    EXPECT_EQ(e.Title(), "Error on call to Winsock2 library function TransmitFile");
  }
  EXPECT_FALSE(Winsock::TransmitFile.IsBound());
  TWsSocket s = Winsock::socket(WS_AF_INET, WS_SOCK_DGRAM, 0);
  ASSERT_NE(s, WS_INVALID_SOCKET);
  TWsMsg msg{};
  std::uint32_t got = 0;
  Winsock::ioctlsocket(s, WS_FIONBIO, &got);
  // A nonzero argument makes the socket non-blocking; without it the receive below could wait for
  // a datagram that nobody sends.
  got = 1;
  Winsock::ioctlsocket(s, WS_FIONBIO, &got);
  EXPECT_EQ(Winsock::WSARecvMsg(s, &msg, &got, nullptr, nullptr), WS_SOCKET_ERROR);  // nothing to read
  EXPECT_EQ(Winsock::WSAGetLastError(), WSAEWOULDBLOCK);
  EXPECT_TRUE(Winsock::WSARecvMsg.IsBound());
  Winsock::closesocket(s);
  StopWinsock();
}

TEST(WinsockBinding, MSWSockFunctions) {
  StartWinsock();
  TWsSocket s = Winsock::socket(WS_AF_INET, WS_SOCK_DGRAM, 0);
  std::uint32_t on = 1;
  Winsock::ioctlsocket(s, WS_FIONBIO, &on);
  char buf[4];
  int flags = 0;
  EXPECT_EQ(Winsock::WSARecvEx(s, buf, sizeof buf, &flags), WS_SOCKET_ERROR);
  EXPECT_EQ(Winsock::WSAGetLastError(), WSAEWOULDBLOCK);
  Winsock::closesocket(s);
  StopWinsock();
}

TEST(WinsockBinding, ControlMessageLayout) {
  EXPECT_EQ(WsaCmsgAlign(13), 16u);
  EXPECT_EQ(WsaCmsgDataOffset(), 12u);
  EXPECT_EQ(WsaCmsgSpace(1), 16u);
  EXPECT_EQ(WsaCmsgSpace(20), 32u);

  alignas(4) char control[48] = {};
  // The three words are length, level and type. Length 13 is the 12-byte header plus one data
  // byte; aligned to 16, it puts the second header at offset 16. That one's length of 16 ends
  // exactly at 32, the length given to Control.
  std::uint32_t first[3] = {13, 0, 19};
  std::uint32_t second[3] = {16, 41, 21};
  std::memcpy(control, first, 12);
  std::memcpy(control + 16, second, 12);
  TWsMsg msg{};
  msg.Control = TWsBuf{32, control};
  const TWsCmsgHeader* c = WsaCmsgFirst(msg);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->cmsg_type, 19);
  c = WsaCmsgNext(msg, c);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->cmsg_level, 41);
  EXPECT_EQ(WsaCmsgNext(msg, c), nullptr);  // a next header would pass the end
  // Eight bytes can't hold the 12-byte header, so there is no first message.
  msg.Control.len = 8;
  EXPECT_EQ(WsaCmsgFirst(msg), nullptr);
}
