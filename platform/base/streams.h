// Stands in for the framework's stream classes: TStream (read, write, seek, size), the file
// stream on a file handle with its open and share modes, and the memory stream.
//
// File names are 8-bit text of the program (Windows-1252) and are converted to UTF-8 for the
// file system. Windows share modes become advisory locks (flock): an exclusive or deny-write
// open keeps out other opens of this program that want to write, not foreign processes.
#pragma once

#include "platform/base/exception.h"

#include <cstdint>
#include <string>
#include <vector>

class EStreamError : public Exception {
public:
  using Exception::Exception;
};
class EFileStreamError : public EStreamError {
public:
  using EStreamError::EStreamError;
};
class EFCreateError : public EFileStreamError {
public:
  using EFileStreamError::EFileStreamError;
};
class EFOpenError : public EFileStreamError {
public:
  using EFileStreamError::EFileStreamError;
};
class EReadError : public EStreamError {
public:
  using EStreamError::EStreamError;
};
class EWriteError : public EStreamError {
public:
  using EStreamError::EStreamError;
};

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

class TStream {
public:
  TStream() = default;
  TStream(const TStream&) = delete;
  TStream& operator=(const TStream&) = delete;
  virtual ~TStream() = default;

  // Up to count bytes; the number actually read or written (0 at the end or on failure).
  virtual std::int64_t Read(void* buffer, std::int64_t count) = 0;
  virtual std::int64_t Write(const void* buffer, std::int64_t count) = 0;
  // The new position.
  virtual std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) = 0;

  std::int64_t Position() { return Seek(0, TSeekOrigin::soCurrent); }
  void SetPosition(std::int64_t value) { Seek(value, TSeekOrigin::soBeginning); }
  virtual std::int64_t Size();
  virtual void SetSize(std::int64_t newSize) = 0;

  // Exactly count bytes, else EReadError "Stream read error" / EWriteError "Stream write error".
  void ReadBuffer(void* buffer, std::int64_t count);
  void WriteBuffer(const void* buffer, std::int64_t count);
  // Copies count bytes from the source's position (0: the whole source from its start).
  std::int64_t CopyFrom(TStream& source, std::int64_t count);
};

// Open modes and share modes of a file stream (combined with "|").
enum : std::uint32_t {
  fmOpenRead = 0x0000,
  fmOpenWrite = 0x0001,
  fmOpenReadWrite = 0x0002,
  fmShareCompat = 0x0000,
  fmShareExclusive = 0x0010,
  fmShareDenyWrite = 0x0020,
  fmShareDenyRead = 0x0030,
  fmShareDenyNone = 0x0040,
  fmCreate = 0xFF00,
  // Added to a mode: a symbolic link is not followed, and only a regular file of this user that
  // has no second name (hard link) is taken; anything else fails as the open would.
  fmOwnRegularFile = 0x10000,
};

// A stream over an open file descriptor, which it does not close.
class THandleStream : public TStream {
public:
  explicit THandleStream(int handle) : handle_(handle) {}
  int Handle() const { return handle_; }

  std::int64_t Read(void* buffer, std::int64_t count) override;
  std::int64_t Write(const void* buffer, std::int64_t count) override;
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
  void SetSize(std::int64_t newSize) override;

protected:
  int handle_ = -1;
};

// A file opened (or, with fmCreate, created or truncated) by name. Failures raise
// EFOpenError "Cannot open file \"%s\". %s" or EFCreateError "Cannot create file \"%s\". %s".
class TFileStream : public THandleStream {
public:
  TFileStream(const std::string& fileName, std::uint32_t mode);
  ~TFileStream() override;
  const std::string& FileName() const { return fileName_; }

private:
  std::string fileName_;
};

// Bytes in memory.
class TMemoryStream : public TStream {
public:
  std::int64_t Read(void* buffer, std::int64_t count) override;
  std::int64_t Write(const void* buffer, std::int64_t count) override;
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
  std::int64_t Size() override { return static_cast<std::int64_t>(data_.size()); }
  void SetSize(std::int64_t newSize) override;
  void Clear();

  const std::uint8_t* Memory() const { return data_.data(); }
  const std::vector<std::uint8_t>& Bytes() const { return data_; }
  // Exchanges the stream's bytes with Other's without copying; the position goes to 0.
  void SwapBytes(std::vector<std::uint8_t>& Other);
  void LoadFromFile(const std::string& fileName);
  void SaveToFile(const std::string& fileName);

private:
  std::vector<std::uint8_t> data_;
  std::int64_t position_ = 0;
};
