/*
 * Keeps socket handles in a fixed-size set behind a lock and waits on such sets with select. Waits
 * run on copies taken under the lock, so other threads can change a list while one blocks. select
 * cuts its sets down to the ready handles; WaitOnLists puts that result back into the caller's
 * lists, while SelectRead and SelectReadList leave their own list whole. The address constructors
 * at the end enter each new object in its collection.
 */
#include "net/system/socket_list.h"

#include "net/system/winsock2.h"

#include <mutex>

namespace {

TNetSocketList* MakeWindowsSocketList() { return new TNetSocketListWindows(); }

// Raises the socket error of a failed wait through the stack object.
[[noreturn]] void RaiseWaitError() {
  // The stack object goes first so that its own error handling applies; without one the code is
  // read directly from Winsock.
  if (GStackInstance) GStackInstance->RaiseLastError();
  int code = Winsock::WSAGetLastError();
  throw ENetSocketError(code, FormatEnglish(RSSocketError, {code, ""}));
}

// A negative timeout passes a null pointer, which makes select wait without limit, while 0 only
// polls. 2500 ms becomes 2 s and 500000 microseconds. The result is 0 on a timeout; a failure
// raises instead of returning.
int Select(TWsFdSet* readSet, TWsFdSet* writeSet, TWsFdSet* exceptSet, int timeoutMs) {
  TWsTimeVal tv{};
  const TWsTimeVal* timeout = nullptr;
  if (timeoutMs >= 0) {
    tv.tv_sec = timeoutMs / 1000;
    tv.tv_usec = (timeoutMs % 1000) * 1000;
    timeout = &tv;
  }
  int r = Winsock::select(0, readSet, writeSet, exceptSet, timeout);
  if (r == WS_SOCKET_ERROR) RaiseWaitError();
  return r;
}

}  // namespace

// NewSocketList creates through this pointer, so assigning another factory changes the list class
// used.
TNetSocketListFactory GSocketListClassToCreate = &MakeWindowsSocketList;

TNetSocketList* TNetSocketList::NewSocketList() { return GSocketListClassToCreate(); }

TNetStackSocketHandle TNetSocketListWindows::HandleAt(int index) {
  std::lock_guard<TNetCriticalSection> lock(lock_);
  if (index < 0 || index >= static_cast<int>(set_.fd_count)) throw ENetStackSetSizeExceeded();
  return set_.fd_array[index];
}

void TNetSocketListWindows::AddHandle(TNetStackSocketHandle handle) {
  std::lock_guard<TNetCriticalSection> lock(lock_);
  // The duplicate check precedes the size check, so adding a handle again to a full set does
  // nothing instead of raising.
  for (std::uint32_t i = 0; i < set_.fd_count; ++i)
    if (set_.fd_array[i] == handle) return;
  if (set_.fd_count >= WS_FD_SETSIZE) throw ENetStackSetSizeExceeded();
  set_.fd_array[set_.fd_count++] = handle;
}

TNetSocketList* TNetSocketListWindows::CopyList() {
  auto* copy = new TNetSocketListWindows();
  std::lock_guard<TNetCriticalSection> lock(lock_);
  copy->set_ = set_;
  return copy;
}

int TNetSocketListWindows::HandleCount() {
  std::lock_guard<TNetCriticalSection> lock(lock_);
  return static_cast<int>(set_.fd_count);
}

void TNetSocketListWindows::RemoveHandle(TNetStackSocketHandle handle) {
  std::lock_guard<TNetCriticalSection> lock(lock_);
  for (std::uint32_t i = 0; i < set_.fd_count; ++i) {
    if (set_.fd_array[i] != handle) continue;
    // The last handle fills the gap, so order is not kept: removing 5 from 5, 7, 9 leaves 9, 7. An
    // index held from before may then name another handle.
    set_.fd_array[i] = set_.fd_array[set_.fd_count - 1];
    --set_.fd_count;
    set_.fd_array[set_.fd_count] = 0;
    return;
  }
}

void TNetSocketListWindows::ClearHandles() {
  std::lock_guard<TNetCriticalSection> lock(lock_);
  set_.fd_count = 0;
}

bool TNetSocketListWindows::ContainsHandle(TNetStackSocketHandle handle) {
  std::lock_guard<TNetCriticalSection> lock(lock_);
  return NetFDIsSet(handle, set_);
}

TWsFdSet TNetSocketListWindows::CopySet() {
  std::lock_guard<TNetCriticalSection> lock(lock_);
  return set_;
}

void TNetSocketListWindows::SetFromSet(const TWsFdSet& set) {
  std::lock_guard<TNetCriticalSection> lock(lock_);
  set_ = set;
}

// Afterwards each given list holds just its ready handles, so refill it before waiting again. A
// null list is not watched. If select fails, the exception skips the write-back and the lists stay
// as they were.
bool TNetSocketListWindows::WaitOnLists(TNetSocketList* readList, TNetSocketList* writeList,
                                        TNetSocketList* exceptList, int timeoutMs) {
  auto copyOf = [](TNetSocketList* list, TWsFdSet& set) -> TWsFdSet* {
    if (!list) return nullptr;
    auto* w = dynamic_cast<TNetSocketListWindows*>(list);
    if (w) {
      set = w->CopySet();
    } else {
      set.fd_count = 0;
      // Other list classes are read through their public methods, up to the capacity of the set.
      for (int i = 0; i < list->HandleCount() && i < WS_FD_SETSIZE; ++i) set.fd_array[set.fd_count++] = list->HandleAt(i);
    }
    return &set;
  };
  TWsFdSet r{}, w{}, e{};
  TWsFdSet* rp = copyOf(readList, r);
  TWsFdSet* wp = copyOf(writeList, w);
  TWsFdSet* ep = copyOf(exceptList, e);
  int ready = Select(rp, wp, ep, timeoutMs);
  auto writeBack = [](TNetSocketList* list, const TWsFdSet* set) {
    if (!list || !set) return;
    if (auto* wl = dynamic_cast<TNetSocketListWindows*>(list)) {
      wl->SetFromSet(*set);
    } else {
      list->ClearHandles();
      for (std::uint32_t i = 0; i < set->fd_count; ++i) list->AddHandle(set->fd_array[i]);
    }
  };
  writeBack(readList, rp);
  writeBack(writeList, wp);
  writeBack(exceptList, ep);
  return ready > 0;
}

bool TNetSocketListWindows::SelectRead(int timeoutMs) {
  TWsFdSet set = CopySet();
  return Select(&set, nullptr, nullptr, timeoutMs) > 0;
}

bool TNetSocketListWindows::SelectReadList(TNetSocketList*& readyList, int timeoutMs) {
  TWsFdSet set = CopySet();
  // On a timeout readyList is left untouched, even when null.
  if (Select(&set, nullptr, nullptr, timeoutMs) <= 0) return false;
  // A list created here passes to the caller through the reference.
  if (readyList == nullptr) readyList = NewSocketList();
  if (auto* w = dynamic_cast<TNetSocketListWindows*>(readyList)) {
    w->SetFromSet(set);
  } else {
    readyList->ClearHandles();
    for (std::uint32_t i = 0; i < set.fd_count; ++i) readyList->AddHandle(set.fd_array[i]);
  }
  return true;
}

// ---- local addresses ----

TNetStackLocalAddress::TNetStackLocalAddress(TNetStackLocalAddressList* collection, TNetIPVersion version,
                                             const std::string& address)
    : collection_(collection), ipVersion_(version), ipAddress_(address) {}

TNetStackLocalAddressIPv4::TNetStackLocalAddressIPv4(TNetStackLocalAddressList* collection,
                                                     const std::string& subNetMask, const std::string& address)
    : TNetStackLocalAddress(collection, Net_IPv4, address), subNetMask_(subNetMask) {
  // Registering here, not in the base constructor, means the mask is already set when the
  // collection receives the object. A null collection leaves the address unregistered.
  if (collection) collection->Add(this);
}

TNetStackLocalAddressIPv6::TNetStackLocalAddressIPv6(TNetStackLocalAddressList* collection, const std::string& address)
    : TNetStackLocalAddress(collection, Net_IPv6, address) {
  if (collection) collection->Add(this);
}
