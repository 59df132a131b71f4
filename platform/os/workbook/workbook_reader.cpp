/*
 * Picks the reader for a workbook by its leading bytes, not by its file name, and converts between
 * column numbers and letters. A ZIP is handed over as bytes in memory, a compound document as a
 * path, so each of the two entry points converts its input where the reader wants the other form.
 * Content with neither signature gives null, while a recognised workbook that fails raises
 * EWorkbookError.
 */
#include "platform/os/workbook/workbook_reader.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "platform/os/workbook/xls_reader.h"
#include "platform/os/workbook/xlsx_reader.h"

namespace {

bool StartsWith(const std::string& Bytes, const char* Magic, std::size_t Len) {
  return Bytes.size() >= Len && Bytes.compare(0, Len, Magic, Len) == 0;
}

constexpr char kZip[] = "PK\x03\x04";
constexpr char kCompound[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";

// The .xls reader reads files: bytes in memory go through a temporary file.
class TTempFile {
public:
  explicit TTempFile(const std::string& Bytes) {
    char name[] = "/tmp/qv_workbook_XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0) throw EWorkbookError("Cannot create a temporary file");
    // mkstemp has created the file under a unique name; its descriptor is not needed, as the
    // stream below opens the file again by path.
    close(fd);
    path_ = name;
    std::ofstream(path_, std::ios::binary).write(Bytes.data(), std::streamsize(Bytes.size()));
  }
  ~TTempFile() { std::remove(path_.c_str()); }
  const std::string& Path() const { return path_; }

private:
  std::string path_;
};

}  // namespace

// Letters are digits 1 to 26 with no zero, hence the minus one in both steps. Column 28: 27 % 26
// is 1, giving B, then 27 / 26 is 1, giving A in front: "AB". Zero or less gives an empty text.
std::string ColumnLetters(int Column) {
  std::string out;
  while (Column > 0) {
    const int d = (Column - 1) % 26;
    out.insert(out.begin(), char('A' + d));
    Column = (Column - 1) / 26;
  }
  return out;
}

int ColumnOfLetters(const std::string& Letters) {
  // Three letters at most keep the sum far inside int. Lower-case letters are refused with 0 too.
  if (Letters.empty() || Letters.size() > 3) return 0;
  int col = 0;
  for (char c : Letters) {
    if (c < 'A' || c > 'Z') return 0;
    col = col * 26 + (c - 'A' + 1);
  }
  return col;
}

std::unique_ptr<TWorkbookReader> TWorkbookReader::Open(const std::string& FileName) {
  std::ifstream in(FileName, std::ios::binary);
  if (!in) return nullptr;
  char head[8] = {};
  in.read(head, 8);
  // A file shorter than eight bytes gives a shorter magic, which StartsWith then rejects by
  // length.
  const std::string magic(head, std::size_t(in.gcount()));
  if (StartsWith(magic, kCompound, 8)) return std::make_unique<TXlsReader>(FileName);
  if (!StartsWith(magic, kZip, 4)) return nullptr;
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (size < 0 || std::uint64_t(size) > kMaxPartBytes) throw EWorkbookError("Workbook too large");
  in.seekg(0);
  std::string bytes(std::size_t(size), '\0');
  in.read(bytes.data(), size);
  return std::make_unique<TXlsxReader>(std::move(bytes));
}

std::unique_ptr<TWorkbookReader> TWorkbookReader::OpenBytes(std::string Bytes) {
  if (StartsWith(Bytes, kZip, 4)) return std::make_unique<TXlsxReader>(std::move(Bytes));
  if (!StartsWith(Bytes, kCompound, 8)) return nullptr;
  TTempFile file(Bytes);
  // The reader's constructor has finished with the file when it returns, so the temporary file may
  // go at the end of this scope.
  return std::make_unique<TXlsReader>(file.Path());
}
