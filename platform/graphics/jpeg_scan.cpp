#include "platform/graphics/jpeg_scan.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/graphics/worker_pool.h"

namespace {

// --- headers

struct TRawTable {
  bool defined = false;
  std::uint8_t counts[17] = {};
  std::uint8_t values[256] = {};
  int n = 0;
};

// The length of the code that starts the 32 bits given (the first in the highest bit), 0 for none.
int CodeLength(const TJpegHuffman& h, std::uint32_t bits) {
  for (int l = 1; l <= 16; ++l)
    if (static_cast<std::int32_t>(bits >> (32 - l)) <= h.maxCode[l]) return l;
  return 0;
}

// The table of AC codes read several at a time (see TJpegHuffman::steps), from the table of
// single ones and the codes' lengths.
void BuildSteps(TJpegHuffman& h) {
  constexpr int W = TJpegHuffman::kStepBits;
  h.steps.assign(std::size_t{1} << W, 0);
  for (std::uint32_t w = 0; w < (1u << W); ++w) {
    const std::uint32_t window = w << (32 - W);  // the first bit in the highest
    int bits = 0, move = 0, codes = 0;
    bool ends = false;
    while (bits < W) {
      const std::uint32_t rest = window << bits;
      const std::uint32_t code = h.skip[rest >> 22];
      if (code == 0) break;
      const int codeMove = static_cast<int>(code >> 8), codeBits = static_cast<int>(code & 0xFF);
      // After the first, a code counts only with its coefficient whole in the window.
      if (codes > 0 && (bits + codeBits > W || CodeLength(h, rest) > W - bits)) break;
      if (move + codeMove > 63) break;
      bits += codeBits;
      move += codeMove;
      ++codes;
      if (codeMove == 0) {
        ends = true;
        break;
      }
    }
    // A step that cannot be taken as a whole (no code in the table's reach, or a coefficient that
    // reaches past the window) moves on 63 places, past the end of any block: the reader then
    // takes its codes one at a time.
    h.steps[w] = codes == 0 || bits > W ? static_cast<std::uint16_t>(63 << 6)
                                        : static_cast<std::uint16_t>(bits | move << 6 | (ends ? 1 << 12 : 0));
  }
}

// The decoding and writing tables of one Huffman table, built as libjpeg builds them; false for a
// table libjpeg refuses (more codes than lengths allow, a DC category above 15).
bool BuildHuffman(const TRawTable& raw, bool isDC, TJpegHuffman& h) {
  int sizes[257], codes[257];
  int p = 0;
  for (int l = 1; l <= 16; ++l)
    for (int i = 0; i < raw.counts[l]; ++i) sizes[p++] = l;
  sizes[p] = 0;
  int code = 0, si = sizes[0];
  p = 0;
  while (sizes[p] != 0) {
    while (sizes[p] == si) codes[p++] = code++;
    if (code >= (1 << si)) return false;
    code <<= 1;
    ++si;
  }
  p = 0;
  for (int l = 1; l <= 16; ++l) {
    if (raw.counts[l] != 0) {
      h.valOffset[l] = p - codes[p];
      p += raw.counts[l];
      h.maxCode[l] = codes[p - 1];
    } else {
      h.maxCode[l] = -1;
    }
  }
  h.maxCode[17] = 0xFFFFF;
  std::memcpy(h.values, raw.values, sizeof h.values);
  std::memset(h.fast, 0, sizeof h.fast);
  h.steps.clear();
  h.fastAc.clear();
  std::memset(h.skip, 0, sizeof h.skip);
  std::memset(h.size, 0, sizeof h.size);
  for (int i = 0; i < raw.n; ++i) {
    const int sym = raw.values[i];
    if (isDC && sym > 15) return false;
    if (h.size[sym] == 0) {
      h.size[sym] = static_cast<std::uint8_t>(sizes[i]);
      h.code[sym] = static_cast<std::uint16_t>(codes[i]);
    }
    if (sizes[i] <= 9) {
      const int shift = 9 - sizes[i];
      for (int k = 0; k < (1 << shift); ++k)
        h.fast[(codes[i] << shift) | k] = static_cast<std::uint16_t>(sizes[i] << 8 | sym);
    }
    if (!isDC && sizes[i] <= 10) {
      // The bits the code and its coefficient take, and how far the code moves through the block.
      const int run = sym >> 4, bits = sym & 15;
      const int advance = bits != 0 ? run + 1 : run == 15 ? 16 : 0;
      const int shift = 10 - sizes[i];
      for (int k = 0; k < (1 << shift); ++k)
        h.skip[(codes[i] << shift) | k] = static_cast<std::uint16_t>(advance << 8 | (sizes[i] + bits));
    }
  }
  return true;
}

// --- reading the data

// Drops the highest Bits of a reader's window taken into the caller's variables.
inline void DropBits(std::uint64_t& window, int& count, int bits) {
  window <<= bits;
  count -= bits;
}

// The scan's data read through a 64-bit buffer, its first Count bits the next ones, the first in
// the highest bit. Positions count the data's bits without the stuffed zero bytes; beyond the
// data's end come zeros.
class TReader {
public:
  TReader(const TJpegScan& scan, std::uint64_t bit) : scan_(scan) { Seek(bit); }
  void Seek(std::uint64_t bit) {
    next_ = bit >> 3;
    stuffed_ = static_cast<std::size_t>(
        std::lower_bound(scan_.stuffed.begin(), scan_.stuffed.end(), static_cast<std::uint32_t>(std::min<std::uint64_t>(next_, 0xFFFFFFFFu))) -
        scan_.stuffed.begin());
    NoteStuffed();
    at_ = scan_.scanStart + next_ + stuffed_;
    buffer_ = 0;
    count_ = 0;
    Fill();
    Drop(static_cast<int>(bit & 7));
  }
  std::uint64_t Bit() const { return next_ * 8 - static_cast<std::uint64_t>(count_); }
  // At least 56 bits in the buffer.
  void Fill() {
    if (!FillAtOnce(buffer_, count_)) FillByBytes();
  }
  std::uint64_t Window() const { return buffer_; }
  void Drop(int bits) {
    buffer_ <<= bits;
    count_ -= bits;
  }
  int Count() const { return count_; }
  // The buffer and its count taken out into the caller's variables while it reads on its own,
  // and handed back before the reader is used again.
  void Take(std::uint64_t& window, int& count) const {
    window = buffer_;
    count = count_;
  }
  void Give(std::uint64_t window, int count) {
    buffer_ = window;
    count_ = count;
  }
  // The caller's variables filled to at least 56 bits, as Fill does the reader's own; where no
  // stuffed byte is near, without the window passing through the reader.
  void Refill(std::uint64_t& window, int& count) {
    if (FillAtOnce(window, count)) return;
    Give(window, count);
    FillByBytes();
    Take(window, count);
  }

private:
  // Eight bytes without a stuffed one among them, taken into the window at once; false where a
  // stuffed byte or the end is near.
  bool FillAtOnce(std::uint64_t& window, int& count) {
    if (at_ + 8 > scan_.scanEnd || nextStuffed_ < next_ + 8) return false;
    std::uint64_t v;
    std::memcpy(&v, scan_.data + at_, 8);
    window |= __builtin_bswap64(v) >> count;
    const int bytes = (63 - count) >> 3;
    next_ += static_cast<std::uint64_t>(bytes);
    at_ += static_cast<std::size_t>(bytes);
    count |= 56;
    return true;
  }
  void NoteStuffed() {
    nextStuffed_ = stuffed_ < scan_.stuffed.size() ? scan_.stuffed[stuffed_] : ~std::uint64_t{0};
  }
  // Near a stuffed byte: the bytes up to it (and it) at once, then its zero stepped over; near
  // the end a byte at a time.
  __attribute__((noinline)) void FillByBytes() {
    while (count_ < 56) {
      if (at_ + 8 <= scan_.scanEnd) {
        const std::uint64_t upTo = nextStuffed_ - next_ + 1;  // the bytes up to the stuffed one's 0xFF
        const int take = static_cast<int>(std::min<std::uint64_t>(static_cast<std::uint64_t>((63 - count_) >> 3), upTo));
        std::uint64_t v;
        std::memcpy(&v, scan_.data + at_, 8);
        buffer_ |= (__builtin_bswap64(v) & ~std::uint64_t{0} << (64 - 8 * take)) >> count_;
        count_ += 8 * take;
        next_ += static_cast<std::uint64_t>(take);
        at_ += static_cast<std::size_t>(take);
        if (static_cast<std::uint64_t>(take) == upTo) {
          ++stuffed_;
          NoteStuffed();
          ++at_;  // the zero after it
        }
        continue;
      }
      const std::uint64_t byte = at_ < scan_.scanEnd ? scan_.data[at_] : 0;
      buffer_ |= byte << (56 - count_);
      count_ += 8;
      if (nextStuffed_ == next_) {
        ++stuffed_;
        NoteStuffed();
        ++at_;  // the zero after it
      }
      ++at_;
      ++next_;
    }
  }

  const TJpegScan& scan_;
  std::uint64_t next_ = 0;   // the next byte to take, counted without the stuffed ones
  std::size_t stuffed_ = 0;  // stuffed bytes before it
  std::uint64_t nextStuffed_ = 0;  // where the next stuffed byte lies (all ones when none)
  std::size_t at_ = 0;       // where it lies in the stream
  std::uint64_t buffer_ = 0;
  int count_ = 0;
};

// 64 bits of the data from Bit on, the first of them in the highest bit (at least 56 valid).
inline std::uint64_t Peek(const TJpegScan& scan, std::uint64_t bit) { return TReader(scan, bit).Window(); }

// The symbol whose code starts the window, with the code's length; -1 for a code the table does
// not hold.
inline int Symbol(const TJpegHuffman& h, std::uint64_t window, int& length) {
  const std::uint32_t entry = h.fast[window >> 55];
  if (entry != 0) {
    length = static_cast<int>(entry >> 8);
    return static_cast<int>(entry & 0xFF);
  }
  for (int l = 10; l <= 16; ++l) {
    const auto code = static_cast<std::int32_t>(window >> (64 - l));
    if (code <= h.maxCode[l]) {
      length = l;
      return h.values[(code + h.valOffset[l]) & 0xFF];
    }
  }
  return -1;
}

// A difference of Size bits as the coder writes it (negative values one less, in Size bits).
// Without a branch: the sign of a coefficient is as good as random.
inline std::int32_t Extend(std::uint32_t x, int size) {
  const auto negative = static_cast<std::int32_t>(((x >> (size - 1)) & 1u) ^ 1u);
  return static_cast<std::int32_t>(x) - static_cast<std::int32_t>(static_cast<std::uint32_t>(negative) << size) + negative;
}

// The first AC code that starts W, Bits bits long (the first in the highest of them), when it
// lies in them whole with its coefficient's bits: the symbol and the code's length; -1 when not.
int CodeIn(const TJpegHuffman& h, std::uint32_t w, int bits, int& length) {
  for (int l = 1; l <= bits; ++l) {
    const auto code = static_cast<std::int32_t>(w >> (bits - l));
    if (code > h.maxCode[l]) continue;
    const int sym = h.values[(code + h.valOffset[l]) & 0xFF];
    if (l + (sym & 15) > bits) return -1;
    length = l;
    return sym;
  }
  return -1;
}

// How many places an AC symbol moves on through the block (0: the block ends).
int Move(int sym) { return (sym & 15) != 0 ? (sym >> 4) + 1 : (sym >> 4) == 15 ? 16 : 0; }

// For every kFastAcBits bits: the AC code that starts them when it lies in them whole with its
// coefficient's bits, and the code after it when that one does too: the bits of both codes |
// the bits of the first << 8 | how many places the first moves on << 16 (0: the block ends) |
// the second << 21 | 1 << 26 when the block ends with the second | the first coefficient
// (16 bits) << 32 | the second << 48. Without a second code the second coefficient and its move
// are 0 and both codes' bits are the first's. 0 when the first code does not lie in them. The
// bits of both come lowest: the reader's shift takes the entry as it is.
void BuildFastAc(const TJpegHuffman& h, std::vector<std::uint64_t>& table) {
  table.assign(std::size_t{1} << TJpegHuffman::kFastAcBits, 0);
  for (std::uint32_t w = 0; w < (1u << TJpegHuffman::kFastAcBits); ++w) {
    int length = 0;
    const int first = CodeIn(h, w, TJpegHuffman::kFastAcBits, length);
    if (first < 0) continue;
    const int size = first & 15, used = length + size;
    const std::int32_t value = size == 0 ? 0 : Extend((w >> (TJpegHuffman::kFastAcBits - used)) & ((1u << size) - 1), size);
    const int move = Move(first);
    std::uint64_t entry = (static_cast<std::uint64_t>(value) & 0xFFFFu) << 32 | static_cast<std::uint64_t>(used) << 8 |
                          static_cast<std::uint64_t>(move) << 16;
    int both = used;
    const int rest = TJpegHuffman::kFastAcBits - used;
    const std::uint32_t tail = w & ((1u << rest) - 1);
    const int second = move != 0 && rest > 0 ? CodeIn(h, tail, rest, length) : -1;
    if (second >= 0) {
      const int size2 = second & 15, used2 = length + size2;
      const std::int32_t value2 = size2 == 0 ? 0 : Extend((tail >> (rest - used2)) & ((1u << size2) - 1), size2);
      const int move2 = Move(second);
      entry |= (static_cast<std::uint64_t>(value2) & 0xFFFFu) << 48 | static_cast<std::uint64_t>(move2) << 21 |
               (move2 == 0 ? std::uint64_t{1} << 26 : 0);
      both += used2;
    }
    table[w] = entry | static_cast<std::uint64_t>(both);
  }
}

// The AC codes of one block from Bit on: Bit ends after the block. False for an unknown code.
inline bool SkipAc(const TJpegHuffman& ac, const TJpegScan& scan, std::uint64_t& bit) {
  for (int k = 1; k < 64; ++k) {
    int length = 0;
    const int sym = Symbol(ac, Peek(scan, bit), length);
    if (sym < 0) return false;
    const int run = sym >> 4, size = sym & 15;
    bit += static_cast<std::uint64_t>(length + size);
    if (size != 0) {
      k += run;
    } else {
      if (run != 15) break;
      k += 15;
    }
  }
  return true;
}

// The DC code of a block at Bit: its difference, and Bit after the code and its bits.
inline bool ReadDc(const TJpegHuffman& dc, const TJpegScan& scan, std::uint64_t& bit, std::int32_t& diff) {
  const std::uint64_t window = Peek(scan, bit);
  int length = 0;
  const int size = Symbol(dc, window, length);
  if (size < 0) return false;
  diff = size == 0 ? 0 : Extend(static_cast<std::uint32_t>((window << length) >> (64 - size)), size);
  bit += static_cast<std::uint64_t>(length + size);
  return true;
}

// Steps of kStepBits bits or fewer through the table of AC codes read several at a time that one
// refill of the reader's buffer (56 bits or more) serves.
constexpr int kTableSteps = 56 / TJpegHuffman::kStepBits;

// A block's reading under way in the search: the reader's window taken out of it and the next
// coefficient's place.
struct TSkipState {
  std::uint64_t window = 0;
  int count = 0;
  int k = 1;
};
// How one step through a block's codes ends.
enum class TSkip { GoOn, Ended, Bad };

// A block's DC code, its difference added to Dc. False for a code the table does not hold.
__attribute__((always_inline)) inline bool SkipDc(const TJpegHuffman& dcTable, TReader& in, TSkipState& s, std::uint32_t& dc) {
  if (s.count < 32) in.Refill(s.window, s.count);
  int length = 0;
  const int size = Symbol(dcTable, s.window, length);
  if (size < 0) return false;
  if (size != 0) dc += static_cast<std::uint32_t>(Extend(static_cast<std::uint32_t>((s.window << length) >> (64 - size)), size));
  DropBits(s.window, s.count, length + size);
  s.k = 1;
  return true;
}

// One step over a block's AC codes without their coefficients: one refill serves kTableSteps
// steps through the table, which take at most kStepBits bits each (no test of the buffer's count
// between them, whose outcome follows the data); a step whose first coefficient reaches further,
// one that reaches past the block's end and a code longer than the table's go one code at a time.
__attribute__((always_inline)) inline TSkip SkipAcStep(const TJpegHuffman& acTable, TReader& in, TSkipState& s) {
  std::uint64_t& window = s.window;
  int& count = s.count;
  int& k = s.k;
  const std::uint16_t* steps = acTable.steps.data();
  in.Refill(window, count);
  for (int taken = 0; taken < kTableSteps; ++taken) {
    const std::uint32_t step = steps[window >> (64 - TJpegHuffman::kStepBits)];
    const int move = static_cast<int>((step >> 6) & 63);
    if (k + move >= 64) break;  // a step to take a code at a time, or one past the block's end
    DropBits(window, count, static_cast<int>(step & 63));
    k += move;
    if ((step >> 12) != 0) return TSkip::Ended;
    if (taken + 1 == kTableSteps) return TSkip::GoOn;
  }
  if (count < 32) in.Refill(window, count);
  const std::uint32_t one = acTable.skip[window >> 54];
  if (one != 0) {
    // A code of up to 10 bits and its coefficient.
    DropBits(window, count, static_cast<int>(one & 0xFF));
    if ((one >> 8) == 0) return TSkip::Ended;
    k += static_cast<int>(one >> 8);
    return k < 64 ? TSkip::GoOn : TSkip::Ended;
  }
  int length = 0;
  const int sym = Symbol(acTable, window, length);
  if (sym < 0) return TSkip::Bad;
  const int run = sym >> 4, bits = sym & 15;
  DropBits(window, count, length + bits);
  if (bits != 0)
    k += run + 1;
  else if (run == 15)
    k += 16;
  else
    return TSkip::Ended;
  return k < 64 ? TSkip::GoOn : TSkip::Ended;
}

// One MCU, adding each scan component's DC differences to Dc (modulo 2^32, as a reader out of
// step may add without end). False for a code the tables do not hold. The coefficients are not
// kept: an AC code and its bits are stepped over in one, mostly several codes at a time. The
// reader's buffer is worked on in local variables, which stay in registers.
bool ReadMcu(const TJpegScan& scan, TReader& in, std::uint32_t dc[3]) {
  TSkipState s;
  in.Take(s.window, s.count);
  bool read = true;
  for (int b = 0; b < scan.blocks && read; ++b) {
    const int c = scan.blockComponent[b];
    read = SkipDc(scan.dc[scan.dcTable[c]], in, s, dc[c]);
    TSkip step = read ? TSkip::GoOn : TSkip::Bad;
    while (step == TSkip::GoOn) step = SkipAcStep(scan.ac[scan.acTable[c]], in, s);
    read = step == TSkip::Ended;
  }
  in.Give(s.window, s.count);
  return read;
}

// One MCU of each of two readings, read side by side: the reading of one code hangs on the code
// before it, so two readings interleaved keep the processor busy where one waits. Each reading
// ends as ReadMcu would end it (where a code is not known, it stops there); Read tells how.
void ReadMcus(const TJpegScan& scan, TReader* in[2], std::uint32_t* dc[2], bool read[2]) {
  TSkipState s[2];
  for (int l = 0; l < 2; ++l) {
    in[l]->Take(s[l].window, s[l].count);
    read[l] = true;
  }
  for (int b = 0; b < scan.blocks && (read[0] || read[1]); ++b) {
    const int c = scan.blockComponent[b];
    const TJpegHuffman& dcTable = scan.dc[scan.dcTable[c]];
    const TJpegHuffman& acTable = scan.ac[scan.acTable[c]];
    TSkip step[2];
    for (int l = 0; l < 2; ++l) {
      if (read[l]) read[l] = SkipDc(dcTable, *in[l], s[l], dc[l][c]);
      step[l] = read[l] ? TSkip::GoOn : TSkip::Ended;
    }
    while (step[0] == TSkip::GoOn && step[1] == TSkip::GoOn) {
      step[0] = SkipAcStep(acTable, *in[0], s[0]);
      step[1] = SkipAcStep(acTable, *in[1], s[1]);
    }
    for (int l = 0; l < 2; ++l) {
      while (step[l] == TSkip::GoOn) step[l] = SkipAcStep(acTable, *in[l], s[l]);
      if (step[l] == TSkip::Bad) read[l] = false;
    }
  }
  for (int l = 0; l < 2; ++l) in[l]->Give(s[l].window, s[l].count);
}

bool ReadMcu(const TJpegScan& scan, std::uint64_t& bit, std::uint32_t dc[3]) {
  TReader in(scan, bit);
  const bool read = ReadMcu(scan, in, dc);
  bit = in.Bit();
  return read;
}

// A reading's state where an MCU starts: the MCU's number in the reading and the reading's DC sums.
struct TMark {
  std::uint32_t bit = 0;
  std::uint32_t index = 0;
  std::uint32_t dc[3] = {0, 0, 0};
};

// A reading keeps the state at its first MCU starts (where the next chunk's border reading looks
// for it) and then at every few, plus its last; the starts between are read again when needed.
constexpr std::uint32_t kDenseMarks = 64, kMarkEvery = 8;

// One chunk's reading, from an arbitrary bit: the MCU starts it found, each with its own DC sums
// (from zero at each fresh start).
struct TChunk {
  std::uint64_t from = 0, to = 0;
  bool last = false;
  bool gaveUp = false;  // out of step for longer than reading the chunk takes
  std::vector<TMark> marks;
  std::vector<std::size_t> fresh;  // where in marks a fresh reading starts
  // Set by the pass over the borders: the true MCU number of the reading's MCU 0, the true marks
  // (firstTrue..trueEnd-1) and what turns the chunk's DC sums into the coder's values there.
  std::int64_t base = 0;
  std::size_t firstTrue = 0, trueEnd = 0;
  std::uint32_t offset[3] = {0, 0, 0};
  bool inStep = false;

  // The end of the reading that mark J belongs to.
  std::size_t ReadingEnd(std::size_t j) const {
    const auto next = std::upper_bound(fresh.begin(), fresh.end(), j);
    return next == fresh.end() ? marks.size() : *next;
  }
  std::int64_t First() const { return base + marks[firstTrue].index; }
  std::int64_t Last() const { return base + marks[trueEnd - 1].index; }
};

// Reads from the chunk's first bit up to the first MCU start at or beyond its end (the last chunk
// up to the end of the data). A code the tables do not hold means the reader is out of step (or
// the data damaged): it starts afresh one bit after that MCU's start. A chunk that reads twice its
// length (and a little) without getting through gives up. An MCU at a time: Next says whether
// one more is to be read (from In, adding to Dc), Read takes how it went.
class TChunkReading {
public:
  TChunkReading(const TJpegScan& scan, TChunk& chunk)
      : scan_(scan), chunk_(chunk), in(scan, chunk.from) {
    const std::uint64_t end = chunk.last ? scan.bitCount : chunk.to;
    budget_ = 2 * (end - chunk.from) + (1u << 20);
    chunk.marks.reserve(static_cast<std::size_t>((end - chunk.from) / 2048 + 2 * kDenseMarks));
    chunk.fresh.push_back(0);
    current_.bit = static_cast<std::uint32_t>(chunk.from);
  }

  bool Next() {
    if (current_.index < kDenseMarks || current_.index % kMarkEvery == 0) Keep();
    if (!chunk_.last && current_.bit >= chunk_.to) {
      Keep();
      return false;
    }
    return true;
  }

  // After the MCU was read (Read: its codes were known); false when the reading ends.
  bool Read(bool read) {
    const std::uint64_t bit = in.Bit();
    work_ += bit - current_.bit;
    if (read && bit <= scan_.bitCount) {
      current_.bit = static_cast<std::uint32_t>(bit);
      ++current_.index;
      for (int c = 0; c < 3; ++c) current_.dc[c] = dc[c];
      kept_ = false;
      return true;
    }
    Keep();  // the reading's last MCU start
    if (read) return false;  // that MCU runs past the end of the data
    if (work_ > budget_) {
      chunk_.gaveUp = true;
      return false;
    }
    dc[0] = dc[1] = dc[2] = 0;
    current_ = TMark{};
    current_.bit = chunk_.marks.back().bit + 1;
    in.Seek(current_.bit);
    kept_ = false;
    chunk_.fresh.push_back(chunk_.marks.size());
    return true;
  }

private:
  void Keep() {
    if (!kept_) chunk_.marks.push_back(current_);
    kept_ = true;
  }

  const TJpegScan& scan_;
  TChunk& chunk_;
  std::uint64_t budget_ = 0, work_ = 0;
  TMark current_;
  bool kept_ = false;

public:
  TReader in;
  std::uint32_t dc[3] = {0, 0, 0};
};

// Reads on to the reading's end from where Next said to go on.
void ReadOn(const TJpegScan& scan, TChunkReading& reading) {
  while (reading.Read(ReadMcu(scan, reading.in, reading.dc)) && reading.Next()) {
  }
}

void ReadChunk(const TJpegScan& scan, TChunk& chunk) {
  TChunkReading reading(scan, chunk);
  if (reading.Next()) ReadOn(scan, reading);
}

// Two chunks read side by side (see ReadMcus), each as ReadChunk reads it.
void ReadChunks(const TJpegScan& scan, TChunk& first, TChunk& second) {
  TChunkReading one(scan, first), two(scan, second);
  TReader* in[2] = {&one.in, &two.in};
  std::uint32_t* dc[2] = {one.dc, two.dc};
  bool going[2] = {one.Next(), two.Next()};
  while (going[0] && going[1]) {
    bool read[2];
    ReadMcus(scan, in, dc, read);
    going[0] = one.Read(read[0]) && one.Next();
    going[1] = two.Read(read[1]) && two.Next();
  }
  if (going[0]) ReadOn(scan, one);
  if (going[1]) ReadOn(scan, two);
}

// How the pass over one chunk border ends (JoinBorder).
enum class TJoin { Next, PictureEnds, Failed };

// Follows the true reading from the end of chunk P, the last chunk in step, across the border of
// chunk T until it meets an MCU start of T, from where T's reading is true and T becomes the last
// chunk in step (a chunk that never falls in step is read through here, P's true reading growing
// by it). PictureEnds when the picture's last MCU comes before T; Failed when the data cannot be
// read.
TJoin JoinBorder(const TJpegScan& scan, std::vector<TChunk>& chunks, std::size_t& p, std::size_t t) {
  const std::int64_t total = static_cast<std::int64_t>(scan.mcusPerRow) * scan.mcuRows;
  TChunk& prev = chunks[p];
  TChunk& next = chunks[t];
  prev.marks.resize(prev.trueEnd);  // what followed a failed true reading is of no use
  std::int64_t index = prev.Last();
  if (index >= total) return TJoin::PictureEnds;
  if (next.gaveUp) return TJoin::Failed;
  TMark at = prev.marks.back();
  std::uint32_t dc[3];
  for (int c = 0; c < 3; ++c) dc[c] = at.dc[c] + prev.offset[c];
  std::uint64_t bit = at.bit;
  for (;;) {
    const auto found = std::lower_bound(next.marks.begin(), next.marks.end(), bit,
                                        [](const TMark& m, std::uint64_t b) { return m.bit < b; });
    if (found != next.marks.end() && found->bit == bit) {
      next.firstTrue = static_cast<std::size_t>(found - next.marks.begin());
      next.trueEnd = next.ReadingEnd(next.firstTrue);
      next.base = index - found->index;
      for (int c = 0; c < 3; ++c) next.offset[c] = dc[c] - found->dc[c];
      next.inStep = true;
      p = t;
      return TJoin::Next;
    }
    if (found == next.marks.end()) return TJoin::Next;  // read through a chunk that never fell in step
    if (!ReadMcu(scan, bit, dc) || bit > scan.bitCount) return TJoin::Failed;
    ++index;
    at.bit = static_cast<std::uint32_t>(bit);
    ++at.index;
    for (int c = 0; c < 3; ++c) at.dc[c] = dc[c] - prev.offset[c];
    prev.marks.push_back(at);
    ++prev.trueEnd;
    if (index >= total) return TJoin::PictureEnds;
  }
}

// The start of row R (MCU M) from chunk Part, whose true reading holds it: from the mark before it,
// read on to it. False for data that does not read.
bool RowStartIn(const TJpegScan& scan, const TChunk& part, std::int64_t m, TMcuStart& row) {
  const auto after = std::upper_bound(part.marks.begin() + static_cast<std::ptrdiff_t>(part.firstTrue),
                                      part.marks.begin() + static_cast<std::ptrdiff_t>(part.trueEnd), m - part.base,
                                      [](std::int64_t i, const TMark& mark) { return i < mark.index; });
  const TMark& mark = *(after - 1);
  std::uint32_t dc[3];
  for (int c = 0; c < 3; ++c) dc[c] = mark.dc[c] + part.offset[c];
  TReader in(scan, mark.bit);
  for (std::int64_t i = part.base + mark.index; i < m; ++i)
    if (!ReadMcu(scan, in, dc)) return false;
  row.bit = static_cast<std::uint32_t>(in.Bit());
  for (int c = 0; c < 3; ++c) row.dc[c] = static_cast<std::int32_t>(dc[c]);
  return true;
}

}  // namespace

bool ReadJpegScanHeaders(const std::uint8_t* data, std::size_t size, TJpegScan& scan) {
  if (data == nullptr || size < 4 || data[0] != 0xFF || data[1] != 0xD8) return false;
  TRawTable tables[2][4];
  int ids[4] = {}, h[4] = {}, v[4] = {}, q[4] = {};
  std::uint16_t quant[4][64] = {};
  bool quantDefined[4] = {};
  int frameComponents = 0;
  std::size_t at = 2;
  for (;;) {
    while (at + 1 < size && data[at] == 0xFF && data[at + 1] == 0xFF) ++at;  // fill bytes
    if (at + 4 > size || data[at] != 0xFF) return false;
    const int marker = data[at + 1];
    const std::size_t length = static_cast<std::size_t>(data[at + 2]) << 8 | data[at + 3];
    if (length < 2 || at + 2 + length > size) return false;
    const std::uint8_t* seg = data + at + 4;
    const std::size_t n = length - 2;
    if (marker == 0xC0 || marker == 0xC1) {
      if (frameComponents != 0 || n < 6 || seg[0] != 8) return false;
      scan.heightAt = at + 5;
      scan.height = seg[1] << 8 | seg[2];
      scan.width = seg[3] << 8 | seg[4];
      frameComponents = seg[5];
      if ((frameComponents != 1 && frameComponents != 3) || n < 6 + 3 * static_cast<std::size_t>(frameComponents)) return false;
      for (int c = 0; c < frameComponents; ++c) {
        ids[c] = seg[6 + 3 * c];
        h[c] = seg[7 + 3 * c] >> 4;
        v[c] = seg[7 + 3 * c] & 15;
        q[c] = seg[8 + 3 * c];
        if (h[c] < 1 || h[c] > 4 || v[c] < 1 || v[c] > 4) return false;
      }
    } else if (marker == 0xC4) {
      for (std::size_t i = 0; i < n;) {
        const int cls = seg[i] >> 4, id = seg[i] & 15;
        if (cls > 1 || id > 3 || i + 17 > n) return false;
        TRawTable& t = tables[cls][id];
        int count = 0;
        t.counts[0] = 0;
        for (int l = 1; l <= 16; ++l) count += t.counts[l] = seg[i + static_cast<std::size_t>(l)];
        if (count > 256 || i + 17 + static_cast<std::size_t>(count) > n) return false;
        std::memset(t.values, 0, sizeof t.values);
        std::memcpy(t.values, seg + i + 17, static_cast<std::size_t>(count));
        t.n = count;
        t.defined = true;
        i += 17 + static_cast<std::size_t>(count);
      }
    } else if (marker == 0xDB) {
      for (std::size_t i = 0; i < n;) {
        const int precision = seg[i] >> 4, id = seg[i] & 15;
        const std::size_t bytes = precision == 0 ? 64 : 128;  // any other precision: 16-bit values
        if (id > 3 || i + 1 + bytes > n) return false;
        for (int k = 0; k < 64; ++k)
          quant[id][k] = precision == 0 ? seg[i + 1 + static_cast<std::size_t>(k)]
                                        : static_cast<std::uint16_t>(seg[i + 1 + 2 * static_cast<std::size_t>(k)] << 8 |
                                                                     seg[i + 2 + 2 * static_cast<std::size_t>(k)]);
        quantDefined[id] = true;
        i += 1 + bytes;
      }
    } else if (marker == 0xDD) {
      if (n < 2 || (seg[0] << 8 | seg[1]) != 0) return false;  // restarts: cut where they are
    } else if (marker == 0xDA) {
      if (frameComponents == 0 || n < 1) return false;
      const int count = seg[0];
      if (count != frameComponents || n != 4 + 2 * static_cast<std::size_t>(count)) return false;
      const std::uint8_t* tail = seg + 1 + 2 * count;
      if (tail[0] != 0 || tail[1] != 63 || tail[2] != 0) return false;  // a baseline scan
      scan.components = count;
      int maxH = 1, maxV = 1;
      for (int c = 0; c < frameComponents; ++c) {
        maxH = std::max(maxH, h[c]);
        maxV = std::max(maxV, v[c]);
      }
      scan.blocks = 0;
      scan.frameOrder = true;
      scan.quantKnown = true;
      for (int s = 0; s < count; ++s) {
        int f = 0;
        while (f < frameComponents && ids[f] != seg[1 + 2 * s]) ++f;
        if (f == frameComponents) return false;
        scan.frameOrder = scan.frameOrder && f == s;
        scan.sampleH[s] = count == 1 ? 1 : h[f];
        scan.sampleV[s] = count == 1 ? 1 : v[f];
        if (q[f] > 3 || !quantDefined[q[f]])
          scan.quantKnown = false;
        else
          std::memcpy(scan.quant[s], quant[q[f]], sizeof scan.quant[s]);
        for (int e = 0; e < s; ++e)
          if (seg[1 + 2 * e] == seg[1 + 2 * s]) return false;
        const int dcId = seg[2 + 2 * s] >> 4, acId = seg[2 + 2 * s] & 15;
        if (dcId > 3 || acId > 3 || !tables[0][dcId].defined || !tables[1][acId].defined) return false;
        scan.dcTable[s] = dcId;
        scan.acTable[s] = acId;
        // One component alone is coded in single blocks whatever its sampling.
        const int own = count == 1 ? 1 : h[f] * v[f];
        if (scan.blocks + own > 10) return false;
        for (int k = 0; k < own; ++k) {
          scan.blockComponent[scan.blocks] = static_cast<std::uint8_t>(s);
          scan.firstOfComponent[scan.blocks] = k == 0;
          ++scan.blocks;
        }
      }
      for (int id = 0; id < 4; ++id) {
        if (tables[0][id].defined && !BuildHuffman(tables[0][id], true, scan.dc[id])) return false;
        if (tables[1][id].defined && !BuildHuffman(tables[1][id], false, scan.ac[id])) return false;
      }
      const int mcuWidth = count == 1 ? 8 : 8 * maxH;
      scan.mcuHeight = count == 1 ? 8 : 8 * maxV;
      if (scan.width <= 0 || scan.height <= 0) return false;
      scan.mcusPerRow = (scan.width + mcuWidth - 1) / mcuWidth;
      scan.mcuRows = (scan.height + scan.mcuHeight - 1) / scan.mcuHeight;
      scan.scanStart = at + 2 + length;
      return true;
    } else if ((marker >= 0xC2 && marker <= 0xCF && marker != 0xC8 && marker != 0xCC) || marker == 0xD9 ||
               (marker >= 0xD0 && marker <= 0xD8) || marker == 0x01) {
      return false;  // progressive, lossless or arithmetic coding, or a marker out of place
    }
    at += 2 + length;
  }
}

namespace {

// The bytes From..To-1 of the scan's data (a byte 0xFF there may be followed by one beyond):
// where a byte 0xFF has a zero stuffed after it, and where the first other marker starts (Size
// when none does).
struct TStuffedPart {
  std::vector<std::size_t> stuffed;
  std::size_t marker = 0;
};

void FindStuffed(const std::uint8_t* data, std::size_t size, std::size_t from, std::size_t to, TStuffedPart& part) {
  part.marker = size;
  for (std::size_t i = from; i < to;) {
    const auto* ff = static_cast<const std::uint8_t*>(std::memchr(data + i, 0xFF, to - i));
    if (ff == nullptr) return;
    const auto at = static_cast<std::size_t>(ff - data);
    if (at + 1 < size && data[at + 1] == 0x00) {
      part.stuffed.push_back(at);
      i = at + 2;
      continue;
    }
    part.marker = at;
    return;
  }
}

}  // namespace

bool ReadJpegScanData(const std::uint8_t* data, std::size_t size, TJpegScan& scan) {
  scan.data = data;
  scan.stuffed.clear();
  if (scan.scanStart >= size) return false;
  // Looked for side by side in parts of a quarter megabyte or more. A stuffed zero is no 0xFF: a
  // part that starts on one passes over it as a search from the scan's start does.
  const std::size_t length = size - scan.scanStart;
  const int count = static_cast<int>(std::clamp<std::size_t>(length >> 18, 1, 16));
  std::vector<TStuffedPart> parts(static_cast<std::size_t>(count));
  // The AC tables the scan uses get their tables for reading several codes at once beside the
  // search, each made once for all the readers of the scan.
  std::vector<TJpegHuffman*> tables;
  for (int c = 0; c < scan.components; ++c) {
    TJpegHuffman* table = &scan.ac[scan.acTable[c]];
    if ((table->steps.empty() || table->fastAc.empty()) && std::find(tables.begin(), tables.end(), table) == tables.end())
      tables.push_back(table);
  }
  ForEachTask(count + static_cast<int>(tables.size()), [&](int p) {
    if (p >= count) {
      TJpegHuffman& table = *tables[static_cast<std::size_t>(p - count)];
      if (table.steps.empty()) BuildSteps(table);
      if (table.fastAc.empty()) BuildFastAc(table, table.fastAc);
      return;
    }
    FindStuffed(data, size, scan.scanStart + length * static_cast<std::size_t>(p) / static_cast<std::size_t>(count),
                scan.scanStart + length * static_cast<std::size_t>(p + 1) / static_cast<std::size_t>(count),
                parts[static_cast<std::size_t>(p)]);
  });
  std::size_t removed = 0;
  for (const TStuffedPart& part : parts) {
    for (const std::size_t at : part.stuffed) {  // all before the part's marker
      const std::size_t logical = at - scan.scanStart - removed;
      if (logical >= 0xFFFFFFFFu) return false;
      scan.stuffed.push_back(static_cast<std::uint32_t>(logical));
      ++removed;
    }
    if (part.marker == size) continue;
    // The scan must end the picture (fill bytes before a marker are read by the whole decode only).
    if (part.marker + 1 >= size || data[part.marker + 1] != 0xD9) return false;
    scan.scanEnd = part.marker;
    scan.bitCount = static_cast<std::uint64_t>(scan.scanEnd - scan.scanStart - removed) * 8;
    return scan.bitCount < (std::uint64_t{1} << 32) - (std::uint64_t{1} << 20);
  }
  return false;  // no end marker
}

bool ReadJpegScan(const std::uint8_t* data, std::size_t size, TJpegScan& scan) {
  return ReadJpegScanHeaders(data, size, scan) && ReadJpegScanData(data, size, scan);
}

struct TRowStartSearch::TState {
  const TJpegScan& scan;
  std::vector<TMcuStart>& rows;
  std::vector<TChunk> parts;  // the chunks' halves, read side by side (or the chunks whole)
  int halves = 1;
  std::mutex lock;
  std::condition_variable found;
  // Under the lock: which chunks are read, how far the borders are joined (the next chunk to join,
  // the last chunk in step), the chunks up to the picture's end once that is known (0 before), the
  // rows whose starts are known (0..ready-1) and the chunk the next row is looked for in.
  std::vector<bool> read;
  std::size_t joinNext = 0, inStep = 0, used = 0;
  int ready = 0;
  std::size_t rowPart = 0;
  bool failed = false;

  TState(const TJpegScan& Scan, std::vector<TMcuStart>& Rows) : scan(Scan), rows(Rows) {}
  std::int64_t RowMcu(int r) const {
    return r == scan.mcuRows ? static_cast<std::int64_t>(scan.mcusPerRow) * scan.mcuRows
                             : static_cast<std::int64_t>(r) * scan.mcusPerRow;
  }
  void Join();
  void FindRows();
};

// Joins the borders of the chunks read in a row from the first not yet joined on.
void TRowStartSearch::TState::Join() {
  while (!failed && used == 0 && joinNext < parts.size() && read[joinNext]) {
    const std::size_t t = joinNext++;
    if (t == 0) {
      if (parts[0].gaveUp || parts[0].marks.empty()) {
        failed = true;
        return;
      }
      parts[0].trueEnd = parts[0].ReadingEnd(0);
      parts[0].inStep = true;
      continue;
    }
    const TJoin join = JoinBorder(scan, parts, inStep, t);
    if (join == TJoin::Failed) failed = true;
    if (join == TJoin::PictureEnds) used = t;
  }
  if (!failed && used == 0 && joinNext == parts.size()) used = parts.size();
}

// The rows whose starts are sure now: those up to the end of the last chunk's true reading so
// far (which grows at its border until the next chunk falls in step), and once the picture's end
// is known, all of them. A row is taken from the first chunk whose true reading holds it.
void TRowStartSearch::TState::FindRows() {
  const std::size_t settled = used != 0 ? used : inStep + 1;
  while (!failed && ready <= scan.mcuRows) {
    const std::int64_t m = RowMcu(ready);
    while (rowPart < settled && (!parts[rowPart].inStep || parts[rowPart].Last() < m)) {
      if (used == 0 && rowPart == inStep) return;  // the row may yet come in this chunk's reading
      ++rowPart;
    }
    if (rowPart == settled) {
      failed = used != 0;  // the data ends before the picture
      return;
    }
    if (m < parts[rowPart].First() || !RowStartIn(scan, parts[rowPart], m, rows[static_cast<std::size_t>(ready)])) {
      failed = true;
      return;
    }
    ++ready;
  }
}

TRowStartSearch::TRowStartSearch(const TJpegScan& scan, int chunks, std::vector<TMcuStart>& rows)
    : state_(std::make_unique<TState>(scan, rows)) {
  if (scan.blocks <= 0 || scan.data == nullptr || scan.bitCount == 0 || scan.mcuRows <= 0) {
    state_->failed = true;
    return;
  }
  // A chunk of a few MCUs would spend more on falling in step than on reading.
  const std::uint64_t most = std::max<std::uint64_t>(1, scan.bitCount / 1024);
  const int tasks = static_cast<int>(std::min<std::uint64_t>(static_cast<std::uint64_t>(std::clamp(chunks, 1, 256)), most));
  // Each chunk is read as two halves side by side (see ReadChunks) where they are not too small.
  state_->halves = 2 * static_cast<std::uint64_t>(tasks) <= most ? 2 : 1;
  const int count = tasks * state_->halves;
  state_->parts.resize(static_cast<std::size_t>(count));
  state_->read.assign(static_cast<std::size_t>(count), false);
  for (int t = 0; t < count; ++t) {
    TChunk& part = state_->parts[static_cast<std::size_t>(t)];
    part.from = scan.bitCount * static_cast<std::uint64_t>(t) / static_cast<std::uint64_t>(count);
    part.to = scan.bitCount * static_cast<std::uint64_t>(t + 1) / static_cast<std::uint64_t>(count);
    part.last = t + 1 == count;
  }
  rows.assign(static_cast<std::size_t>(scan.mcuRows) + 1, TMcuStart{});
}

TRowStartSearch::~TRowStartSearch() = default;

int TRowStartSearch::Chunks() const { return static_cast<int>(state_->parts.size()) / state_->halves; }

void TRowStartSearch::ReadChunk(int t) {
  TState& s = *state_;
  if (t < 0 || t >= Chunks()) return;
  const std::size_t first = static_cast<std::size_t>(t) * static_cast<std::size_t>(s.halves);
  try {
    if (s.halves == 2)
      ::ReadChunks(s.scan, s.parts[first], s.parts[first + 1]);
    else
      ::ReadChunk(s.scan, s.parts[first]);
    const std::lock_guard<std::mutex> guard(s.lock);
    for (int h = 0; h < s.halves; ++h) s.read[first + static_cast<std::size_t>(h)] = true;
    s.Join();
    s.FindRows();
  } catch (...) {
    // Whoever waits for rows learns of the failure; the exception goes on to the caller's job.
    Fail();
    throw;
  }
  s.found.notify_all();
}

void TRowStartSearch::Fail() {
  {
    const std::lock_guard<std::mutex> guard(state_->lock);
    state_->failed = true;
  }
  state_->found.notify_all();
}

bool TRowStartSearch::WaitForRows(int row) {
  TState& s = *state_;
  std::unique_lock<std::mutex> guard(s.lock);
  s.found.wait(guard, [&] { return s.failed || s.ready > row; });
  return !s.failed;
}

bool TRowStartSearch::Done() const {
  const std::lock_guard<std::mutex> guard(state_->lock);
  return !state_->failed && state_->ready > state_->scan.mcuRows;
}

bool FindRowStarts(const TJpegScan& scan, int chunks, std::vector<TMcuStart>& rows) {
  TRowStartSearch search(scan, chunks, rows);
  ForEachTask(search.Chunks(), [&](int t) { search.ReadChunk(t); });
  return search.Done();
}

// Bits into a JPEG data stream, with a zero byte stuffed after every 0xFF.
class TJpegBitWriter {
public:
  explicit TJpegBitWriter(TSliceBytes& out) : out_(out) {}
  // The low Count bits of Value (Count at most 32).
  void Put(std::uint32_t value, int count) {
    if (count == 0) return;
    acc_ = (acc_ << count) | (value & (count == 32 ? 0xFFFFFFFFu : (1u << count) - 1));
    n_ += count;
    while (n_ >= 8) {
      n_ -= 8;
      const auto byte = static_cast<std::uint8_t>(acc_ >> n_);
      out_.push_back(byte);
      if (byte == 0xFF) out_.push_back(0);
    }
  }
  // The scan's bits From..To-1 as they are, six bytes at a time where none of them is 0xFF.
  void Copy(const TJpegScan& scan, std::uint64_t from, std::uint64_t to) {
    if (to <= from) return;
    TReader in(scan, from);
    std::uint64_t left = to - from;
    if (left >= 96) {
      // Room for every byte stuffed, and for the whole word the last run stores.
      const std::size_t size = out_.size();
      out_.resize(size + static_cast<std::size_t>(left / 8) * 2 + 16);
      std::uint8_t* out = out_.data() + size;
      for (; left >= 48; left -= 48) {
        if (in.Count() < 48) in.Fill();
        const std::uint64_t all = (acc_ << 48) | (in.Window() >> 16);
        in.Drop(48);
        acc_ = all;
        const std::uint64_t word = (all >> n_) & 0xFFFFFFFFFFFFu;
        const std::uint64_t inverse = ~word & 0xFFFFFFFFFFFFu;
        if (((inverse - 0x010101010101u) & ~inverse & 0x808080808080u) == 0) {  // no byte 0xFF among them
          const std::uint64_t big = __builtin_bswap64(word << 16);
          std::memcpy(out, &big, 8);
          out += 6;
          continue;
        }
        for (int shift = 40; shift >= 0; shift -= 8) {
          const auto byte = static_cast<std::uint8_t>(word >> shift);
          *out++ = byte;
          if (byte == 0xFF) *out++ = 0;
        }
      }
      out_.resize(static_cast<std::size_t>(out - out_.data()));
    }
    while (left > 0) {
      if (in.Count() < 32) in.Fill();
      const int take = static_cast<int>(std::min<std::uint64_t>(left, 32));
      const auto bits = static_cast<std::uint32_t>(in.Window() >> (64 - take));
      in.Drop(take);
      left -= static_cast<std::uint64_t>(take);
      Put(bits, take);
    }
  }
  // Ones up to the next byte, as the coder pads.
  void Pad() {
    if (n_ != 0) Put(0xFF, 8 - n_);
  }

private:
  TSliceBytes& out_;
  std::uint64_t acc_ = 0;
  int n_ = 0;
};

namespace {

// The first MCU from Bit on, each component's first DC difference replaced by the component's
// value (the reader of the new stream starts from zero). False when the table has no code for it.
bool WriteFirstMcu(const TJpegScan& scan, std::uint64_t& bit, const std::int32_t dc[3], TJpegBitWriter& out) {
  for (int b = 0; b < scan.blocks; ++b) {
    const int c = scan.blockComponent[b];
    const TJpegHuffman& dcTable = scan.dc[scan.dcTable[c]];
    std::uint64_t from = bit;
    std::int32_t diff = 0;
    if (!ReadDc(dcTable, scan, bit, diff)) return false;
    if (scan.firstOfComponent[b]) {
      const std::int32_t value = static_cast<std::int32_t>(static_cast<std::uint32_t>(dc[c]) + static_cast<std::uint32_t>(diff));
      const std::uint32_t magnitude = value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
      const int size = magnitude == 0 ? 0 : 32 - __builtin_clz(magnitude);
      if (size > 15 || dcTable.size[size] == 0) return false;
      out.Put(dcTable.code[size], dcTable.size[size]);
      out.Put(static_cast<std::uint32_t>(value < 0 ? value - 1 : value), size);
      from = bit;
    }
    if (!SkipAc(scan.ac[scan.acTable[c]], scan, bit)) return false;
    out.Copy(scan, from, bit);
  }
  return true;
}

}  // namespace

TRowsStream::TRowsStream(const std::uint8_t* data, const TJpegScan& scan, const std::vector<TMcuStart>& rows, int first,
                         int last)
    : scan_(scan), writer_(new TJpegBitWriter(slice_)) {
  const TMcuStart& start = rows[static_cast<std::size_t>(first)];
  end_ = rows[static_cast<std::size_t>(last)].bit;
  slice_.reserve(std::max<std::size_t>(scan.scanStart + 1024, kSliceBits / 8 * 2 + 64));
  slice_.insert(slice_.end(), data, data + scan.scanStart);
  const int height = std::min(last * scan.mcuHeight, scan.height) - first * scan.mcuHeight;
  slice_[scan.heightAt] = static_cast<std::uint8_t>(height >> 8);
  slice_[scan.heightAt + 1] = static_cast<std::uint8_t>(height & 0xFF);
  bit_ = start.bit;
  ok_ = WriteFirstMcu(scan, bit_, start.dc, *writer_) && bit_ <= end_;
}

TRowsStream::~TRowsStream() { delete writer_; }

const TSliceBytes& TRowsStream::Next() {
  if (!ok_ || stage_ == 2) {
    slice_.clear();
    return slice_;
  }
  if (stage_ == 0) {
    stage_ = 1;  // the headers and the first MCU
    if (bit_ < end_) return slice_;
  } else {
    slice_.clear();
  }
  const std::uint64_t to = std::min<std::uint64_t>(end_, bit_ + kSliceBits);
  writer_->Copy(scan_, bit_, to);
  bit_ = to;
  if (bit_ == end_) {
    writer_->Pad();
    slice_.push_back(0xFF);
    slice_.push_back(0xD9);
    stage_ = 2;
  }
  return slice_;
}

namespace {

// --- decoding shrunk

// The coefficients' places in a block (row * 8 + column) in the coder's order.
constexpr std::uint8_t kNatural[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                                       12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                                       35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                                       58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// The weights of the shrunk inverse DCT for n x n pixels per block (n = 1, 2, 4): the pixel at row
// i, column j is 128 + sum over the coefficients F(u, v) (u the row, v the column) of
// F(u, v) * weight[u][i] * weight[v][j], where weight[u][i] averages the one-dimensional basis
// C(u) / 2 * cos((2x + 1) u pi / 16) over the 8 / n source pixels x of output pixel i
// (C(0) = 1 / sqrt(2), else 1). Even frequencies average to nothing over such spans: used marks
// the coefficients that weigh anything at all.
struct TShrinkWeights {
  float weight[8][4] = {};
  // weight[u][i] * weight[v][j] for each coefficient's place u * 8 + v, pixel i * n + j.
  alignas(16) float product[64][16] = {};
};

const TShrinkWeights& ShrinkWeights(int n) {
  static const auto make = [](int size) {
    TShrinkWeights w;
    const int span = 8 / size;
    for (int u = 0; u < 8; ++u)
      for (int i = 0; i < size; ++i) {
        double sum = 0;
        for (int x = i * span; x < (i + 1) * span; ++x) sum += std::cos((2 * x + 1) * u * 3.14159265358979323846 / 16);
        const double value = (u == 0 ? 1 / std::sqrt(2.0) : 1.0) / 2 * sum / span;
        w.weight[u][i] = static_cast<float>(std::fabs(value) < 1e-9 ? 0 : value);
      }
    for (int at = 0; at < 64; ++at)
      for (int i = 0; i < size; ++i)
        for (int j = 0; j < size; ++j) w.product[at][i * size + j] = w.weight[at / 8][i] * w.weight[at % 8][j];
    return w;
  };
  static const TShrinkWeights weights[3] = {make(1), make(2), make(4)};
  return weights[n == 1 ? 0 : n == 2 ? 1 : 2];
}

// Four floats added and multiplied at once, and four integers (what comparing them gives).
using TFloats4 = float __attribute__((vector_size(16)));
using TInts4 = std::int32_t __attribute__((vector_size(16)));

// The layout of a scan decoded shrunk: how many pixels each component's block gives (in both
// directions) and an MCU gives across and down.
struct TShrinkLayout {
  int blockSize[4] = {};
  int mcuWidth = 0, mcuHeight = 0;
};

bool ShrinkLayout(const TJpegScan& scan, int scaleDenom, TShrinkLayout& layout) {
  if (scaleDenom != 2 && scaleDenom != 4 && scaleDenom != 8) return false;
  if (scan.components != 1 && scan.components != 3) return false;
  int maxH = 1, maxV = 1;
  for (int c = 0; c < scan.components; ++c) {
    maxH = std::max(maxH, scan.sampleH[c]);
    maxV = std::max(maxV, scan.sampleV[c]);
  }
  if (8 * maxH % scaleDenom != 0 || 8 * maxV % scaleDenom != 0) return false;
  layout.mcuWidth = 8 * maxH / scaleDenom;
  layout.mcuHeight = 8 * maxV / scaleDenom;
  for (int c = 0; c < scan.components; ++c) {
    const int h = scan.sampleH[c], v = scan.sampleV[c];
    if (h < 1 || v < 1 || layout.mcuWidth % h != 0 || layout.mcuHeight % v != 0) return false;
    const int n = layout.mcuWidth / h;
    if (layout.mcuHeight / v != n || (n != 1 && n != 2 && n != 4)) return false;
    layout.blockSize[c] = n;
  }
  return true;
}

// YCbCr to red, green and blue as JFIF defines it, in 16-bit fixed point, rounded.
inline std::uint32_t YccPixel(int y, int cb, int cr) {
  cb -= 128;
  cr -= 128;
  const int r = y + ((91881 * cr + 32768) >> 16);
  const int g = y + ((-22554 * cb - 46802 * cr + 32768) >> 16);
  const int b = y + ((116130 * cb + 32768) >> 16);
  const auto clamp = [](int x) { return static_cast<std::uint32_t>(x < 0 ? 0 : x > 255 ? 255 : x); };
  return 0xFF000000u | clamp(r) << 16 | clamp(g) << 8 | clamp(b);
}

// One MCU row's decoding state: the shrunk samples of each component at the output's size.
class TShrinkDecoder {
public:
  TShrinkDecoder(const TJpegScan& scan, const TShrinkLayout& layout)
      : scan_(scan), layout_(layout), planeWidth_(scan.mcusPerRow * layout.mcuWidth) {
    for (int c = 0; c < scan.components; ++c) {
      for (auto& lane : planes_) lane[c].assign(static_cast<std::size_t>(planeWidth_) * static_cast<std::size_t>(layout.mcuHeight), 0);
      // The weights of each coefficient in the coder's order, times its quantizer.
      const TShrinkWeights& weights = ShrinkWeights(layout.blockSize[c]);
      for (int k = 0; k < kPlaces; ++k) {
        const int at = std::min(k, 63);
        for (int i = 0; i < 16; ++i) weights_[c][k][i / 4][i % 4] = weights.product[kNatural[at]][i] * scan.quant[c][at];
        limit_[c][k] = kLargestCoefficient / std::max<int>(1, scan.quant[c][at]);
      }
    }
    // The tables made with the scan's data, or made here for a scan that has none.
    for (int c = 0; c < scan.components; ++c) {
      const int t = scan.acTable[c];
      if (!scan.ac[t].fastAc.empty()) {
        fastAcOf_[t] = scan.ac[t].fastAc.data();
        continue;
      }
      if (fastAc_[t].empty()) BuildFastAc(scan.ac[t], fastAc_[t]);
      fastAcOf_[t] = fastAc_[t].data();
    }
    // The coefficients that the table of two codes at a time gives need no bounds check where none
    // of them reaches the component's smallest bound (as in every picture of sound tables).
    for (int c = 0; c < scan.components; ++c) {
      int largest = 0;
      const std::uint64_t* table = fastAcOf_[scan.acTable[c]];
      for (std::size_t w = 0; w < (std::size_t{1} << TJpegHuffman::kFastAcBits); ++w)
        largest = std::max({largest, std::abs(static_cast<int>(static_cast<std::int16_t>(table[w] >> 32))),
                            std::abs(static_cast<int>(static_cast<std::int16_t>(table[w] >> 48)))});
      checked_[c] = largest > *std::min_element(limit_[c], limit_[c] + 64);
    }
    int first[4] = {-1, -1, -1, -1};
    for (int b = 0; b < scan.blocks; ++b) {
      const int c = scan.blockComponent[b];
      if (first[c] < 0) first[c] = b;
      const int k = b - first[c], n = layout.blockSize[c];
      blockX_[b] = k % scan.sampleH[c] * n;
      blockY_[b] = k / scan.sampleH[c] * n;
    }
  }

  // The blocks of one MCU row into the planes; false for a code the tables do not hold or values
  // out of bounds (see kLargestCoefficient, ReadBlockAt).
  bool ReadRow(TReader& in, std::uint32_t dc[3]) {
    std::uint64_t window = 0;
    int count = 0;
    in.Take(window, count);
    bool read = true;
    for (int m = 0; m < scan_.mcusPerRow && read; ++m)
      for (int b = 0; b < scan_.blocks; ++b)
        if (!ReadBlock(in, window, count, b, m, dc)) {
          read = false;
          break;
        }
    in.Give(window, count);
    return read;
  }

  // Two MCU rows read side by side, each from its own reader into its lane's planes: the reading
  // of one code hangs on the code before it, so two readings interleaved keep the processor busy
  // where one waits. The pixels are those of reading each alone.
  bool ReadRows(TReader& first, std::uint32_t firstDc[3], TReader& second, std::uint32_t secondDc[3]) {
    TReader* in[2] = {&first, &second};
    std::uint32_t* dc[2] = {firstDc, secondDc};
    std::uint64_t window[2];
    int count[2];
    for (int l = 0; l < 2; ++l) in[l]->Take(window[l], count[l]);
    bool read = true;
    for (int m = 0; m < scan_.mcusPerRow && read; ++m)
      for (int b = 0; b < scan_.blocks && read; ++b) read = ReadBlocks(in, window, count, b, m, dc);
    for (int l = 0; l < 2; ++l) in[l]->Give(window[l], count[l]);
    return read;
  }

  // Rows First..First+Count-1 of the MCU row that Lane read as pixels, Width of them each.
  void Convert(int lane, int firstRow, int rowCount, int width, std::uint32_t* out) const {
    const auto& planes = planes_[lane];
    for (int y = firstRow; y < firstRow + rowCount; ++y, out += width) {
      const std::uint8_t* luma = planes[0].data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(planeWidth_);
      if (scan_.components == 1) {
        for (int x = 0; x < width; ++x) out[x] = 0xFF000000u | luma[x] * 0x010101u;
        continue;
      }
      const std::uint8_t* cb = planes[1].data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(planeWidth_);
      const std::uint8_t* cr = planes[2].data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(planeWidth_);
      for (int x = 0; x < width; ++x) out[x] = YccPixel(luma[x], cb[x], cr[x]);
    }
  }

private:
  // Coefficients of 8-bit samples stay well below this (times their quantizer); beyond it, in
  // damaged data, libjpeg's fixed-point arithmetic overflows and no longer gives what the
  // definition does, and the rows are left to it.
  static constexpr int kLargestCoefficient = 1 << 13;

  // Entries of the table of two AC codes at a time that one refill of the reader's buffer (56
  // bits or more) serves.
  static constexpr int kFastSteps = 56 / TJpegHuffman::kFastAcBits;

  // Coefficient places with room past the block's end: a run in damaged data that reaches beyond
  // it puts its coefficient at the last place, as libjpeg does.
  static constexpr int kPlaces = 80;

  // One block's reading under way: the reader's window taken out of it, the next coefficient's
  // place and the pixels summed so far, four to a register (one for N = 1). The pixels are kept
  // apart from the window, whose address the reader's rare path takes, so that they stay in
  // registers.
  template <int N>
  struct TBlock {
    static constexpr int kQuads = (N * N + 3) / 4;
    using TPixels = TFloats4[kQuads];
    std::uint64_t window = 0;
    int count = 0;
    int k = 1;
  };
  // How one step through a block's AC codes ends.
  enum TStep { kGoOn, kEnded, kBad };

  bool ReadBlock(TReader& in, std::uint64_t& window, int& count, int b, int m, std::uint32_t dc[3]) {
    const bool checked = checked_[scan_.blockComponent[b]];
    switch (layout_.blockSize[scan_.blockComponent[b]]) {
      case 1: return ReadBlockAt<1, true>(in, window, count, b, m, dc);
      case 2: return checked ? ReadBlockAt<2, true>(in, window, count, b, m, dc) : ReadBlockAt<2, false>(in, window, count, b, m, dc);
      default: return checked ? ReadBlockAt<4, true>(in, window, count, b, m, dc) : ReadBlockAt<4, false>(in, window, count, b, m, dc);
    }
  }

  bool ReadBlocks(TReader* in[2], std::uint64_t window[2], int count[2], int b, int m, std::uint32_t* dc[2]) {
    const bool checked = checked_[scan_.blockComponent[b]];
    switch (layout_.blockSize[scan_.blockComponent[b]]) {
      case 1: return ReadBlocksAt<1, true>(in, window, count, b, m, dc);
      case 2: return checked ? ReadBlocksAt<2, true>(in, window, count, b, m, dc) : ReadBlocksAt<2, false>(in, window, count, b, m, dc);
      default: return checked ? ReadBlocksAt<4, true>(in, window, count, b, m, dc) : ReadBlocksAt<4, false>(in, window, count, b, m, dc);
    }
  }

  // Block B of MCU M in both lanes (see ReadRows), their steps taken by turns.
  template <int N, bool Checked>
  bool ReadBlocksAt(TReader* in[2], std::uint64_t window[2], int count[2], int b, int m, std::uint32_t* dc[2]) {
    const int c = scan_.blockComponent[b];
    TBlock<N> one, two;
    typename TBlock<N>::TPixels pixelsOne, pixelsTwo;
    one.window = window[0];
    one.count = count[0];
    two.window = window[1];
    two.count = count[1];
    bool read = StartBlock(*in[0], one, pixelsOne, c, dc[0]) && StartBlock(*in[1], two, pixelsTwo, c, dc[1]);
    if (read) {
      TStep first = kGoOn, second = kGoOn;
      while (first == kGoOn && second == kGoOn) {
        first = StepAc<N, Checked>(*in[0], one, pixelsOne, c);
        second = StepAc<N, Checked>(*in[1], two, pixelsTwo, c);
      }
      while (first == kGoOn) first = StepAc<N, Checked>(*in[0], one, pixelsOne, c);
      while (second == kGoOn) second = StepAc<N, Checked>(*in[1], two, pixelsTwo, c);
      read = first == kEnded && second == kEnded && StoreBlock<N>(pixelsOne, 0, b, m) && StoreBlock<N>(pixelsTwo, 1, b, m);
    }
    window[0] = one.window;
    count[0] = one.count;
    window[1] = two.window;
    count[1] = two.count;
    return read;
  }

  // One block of N x N pixels: its codes read, each coefficient's weights added in. Checked: the
  // coefficients of two codes read at once are checked against their bounds.
  template <int N, bool Checked>
  bool ReadBlockAt(TReader& in, std::uint64_t& window, int& count, int b, int m, std::uint32_t dc[3]) {
    const int c = scan_.blockComponent[b];
    TBlock<N> block;
    typename TBlock<N>::TPixels pixels;
    block.window = window;
    block.count = count;
    bool read = StartBlock(in, block, pixels, c, dc);
    if (read) {
      TStep step = kGoOn;
      while (step == kGoOn) step = StepAc<N, Checked>(in, block, pixels, c);
      read = step == kEnded && StoreBlock<N>(pixels, 0, b, m);
    }
    window = block.window;
    count = block.count;
    return read;
  }

  // The DC code of a block: the coder's value and the pixels it gives alone. False for a code the
  // table does not hold or a value out of bounds.
  template <int N>
  __attribute__((always_inline)) bool StartBlock(TReader& in, TBlock<N>& block, typename TBlock<N>::TPixels& pixels, int c,
                                                std::uint32_t dc[3]) {
    const TJpegHuffman& dcTable = scan_.dc[scan_.dcTable[c]];
    if (block.count < 32) in.Refill(block.window, block.count);
    int length = 0;
    const int size = Symbol(dcTable, block.window, length);
    if (size < 0) return false;
    if (size != 0)
      dc[c] += static_cast<std::uint32_t>(Extend(static_cast<std::uint32_t>((block.window << length) >> (64 - size)), size));
    DropBits(block.window, block.count, length + size);
    // The coder's DC value as libjpeg keeps it, in 16 bits.
    const std::int16_t dcCoefficient = static_cast<std::int16_t>(dc[c]);
    if (std::abs(static_cast<int>(dcCoefficient)) > limit_[c][0]) return false;
    const float dcValue = static_cast<float>(dcCoefficient) * scan_.quant[c][0];
    for (int q = 0; q < TBlock<N>::kQuads; ++q) pixels[q] = TFloats4{} + (128 + dcValue / 8);
    block.k = 1;
    return true;
  }

  // One step through a block's AC codes: one code, or several read at once.
  template <int N, bool Checked>
  __attribute__((always_inline)) TStep StepAc(TReader& in, TBlock<N>& block, typename TBlock<N>::TPixels& pixels, int c) {
    constexpr int kQuads = TBlock<N>::kQuads;
    std::uint64_t& window = block.window;
    int& count = block.count;
    int& k = block.k;
    const auto drop = [&](int bits) { DropBits(window, count, bits); };
    const TJpegHuffman& acTable = scan_.ac[scan_.acTable[c]];
    const TFloats4(*weights)[4] = weights_[c];
    const int* limit = limit_[c];
    if constexpr (N > 1) {
      // One refill serves kFastSteps entries of the table of two codes at a time, which take at
      // most kFastAcBits bits each: no test of the buffer's count between them, whose outcome
      // follows the data.
      in.Refill(window, count);
      for (int taken = 0; taken < kFastSteps; ++taken) {
        const std::uint64_t fast = fastAcOf_[scan_.acTable[c]][window >> (64 - TJpegHuffman::kFastAcBits)];
        if (fast == 0) break;
        const int move = static_cast<int>((fast >> 16) & 31);
        if (move == 0) {  // no second code: both codes' bits are the first's
          drop(static_cast<int>(fast & 63));
          return kEnded;
        }
        // A place past the block's end reads as its last (the tables repeat it there).
        k += move;
        const int coefficient = static_cast<std::int16_t>(fast >> 32);
        if (Checked && std::abs(coefficient) > limit[k - 1]) return kBad;
        const auto value = static_cast<float>(coefficient);
        const TFloats4* weight = weights[k - 1];
        for (int q = 0; q < kQuads; ++q) pixels[q] += value * weight[q];
        if (k >= 64) {  // the block is full: the code after the first belongs to the next
          drop(static_cast<int>((fast >> 8) & 63));
          return kEnded;
        }
        // The second code (nothing, that is a coefficient 0 at the first's place, when none).
        drop(static_cast<int>(fast & 63));
        k += static_cast<int>((fast >> 21) & 31);
        const int coefficient2 = static_cast<std::int16_t>(fast >> 48);
        if (Checked && std::abs(coefficient2) > limit[k - 1]) return kBad;
        const auto value2 = static_cast<float>(coefficient2);
        const TFloats4* weight2 = weights[k - 1];
        for (int q = 0; q < kQuads; ++q) pixels[q] += value2 * weight2[q];
        if (((fast >> 26) & 1) != 0 || k >= 64) return kEnded;
        if (taken + 1 == kFastSteps) return kGoOn;
      }
    }
    if constexpr (N == 1) {
      // Nothing but the DC value counts: the codes are stepped over as the search steps over them.
      TSkipState skip;
      skip.window = window;
      skip.count = count;
      skip.k = k;
      const TSkip step = SkipAcStep(acTable, in, skip);
      window = skip.window;
      count = skip.count;
      k = skip.k;
      return step == TSkip::Ended ? kEnded : step == TSkip::Bad ? kBad : kGoOn;
    }
    if (count < 32) in.Refill(window, count);
    int length = 0;
    const int sym = Symbol(acTable, window, length);
    if (sym < 0) return kBad;
    const int run = sym >> 4, bits = sym & 15;
    if (bits == 0) {
      drop(length);
      if (run != 15) return kEnded;
      k += 16;
      return k >= 64 ? kEnded : kGoOn;
    }
    k += run;
    const auto raw = static_cast<std::uint32_t>((window << length) >> (64 - bits));
    drop(length + bits);
    const int zigzag = std::min(k, 63);
    ++k;
    if constexpr (N > 1) {
      const int coefficient = Extend(raw, bits);
      if (std::abs(coefficient) > limit[zigzag]) return kBad;
      const auto value = static_cast<float>(coefficient);
      const TFloats4* weight = weights[zigzag];
      for (int q = 0; q < kQuads; ++q) pixels[q] += value * weight[q];
    }
    return k >= 64 ? kEnded : kGoOn;
  }

  // A block's pixels into the planes of Lane; false for samples libjpeg would wrap.
  template <int N>
  __attribute__((always_inline)) bool StoreBlock(const typename TBlock<N>::TPixels& pixels, int lane, int b, int m) {
    constexpr int kQuads = TBlock<N>::kQuads;
    const int c = scan_.blockComponent[b];
    std::uint8_t* out = planes_[lane][c].data() + static_cast<std::size_t>(blockY_[b]) * static_cast<std::size_t>(planeWidth_) +
                        static_cast<std::size_t>(m) * static_cast<std::size_t>(layout_.mcuWidth) + blockX_[b];
    // Four samples at a time: clamped to 0..255 and rounded.
    const TFloats4 zero = {}, top = zero + 255, low = zero - 128, high = zero + 383;
    TInts4 outside = {};
    TInts4 samples[kQuads];
    for (int q = 0; q < kQuads; ++q) {
      const TFloats4 p = pixels[q];
      outside |= (p < low) | (p > high);
      const TInts4 above = p > top;
      const auto clamped = reinterpret_cast<TFloats4>((reinterpret_cast<TInts4>(p) & ~(p < zero) & ~above) |
                                                      (reinterpret_cast<TInts4>(top) & above));
      samples[q] = __builtin_convertvector(clamped + 0.5f, TInts4);
    }
    for (int i = 0; i < N; ++i, out += planeWidth_)
      for (int j = 0; j < N; ++j) out[j] = static_cast<std::uint8_t>(samples[(i * N + j) / 4][(i * N + j) % 4]);
    // Samples far outside 0..255 are wrapped by libjpeg's range limit, not clamped.
    return (outside[0] | outside[1] | outside[2] | outside[3]) == 0;
  }

  const TJpegScan& scan_;
  const TShrinkLayout& layout_;
  const int planeWidth_;
  std::vector<std::uint8_t> planes_[2][3];  // per lane (see ReadRows)
  TFloats4 weights_[3][kPlaces][4] = {};
  int limit_[3][kPlaces] = {};  // the largest coefficient (before quantization) taken at each place
  bool checked_[3] = {true, true, true};
  std::vector<std::uint64_t> fastAc_[4];
  const std::uint64_t* fastAcOf_[4] = {};
  int blockX_[10] = {}, blockY_[10] = {};
};

}  // namespace

bool CanDecodeScaledRows(const TJpegScan& scan, int scaleDenom) {
  TShrinkLayout layout;
  return scan.frameOrder && scan.quantKnown && scan.blocks > 0 && ShrinkLayout(scan, scaleDenom, layout);
}

bool DecodeScaledRows(const TJpegScan& scan, const std::vector<TMcuStart>& rows, int first, int last, int scaleDenom,
                      int keepFrom, int count, const TScaledRowsSink& sink) {
  TShrinkLayout layout;
  if (!CanDecodeScaledRows(scan, scaleDenom) || !ShrinkLayout(scan, scaleDenom, layout) || first < 0 || first >= last ||
      last > scan.mcuRows || static_cast<std::size_t>(last) >= rows.size() || keepFrom < 0 || count <= 0 ||
      scan.data == nullptr)
    return false;
  const int width = (scan.width + scaleDenom - 1) / scaleDenom;
  const int decoded = (std::min(last * scan.mcuHeight, scan.height) - first * scan.mcuHeight + scaleDenom - 1) / scaleDenom;
  const int keepTo = std::min(keepFrom + count, decoded);
  if (keepFrom >= keepTo || width > scan.mcusPerRow * layout.mcuWidth) return false;
  // Every row's start is known: the reading starts at the first row that holds a kept one.
  const int from = first + keepFrom / layout.mcuHeight;
  const int to = std::min(last, first + (keepTo + layout.mcuHeight - 1) / layout.mcuHeight);
  TShrinkDecoder decoder(scan, layout);
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(layout.mcuHeight));
  const auto start = [&](int r, std::uint32_t dc[3]) {
    for (int c = 0; c < 3; ++c) dc[c] = static_cast<std::uint32_t>(rows[static_cast<std::size_t>(r)].dc[c]);
  };
  const auto give = [&](int lane, int r) {
    const int top = (r - first) * layout.mcuHeight;
    const int y0 = std::max(top, keepFrom), y1 = std::min(top + layout.mcuHeight, keepTo);
    decoder.Convert(lane, y0 - top, y1 - y0, width, pixels.data());
    sink(pixels.data(), y1 - y0);
  };
  // Rows two at a time (see TShrinkDecoder::ReadRows), the second from its start as found: the
  // first must end there, with the DC values found there, as reading on from it would go on.
  std::uint32_t dc[3], nextDc[3];
  start(from, dc);
  TReader one(scan, rows[static_cast<std::size_t>(from)].bit), two(scan, rows[static_cast<std::size_t>(from)].bit);
  TReader* in = &one;
  TReader* next = &two;
  int r = from;
  for (; r + 1 < to; r += 2) {
    const TMcuStart& middle = rows[static_cast<std::size_t>(r + 1)];
    next->Seek(middle.bit);
    start(r + 1, nextDc);
    if (!decoder.ReadRows(*in, dc, *next, nextDc) || in->Bit() != middle.bit) return false;
    for (int c = 0; c < scan.components; ++c)
      if (dc[c] != static_cast<std::uint32_t>(middle.dc[c])) return false;
    give(0, r);
    give(1, r + 1);
    std::swap(in, next);
    std::memcpy(dc, nextDc, sizeof dc);
  }
  if (r < to) {
    if (!decoder.ReadRow(*in, dc)) return false;
    give(0, r);
  }
  return in->Bit() == rows[static_cast<std::size_t>(to)].bit;
}

namespace {

// Helper threads, one fewer than the machine has cores: a picture is read and decoded in pieces a
// few times per picture. Each job takes every core, so its helpers are spread over the processors
// (see TWorkerPool::Run).
TWorkerPool& TaskWorkers() {
  static TWorkerPool workers(static_cast<int>(std::max(1u, std::thread::hardware_concurrency())) - 1, "TJpegPieces",
                             true);
  return workers;
}

}  // namespace

void ForEachTask(int count, const std::function<void(int Task)>& task) {
  if (count <= 0) return;
  TWorkerJob job;
  job.task = &task;
  job.count = count;
  if (count == 1) {
    job.Work();
  } else if (!TaskWorkers().Run(job)) {
    // Another caller has the helpers: threads of this call's own, as many as the cores.
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    std::vector<std::thread> helpers;
    for (int i = 1; i < std::min(cores, count); ++i) helpers.emplace_back([&] { job.Work(); });
    job.Work();
    for (std::thread& helper : helpers) helper.join();
  }
  job.Rethrow();
}
