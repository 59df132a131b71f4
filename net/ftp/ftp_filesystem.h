// The file, directory, listing, time and checksum events of the FTP server, and the file-system
// plug-in that can take all of them over: a server with a linked file system hands every such
// operation to it instead of its events.
#pragma once

#include "net/core/basecomponent.h"
#include "net/system/routines.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Sets out how the FTP server hands file work to its application, either through separate
// callbacks or through one component that implements the operations together. Both forms return
// nothing: an answer such as a size, date, flag or stream comes back through a non-const
// reference, and failure is raised as an exception. The command code generally tries a linked file
// system first and then the event. The two are not fully interchangeable: some events, such as
// those for custom listings, status and the SITE commands, have no matching operation, and
// GetFileDate must give local time.
class TNetFTPServerContext;
// A declaration is enough here because the type appears only by reference; code that fills a
// listing needs the full definition. The server's command code creates the listing as a local
// object, sets its style and switches, and passes it in to be filled. A handler must therefore not
// keep the reference after it returns.
class TNetFTPListOutput;
// May stay incomplete in this header, since std::unique_ptr to it is only passed by reference.
// Code that creates, resets or destroys such a pointer needs the full type, because the default
// deleter requires it. Whoever assigns a stream gives up ownership, so it must be a heap object
// that nobody else deletes.
class TStream;

using TOnDirectoryEvent = std::function<void(TNetFTPServerContext* sender, std::u16string& directory)>;
using TOnFileEvent = std::function<void(TNetFTPServerContext* sender, const std::u16string& pathName)>;
using TOnRenameFileEvent = std::function<void(TNetFTPServerContext* sender, const std::u16string& renameFromFile,
                                              const std::u16string& renameToFile)>;
using TOnGetFileSizeEvent =
    std::function<void(TNetFTPServerContext* sender, const std::u16string& fileName, std::int64_t& fileSize)>;
using TOnGetFileDateEvent =
    std::function<void(TNetFTPServerContext* sender, const std::u16string& fileName, TDateTime& fileDate)>;
using TOnSetFileDateEvent =
    std::function<void(TNetFTPServerContext* sender, const std::u16string& fileName, TDateTime& fileTime)>;
using TOnCheckFileEvent =
    std::function<void(TNetFTPServerContext* sender, const std::u16string& pathName, bool& exist)>;
using TOnListDirectoryEvent =
    std::function<void(TNetFTPServerContext* sender, const std::u16string& path, TNetFTPListOutput& directoryListing,
                       const std::string& cmd, const std::string& switches)>;
using TOnCustomListDirectoryEvent =
    std::function<void(TNetFTPServerContext* sender, const std::u16string& path,
                       std::vector<std::u16string>& directoryListing, const std::string& cmd,
                       const std::string& switches)>;
using TNetOnMLST = std::function<void(TNetFTPServerContext* sender, const std::u16string& path,
                                      TNetFTPListOutput& directoryListing)>;
using TNetOnFTPStatEvent = std::function<void(TNetFTPServerContext* sender, std::vector<std::string>& statusInfo)>;
using TOnCustomPathProcess = std::function<void(TNetFTPServerContext* sender, std::u16string& path)>;
// The stream whose bytes a checksum is taken of; the server owns and frees it.
using TOnCheckSumFile = std::function<void(TNetFTPServerContext* sender, const std::u16string& fileName,
                                           std::unique_ptr<TStream>& stream)>;
using TOnCacheChecksum =
    std::function<void(TNetFTPServerContext* sender, const std::u16string& fileName, std::string& checkSum)>;
using TOnVerifyChecksum =
    std::function<void(TNetFTPServerContext* sender, const std::u16string& fileName, const std::string& checkSum)>;
using TOnCombineFiles = std::function<void(TNetFTPServerContext* sender, const std::u16string& targetFileName,
                                           const std::vector<std::u16string>& parts)>;
using TNetOnDirSizeInfo = std::function<void(TNetFTPServerContext* sender, const std::u16string& pathName,
                                             bool& isAFile, std::int64_t& space)>;
using TOnSetATTRIB = std::function<void(TNetFTPServerContext* sender, std::uint32_t& attr,
                                        const std::u16string& fileName, bool& auth)>;
using TOnSiteUMASK = std::function<void(TNetFTPServerContext* sender, int& umask, bool& auth)>;
using TOnSiteCHMOD = std::function<void(TNetFTPServerContext* sender, int permissions, const std::u16string& fileName,
                                        bool& auth)>;
using TOnSiteCHOWN = std::function<void(TNetFTPServerContext* sender, const std::string& owner,
                                        const std::string& group, const std::u16string& fileName, bool& auth)>;
using TOnSiteCHGRP = std::function<void(TNetFTPServerContext* sender, const std::string& group,
                                        const std::u16string& fileName, bool& auth)>;
using TOnSiteUTIME =
    std::function<void(TNetFTPServerContext* sender, const std::u16string& fileName, TDateTime& lastAccessTime,
                       TDateTime& lastModTime, TDateTime& createDate, bool& auth)>;

// A component that serves every file operation of an FTP server. Each operation stands for the
// server event named beside it; an operation that fails raises, and the server answers with
// the exception's message.
class TNetFTPBaseFileSystem : public TNetBaseComponent {
public:
  // Only a derived class can be instantiated, and it must implement each pure virtual operation
  // below. SetFTPFileSystem keeps a bare pointer to the object and registers for its free
  // notification; linking makes no copy. The commands preset their outputs to mean no answer, -1
  // for a size and 0 for a date, so an implementation that leaves them untouched causes an error
  // reply. The directory that ChangeDirectory leaves behind becomes the session's current one,
  // whereas changes made by MakeDirectory or RemoveDirectory are not read back.
  explicit TNetFTPBaseFileSystem(TComponent* owner = nullptr) : TNetBaseComponent(owner) {}

  // OnChangeDirectory
  virtual void ChangeDirectory(TNetFTPServerContext* context, std::u16string& directory) = 0;
  // OnGetFileSize
  virtual void GetFileSize(TNetFTPServerContext* context, const std::u16string& fileName, std::int64_t& size) = 0;
  // OnGetFileDate (the date in local time)
  virtual void GetFileDate(TNetFTPServerContext* context, const std::u16string& fileName, TDateTime& date) = 0;
  // OnListDirectory
  virtual void ListDirectory(TNetFTPServerContext* context, const std::u16string& path, TNetFTPListOutput& listing,
                             const std::string& cmd, const std::string& switches) = 0;
  // OnRenameFile; the old name is the context's RenameFrom.
  virtual void RenameFile(TNetFTPServerContext* context, const std::u16string& newName) = 0;
  // OnDeleteFile
  virtual void RemoveFile(TNetFTPServerContext* context, const std::u16string& path) = 0;
  // OnRetrieveFile
  virtual void RetrieveFile(TNetFTPServerContext* context, const std::u16string& fileName,
                            std::unique_ptr<TStream>& stream) = 0;
  // OnStoreFile
  virtual void StoreFile(TNetFTPServerContext* context, const std::u16string& fileName, bool append,
                         std::unique_ptr<TStream>& stream) = 0;
  // OnMakeDirectory
  virtual void MakeDirectory(TNetFTPServerContext* context, std::u16string& directory) = 0;
  // OnRemoveDirectory
  virtual void RemoveDirectory(TNetFTPServerContext* context, std::u16string& directory) = 0;
  // OnSetModifiedTime
  virtual void SetModifiedTime(TNetFTPServerContext* context, const std::u16string& fileName, TDateTime& time) = 0;
  // OnCRCFile
  virtual void CRCFile(TNetFTPServerContext* context, const std::u16string& fileName,
                       std::unique_ptr<TStream>& stream) = 0;
  // OnCombineFiles
  virtual void CombineFiles(TNetFTPServerContext* context, const std::u16string& targetFileName,
                            const std::vector<std::u16string>& parts) = 0;
};
