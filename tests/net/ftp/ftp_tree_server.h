// Events that make an FTP server serve a real directory tree: "/" of the clients is the root
// directory given, and no resolved path reaches outside it.
#pragma once

#include "net/ftp/ftp_filesystem.h"
#include "net/ftp/ftp_server.h"

#include <atomic>
#include <string>

namespace ftptest {

// Assigns the file, directory, listing, time, checksum and space events (and downloads and
// uploads) of the server over the directory (with a trailing "/").
void ServeDirectoryTree(TNetFTPServer& server, const std::string& root);

// The local file of a server path below the root; raises for a path that would leave it.
std::string LocalPathOf(const std::string& root, const std::u16string& serverPath);

// The same tree served by a file system linked to the server instead of its events. Counts the
// operations it was asked for.
class TreeFileSystem : public TNetFTPBaseFileSystem {
public:
  explicit TreeFileSystem(const std::string& root) { ServeDirectoryTree(events_, root); }

  void ChangeDirectory(TNetFTPServerContext* c, std::u16string& dir) override {
    Run(events_.OnChangeDirectory, c, dir);
  }
  void GetFileSize(TNetFTPServerContext* c, const std::u16string& name, std::int64_t& size) override {
    Run(events_.OnGetFileSize, c, name, size);
  }
  void GetFileDate(TNetFTPServerContext* c, const std::u16string& name, TDateTime& date) override {
    Run(events_.OnGetFileDate, c, name, date);
  }
  void ListDirectory(TNetFTPServerContext* c, const std::u16string& path, TNetFTPListOutput& listing,
                     const std::string& cmd, const std::string& switches) override {
    Run(events_.OnListDirectory, c, path, listing, cmd, switches);
  }
  void RenameFile(TNetFTPServerContext* c, const std::u16string& newName) override;
  void RemoveFile(TNetFTPServerContext* c, const std::u16string& path) override { Run(events_.OnDeleteFile, c, path); }
  void RetrieveFile(TNetFTPServerContext* c, const std::u16string& name, std::unique_ptr<TStream>& s) override {
    Run(events_.OnRetrieveFile, c, name, s);
  }
  void StoreFile(TNetFTPServerContext* c, const std::u16string& name, bool append,
                 std::unique_ptr<TStream>& s) override {
    Run(events_.OnStoreFile, c, name, append, s);
  }
  void MakeDirectory(TNetFTPServerContext* c, std::u16string& dir) override { Run(events_.OnMakeDirectory, c, dir); }
  void RemoveDirectory(TNetFTPServerContext* c, std::u16string& dir) override {
    Run(events_.OnRemoveDirectory, c, dir);
  }
  void SetModifiedTime(TNetFTPServerContext* c, const std::u16string& name, TDateTime& time) override {
    Run(events_.OnSetModifiedTime, c, name, time);
  }
  void CRCFile(TNetFTPServerContext* c, const std::u16string& name, std::unique_ptr<TStream>& s) override {
    Run(events_.OnCRCFile, c, name, s);
  }
  void CombineFiles(TNetFTPServerContext* c, const std::u16string& target,
                    const std::vector<std::u16string>& parts) override {
    Run(events_.OnCombineFiles, c, target, parts);
  }

  std::atomic<int> calls{0};

private:
  template <typename Event, typename... Args>
  void Run(const Event& event, Args&&... args) {
    ++calls;
    event(std::forward<Args>(args)...);
  }

  TNetFTPServer events_;  // never started: holds the tree's events
};

}  // namespace ftptest
