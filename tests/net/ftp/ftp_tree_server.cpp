/*
 * Maps the paths clients send onto a local directory and answers the server's events with ordinary
 * file system calls. Each event first turns the server path into a local one through the same
 * function, then acts on it, and hands its result back through a reference parameter, a listing or
 * a stream. Failures mostly leave as exceptions whose text reaches the client in the reply, while
 * some queries just leave their result untouched. The events keep no state between calls other
 * than their copy of the root path, so the disk itself is the only record.
 */
#include "ftp_tree_server.h"

#include "net/ftp/ftp_context.h"
#include "net/ftp/ftp_listoutput.h"
#include "platform/base/exception.h"
#include "platform/base/streams.h"
#include "platform/base/textconv.h"

#include <filesystem>
#include <map>
#include <string_view>
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace ftptest {
namespace {

// The Unix epoch is day 25569 of this count and the fraction is the time of day: 129600 seconds,
// noon on 2 January 1970, gives 25570.5.
TDateTime ToDateTime(const timespec& t) {
  return 25569.0 + (static_cast<double>(t.tv_sec) + t.tv_nsec / 1e9) / 86400.0;
}

timespec ToTimespec(TDateTime v) {
  const double seconds = (v - 25569.0) * 86400.0;
  timespec t{};
  // The cast truncates, and a day fraction held in a double may come out just below the whole
  // second. The added half millisecond keeps such a value from losing a second, so a time set by
  // MFMT reads back unchanged.
  t.tv_sec = static_cast<time_t>(seconds + 0.0005);
  t.tv_nsec = 0;
  return t;
}

// The shift picks the permission triple: 6 for the owner, 3 for the group, 0 for others. For mode
// 0640 these give "rw-", "r--" and "---".
std::string Perms(mode_t m, int shift) {
  std::string s = "---";
  if (m & (04 << shift)) s[0] = 'r';
  if (m & (02 << shift)) s[1] = 'w';
  if (m & (01 << shift)) s[2] = 'x';
  return s;
}

// Owner and group names, looked up once per listing and id.
struct NameCache {
  std::map<uid_t, std::string> users;
  std::map<gid_t, std::string> groups;

  // The returned reference stays valid while further ids are added, because map nodes do not move.
  const std::string& User(uid_t uid) {
    auto it = users.find(uid);
    if (it != users.end()) return it->second;
    passwd entry{}, *found = nullptr;
    char buffer[1024];
    ::getpwuid_r(uid, &entry, buffer, sizeof buffer, &found);
    // An id without an account entry, or one whose data does not fit the buffer, is shown as its
    // number. The name points into the local buffer, so it is copied into the map before
    // returning.
    return users[uid] = found != nullptr ? found->pw_name : std::to_string(uid);
  }
  const std::string& Group(gid_t gid) {
    auto it = groups.find(gid);
    if (it != groups.end()) return it->second;
    group entry{}, *found = nullptr;
    char buffer[1024];
    ::getgrgid_r(gid, &entry, buffer, sizeof buffer, &found);
    return groups[gid] = found != nullptr ? found->gr_name : std::to_string(gid);
  }
};

// The text becomes part of the reply, as in "550 /missing: No such directory.", so callers start
// it with the server path and never the local one.
void Fail(const std::string& text) { throw Exception(text); }

// File streams take 8-bit names.
std::string StreamName(const std::string& utf8) { return Utf8ToCp1252(utf8); }

}  // namespace

// Builds the local path part by part, so empty parts and "." vanish: with root "/t/",
// "/sub//./a.txt" becomes "/t/sub/a.txt". A ".." is refused rather than resolved. An empty path or
// "/" yields the root unchanged, with its trailing "/". The root must not be empty, because its
// last character is read.
std::string LocalPathOf(const std::string& root, const std::u16string& serverPath) {
  const std::string path = Utf16ToUtf8(serverPath);
  std::string local = root;
  size_t i = 0;
  // The bound includes the size itself, so the last part, which no "/" follows, is handled too.
  while (i <= path.size()) {
    size_t next = path.find('/', i);
    if (next == std::string::npos) next = path.size();
    const std::string part = path.substr(i, next - i);
    if (part == "..") Fail(path + ": outside the served tree");
    if (!part.empty() && part != ".") {
      if (local.back() != '/') local += '/';
      local += part;
    }
    i = next + 1;
  }
  return local;
}

void ServeDirectoryTree(TNetFTPServer& server, const std::string& root) {
  // Holds its own copy of the root, and each event copies this lambda, so the events do not depend
  // on the caller's string.
  const auto local = [root](const std::u16string& p) { return LocalPathOf(root, p); };

  server.OnChangeDirectory = [local](TNetFTPServerContext*, std::u16string& dir) {
    if (!fs::is_directory(local(dir))) Fail(Utf16ToCp1252(dir) + ": No such directory.");
  };
  server.OnMakeDirectory = [local](TNetFTPServerContext*, std::u16string& dir) {
    std::error_code ec;
    // Returns false without an error when the directory already exists, so a repeated MKD fails as
    // well.
    if (!fs::create_directory(local(dir), ec)) Fail(Utf16ToCp1252(dir) + ": cannot make directory.");
  };
  server.OnRemoveDirectory = [local](TNetFTPServerContext*, std::u16string& dir) {
    // rmdir refuses a directory that still has entries; removing a whole tree is left to the next
    // event.
    if (!fs::is_directory(local(dir)) || ::rmdir(local(dir).c_str()) != 0)
      Fail(Utf16ToCp1252(dir) + ": cannot remove directory.");
  };
  server.OnRemoveDirectoryTree = [local, root](TNetFTPServerContext*, std::u16string& dir) {
    const std::string l = local(dir);
    // The served root itself must survive: "/" resolves to it, and remove_all would delete
    // everything.
    if (!fs::is_directory(l) || fs::equivalent(l, root)) Fail(Utf16ToCp1252(dir) + ": cannot remove directory.");
    fs::remove_all(l);
  };
  server.OnDeleteFile = [local](TNetFTPServerContext*, const std::u16string& name) {
    if (fs::is_directory(local(name)) || ::unlink(local(name).c_str()) != 0)
      Fail(Utf16ToCp1252(name) + ": cannot delete.");
  };
  server.OnRenameFile = [local](TNetFTPServerContext*, const std::u16string& from, const std::u16string& to) {
    // An empty source name would resolve to the root directory, so it is refused before the
    // rename.
    if (from.empty() || ::rename(local(from).c_str(), local(to).c_str()) != 0)
      Fail(Utf16ToCp1252(from) + ": cannot rename.");
  };
  server.OnGetFileSize = [local](TNetFTPServerContext*, const std::u16string& name, std::int64_t& size) {
    struct stat st {};
    // For a missing name or anything but a regular file the size stays as passed in, which SIZE on
    // a directory turns into a 550 reply.
    if (::stat(local(name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) size = st.st_size;
  };
  server.OnGetFileDate = [local](TNetFTPServerContext*, const std::u16string& name, TDateTime& date) {
    struct stat st {};
    if (::stat(local(name).c_str(), &st) == 0) date = ToDateTime(st.st_mtim);
  };
  server.OnFileExistCheck = [local](TNetFTPServerContext*, const std::u16string& name, bool& exists) {
    exists = fs::exists(local(name));
  };
  server.OnSetModifiedTime = [local](TNetFTPServerContext*, const std::u16string& name, TDateTime& time) {
    // The first entry is the access time, which UTIME_OMIT leaves alone; only the modification
    // time changes.
    const timespec times[2] = {{0, UTIME_OMIT}, ToTimespec(time)};
    if (::utimensat(AT_FDCWD, local(name).c_str(), times, 0) != 0) Fail(Utf16ToCp1252(name) + ": cannot set time.");
  };
  server.OnListDirectory = [local](TNetFTPServerContext*, const std::u16string& path, TNetFTPListOutput& listing,
                                   const std::string&, const std::string&) {
    const std::string dir = local(path);
    struct stat self {};
    // stat follows links, so a path that is a link to a directory lists that directory's contents.
    if (::stat(dir.c_str(), &self) != 0) Fail(Utf16ToCp1252(path) + ": No such file or directory.");
    NameCache names;
    // The entry "name" of the directory "prefix" (ending in "/"): its facts through the
    // directory's descriptor when there is one (no path walk); the full path only for a link.
    const auto add = [&listing, &names](const char* name, const std::string& prefix, int dirFd) {
      // Links are not followed here, so a link is reported as itself and a dangling one still
      // appears.
      struct stat st {};
      const int found = dirFd != AT_FDCWD ? ::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW)
                                          : ::fstatat(AT_FDCWD, (prefix + name).c_str(), &st, AT_SYMLINK_NOFOLLOW);
      // An entry can disappear between reading the directory and this call; it is skipped instead
      // of failing the whole listing.
      if (found != 0) return;
      TNetFTPListOutputItem* item = listing.Add();
      item->FileName = Utf8ToUtf16(name);
      item->Size = st.st_size;
      item->ModifiedDateGMT = ToDateTime(st.st_mtim);
      item->LinkCount = static_cast<int>(st.st_nlink);
      item->OwnerName = names.User(st.st_uid);
      item->GroupName = names.Group(st.st_gid);
      item->OwnerPermissions = Perms(st.st_mode, 6);
      item->GroupPermissions = Perms(st.st_mode, 3);
      item->OtherPermissions = Perms(st.st_mode, 0);
      // st_blocks counts units of 512 bytes on Linux, so half of it is the number of 1 KB blocks.
      item->NumberBlocks = static_cast<int>(st.st_blocks / 2);
      item->Inode = static_cast<std::uint32_t>(st.st_ino);
      if (S_ISDIR(st.st_mode)) {
        item->ItemType = ditDirectory;
        item->MLSxPermissions = "flcdmpe";
      } else if (S_ISLNK(st.st_mode)) {
        const std::string file = prefix + name;
        std::error_code ec;
        const fs::path target = fs::read_symlink(file, ec);
        item->LinkedItemName = Utf8ToUtf16(target.string());
        // With the error code a dangling link does not raise; it counts as a link to a
        // non-directory.
        item->ItemType = fs::is_directory(file, ec) ? ditSymbolicLinkDir : ditSymbolicLink;
      } else {
        item->MLSxPermissions = "adfrw";
      }
    };
    if (!S_ISDIR(self.st_mode)) {  // a single file: its own entry
      const std::size_t slash = dir.rfind('/');
      // Splits "/t/a.txt" into the name "a.txt" and the prefix "/t/". AT_FDCWD tells add that
      // there is no directory descriptor, so it uses the full path.
      add(dir.c_str() + slash + 1, dir.substr(0, slash + 1), AT_FDCWD);
      return;
    }
    DIR* d = ::opendir(dir.c_str());
    if (d == nullptr) Fail(Utf16ToCp1252(path) + ": No such file or directory.");
    const std::string prefix = dir.back() == '/' ? dir : dir + "/";
    while (const dirent* e = ::readdir(d)) {
      const std::string_view name = e->d_name;
      if (name == "." || name == "..") continue;
      add(e->d_name, prefix, ::dirfd(d));
    }
    ::closedir(d);
  };
  server.OnMLST = [local](TNetFTPServerContext*, const std::u16string& path, TNetFTPListOutput& listing) {
    struct stat st {};
    const std::string file = local(path);
    if (::stat(file.c_str(), &st) != 0) Fail(Utf16ToCp1252(path) + ": No such file or directory.");
    TNetFTPListOutputItem* item = listing.Add();
    // The full server path, not just the last part, since the MLST reply shows it this way.
    item->FileName = path;
    item->Size = st.st_size;
    item->ModifiedDateGMT = ToDateTime(st.st_mtim);
    item->ItemType = S_ISDIR(st.st_mode) ? ditDirectory : ditFile;
  };
  server.OnRetrieveFile = [local](TNetFTPServerContext*, const std::u16string& name, std::unique_ptr<TStream>& s) {
    // Checked before opening, so a directory or a missing file gives this reply text rather than
    // the stream's own error.
    if (!fs::is_regular_file(local(name))) Fail(Utf16ToCp1252(name) + ": No such file.");
    s = std::make_unique<TFileStream>(StreamName(local(name)), fmOpenRead);
  };
  server.OnStoreFile = [local](TNetFTPServerContext*, const std::u16string& name, bool append,
                               std::unique_ptr<TStream>& s) {
    // Only an append to an existing file keeps its contents; APPE to a new name creates the file
    // like STOR. No seek happens here, so moving to the end is left to the code that receives the
    // stream.
    s = std::make_unique<TFileStream>(StreamName(local(name)), append && fs::exists(local(name)) ? fmOpenReadWrite : fmCreate);
  };
  server.OnCRCFile = [local](TNetFTPServerContext*, const std::u16string& name, std::unique_ptr<TStream>& s) {
    // Without a regular file the stream stays unset, and the checksum command answers with a 550.
    if (fs::is_regular_file(local(name))) s = std::make_unique<TFileStream>(StreamName(local(name)), fmOpenRead);
  };
  // The parts are checked before anything is written, and the target appears only complete.
  server.OnCombineFiles = [local](TNetFTPServerContext*, const std::u16string& target,
                                  const std::vector<std::u16string>& parts) {
    if (parts.empty()) Fail("No parts to combine.");
    for (const auto& p : parts)
      if (!fs::is_regular_file(local(p))) Fail(Utf16ToCp1252(p) + ": No such file.");
    // Placed beside the target, so the final rename stays within one directory. A part may also be
    // the target, since it is read in full before being replaced.
    const std::string partial = local(target) + ".combining";
    {
      TFileStream out(StreamName(partial), fmCreate);
      for (const auto& p : parts) {
        TFileStream in(StreamName(local(p)), fmOpenRead);
        out.CopyFrom(in, 0);
      }
    }
    // Runs after the block above has closed the output stream, so the file is complete when it
    // takes the target's name.
    fs::rename(partial, local(target));
  };
  server.OnAvailDiskSpace = [local](TNetFTPServerContext*, const std::u16string& path, bool& isAFile,
                                    std::int64_t& space) {
    const std::string l = local(path);
    // Leaves both results as passed in, which for a.txt leads to the "Is a file." reply.
    if (!fs::is_directory(l)) return;
    struct statvfs v {};
    if (::statvfs(l.c_str(), &v) != 0) Fail(Utf16ToCp1252(path) + ": No such directory.");
    isAFile = false;
    // Blocks available to unprivileged users times the fragment size; both are widened first so
    // the product is computed in 64 bits.
    space = static_cast<std::int64_t>(v.f_bavail) * static_cast<std::int64_t>(v.f_frsize);
  };
  server.OnCompleteDirSize = [local](TNetFTPServerContext*, const std::u16string& path, bool& isAFile,
                                     std::int64_t& space) {
    const std::string l = local(path);
    if (!fs::is_directory(l)) return;
    isAFile = false;
    space = 0;
    // Adds the sizes of regular files at every depth; directories themselves add nothing, and
    // linked directories are not entered.
    for (const auto& e : fs::recursive_directory_iterator(l))
      if (e.is_regular_file()) space += static_cast<std::int64_t>(e.file_size());
  };
}

// The interface passes only the new name, so the old one comes from the context, where it is 8-bit
// text and must be converted for the event.
void TreeFileSystem::RenameFile(TNetFTPServerContext* c, const std::u16string& newName) {
  Run(events_.OnRenameFile, c, Cp1252ToUtf16(c->RenameFrom()), newName);
}

}  // namespace ftptest
