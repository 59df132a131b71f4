/*
 * Moves bytes between callers and files or memory at a current position. Read, Write and Seek do
 * the raw work and report short counts, while ReadBuffer, WriteBuffer and CopyFrom build on them
 * and turn a short count into an exception. The file stream adds opening by name: it opens,
 * checks, locks and only then truncates, so a failed lock leaves the old content intact. The
 * memory stream goes through a file stream to load and save its bytes.
 */
#include "platform/base/streams.h"

#include "platform/base/textconv.h"
#include "platform/base/winsock_errors.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>


// Measures by seeking to the end and back, so it needs a seekable stream; the position is restored
// before returning.
std::int64_t TStream::Size() {
  std::int64_t pos = Seek(0, TSeekOrigin::soCurrent);
  std::int64_t end = Seek(0, TSeekOrigin::soEnd);
  Seek(pos, TSeekOrigin::soBeginning);
  return end;
}

void TStream::ReadBuffer(void* buffer, std::int64_t count) {
  if (count > 0 && Read(buffer, count) != count) throw EReadError("Stream read error");
}

void TStream::WriteBuffer(const void* buffer, std::int64_t count) {
  if (count > 0 && Write(buffer, count) != count) throw EWriteError("Stream write error");
}

// Works in blocks of at most 61440 bytes: 150000 bytes go as 61440, 61440 and 27120. A count of 0
// rewinds the source first, and an empty source then returns 0. A short read or write raises, with
// the earlier blocks already written.
std::int64_t TStream::CopyFrom(TStream& source, std::int64_t count) {
  if (count == 0) {
    source.SetPosition(0);
    count = source.Size();
  }
  std::int64_t result = count;
  std::vector<std::uint8_t> buf(static_cast<size_t>(std::min<std::int64_t>(count, 61440)));
  while (count > 0) {
    std::int64_t n = std::min<std::int64_t>(count, static_cast<std::int64_t>(buf.size()));
    source.ReadBuffer(buf.data(), n);
    WriteBuffer(buf.data(), n);
    count -= n;
  }
  return result;
}

// ---- handle and file streams ----

std::int64_t THandleStream::Read(void* buffer, std::int64_t count) {
  if (count <= 0) return 0;
  std::int64_t done = 0;
  auto* p = static_cast<char*>(buffer);
  // One read call may deliver less than asked, so the loop goes on until count is reached; the end
  // of the file or an error other than an interrupt ends it with the bytes so far.
  while (done < count) {
    ssize_t r = ::read(handle_, p + done, static_cast<size_t>(count - done));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    done += r;
  }
  return done;
}

std::int64_t THandleStream::Write(const void* buffer, std::int64_t count) {
  if (count <= 0) return 0;
  std::int64_t done = 0;
  const auto* p = static_cast<const char*>(buffer);
  while (done < count) {
    ssize_t r = ::write(handle_, p + done, static_cast<size_t>(count - done));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    done += r;
  }
  return done;
}

std::int64_t THandleStream::Seek(std::int64_t offset, TSeekOrigin origin) {
  int whence = origin == TSeekOrigin::soBeginning ? SEEK_SET : origin == TSeekOrigin::soCurrent ? SEEK_CUR : SEEK_END;
  off_t r = ::lseek(handle_, static_cast<off_t>(offset), whence);
  return r < 0 ? -1 : static_cast<std::int64_t>(r);
}

void THandleStream::SetSize(std::int64_t newSize) {
  std::int64_t pos = Position();
  if (::ftruncate(handle_, static_cast<off_t>(newSize)) != 0)
    throw EStreamError("Stream size could not be set: " + SystemErrorMessage(errno));
  // ftruncate leaves the file offset alone; without this step a later write past the new end would
  // leave a gap of zeros.
  if (pos > newSize) Seek(newSize, TSeekOrigin::soBeginning);
}

TFileStream::TFileStream(const std::string& fileName, std::uint32_t mode) : THandleStream(-1), fileName_(fileName) {
  std::string path = Cp1252ToUtf8(fileName);
  // fmCreate fills the whole second byte, so the mask ignores fmOwnRegularFile above it: 0x1FF00 &
  // 0xFF00 is still 0xFF00.
  bool create = (mode & 0xFF00) == fmCreate;
  int flags = O_CLOEXEC;
  if (create) {
    flags |= O_RDWR | O_CREAT | O_TRUNC;
  } else {
    switch (mode & 3) {
      case fmOpenWrite: flags |= O_WRONLY; break;
      case fmOpenReadWrite: flags |= O_RDWR; break;
      default: flags |= O_RDONLY; break;
    }
  }
  // A new file is created without truncating first, so that a lock held by another open
  // protects its content.
  const bool ownRegular = (mode & fmOwnRegularFile) != 0;
  // O_NONBLOCK keeps the open from hanging on a named pipe before the type check below; it is
  // cleared once the file has passed.
  if (ownRegular) flags |= O_NOFOLLOW | O_NONBLOCK;
  handle_ = ::open(path.c_str(), create ? (flags & ~O_TRUNC) : flags, 0666);
  if (handle_ < 0) {
    int err = errno;
    std::string text = SystemErrorMessage(err);
    if (create) throw EFCreateError("Cannot create file \"" + fileName + "\". " + text);
    throw EFOpenError("Cannot open file \"" + fileName + "\". " + text);
  }
  if (ownRegular) {
    struct stat own {};
    // Asks the descriptor, not the name, so the file checked is the one opened. The destructor
    // does not run when the constructor throws, so the failure paths from here on close the
    // descriptor themselves.
    if (::fstat(handle_, &own) != 0 || !S_ISREG(own.st_mode) || own.st_nlink > 1 || own.st_uid != ::geteuid()) {
      ::close(handle_);
      handle_ = -1;
      const std::string text = "It is not a regular file of this user.";
      if (create) throw EFCreateError("Cannot create file \"" + fileName + "\". " + text);
      throw EFOpenError("Cannot open file \"" + fileName + "\". " + text);
    }
    ::fcntl(handle_, F_SETFL, ::fcntl(handle_, F_GETFL) & ~O_NONBLOCK);
  }
  std::uint32_t share = mode & 0xF0;
  // Creating or fmShareExclusive takes an exclusive lock, deny-write and deny-read a shared one,
  // so fmOpenRead | fmShareDenyWrite (0x20) admits several readers but no creator. With
  // fmShareCompat a writing open locks exclusively and a reading one not at all.
  int lock = 0;
  if (create || share == fmShareExclusive) lock = LOCK_EX;
  else if (share == fmShareDenyWrite || share == fmShareDenyRead) lock = LOCK_SH;
  else if ((mode & 3) != fmOpenRead && share != fmShareDenyNone) lock = LOCK_EX;
  if (lock && ::flock(handle_, lock | LOCK_NB) != 0) {
    ::close(handle_);
    handle_ = -1;
    std::string text = "The file is in use by another open of this program";
    if (create) throw EFCreateError("Cannot create file \"" + fileName + "\". " + text);
    throw EFOpenError("Cannot open file \"" + fileName + "\". " + text);
  }
  // Only a file that has contents is cut: truncating a new, empty file would make some file
  // systems (ext4) flush everything written to it when it is closed.
  struct stat st {};
  // A failed fstat counts as having contents, so the cut is still attempted.
  const bool hasContents = ::fstat(handle_, &st) != 0 || st.st_size != 0;
  if (create && hasContents && ::ftruncate(handle_, 0) != 0) {
    int err = errno;
    ::close(handle_);
    handle_ = -1;
    throw EFCreateError("Cannot create file \"" + fileName + "\". " + SystemErrorMessage(err));
  }
}

TFileStream::~TFileStream() {
  if (handle_ >= 0) ::close(handle_);
}

// ---- memory stream ----

std::int64_t TMemoryStream::Read(void* buffer, std::int64_t count) {
  std::int64_t size = Size();
  if (count <= 0 || position_ >= size) return 0;
  std::int64_t n = std::min(count, size - position_);
  std::memcpy(buffer, data_.data() + position_, static_cast<size_t>(n));
  position_ += n;
  return n;
}

std::int64_t TMemoryStream::Write(const void* buffer, std::int64_t count) {
  if (count <= 0 || position_ < 0) return 0;
  std::int64_t end = position_ + count;
  // A position past the end is allowed: with 4 bytes held, writing 2 at position 10 grows the data
  // to 12 and leaves bytes 4 to 9 zero.
  if (end > Size()) data_.resize(static_cast<size_t>(end));
  std::memcpy(data_.data() + position_, buffer, static_cast<size_t>(count));
  position_ = end;
  return count;
}

std::int64_t TMemoryStream::Seek(std::int64_t offset, TSeekOrigin origin) {
  switch (origin) {
    case TSeekOrigin::soBeginning: position_ = offset; break;
    case TSeekOrigin::soCurrent: position_ += offset; break;
    case TSeekOrigin::soEnd: position_ = Size() + offset; break;
  }
  return position_;
}

void TMemoryStream::SetSize(std::int64_t newSize) {
  data_.resize(static_cast<size_t>(std::max<std::int64_t>(newSize, 0)));
  if (position_ > newSize) position_ = newSize;
}

void TMemoryStream::SwapBytes(std::vector<std::uint8_t>& Other) {
  data_.swap(Other);
  position_ = 0;
}

void TMemoryStream::Clear() {
  data_.clear();
  position_ = 0;
}

void TMemoryStream::LoadFromFile(const std::string& fileName) {
  TFileStream f(fileName, fmOpenRead | fmShareDenyWrite);
  std::int64_t size = f.Size();
  // The old bytes are given up only after the file has opened, so an EFOpenError leaves them as
  // they were; a failed read does not.
  SetSize(size);
  position_ = 0;
  f.ReadBuffer(data_.data(), size);
}

void TMemoryStream::SaveToFile(const std::string& fileName) {
  TFileStream f(fileName, fmCreate);
  f.WriteBuffer(data_.data(), Size());
}
