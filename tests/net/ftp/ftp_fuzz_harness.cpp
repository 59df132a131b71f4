/*
 * Runs one FTP control session from a byte buffer and returns the replies as text, without a
 * network. The memory I/O handler feeds the bytes to the real server code, whose events act on a
 * small tree of directories and files held in maps. An ordinary refusal throws an Exception, while
 * a value that the server should never pass on aborts the process. The server object lives across
 * calls and only its tree is reset, so any other state it keeps carries over to the next session.
 */
#include "ftp_fuzz_harness.h"

#include "net/core/useraccounts.h"
#include "net/ftp/ftp_listoutput.h"
#include "net/ftp/ftp_server.h"
#include "platform/base/streams.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>

namespace ftptest {
namespace {

// An I/O handler over memory: reads the client's bytes in small pieces, collects the replies.
class MemoryIOHandler : public TNetIOHandler {
public:
  MemoryIOHandler(const std::uint8_t* data, std::size_t size) : input_(data, data + size) {}

  std::string output;

  // Raising waits until the buffered input is used up, unless the caller ignores the buffer, so
  // commands already read are still handled after the input ends.
  bool CheckForDisconnect(bool raiseIfDisconnected, bool ignoreBuffer) override {
    const bool gone = ClosedGracefully() || !Opened();
    if (gone && raiseIfDisconnected && (InputBuffer()->Size() == 0 || ignoreBuffer)) throw ENetConnClosedGracefully();
    return gone;
  }
  // Input is memory, so there is nothing to wait for; the end shows as a read of zero bytes.
  bool WaitReadable(int) override { return true; }

protected:
  // Returns at most 7 bytes a call and 0 once the input is used up: 20 bytes arrive as 7, 7, 6,
  // then 0.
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
    // Wrong passwords are answered without a delay, which would otherwise slow down each run.
    FTPSecurityOptions().InvalidPassDelay = 0;
    SetIdleTimeout(0);
    // Leaves the stream as it came, so an upload gets no storage from this event.
    OnStoreFile = [](TNetFTPServerContext*, const std::u16string&, bool, std::unique_ptr<TStream>&) {};
    ServeMemoryTree();
    InitializeCommandHandlers();
    // Runs after InitializeCommandHandlers, since the handlers must exist before they can be
    // switched off. Without these commands a session cannot set up a data connection and stays in
    // memory.
    for (const char* keyword : {"PORT", "EPRT", "PASV", "P@SW", "EPSV", "SPSV", "CPSV"})
      for (int i = 0; i < CommandHandlers().Count(); ++i)
        if (CommandHandlers().Items(i)->Command() == keyword) CommandHandlers().Items(i)->SetEnabled(false);
  }

  // A small tree in memory, the same at the start of every session.
  void ResetTree() {
    dirs_ = {u"/", u"/sub"};
    files_ = {{u"/a.txt", "0123456789"}, {u"/sub/b.bin", std::string(300, 'b')}};
  }

private:
  // For refusals that a client can cause by naming something missing; unlike std::abort, these are
  // ordinary errors.
  [[noreturn]] static void Fail() { throw Exception("No such file or directory."); }

  // Every name an event gets is a path of the tree: rooted, without a ".." step. Anything else
  // could reach a file outside the served folder, which the fuzzer reports as a crash.
  static void RequireInsideTree(const std::u16string& path) {
    bool outside = path.empty() || path[0] != u'/';
    // Compares whole steps between slashes: "/sub/../x" is caught at its second step, while "/..x"
    // passes because the step is longer than "..".
    for (size_t start = 0; !outside && start < path.size();) {
      size_t end = path.find(u'/', start);
      if (end == std::u16string::npos) end = path.size();
      outside = path.compare(start, end - start, u"..") == 0;
      start = end + 1;
    }
    if (outside) std::abort();
  }

  // "/sub/b.bin" gives "/sub" and "/a.txt" gives "/". The root is its own parent, which is why the
  // listing must skip the directory being listed.
  static std::u16string Parent(const std::u16string& path) {
    const size_t slash = path.rfind(u'/');
    return slash == 0 || slash == std::u16string::npos ? std::u16string(u"/") : path.substr(0, slash);
  }
  // Directories are stored without a trailing slash, so names are trimmed before each lookup;
  // "/sub/" becomes "/sub" and "/" stays.
  static std::u16string Trimmed(std::u16string path) {
    while (path.size() > 1 && path.back() == u'/') path.pop_back();
    return path;
  }

  // The file, directory, listing, time, checksum and space events over the tree.
  void ServeMemoryTree() {
    OnChangeDirectory = [this](TNetFTPServerContext*, std::u16string& dir) {
      RequireInsideTree(dir);
      if (!dirs_.count(Trimmed(dir))) Fail();
    };
    OnMakeDirectory = [this](TNetFTPServerContext*, std::u16string& dir) {
      RequireInsideTree(dir);
      // The parent must exist and no file may have the name. Making a directory that exists
      // succeeds, as the set ignores the duplicate.
      if (!dirs_.count(Parent(Trimmed(dir))) || files_.count(Trimmed(dir))) Fail();
      dirs_.insert(Trimmed(dir));
    };
    OnRemoveDirectory = [this](TNetFTPServerContext*, std::u16string& dir) {
      if (Trimmed(dir) == u"/" || dirs_.erase(Trimmed(dir)) == 0) Fail();
    };
    // Copies the handler just assigned, so this must come after it; the same holds for the two
    // later assignments of this kind.
    OnRemoveDirectoryTree = OnRemoveDirectory;
    OnDeleteFile = [this](TNetFTPServerContext*, const std::u16string& name) {
      RequireInsideTree(name);
      if (files_.erase(name) == 0) Fail();
    };
    OnRenameFile = [this](TNetFTPServerContext*, const std::u16string& from, const std::u16string& to) {
      // RNTO without RNFR renames from an empty name (which is no file of the tree).
      if (!from.empty()) RequireInsideTree(from);
      RequireInsideTree(to);
      auto it = files_.find(from);
      if (it == files_.end() || !dirs_.count(Parent(to))) Fail();
      // The bytes are copied first because erasing the entry destroys them. Erasing before storing
      // also lets a file be renamed to itself.
      std::string bytes = it->second;
      files_.erase(it);
      files_[to] = bytes;
    };
    OnGetFileSize = [this](TNetFTPServerContext*, const std::u16string& name, std::int64_t& size) {
      // An unknown name leaves size untouched, so the caller's starting value stands.
      if (files_.count(name)) size = static_cast<std::int64_t>(files_[name].size());
    };
    OnGetFileDate = [this](TNetFTPServerContext*, const std::u16string& name, TDateTime& date) {
      // A fixed noon time rather than the clock, so this value does not vary between runs.
      if (files_.count(name)) date = 45000.5;
    };
    OnSetModifiedTime = [this](TNetFTPServerContext*, const std::u16string& name, TDateTime&) {
      RequireInsideTree(name);
      if (!files_.count(name)) Fail();
    };
    OnSetCreationTime = OnSetModifiedTime;
    OnFileExistCheck = [this](TNetFTPServerContext*, const std::u16string& name, bool& exists) {
      exists = files_.count(name) > 0;
    };
    OnListDirectory = [this](TNetFTPServerContext*, const std::u16string& path, TNetFTPListOutput& listing,
                             const std::string&, const std::string&) {
      const std::u16string dir = Trimmed(path);
      if (!dirs_.count(dir)) Fail();
      // Only direct children are listed, each by the part after its last slash.
      for (const auto& d : dirs_)
        if (d != dir && Parent(d) == dir) {
          TNetFTPListOutputItem* item = listing.Add();
          item->FileName = d.substr(d.rfind(u'/') + 1);
          item->ItemType = ditDirectory;
        }
      for (const auto& f : files_)
        if (Parent(f.first) == dir) {
          TNetFTPListOutputItem* item = listing.Add();
          item->FileName = f.first.substr(f.first.rfind(u'/') + 1);
          item->Size = static_cast<std::int64_t>(f.second.size());
          item->ModifiedDate = 45000.5;
        }
    };
    OnCRCFile = [this](TNetFTPServerContext*, const std::u16string& name, std::unique_ptr<TStream>& stream) {
      auto it = files_.find(name);
      if (it == files_.end()) return;
      // The stream gets its own copy of the bytes, and ownership passes to the caller.
      auto memory = std::make_unique<TMemoryStream>();
      memory->WriteBuffer(it->second.data(), static_cast<std::int64_t>(it->second.size()));
      stream = std::move(memory);
    };
    OnCombineFiles = [this](TNetFTPServerContext*, const std::u16string& target,
                            const std::vector<std::u16string>& parts) {
      // Everything is gathered before the target is written, so the target may be one of its own
      // parts, and a missing part leaves it unchanged.
      std::string bytes;
      for (const auto& p : parts) {
        if (!files_.count(p)) Fail();
        bytes += files_[p];
      }
      files_[target] = bytes;
    };
    OnAvailDiskSpace = [this](TNetFTPServerContext*, const std::u16string& path, bool& isAFile, std::int64_t& space) {
      isAFile = files_.count(path) > 0;
      space = 1 << 20;
    };
    OnCompleteDirSize = OnAvailDiskSpace;
    ServeSiteCommands();
  }

  // The SITE events: the parsed values are only checked; a name "locked" is refused.
  void ServeSiteCommands() {
    const auto allowed = [](const std::u16string& name) {
      RequireInsideTree(name);
      return name.find(u"locked") == std::u16string::npos;
    };
    OnSetATTRIB = [allowed](TNetFTPServerContext*, std::uint32_t& attr, const std::u16string& name, bool& auth) {
      // Any bit outside this set means the parser let through a value it should have refused; 16,
      // for example, aborts.
      if ((attr & ~std::uint32_t{1 | 2 | 4 | 32 | 128}) != 0) std::abort();
      auth = allowed(name);
    };
    // Refusing 777 lets input reach the denied branch as well as the allowed one.
    OnSiteUMASK = [](TNetFTPServerContext*, int& mask, bool& auth) { auth = mask >= 0 && mask != 777; };
    OnSiteCHMOD = [allowed](TNetFTPServerContext*, int mode, const std::u16string& name, bool& auth) {
      if (mode < 0) std::abort();
      auth = allowed(name);
    };
    OnSiteCHOWN = [allowed](TNetFTPServerContext*, const std::string&, const std::string&,
                            const std::u16string& name, bool& auth) { auth = allowed(name); };
    OnSiteCHGRP = [allowed](TNetFTPServerContext*, const std::string&, const std::u16string& name, bool& auth) {
      auth = allowed(name);
    };
  }

  TNetUserManager users_;
  // Holds "/" and paths without a trailing slash; handlers must trim before inserting or
  // searching.
  std::set<std::u16string> dirs_;
  std::map<std::u16string, std::string> files_;
};

}  // namespace

std::string RunFtpCommandSession(const std::uint8_t* data, std::size_t size) {
  // Built once, on the first call, so the accounts, events and command handlers are not set up
  // again for each input.
  static OfflineServer server;
  server.ResetTree();
  auto* handler = new MemoryIOHandler(data, size);
  auto* connection = new TNetTCPConnection(nullptr);
  connection->SetIOHandler(handler);
  // Hands the handler to the connection, so nothing here deletes it.
  connection->SetManagedIOHandler(true);
  handler->Open();
  std::string output;
  {
    TNetFTPServerContext context(connection, nullptr, nullptr);
    server.ContextCreated(&context);
    // An Exception ends the session but not the process, and DoDisconnect below still runs. An
    // abort from the tree checks is not caught.
    try {
      server.DoConnect(&context);
      // Every step takes a line or ends the session; the bound is only a safety net.
      for (std::size_t steps = 0; steps <= size + 1 && server.RunContextStep(&context); ++steps) {
      }
    } catch (const Exception&) {
      // An error that ends a connection ends the session.
    }
    server.DoDisconnect(&context);
    // Copied inside the block, while the context is still alive; the handler must not be touched
    // after it ends.
    output = handler->output;
  }
  return output;
}

}  // namespace ftptest
