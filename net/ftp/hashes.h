// Hashes of streams for the checksum commands of the FTP server: CRC-32, MD4, MD5 (through the
// platform's digest) and SHA-1 computed here, and SHA-256 / SHA-512, which only an external
// hashing provider could compute. The provider is a set of replaceable operations that start as
// stubs reporting nothing available, so the native computation is always taken and SHA-256 /
// SHA-512 report that they cannot hash.
#pragma once

#include "net/system/encodings.h"
#include "platform/base/streams.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// ---- external hashing provider ----

enum class TNetHashAlgorithm { MD2, MD4, MD5, SHA1, SHA224, SHA256, SHA384, SHA512 };
enum class TNetHMACAlgorithm { MD5, SHA1, SHA224, SHA256, SHA384, SHA512 };

// An opaque running hash of the provider.
struct TNetHashContext {
  virtual ~TNetHashContext() = default;
};
using TNetHashContextPtr = std::shared_ptr<TNetHashContext>;

struct TNetHashProvider {
  std::function<bool()> IsFIPSMode;
  std::function<bool(bool on)> SetFIPSMode;
  std::function<bool()> IsHashingAvailable;
  std::function<bool(TNetHashAlgorithm)> IsAlgorithmAvailable;
  std::function<TNetHashContextPtr(TNetHashAlgorithm)> NewContext;
  std::function<void(const TNetHashContextPtr&, const std::uint8_t* data, std::size_t count)> Update;
  std::function<TNetBytes(const TNetHashContextPtr&)> Finish;
  std::function<bool()> IsHMACAvailable;
  std::function<bool(TNetHMACAlgorithm)> IsHMACAlgorithmAvailable;
  std::function<TNetHashContextPtr(TNetHMACAlgorithm, const TNetBytes& key)> NewHMACContext;
  std::function<void(const TNetHashContextPtr&, const std::uint8_t* data, std::size_t count)> UpdateHMAC;
  std::function<TNetBytes(const TNetHashContextPtr&)> FinishHMAC;
};

// The process-wide provider; every operation starts as a stub (nothing available).
TNetHashProvider& NetHashProvider();
// Puts the stubs back.
void ResetNetHashProvider();

// ---- hash classes ----

class TNetHash {
public:
  virtual ~TNetHash() = default;

  // Digest of the stream: positioned at start when start >= 0, then the rest of the stream
  // (size < 0) or at most size bytes.
  TNetBytes HashStream(TStream& stream, std::int64_t start = -1, std::int64_t size = -1);
  std::string HashStreamAsHex(TStream& stream, std::int64_t start = -1, std::int64_t size = -1);
  static bool ClassCanHash() { return true; }

protected:
  // Hashes size bytes (never more than the stream still holds) from the current position.
  virtual TNetBytes HashRange(TStream& stream, std::int64_t size) = 0;
  virtual std::string HexOfDigest(const TNetBytes& digest) const = 0;
};

// 32-bit checksums computed byte by byte.
class TNetHash32 : public TNetHash {
protected:
  TNetBytes HashRange(TStream& stream, std::int64_t size) override;
  // Digest bytes are least significant first; the hex text shows the value, most significant first.
  std::string HexOfDigest(const TNetBytes& digest) const override;
  virtual void StartValue(std::uint32_t& value) = 0;
  virtual void FinishValue(std::uint32_t& value) = 0;
  virtual void AddByte(std::uint32_t& value, std::uint8_t byte) = 0;
};

class TNetHashCRC32 : public TNetHash32 {
protected:
  void StartValue(std::uint32_t& value) override { value = 0xFFFFFFFF; }
  void FinishValue(std::uint32_t& value) override { value = ~value; }
  void AddByte(std::uint32_t& value, std::uint8_t byte) override;
};

// Hashes of the provider: every digest byte as two upper-case hex digits.
class TNetHashIntF : public TNetHash {
protected:
  TNetBytes HashRange(TStream& stream, std::int64_t size) override;
  std::string HexOfDigest(const TNetBytes& digest) const override;
  virtual TNetHashAlgorithm Algorithm() const = 0;
  static bool ProviderReady(TNetHashAlgorithm algorithm);
};

// The provider when it is ready for the algorithm, else the native computation.
class TNetHashNativeAndIntF : public TNetHashIntF {
protected:
  TNetBytes HashRange(TStream& stream, std::int64_t size) override;
  virtual TNetBytes NativeHash(TStream& stream, std::int64_t size) = 0;
};

class TNetHashMessageDigest : public TNetHashNativeAndIntF {
protected:
  std::array<std::uint8_t, 64> buffer_{};
  void ResetBuffer() { buffer_.fill(0); }
  virtual void TransformBlock() = 0;
};

class TNetHashMessageDigest4 : public TNetHashMessageDigest {
protected:
  TNetHashAlgorithm Algorithm() const override { return TNetHashAlgorithm::MD4; }
  TNetBytes NativeHash(TStream& stream, std::int64_t size) override;
  void TransformBlock() override;
  std::array<std::uint32_t, 4> state_{};
};

// MD5 through the platform's digest (RFC 1321).
class TNetHashMessageDigest5 : public TNetHashMessageDigest4 {
protected:
  TNetHashAlgorithm Algorithm() const override { return TNetHashAlgorithm::MD5; }
  TNetBytes NativeHash(TStream& stream, std::int64_t size) override;
};

class TNetHashSHA1 : public TNetHashNativeAndIntF {
public:
  static bool ClassCanHash() { return true; }

protected:
  TNetHashAlgorithm Algorithm() const override { return TNetHashAlgorithm::SHA1; }
  TNetBytes NativeHash(TStream& stream, std::int64_t size) override;

private:
  void TransformBlock();
  std::array<std::uint8_t, 64> buffer_{};
  std::array<std::uint32_t, 5> state_{};
};

class TNetHashSHA256 : public TNetHashIntF {
public:
  static bool ClassCanHash() { return ProviderReady(TNetHashAlgorithm::SHA256); }

protected:
  TNetHashAlgorithm Algorithm() const override { return TNetHashAlgorithm::SHA256; }
};

class TNetHashSHA512 : public TNetHashIntF {
public:
  static bool ClassCanHash() { return ProviderReady(TNetHashAlgorithm::SHA512); }

protected:
  TNetHashAlgorithm Algorithm() const override { return TNetHashAlgorithm::SHA512; }
};
