// The entropy-coded data of a baseline JPEG picture without restart markers, read without
// decoding pixels: where every row of blocks (MCUs) starts in the data, with the DC values the
// coder carries into it, so that the rows can be cut out and written as pictures of their own.
//
// The Huffman codes of a scan can only be read from its start; but a reader that starts at any
// bit soon falls in step with the true reading (the codes resynchronise themselves). The data is
// cut into chunks read side by side on several threads, each from an arbitrary bit, noting where
// it found every block row's start; one pass over the chunk borders then follows the true reading
// from the end of one chunk until it meets a start the next chunk found, which makes that chunk's
// starts true from there on, and carries the DC values across. Anything the reader does not
// understand (a code not in the tables, data that ends early) ends in false, and the caller then
// decodes the picture whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/base/uncleared_allocator.h"

struct TJpegHuffman {
  // Codes of up to 9 bits looked up at once: length << 8 | symbol, 0 for longer codes.
  std::uint16_t fast[512] = {};
  std::int32_t maxCode[18] = {};   // the largest code of each length, -1 when none
  std::int32_t valOffset[18] = {};
  std::uint8_t values[256] = {};
  // AC codes of up to 10 bits: how many coefficients the code moves on (0: the block ends) << 8 |
  // the bits of the code and of its coefficient; 0 for longer codes.
  std::uint16_t skip[1024] = {};
  // AC codes read several at a time: for each kStepBits bits, as many codes as lie whole in them
  // (the first one's coefficient may reach past them), up to the block's end: the bits of the
  // codes with their coefficients | how many coefficients they move on << 6 | 1 << 12 when the
  // block ends with them; a move of 63 (past any block's end) when the first code is longer than
  // 10 bits or its coefficient reaches past the kStepBits bits, for the codes to be read one at a
  // time. The bits come lowest, so that the reader's shift takes the entry as it is. Built with the scan's data
  // (ReadJpegScanData), for the tables the scan uses.
  static constexpr int kStepBits = 13;
  std::vector<std::uint16_t> steps;
  // AC codes decoded with their coefficients, two at a time where both lie in kFastAcBits bits
  // (see BuildFastAc); built with the scan's data, for the tables the scan uses.
  static constexpr int kFastAcBits = 11;
  std::vector<std::uint64_t> fastAc;
  // Writing: each symbol's code and its length (0: the table has no code for it).
  std::uint16_t code[256] = {};
  std::uint8_t size[256] = {};
};

// What the reader needs of a picture's headers and where its scan data lies.
struct TJpegScan {
  int width = 0, height = 0;
  int mcusPerRow = 0, mcuRows = 0, mcuHeight = 0;
  std::size_t heightAt = 0;   // offset of the frame header's height
  std::size_t scanStart = 0;  // the entropy-coded data starts here, after the scan header
  int components = 0;         // in the scan, in the scan's order
  int blocks = 0;             // blocks per MCU
  std::uint8_t blockComponent[10] = {};  // the scan component of each block of an MCU
  bool firstOfComponent[10] = {};        // the block carries the component's DC difference
  TJpegHuffman dc[4], ac[4];
  int dcTable[4] = {}, acTable[4] = {};  // per scan component
  // The stream (kept by the caller) and where its scan data ends (the end marker).
  const std::uint8_t* data = nullptr;
  std::size_t scanEnd = 0;
  // Where the data holds a byte 0xFF with a zero byte stuffed after it, counted in the data's bytes
  // without the stuffed ones, and how many bits those are.
  std::vector<std::uint32_t> stuffed;
  std::uint64_t bitCount = 0;
  // Per scan component: its sampling factors, whether it comes in the frame's order, and its
  // quantization table in the coder's (zigzag) order; quantKnown when every one was defined.
  int sampleH[4] = {}, sampleV[4] = {};
  bool frameOrder = true;
  bool quantKnown = false;
  std::uint16_t quant[4][64] = {};
};

// The reader's state where an MCU starts: its bit in the data and the DC value of the last block
// of each scan component before it.
struct TMcuStart {
  std::uint32_t bit = 0;
  std::int32_t dc[3] = {0, 0, 0};
};

// Reads the headers up to the scan; false for anything but a single-scan baseline picture of 1 or
// 3 components with 8-bit samples, Huffman tables for every component and no restarts.
bool ReadJpegScanHeaders(const std::uint8_t* data, std::size_t size, TJpegScan& scan);
// Then where the scan's data lies, which must run up to the picture's end marker; the stream must
// stay while the scan is used.
bool ReadJpegScanData(const std::uint8_t* data, std::size_t size, TJpegScan& scan);
// Both.
bool ReadJpegScan(const std::uint8_t* data, std::size_t size, TJpegScan& scan);

// The start of every block row, and as entry mcuRows the end of the last MCU, read in Chunks
// chunks side by side; false when the data cannot be read to its last MCU.
bool FindRowStarts(const TJpegScan& scan, int chunks, std::vector<TMcuStart>& rows);

// The same search with its chunks read by the caller's tasks, so that the rows found can be used
// while later chunks are still read: each chunk read joins the chunks read before it that it can
// (they join in order) and fills in the row starts that are then sure. Rows gets mcuRows + 1
// entries when the search is made; entry R may be read once WaitForRows(R) returned true.
class TRowStartSearch {
public:
  TRowStartSearch(const TJpegScan& scan, int chunks, std::vector<TMcuStart>& rows);
  ~TRowStartSearch();
  TRowStartSearch(const TRowStartSearch&) = delete;
  TRowStartSearch& operator=(const TRowStartSearch&) = delete;
  int Chunks() const;
  // Reads chunk T (0..Chunks()-1, each once, from any thread); a chunk of some length is read as
  // two halves side by side on the one thread, which keeps the processor busier than one reading.
  void ReadChunk(int t);
  // Ends the search as failed (a task that was to read a chunk cannot).
  void Fail();
  // Waits until the starts of rows 0..Row are known; false when the search failed. Every chunk
  // must come to be read (or the search be failed), else this waits for ever.
  bool WaitForRows(int row);
  // Every row's start found.
  bool Done() const;

private:
  struct TState;
  std::unique_ptr<TState> state_;
};

// Decoding a picture shrunk by 1/2, 1/4 or 1/8 takes only the average of each 8/n x 8/n square of
// a block's pixels, n x n of them per block: a linear map of the block's coefficients, worked out
// here from the inverse DCT's definition, in which many coefficients weigh nothing (at n = 1 all
// but the DC value). The coefficients are read by the reader above from where the rows start,
// and the shrunk blocks, at the output's size for every component, are turned from YCbCr into
// 32-bit pixels. The pixels differ from libjpeg's scaled decode, whose fixed-point arithmetic
// rounds otherwise, by at most kScaledRowsTolerance in each channel.
constexpr int kScaledRowsTolerance = 3;

// Whether DecodeScaledRows decodes the scan at 1/ScaleDenom: its components in the frame's order
// with their quantization tables, and each component's blocks coming out at the output's size
// with at most 4 x 4 pixels each (grey; colour sampled alike in both directions as 4:4:4 or
// 4:2:0 are). The caller makes sure the colours are YCbCr (or grey) as libjpeg reads them.
bool CanDecodeScaledRows(const TJpegScan& scan, int scaleDenom);

// Count decoded rows of the picture's width at the scale (rounded up), back to back.
using TScaledRowsSink = std::function<void(const std::uint32_t* Rows, int Count)>;

// Block rows First..Last-1 decoded at 1/ScaleDenom (see above); of their decoded rows only those
// from KeepFrom on (Count of them) go to Sink, in order, a few at a time. False (nothing more then
// comes) when the data does not read as the row starts found say, or holds what only damaged data
// holds and libjpeg's arithmetic does not take as the definition does: a coefficient far beyond
// what 8-bit samples give, a sample more than 128 outside 0..255 (libjpeg wraps such values). The
// caller then leaves the picture to libjpeg.
bool DecodeScaledRows(const TJpegScan& scan, const std::vector<TMcuStart>& rows, int first, int last, int scaleDenom,
                      int keepFrom, int count, const TScaledRowsSink& sink);

class TJpegBitWriter;

// A slice's room for the worst case is not cleared for nothing each time: the writer fills it.
using TSliceBytes = std::vector<std::uint8_t, TUnclearedAllocator<std::uint8_t>>;

// Block rows first..last-1 as a picture of their own, written a slice at a time as the decoder
// asks for it (no copy of the whole piece is made): the headers with its height, the data from the
// first row's start to the last row's end with the first MCU's DC values written whole, and the
// end marker.
class TRowsStream {
public:
  TRowsStream(const std::uint8_t* data, const TJpegScan& scan, const std::vector<TMcuStart>& rows, int first, int last);
  ~TRowsStream();
  TRowsStream(const TRowsStream&) = delete;
  TRowsStream& operator=(const TRowsStream&) = delete;
  // False when the tables have no code for the first MCU's DC values (then nothing comes).
  bool Ok() const { return ok_; }
  // The next slice of the stream, empty after its end; valid until the next call.
  const TSliceBytes& Next();

private:
  static constexpr std::uint64_t kSliceBits = 64 * 1024 * 8;
  const TJpegScan& scan_;
  TSliceBytes slice_;
  TJpegBitWriter* writer_;
  std::uint64_t bit_ = 0, end_ = 0;
  int stage_ = 0;  // 0: headers and first MCU not yet given, 1: data, 2: ended
  bool ok_ = false;
};

// Calls Task(0..Count-1) on as many threads as the machine has cores (the calling thread and
// helper threads kept for the purpose, or threads of its own while another call has the helpers),
// each taking the next task when done; returns when all are done, rethrowing the first
// exception a task threw. Decoding is bound by the processor, not by memory, so it takes every
// core, where copies of pixels take a few.
void ForEachTask(int count, const std::function<void(int Task)>& task);
