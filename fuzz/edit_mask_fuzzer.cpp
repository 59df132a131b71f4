// Random masks and key strokes on the edit-mask engine: after every step the text is a valid
// edit text of its mask (literals in place, every other position empty or holding a character
// it accepts), the selection lies inside it, and a value read back and assigned again gives the
// same edit text.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/gui/maskedit/edit_mask.h"

namespace {

void Check(const TEditMask& m, const TMaskEditBuffer& b) {
  const std::string& t = b.Text();
  if (static_cast<int>(t.size()) != m.Length()) std::abort();
  for (int i = 0; i < m.Length(); ++i) {
    const char c = t[static_cast<std::size_t>(i)];
    if (m.IsLiteral(i)) {
      if (c != m.Position(i).Literal) std::abort();
      continue;
    }
    char stored = 0;
    if (c != m.Blank() && (!m.Accept(i, c, stored) || stored != c)) std::abort();
  }
  if (b.SelStart() < 0 || b.SelLength() < 0 || b.SelStart() + b.SelLength() > m.Length()) std::abort();
  if (m.LayText(t) != t) std::abort();
  if (m.FormatText(m.StripText(t)) != t) std::abort();
  const int missing = m.FirstMissing(t);
  if (missing >= m.Length() || (missing >= 0 && !m.Position(missing).Required)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t maskLen = std::min<std::size_t>(data[0] % 48, size - 1);
  const std::string mask(reinterpret_cast<const char*>(data + 1), maskLen);
  const TEditMask m(mask);
  TMaskEditBuffer b{m};
  Check(m, b);
  std::size_t i = 1 + maskLen;
  while (i < size) {
    const std::uint8_t op = data[i++];
    const std::uint8_t arg = i < size ? data[i] : 0;
    switch (op % 12) {
      case 0: b.MoveLeft(); break;
      case 1: b.MoveRight(); break;
      case 2: b.MoveHome(); break;
      case 3: b.MoveEnd(); break;
      case 4: b.Backspace(); break;
      case 5: b.Delete(); break;
      case 6: b.ClearSelection(); break;
      case 7: {
        const std::uint8_t len = i + 1 < size ? data[i + 1] : 0;
        b.SetSel(arg % 64 - 4, len % 64 - 4);
        i += 2;
        break;
      }
      case 8: {
        const std::size_t n = std::min<std::size_t>(arg % 32, size - std::min(size, i + 1));
        b.Paste(std::string(reinterpret_cast<const char*>(data + i + 1), n));
        i += 1 + n;
        break;
      }
      case 9: {
        const std::size_t n = std::min<std::size_t>(arg % 64, size - std::min(size, i + 1));
        const std::string value(reinterpret_cast<const char*>(data + i + 1), n);
        b.SetText(m.FormatText(value));
        m.StripText(value);
        b.SetText(value);
        i += 1 + n;
        break;
      }
      default:
        b.TypeChar(static_cast<char>(arg));
        ++i;
        break;
    }
    Check(m, b);
  }
  return 0;
}
