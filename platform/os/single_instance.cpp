/*
 * Takes an exclusive flock on a file to decide which process is first, and uses a local socket
 * beside it to pass text from later starts to that holder. HeldElsewhere comes first: Listen
 * refuses to work without the lock, and a start that finds it taken can call SendToHolder instead.
 * A message has no length field; the sender's disconnect marks its end, and only then does the
 * holder call its handler.
 */
#include "platform/os/single_instance.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QThread>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/kernel/application.h"

namespace {

constexpr qint64 MaxRequestSize = 4096;

// Blanks and control bytes are replaced too: "My App/2" gives My_App_2, and an empty name gives
// "_".
std::string SafeFileName(const std::string& Name) {
  std::string result;
  for (char c : Name) {
    const auto u = static_cast<unsigned char>(c);
    result.push_back(u <= 32 || c == '/' || c == '\\' || u == 127 ? '_' : c);
  }
  return result.empty() ? std::string("_") : result;
}

std::string DefaultDir() {
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && *runtime != '\0')
    return runtime;
  const char* tmp = std::getenv("TMPDIR");
  std::string dir = (tmp != nullptr && *tmp != '\0') ? tmp : "/tmp";
  return dir + "/quorvel-" + std::to_string(static_cast<unsigned long>(::getuid()));
}

}  // namespace

struct TInstanceLock::Server {
  QLocalServer server;
  std::function<void(const std::string&)> onRequest;
};

TInstanceLock::TInstanceLock(const std::string& Name, const std::string& Dir) {
  std::string dir = Dir.empty() ? DefaultDir() : Dir;
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  const std::string base = dir + "/" + SafeFileName(Name);
  lockFile_ = base + ".lock";
  socketFile_ = base + ".sock";
}

TInstanceLock::~TInstanceLock() { Release(); }

bool TInstanceLock::HeldElsewhere() {
  if (fd_ >= 0) return false;
  const auto slash = lockFile_.rfind('/');
  if (slash != std::string::npos && slash > 0)
    ::mkdir(lockFile_.substr(0, slash).c_str(), 0700);  // exists already as a rule
  // O_CLOEXEC matters here: a child program that inherited the descriptor would keep the lock
  // alive after this process ended.
  const int fd = ::open(lockFile_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  // flock belongs to the open file, not to the process, so a second lock object in this process is
  // refused as well.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Read before close, which may overwrite errno.
    const bool busy = errno == EWOULDBLOCK;
    ::close(fd);
    return busy;
  }
  fd_ = fd;
  return false;
}

void TInstanceLock::Release() {
  // The socket goes before the lock; the other way round, a new holder's fresh socket file could
  // be removed.
  if (server_) {
    server_->server.close();
    server_.reset();
    QLocalServer::removeServer(QString::fromLocal8Bit(socketFile_.c_str()));
  }
  if (fd_ >= 0) {
    ::close(fd_);  // drops the lock
    fd_ = -1;
  }
}

bool TInstanceLock::Listen(std::function<void(const std::string& Text)> OnRequest) {
  if (fd_ < 0) return false;
  if (server_) {
    server_->onRequest = std::move(OnRequest);
    return true;
  }
  const QString path = QString::fromLocal8Bit(socketFile_.c_str());
  // Only the lock holder listens, so a socket file found here is a leftover of an earlier run.
  QLocalServer::removeServer(path);
  auto server = std::make_unique<Server>();
  server->onRequest = std::move(OnRequest);
  server->server.setSocketOptions(QLocalServer::UserAccessOption);
  if (!server->server.listen(path)) return false;
  // The raw pointer stays valid when server is moved into server_ below, as only the ownership
  // moves.
  Server* s = server.get();
  QObject::connect(&s->server, &QLocalServer::newConnection, &s->server, [s] {
    while (QLocalSocket* client = s->server.nextPendingConnection()) {
      auto buffer = std::make_shared<QByteArray>();
      QObject::connect(client, &QLocalSocket::readyRead, client, [client, buffer] {
        buffer->append(client->read(MaxRequestSize - buffer->size()));
        if (buffer->size() >= MaxRequestSize) client->abort();
      });
      QObject::connect(client, &QLocalSocket::disconnected, client, [s, client, buffer] {
        // Picks up bytes that arrived together with the close; a full buffer leaves 0 to read.
        buffer->append(client->read(MaxRequestSize - buffer->size()));
        client->deleteLater();
        const std::string text(buffer->constData(), static_cast<std::size_t>(buffer->size()));
        if (s->onRequest) {
          // A copy runs, so a handler that calls Listen can replace the stored one without
          // destroying the function being executed.
          auto handler = s->onRequest;
          SafeCall([&] { handler(text); });
        }
      });
    }
  });
  server_ = std::move(server);
  return true;
}

bool TInstanceLock::SendToHolder(const std::string& Text, int TimeoutMs) const {
  const QString path = QString::fromLocal8Bit(socketFile_.c_str());
  QElapsedTimer clock;
  clock.start();
  while (true) {
    QLocalSocket socket;
    socket.connectToServer(path);
    // Kept at 1 or more, since Qt takes a negative timeout as no limit: 2000 - 2010 gives 1, not
    // -10.
    const int left = std::max(1, TimeoutMs - static_cast<int>(clock.elapsed()));
    if (socket.waitForConnected(left)) {
      socket.write(Text.data(), static_cast<qint64>(Text.size()));
      bool ok = socket.bytesToWrite() == 0 || socket.waitForBytesWritten(left);
      socket.disconnectFromServer();
      if (socket.state() != QLocalSocket::UnconnectedState) ok = socket.waitForDisconnected(left) && ok;
      return ok;
    }
    if (clock.elapsed() >= TimeoutMs) return false;
    QThread::msleep(20);
  }
}
