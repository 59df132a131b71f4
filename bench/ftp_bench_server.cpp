// The FTP server as the data module runs it, storing uploads into a directory, for the
// throughput comparison of bench/ftp_store_bench.sh; with "tree" it serves the directory as the
// tests' tree server does (downloads and listings, bench/ftp_retr_list_bench.sh).
//   ftp_bench_server <port> <directory> <user> <password> [tree]
// Runs until it receives SIGINT or SIGTERM.
#include "ftp_tree_server.h"
#include "net/core/useraccounts.h"
#include "net/ftp/ftp_server.h"
#include "platform/base/textconv.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {
std::atomic<bool> stopRequested{false};
void OnSignal(int) { stopRequested = true; }
}  // namespace

int main(int argc, char** argv) {
  if (argc != 5 && argc != 6) {
    std::fprintf(stderr, "usage: %s <port> <directory> <user> <password> [tree]\n", argv[0]);
    return 2;
  }
  const std::string directory = std::string(argv[2]) + "/";
  TNetUserManager users;
  TNetUserAccount* account = users.Accounts().Add();
  account->SetUserName(argv[3]);
  account->SetPassword(argv[4]);

  TNetFTPServer server;
  server.SetMaxConnections(1);
  server.Greeting().StoreReply(220, "Quorvel FTP-Server bereit.");
  server.SetUserAccounts(&users);
  server.SetDefaultDataPort(0);
  server.OnStoreFile = [&directory](TNetFTPServerContext*, const std::u16string& fileName, bool,
                                    std::unique_ptr<TStream>& stream) {
    std::string name;
    for (char c : Utf16ToCp1252(fileName))
      if (c != '/') name += c;
    if (name.size() >= 2) stream = std::make_unique<TFileStream>(directory + name, fmCreate);
  };
  if (argc == 6) ftptest::ServeDirectoryTree(server, directory);
  TNetSocketHandle* binding = server.Bindings().Add();
  binding->SetIP("127.0.0.1");
  binding->SetPort(static_cast<std::uint16_t>(std::atoi(argv[1])));
  try {
    server.SetActive(true);
  } catch (const Exception& e) {
    std::fprintf(stderr, "cannot start: %s\n", e.Message().c_str());
    return 1;
  }
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  std::printf("listening on 127.0.0.1:%d\n", binding->Port());
  std::fflush(stdout);
  while (!stopRequested) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  server.SetActive(false);
  return 0;
}
