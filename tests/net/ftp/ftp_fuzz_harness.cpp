#include "ftp_fuzz_harness.h"

#include "net/core/useraccounts.h"
#include "net/ftp/ftp_server.h"

#include <algorithm>
#include <memory>

namespace ftptest {
namespace {

// An I/O handler over memory: reads the client's bytes in small pieces, collects the replies.
class MemoryIOHandler : public TNetIOHandler {
public:
  MemoryIOHandler(const std::uint8_t* data, std::size_t size) : input_(data, data + size) {}

  std::string output;

  bool CheckForDisconnect(bool raiseIfDisconnected, bool ignoreBuffer) override {
    const bool gone = ClosedGracefully() || !Opened();
    if (gone && raiseIfDisconnected && (InputBuffer()->Size() == 0 || ignoreBuffer)) throw ENetConnClosedGracefully();
    return gone;
  }
  bool WaitReadable(int) override { return true; }

protected:
  int ReadDataFromSource(TNetBytes& buffer) override {
    // Small pieces, so that Telnet sequences and line ends are split across reads.
    const std::size_t n = std::min<std::size_t>({buffer.size(), input_.size() - position_, 7});
    std::copy_n(input_.begin() + static_cast<std::ptrdiff_t>(position_), n, buffer.begin());
    position_ += n;
    return static_cast<int>(n);
  }
  int WriteDataToTarget(const TNetBytes& buffer, int offset, int length) override {
    output.append(buffer.begin() + offset, buffer.begin() + offset + length);
    return length;
  }
  bool SourceIsAvailable() override { return Opened() && !ClosedGracefully(); }
  int CheckForError(int result) override { return result; }
  [[noreturn]] void RaiseForErrorCode(int code) override { throw ENetException("error " + std::to_string(code)); }

private:
  TNetBytes input_;
  std::size_t position_ = 0;
};

class OfflineServer : public TNetFTPServer {
public:
  OfflineServer() {
    TNetUserAccount* account = users_.Accounts().Add();
    account->SetUserName("KELMOR");
    account->SetPassword("secret");
    SetUserAccounts(&users_);
    Greeting().StoreReply(220, "Quorvel FTP-Server bereit.");
    FTPSecurityOptions().InvalidPassDelay = 0;
    SetIdleTimeout(0);
    OnStoreFile = [](TNetFTPServerContext*, const std::u16string&, bool, std::unique_ptr<TStream>&) {};
    InitializeCommandHandlers();
    for (const char* keyword : {"PORT", "EPRT", "PASV", "P@SW", "EPSV", "SPSV", "CPSV"})
      for (int i = 0; i < CommandHandlers().Count(); ++i)
        if (CommandHandlers().Items(i)->Command() == keyword) CommandHandlers().Items(i)->SetEnabled(false);
  }

private:
  TNetUserManager users_;
};

}  // namespace

std::string RunFtpCommandSession(const std::uint8_t* data, std::size_t size) {
  static OfflineServer server;
  auto* handler = new MemoryIOHandler(data, size);
  auto* connection = new TNetTCPConnection(nullptr);
  connection->SetIOHandler(handler);
  connection->SetManagedIOHandler(true);
  handler->Open();
  std::string output;
  {
    TNetFTPServerContext context(connection, nullptr, nullptr);
    server.ContextCreated(&context);
    try {
      server.DoConnect(&context);
      // Every step takes a line or ends the session; the bound is only a safety net.
      for (std::size_t steps = 0; steps <= size + 1 && server.RunContextStep(&context); ++steps) {
      }
    } catch (const Exception&) {
      // An error that ends a connection ends the session.
    }
    server.DoDisconnect(&context);
    output = handler->output;
  }
  return output;
}

}  // namespace ftptest
