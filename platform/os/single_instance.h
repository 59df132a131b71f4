// Stands in for the named mutex that lets a program run only once per user session and for the
// search for the running instance's window: an exclusive lock on a file, which the system drops
// when the holding process ends (a crash leaves no stale lock), and a local socket beside it on
// which the running instance hears a later start.
#pragma once

#include <functional>
#include <memory>
#include <string>

class TInstanceLock {
public:
  // Name: the program's name (characters that cannot stand in a file name become '_'). Dir: the
  // directory of the lock file and the socket; empty takes the user's runtime directory
  // ($XDG_RUNTIME_DIR, else the temporary directory with the user id in the name).
  explicit TInstanceLock(const std::string& Name, const std::string& Dir = "");
  ~TInstanceLock();
  TInstanceLock(const TInstanceLock&) = delete;
  TInstanceLock& operator=(const TInstanceLock&) = delete;

  // Tries to take the lock. True when another holder has it (another process, or another lock
  // object of this process). False when this object holds it now or already held it, and also
  // when the lock file cannot be used at all: the program then runs as if it were alone.
  bool HeldElsewhere();
  bool Owned() const { return fd_ >= 0; }
  // Drops the lock and stops listening.
  void Release();

  // The holder: hears later starts. OnRequest runs on the calling thread's event loop (through
  // SafeCall) with the text a later start sent. False when the socket cannot be set up.
  bool Listen(std::function<void(const std::string& Text)> OnRequest);
  // A later start: hands a short text (at most 4096 bytes are read) to the holder; tries to
  // connect for up to TimeoutMs (the holder may not listen yet). True when it was delivered.
  bool SendToHolder(const std::string& Text, int TimeoutMs = 2000) const;

  const std::string& LockFileName() const { return lockFile_; }
  const std::string& SocketName() const { return socketFile_; }

private:
  std::string lockFile_;
  std::string socketFile_;
  int fd_ = -1;
  struct Server;
  std::unique_ptr<Server> server_;
};
