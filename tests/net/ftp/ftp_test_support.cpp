/*
 * Plain-socket client and server fixture for FTP tests. RawConnection reads under a deadline and
 * keeps received bytes that a call does not hand out in pending_, so line reads and byte reads can
 * be mixed on one connection. ControlClient assembles replies from those lines. The fixture's
 * SetUp installs the handlers and settings, lets Configure change them, then calls Start, which
 * records the port the connect helpers dial. Uploads land as files below dir_, while the received
 * names and the disconnect count are kept in members shared with the server's handlers, guarded by
 * a mutex and an atomic.
 */
#include "ftp_test_support.h"

#include "platform/base/textconv.h"
#include "tests/support/pump.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace ftptest {

const char* const kUser = "KELMOR";
const char* const kPassword = "Wall-Upload-7";

namespace {

using Clock = std::chrono::steady_clock;

// Tries the text as IPv4, then as IPv6, and returns false when it is neither. The length is
// written only on success. Port 0 is valid for a local address and leaves the choice to the
// system.
bool FillAddress(const std::string& ip, int port, sockaddr_storage& address, socklen_t& length) {
  std::memset(&address, 0, sizeof address);
  auto* v4 = reinterpret_cast<sockaddr_in*>(&address);
  if (inet_pton(AF_INET, ip.c_str(), &v4->sin_addr) == 1) {
    v4->sin_family = AF_INET;
    v4->sin_port = htons(static_cast<uint16_t>(port));
    length = sizeof(sockaddr_in);
    return true;
  }
  auto* v6 = reinterpret_cast<sockaddr_in6*>(&address);
  if (inet_pton(AF_INET6, ip.c_str(), &v6->sin6_addr) == 1) {
    v6->sin6_family = AF_INET6;
    v6->sin6_port = htons(static_cast<uint16_t>(port));
    length = sizeof(sockaddr_in6);
    return true;
  }
  return false;
}

}  // namespace

RawConnection::~RawConnection() { Close(); }

bool RawConnection::Connect(const std::string& ip, int port, const std::string& localIP) {
  Close();
  sockaddr_storage address;
  socklen_t length = 0;
  if (!FillAddress(ip, port, address, length)) return false;
  fd_ = ::socket(address.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd_ < 0) return false;
  if (!localIP.empty()) {
    sockaddr_storage local;
    socklen_t localLength = 0;
    // The result need not be checked: text that does not parse leaves localLength at 0, bind
    // rejects that, and Connect returns false.
    FillAddress(localIP, 0, local, localLength);
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&local), localLength) != 0) {
      Close();
      return false;
    }
  }
  if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), length) != 0) {
    Close();
    return false;
  }
  // Without this reset, bytes or a closed state left from an earlier connection on the same object
  // would be taken for the new peer's.
  timedOut = closed = false;
  pending_.clear();
  return true;
}

void RawConnection::Send(const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a write to a closed
    // peer into an error return instead of a SIGPIPE that would end the test process.
    const ssize_t n = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

std::string RawConnection::ReadLine(int timeoutMs) {
  // The deadline covers the call as a whole, so a peer that trickles bytes cannot extend it.
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  timedOut = false;
  for (;;) {
    const size_t lf = pending_.find('\n');
    if (lf != std::string::npos) {
      std::string line = pending_.substr(0, lf);
      pending_.erase(0, lf + 1);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return line;
    }
    // Tested after the buffer search, so complete lines received before the peer closed are still
    // handed out one by one.
    if (fd_ < 0 || closed) return std::string();
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) {
      timedOut = true;
      return std::string();
    }
    pollfd p{fd_, POLLIN, 0};
    // A time-out or an interrupted poll goes round again, and the check of the remaining time
    // decides.
    if (::poll(&p, 1, static_cast<int>(left)) <= 0) continue;
    char buffer[65536];
    const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
    if (n <= 0) {
      closed = true;
      continue;
    }
    pending_.append(buffer, static_cast<size_t>(n));
  }
}

std::string RawConnection::ReadAll(int timeoutMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  // Bytes already received by an earlier ReadLine or WaitClosed come first, otherwise the start of
  // the data would be missing.
  std::string all = pending_;
  pending_.clear();
  timedOut = false;
  while (fd_ >= 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) {
      timedOut = true;
      break;
    }
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left)) <= 0) continue;
    char buffer[65536];
    const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
    if (n <= 0) {
      closed = true;
      break;
    }
    all.append(buffer, static_cast<size_t>(n));
  }
  return all;
}

// Returns fewer bytes on time-out or close, and keeps any surplus: with 10 bytes received and a
// count of 4, 6 stay for the next read. It does not set timedOut.
std::string RawConnection::ReadSome(size_t count, int timeoutMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (pending_.size() < count && fd_ >= 0 && !closed) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) break;
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left)) <= 0) continue;
    char buffer[4096];
    const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
    if (n <= 0) {
      closed = true;
      break;
    }
    pending_.append(buffer, static_cast<size_t>(n));
  }
  const std::string out = pending_.substr(0, count);
  pending_.erase(0, out.size());
  return out;
}

// The end of the stream shows only after the data before it has been read, so this drains the
// socket and keeps the bytes for later reads. A reset counts as closed too.
bool RawConnection::WaitClosed(int timeoutMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (fd_ >= 0 && !closed) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left)) <= 0) continue;
    char buffer[4096];
    const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
    if (n <= 0)
      closed = true;
    else
      pending_.append(buffer, static_cast<size_t>(n));
  }
  return true;
}

void RawConnection::Close() {
  if (fd_ >= 0) ::close(fd_);
  // Makes a second Close, such as the one in the destructor, harmless. Otherwise it could close a
  // descriptor number that has since been reused.
  fd_ = -1;
}

void RawConnection::Abort() {
  if (fd_ < 0) return;
  // Linger switched on with zero seconds makes close drop unsent data and send a reset.
  linger l{1, 0};
  ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &l, sizeof l);
  Close();
}

int RawConnection::LocalPort() const {
  sockaddr_storage address;
  socklen_t length = sizeof address;
  if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) return 0;
  if (address.ss_family == AF_INET) return ntohs(reinterpret_cast<sockaddr_in*>(&address)->sin_port);
  return ntohs(reinterpret_cast<sockaddr_in6*>(&address)->sin6_port);
}

// The time-out applies to each line, not to the reply as a whole. On time-out or close the lines
// gathered so far are returned.
Lines ControlClient::Reply(int timeoutMs) {
  Lines lines;
  for (;;) {
    const std::string line = ReadLine(timeoutMs);
    if (timedOut || (line.empty() && closed)) return lines;
    lines.push_back(line);
    // Three digits followed by a space, or standing alone, end a reply. "211-System status"
    // therefore continues it and "211 End of Status" ends it.
    if (line.size() >= 3 && std::isdigit(static_cast<unsigned char>(line[0])) &&
        std::isdigit(static_cast<unsigned char>(line[1])) && std::isdigit(static_cast<unsigned char>(line[2])) &&
        (line.size() == 3 || line[3] == ' '))
      return lines;
  }
}

// A failed ASSERT leaves only this function; the calling test records the failure and runs on.
void ControlClient::Login() {
  ASSERT_EQ(Command(std::string("USER ") + kUser), Lines{"331 User name okay, need password."});
  ASSERT_EQ(Command(std::string("PASS ") + kPassword), Lines{"230 User logged in, proceed."});
}

int PortOf227(const std::string& line) {
  const size_t open = line.find('('), close = line.find(')');
  if (open == std::string::npos || close == std::string::npos) return -1;
  std::stringstream fields(line.substr(open + 1, close - open - 1));
  std::vector<int> numbers;
  std::string field;
  while (std::getline(fields, field, ',')) numbers.push_back(std::atoi(field.c_str()));
  if (numbers.size() != 6) return -1;
  // The last two fields are the high and low byte of the port: "(127,0,0,1,4,210)" gives 4 * 256 +
  // 210 = 1234.
  return numbers[4] * 256 + numbers[5];
}

int PortOf229(const std::string& line) {
  const size_t open = line.find("(|||");
  if (open == std::string::npos) return -1;
  // Skips the four characters of the marker; atoi stops at the closing bar, so "(|||1234|)" gives
  // 1234.
  return std::atoi(line.c_str() + open + 4);
}

std::string ReadFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const std::string& name, const std::string& bytes) {
  std::ofstream out(name, std::ios::binary);
  out << bytes;
}

bool FileExists(const std::string& name) { return std::filesystem::exists(name); }

std::string MakeTempDir(const std::string& label) {
  static std::atomic<int> counter{0};
  const char* tmp = std::getenv("TMPDIR");
  std::filesystem::path base = tmp != nullptr ? tmp : std::filesystem::temp_directory_path().string();
  std::filesystem::path dir =
      base / ("ftp_" + label + "_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
  // Process id and counter separate parallel runs and repeated calls, but a process id can recur,
  // so leftovers are cleared first.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir.string() + "/";
}

bool HasIPv6Loopback() {
  const int fd = ::socket(AF_INET6, SOCK_STREAM, 0);
  if (fd < 0) return false;
  sockaddr_in6 a{};
  a.sin6_family = AF_INET6;
  a.sin6_addr = in6addr_loopback;
  // Creating the socket is not enough: a host may support IPv6 and still lack the address ::1,
  // which only the bind reveals.
  const bool ok = ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  ::close(fd);
  return ok;
}

// Even positions hold the low byte of the index (position 258 holds 2), odd ones a byte from a
// generator started with the seed. Equal arguments give equal bytes, and the unsigned overflow
// wraps by definition.
std::string TestBytes(size_t size, unsigned seed) {
  std::string s(size, '\0');
  unsigned v = seed;
  for (size_t i = 0; i < size; ++i) {
    v = v * 1103515245u + 12345u;
    s[i] = static_cast<char>((i & 1) ? (v >> 16) : (i & 0xFF));
  }
  return s;
}

// ---------------------------------------------------------------------------------------------

void FtpServerTest::SetUp() {
  dir_ = MakeTempDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
  TNetUserAccount* account = users_.Accounts().Add();
  account->SetUserName(kUser);
  account->SetPassword(kPassword);

  // As the data module sets the server up.
  server_.SetMaxConnections(1);
  server_.Greeting().StoreReply(220, "Quorvel FTP-Server bereit.");
  server_.ReplyUnknownCommand().StoreReply(500, "Syntaxfehler, Anweisung nicht erkannt");
  server_.SetUserAccounts(&users_);
  server_.SetSystemType("WIN32");
  server_.OnStoreFile = [this](TNetFTPServerContext*, const std::u16string& fileName, bool append,
                               std::unique_ptr<TStream>& stream) {
    std::string name = Utf16ToCp1252(fileName);
    {
      std::lock_guard<std::mutex> g(lock_);
      // Recorded before the length check, so StoredNames also lists names that got no stream.
      stored_.push_back({name, append});
    }
    std::string flat;
    // Slashes are dropped to keep uploads in one flat directory: "/dir/pic.jpg" becomes
    // "upload_dirpic.jpg".
    for (char c : name)
      if (c != '/') flat += c;
    if (flat.size() < minimumName_) return;
    stream = std::make_unique<TFileStream>(dir_ + "upload_" + flat, fmCreate);
  };
  server_.OnDisconnect = [this](TNetContext*) { ++disconnects_; };
  // Tests use ephemeral ports: the control port on loopback, the passive port chosen freely.
  server_.SetDefaultDataPort(0);
  server_.FTPSecurityOptions().InvalidPassDelay = 0;
  // Runs after the defaults so that a derived fixture can override them, and before the server is
  // active.
  Configure();
  Start();
}

void FtpServerTest::TearDown() {
  // The server has to stop before its upload directory is removed.
  Stop();
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
}

void FtpServerTest::Start() {
  // A binding added by Configure replaces the default one.
  if (server_.Bindings().Count() == 0) {
    TNetSocketHandle* binding = server_.Bindings().Add();
    binding->SetIP("127.0.0.1");
    binding->SetPort(0);
  }
  server_.SetActive(true);
  // Port 0 was requested, so the real number is known only after activation.
  port_ = server_.Bindings().Items(0)->Port();
  ASSERT_NE(port_, 0);
}

void FtpServerTest::Stop() {
  try {
    server_.SetActive(false);
  } catch (const Exception& e) {
    ADD_FAILURE() << "stopping the server: " << e.Message();
  }
}

void FtpServerTest::Connect(ControlClient& client) {
  ASSERT_TRUE(client.Connect("127.0.0.1", port_));
  ASSERT_EQ(client.Reply(), Lines{"220 Quorvel FTP-Server bereit."});
}

// The time is checked only between attempts, so a slow last attempt can end after timeoutMs.
long long FtpServerTest::ConnectWhenFree(ControlClient& client, int timeoutMs, const std::string& localIP) {
  const auto start = Clock::now();
  while (MsSince(start) < timeoutMs) {
    if (client.Connect("127.0.0.1", port_, localIP)) {
      const Lines greeting = client.Reply(2000);
      if (greeting == Lines{"220 Quorvel FTP-Server bereit."}) return MsSince(start);
      client.Close();
    }
    PeerPause(50);
  }
  return -1;
}

bool FtpServerTest::WaitStored(const std::string& name, size_t count) {
  const std::string path = dir_ + "upload_" + name;
  return WaitUntil([&] {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    // On error file_size returns the largest possible value, which would pass the comparison by
    // itself.
    return !error && size >= count;
  });
}

// When a step fails, its reply is returned in place of the final one, so the caller's comparison
// shows where the upload stopped.
Lines FtpServerTest::UploadPasv(ControlClient& client, const std::string& name, const std::string& bytes) {
  const Lines pasv = client.Command("PASV");
  if (pasv.size() != 1 || pasv[0].rfind("227 ", 0) != 0) return pasv;
  RawConnection data;
  if (!data.Connect("127.0.0.1", PortOf227(pasv[0]))) return {"data connect failed"};
  const Lines preliminary = client.Command("STOR " + name);
  if (preliminary != Lines{"150 File status okay; about to open data connection."}) return preliminary;
  data.Send(bytes);
  data.Close();
  return client.Reply();
}

std::vector<FtpServerTest::Stored> FtpServerTest::StoredNames() {
  std::lock_guard<std::mutex> g(lock_);
  return stored_;
}

bool FtpServerTest::WaitForDisconnects(int count, int timeoutMs) {
  return WaitUntil([&] { return disconnects_.load() >= count; }, timeoutMs);
}

}  // namespace ftptest
