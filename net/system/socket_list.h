// Two services of the socket stack with classes of their own: thread-safe socket sets to wait
// on for readability with a time-out, and the list of the machine's local IPv4 and IPv6
// addresses with masks and interface names.
#pragma once

#include "net/system/netbase.h"
#include "net/system/stack.h"

#include <memory>
#include <string>
#include <vector>

// A set of up to 64 sockets; every operation holds the list's lock while it reads or changes
// the set. The waits copy the set under the lock and wait outside it.
class TNetSocketList {
public:
  TNetSocketList() = default;
  TNetSocketList(const TNetSocketList&) = delete;
  TNetSocketList& operator=(const TNetSocketList&) = delete;
  virtual ~TNetSocketList() = default;

  // A new list of the class GSocketListClassToCreate makes.
  static TNetSocketList* NewSocketList();

  // The handle at the index; an index outside the list raises ENetStackSetSizeExceeded.
  virtual TNetStackSocketHandle HandleAt(int index) = 0;
  // Nothing when the handle is in the set already; a 65th handle raises
  // ENetStackSetSizeExceeded ("Set Size Exceeded.").
  virtual void AddHandle(TNetStackSocketHandle handle) = 0;
  virtual TNetSocketList* CopyList() = 0;
  virtual int HandleCount() = 0;
  // The last handle takes the removed one's place; a handle not in the set is ignored.
  virtual void RemoveHandle(TNetStackSocketHandle handle) = 0;
  virtual void ClearHandles() = 0;
  virtual bool ContainsHandle(TNetStackSocketHandle handle) = 0;
  // Waits once on all given lists (nullptr: no set of that kind) and writes the ready handles
  // back into each; true when any is ready. Time-out in ms, a negative one waits without limit.
  // A failed wait raises the socket error.
  virtual bool WaitOnLists(TNetSocketList* readList, TNetSocketList* writeList, TNetSocketList* exceptList,
                           int timeoutMs = -2) {
    (void)readList;
    (void)writeList;
    (void)exceptList;
    (void)timeoutMs;
    return false;
  }
  // Whether one of the handles became readable within the time-out.
  virtual bool SelectRead(int timeoutMs = -2) = 0;
  // As SelectRead; when true, the ready handles are stored into readyList (made when nullptr;
  // the caller owns it).
  virtual bool SelectReadList(TNetSocketList*& readyList, int timeoutMs = -2) = 0;

  void Lock() { lock_.Enter(); }
  void Unlock() { lock_.Leave(); }

protected:
  TNetCriticalSection lock_;
};

class TNetSocketListWindows : public TNetSocketList {
public:
  TNetStackSocketHandle HandleAt(int index) override;
  void AddHandle(TNetStackSocketHandle handle) override;
  TNetSocketList* CopyList() override;
  int HandleCount() override;
  void RemoveHandle(TNetStackSocketHandle handle) override;
  void ClearHandles() override;
  bool ContainsHandle(TNetStackSocketHandle handle) override;
  bool WaitOnLists(TNetSocketList* readList, TNetSocketList* writeList, TNetSocketList* exceptList,
                   int timeoutMs = -2) override;
  bool SelectRead(int timeoutMs = -2) override;
  bool SelectReadList(TNetSocketList*& readyList, int timeoutMs = -2) override;

private:
  TWsFdSet CopySet();
  void SetFromSet(const TWsFdSet& set);
  TWsFdSet set_{0, {}};
};

using TNetSocketListFactory = TNetSocketList* (*)();
extern TNetSocketListFactory GSocketListClassToCreate;

// ---- local addresses ----

class TNetStackLocalAddressList;

class TNetStackLocalAddress {
public:
  virtual ~TNetStackLocalAddress() = default;
  TNetIPVersion IPVersion() const { return ipVersion_; }
  const std::string& IPAddress() const { return ipAddress_; }
  // The interface's system name.
  const std::string& InterfaceName() const { return interfaceName_; }
  std::uint32_t InterfaceIndex() const { return interfaceIndex_; }
  const std::string& Description() const { return description_; }
  const std::string& FriendlyName() const { return friendlyName_; }
  void SetInterfaceName(const std::string& v) { interfaceName_ = v; }
  void SetInterfaceIndex(std::uint32_t v) { interfaceIndex_ = v; }
  void SetDescription(const std::string& v) { description_ = v; }
  void SetFriendlyName(const std::string& v) { friendlyName_ = v; }
  TNetStackLocalAddressList* Collection() const { return collection_; }

protected:
  TNetStackLocalAddress(TNetStackLocalAddressList* collection, TNetIPVersion version, const std::string& address);

private:
  TNetStackLocalAddressList* collection_;
  TNetIPVersion ipVersion_;
  std::string ipAddress_;
  std::string interfaceName_;
  std::uint32_t interfaceIndex_ = 0;
  std::string description_;
  std::string friendlyName_;
};

class TNetStackLocalAddressIPv4 : public TNetStackLocalAddress {
public:
  // Added to the collection, which owns it.
  TNetStackLocalAddressIPv4(TNetStackLocalAddressList* collection, const std::string& subNetMask,
                            const std::string& address);
  // Dotted; empty when the system gives none.
  const std::string& SubNetMask() const { return subNetMask_; }

private:
  std::string subNetMask_;
};

class TNetStackLocalAddressIPv6 : public TNetStackLocalAddress {
public:
  TNetStackLocalAddressIPv6(TNetStackLocalAddressList* collection, const std::string& address);
};

// The collection of local addresses; it owns its items.
class TNetStackLocalAddressList {
public:
  TNetStackLocalAddressList() = default;
  TNetStackLocalAddressList(const TNetStackLocalAddressList&) = delete;
  TNetStackLocalAddressList& operator=(const TNetStackLocalAddressList&) = delete;

  int Count() const { return static_cast<int>(items_.size()); }
  TNetStackLocalAddress* Items(int index) const { return items_.at(static_cast<size_t>(index)).get(); }
  void Clear() { items_.clear(); }
  void BeginUpdate() { ++updateCount_; }
  void EndUpdate() { --updateCount_; }
  int UpdateCount() const { return updateCount_; }

private:
  friend class TNetStackLocalAddressIPv4;
  friend class TNetStackLocalAddressIPv6;
  void Add(TNetStackLocalAddress* item) { items_.emplace_back(item); }
  std::vector<std::unique_ptr<TNetStackLocalAddress>> items_;
  int updateCount_ = 0;
};
