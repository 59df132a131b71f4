// What a receiver of the stream sender does with the bytes, for the tests of this folder: packet
// headers, compressed chunks and whole-stream deflate taken apart.
#pragma once

#include <zlib.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

struct PacketHeader {
  std::uint16_t flags = 0;
  std::uint16_t channel = 0;
  std::uint16_t number = 0;
  std::uint64_t size = 0;
  std::size_t length = 0;  // header bytes, extra included (pictures: one kind byte)
  std::uint8_t extra = 0;
  // Files: the name (UTF-16 code units), the data's place in the file and the file's size.
  std::u16string fileName;
  std::uint64_t filePosition = 0, fileSize = 0;
};

inline std::uint64_t LE(const std::string& s, std::size_t at, int bytes) {
  std::uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= std::uint64_t(std::uint8_t(s[at + i])) << (8 * i);
  return v;
}

// A packet's header; length 0 when the mark is missing or the header is cut short.
inline PacketHeader ReadPacketHeader(const std::string& p) {
  PacketHeader h;
  if (p.size() < 19 || p.compare(0, 4, "mdBD") != 0) return h;
  h.flags = std::uint16_t(LE(p, 4, 2));
  std::size_t at = 6;
  for (std::uint16_t bit : {0x100, 0x200, 0x400})
    if (h.flags & bit) at += 16;
  if (p.size() < at + 13) return h;
  h.channel = std::uint16_t(LE(p, at, 2));
  h.number = std::uint16_t(LE(p, at + 2, 2));
  h.size = LE(p, at + 4, 8);
  at += 12;
  if (h.flags & 1) {
    h.extra = std::uint8_t(p[at]);
    at += 1;
  } else if (h.flags & 2) {
    at += 3;
  } else if (h.flags & 16) {
    const std::size_t nameBytes = std::uint8_t(p[at]);
    if (p.size() < at + 1 + nameBytes + 32) return h;
    for (std::size_t i = 0; i < nameBytes / 2; ++i) h.fileName += char16_t(LE(p, at + 1 + 2 * i, 2));
    at += 1 + nameBytes + 16;
    h.filePosition = LE(p, at, 8);
    h.fileSize = LE(p, at + 8, 8);
    at += 16;
  }
  if (p.size() < at) return h;
  h.length = at;
  return h;
}

struct Chunk {
  bool deflated = false;
  std::vector<std::uint8_t> data;
};

inline bool Inflate(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& out) {
  out.resize(size * 20 + 1024);
  for (;;) {
    uLongf n = uLongf(out.size());
    const int r = uncompress(out.data(), &n, data, uLong(size));
    if (r == Z_OK) {
      out.resize(n);
      return true;
    }
    if (r != Z_BUF_ERROR) return false;
    out.resize(out.size() * 4);
  }
}

// "mcBD" | 16-bit length | data | "mcED", one after another.
inline bool ReadChunks(const std::string& body, std::vector<Chunk>& chunks) {
  std::size_t at = 0;
  while (at < body.size()) {
    if (body.size() - at < 10 || body.compare(at, 4, "mcBD") != 0) return false;
    const std::int16_t n = std::int16_t(LE(body, at + 4, 2));
    const std::size_t len = std::size_t(n < 0 ? -n : n);
    if (body.size() - at < 10 + len || body.compare(at + 6 + len, 4, "mcED") != 0) return false;
    Chunk c;
    c.deflated = n > 0;
    const auto* start = reinterpret_cast<const std::uint8_t*>(body.data() + at + 6);
    if (c.deflated) {
      if (!Inflate(start, len, c.data)) return false;
    } else {
      c.data.assign(start, start + len);
    }
    chunks.push_back(std::move(c));
    at += 10 + len;
  }
  return true;
}

// The data after one TCP header, by the header's compression flags.
inline bool UnpackBody(const std::string& body, std::uint16_t flags, std::vector<std::uint8_t>& out) {
  out.clear();
  if (flags & 0x1000) {
    std::vector<Chunk> chunks;
    if (!ReadChunks(body, chunks)) return false;
    for (const Chunk& c : chunks) out.insert(out.end(), c.data.begin(), c.data.end());
    return true;
  }
  if (flags & 0x800) return Inflate(reinterpret_cast<const std::uint8_t*>(body.data()), body.size(), out);
  out.assign(body.begin(), body.end());
  return true;
}

// One data stream of a TCP connection: its header and its data, unpacked.
struct ReceivedStream {
  PacketHeader header;
  std::vector<std::uint8_t> data;
};

// Splits the bytes of TCP connections into streams; keep-alives are counted. False when the
// bytes do not parse (a cut-off last stream is left for later).
inline bool SplitTcp(const std::string& bytes, std::vector<ReceivedStream>& streams, int& keepAlives) {
  streams.clear();
  keepAlives = 0;
  std::size_t at = 0;
  while (at < bytes.size()) {
    if (bytes.compare(at, 8, "CON_NULL") == 0) {
      ++keepAlives;
      at += 8;
      continue;
    }
    const PacketHeader h = ReadPacketHeader(bytes.substr(at, 400));
    if (h.length == 0) {
      // A header or keep-alive cut off at the end is left for later; anything else is wrong.
      const std::string rest = bytes.substr(at, 8);
      return std::string("CON_NULL").compare(0, rest.size(), rest) == 0 ||
             (rest.size() >= 4 ? rest.compare(0, 4, "mdBD") == 0 : std::string("mdBD").compare(0, rest.size(), rest) == 0);
    }
    if (bytes.size() - at < h.length + h.size) return true;
    ReceivedStream r;
    r.header = h;
    if (!UnpackBody(bytes.substr(at + h.length, h.size), h.flags, r.data)) return false;
    streams.push_back(std::move(r));
    at += h.length + h.size;
  }
  return true;
}
