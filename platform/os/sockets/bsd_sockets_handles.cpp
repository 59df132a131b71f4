// Sockets in use: which handles have a call running in some thread, so that closesocket never
// frees a descriptor number while a thread is still inside a call on it (the number would be
// handed to the next socket or file the process opens, and the thread's retry or next step
// would act on that one instead).
//
// Every handle has a counter word: the number of calls running on it, and a closing mark.
// closesocket on a handle without calls closes it at once; on a handle in use it marks it,
// shuts it down (which wakes the threads blocked on it) and leaves the close to the last call
// that leaves. A marked handle refuses new calls with WSAENOTSOCK, as a closed one does.
// The counters live in blocks of 4096 made on first use and kept for the process's life;
// numbers beyond the table (over four million) are not tracked and close at once.
#include "platform/os/sockets/bsd_sockets_internal.h"

#include "platform/base/winsock_errors.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <sys/socket.h>
#include <unistd.h>

namespace bsd_sockets_internal {

namespace {

constexpr int kBlockBits = 12;
constexpr int kBlockSize = 1 << kBlockBits;
constexpr int kBlocks = 1024;
constexpr std::uint32_t kClosing = 0x80000000u;

struct Block {
  std::atomic<std::uint32_t> word[kBlockSize];
};

std::atomic<Block*> gBlocks[kBlocks];

// The counter word of a handle; nullptr for numbers beyond the table. Makes its block when
// create is set.
std::atomic<std::uint32_t>* WordOf(int s, bool create) {
  if (s < 0) return nullptr;
  unsigned index = static_cast<unsigned>(s) >> kBlockBits;
  if (index >= static_cast<unsigned>(kBlocks)) return nullptr;
  Block* block = gBlocks[index].load(std::memory_order_acquire);
  if (block == nullptr) {
    if (!create) return nullptr;
    Block* made = new Block();
    for (auto& w : made->word) w.store(0, std::memory_order_relaxed);
    if (gBlocks[index].compare_exchange_strong(block, made, std::memory_order_acq_rel))
      block = made;
    else
      delete made;  // another thread made it first; block holds that one
  }
  return &block->word[static_cast<unsigned>(s) & (kBlockSize - 1)];
}

int CloseNow(int s) {
  if (::close(s) != 0 && errno != EINTR) return errno;
  return 0;
}

// Leaves a call on a handle; the last call on a handle closed meanwhile closes it. The word is
// cleared before the number is given back, so the next socket with this number starts unmarked.
void Leave(std::atomic<std::uint32_t>* w, TWsSocket s) {
  std::uint32_t v = w->load(std::memory_order_acquire);
  for (;;) {
    if (v == (kClosing | 1u)) {
      if (w->compare_exchange_weak(v, 0, std::memory_order_acq_rel)) {
        CloseNow(s);
        return;
      }
    } else if (w->compare_exchange_weak(v, v - 1, std::memory_order_acq_rel)) {
      return;
    }
  }
}

}  // namespace

SocketInUse::SocketInUse(TWsSocket s) : s_(s) {
  std::atomic<std::uint32_t>* w = WordOf(s, true);
  if (w == nullptr) {
    entered_ = true;  // not tracked: the call goes ahead unguarded
    return;
  }
  std::uint32_t v = w->load(std::memory_order_acquire);
  do {
    if (v & kClosing) {
      SetError(WSAENOTSOCK);
      return;
    }
  } while (!w->compare_exchange_weak(v, v + 1, std::memory_order_acq_rel));
  word_ = w;
  entered_ = true;
}

SocketInUse::~SocketInUse() {
  if (word_ == nullptr) return;
  int savedErrno = errno;
  Leave(word_, s_);
  errno = savedErrno;
}

int CloseSocketHandle(TWsSocket s) {
  std::atomic<std::uint32_t>* w = WordOf(s, true);
  if (w == nullptr) {
    if (!IsSocket(s)) {
      SetError(WSAENOTSOCK);
      return WS_SOCKET_ERROR;
    }
    ::shutdown(s, SHUT_RDWR);
    if (int err = CloseNow(s)) {
      SetErrno(err);
      return WS_SOCKET_ERROR;
    }
    return 0;
  }
  // Marked and counted as a call of its own, so the number stays this socket's until the
  // shutdown below is done, whoever leaves meanwhile.
  std::uint32_t v = w->load(std::memory_order_acquire);
  do {
    if (v & kClosing) {
      SetError(WSAENOTSOCK);  // closed already; the close waits for its last call
      return WS_SOCKET_ERROR;
    }
  } while (!w->compare_exchange_weak(v, (v | kClosing) + 1, std::memory_order_acq_rel));
  if (!IsSocket(s)) {
    w->fetch_sub(kClosing | 1u, std::memory_order_acq_rel);
    SetError(WSAENOTSOCK);
    return WS_SOCKET_ERROR;
  }
  // Wakes every thread blocked on the socket (accept, recv, poll), as closing does on Windows.
  ::shutdown(s, SHUT_RDWR);
  Leave(w, s);
  return 0;
}

}  // namespace bsd_sockets_internal
