/*
 * Works out where the columns of the text table stand, in pixels. Weights become percentages,
 * ColumnBoxes turns these into boxes, and MatchColumnWidths then adjusts the boxes in place to
 * measured widths, guided by the letters from NormalizeMatching. Columns are counted from 0 in the
 * arrays but from 1 inside the matching passes.
 */
#include "app/table_layout.h"

#include <cctype>
#include <cstdlib>

#include "app/rounding.h"
#include "platform/base/sysutils.h"

void WeightsToPercentages(double* Weights, int ColCount) {
  double sum = 0;
  for (int c = 0; c < ColCount; ++c) sum += Weights[c];
  // Keeps the division below defined: weights that are all 0 give percentages of 0.
  if (sum <= 0) sum = 1;
  for (int c = 0; c < ColCount; ++c) Weights[c] = Weights[c] * 100 / sum;
}

std::vector<TColumnBox> ColumnBoxes(int Width, const double* Percentages, const std::vector<int>& Row1Heights) {
  std::vector<TColumnBox> columns(Row1Heights.size());
  for (std::size_t c = 0; c < columns.size(); ++c) {
    // A height of 30 gives 4.5, rounded to the even 4, so the gap is 8. At 25 percent of a width
    // of 400 the first column is then 92 wide, and a second one with the same gap starts at 8 + 2
    // + 92 = 102.
    const int gap = RoundHalfEvenDiv(static_cast<std::int64_t>(Row1Heights[c]) * 15, 100) + 4;
    columns[c].Width = RoundHalfEven(Width * Percentages[c] / 100) - gap;
    columns[c].Left = c == 0 ? 2 : gap + columns[c - 1].Left + columns[c - 1].Width;
  }
  return columns;
}

std::string NormalizeMatching(const std::string& Matching, int ColCount) {
  std::string result = UpperCase(Matching);
  if (static_cast<int>(result.size()) < ColCount) result.append(static_cast<std::size_t>(ColCount) - result.size(), '%');
  bool haveV = false;
  for (int i = 0; i < ColCount; ++i) {
    char& ch = result[static_cast<std::size_t>(i)];
    if (ch == 'F' || ch == '%') continue;
    // A later "V" falls through to "%": "VFV" becomes "VF%".
    if (ch == 'V' && !haveV) {
      haveV = true;
      continue;
    }
    ch = '%';
  }
  return result;
}

void MatchColumnWidths(std::vector<TColumnBox>& Columns, const std::string& Matching, const std::vector<int>& Measured) {
  const int count = static_cast<int>(Columns.size());
  // 1-based column numbers, as the letters count them; v = 0 without a "V".
  int v = 0;
  for (int i = 1; i <= count && i <= static_cast<int>(Matching.size()); ++i)
    if (Matching[static_cast<std::size_t>(i - 1)] == 'V') {
      v = i;
      break;
    }
  auto box = [&](int j) -> TColumnBox& { return Columns[static_cast<std::size_t>(j - 1)]; };
  auto letter = [&](int i) { return i <= static_cast<int>(Matching.size()) ? Matching[static_cast<std::size_t>(i - 1)] : '%'; };

  // Column I takes delta more (or less) room; the "V" column gives it up and the columns between
  // the two move, so that nothing overlaps and the table keeps its outer edges.
  auto moveRoom = [&](int I, int delta) {
    // With "F%V" and delta 10, column 1 grows by 10, columns 2 and 3 move right by 10 and column 3
    // loses 10, so its right edge stays. For a column right of the "V" the moves are mirrored.
    for (int j = 1; j <= count; ++j) {
      if (j == I) box(j).Width += delta;
      if (j == v) box(j).Width -= delta;
      if (I < v && I < j && j <= v) box(j).Left += delta;
      if (I > v && v < j && j <= I) box(j).Left -= delta;
    }
  };

  if (v != 0)
    for (int I = 1; I <= count; ++I)
      if (letter(I) == 'F') moveRoom(I, Measured[static_cast<std::size_t>(I - 1)] - box(I).Width);

  for (int I = 1; I <= count; ++I) {
    if (letter(I) != '%') continue;
    const int delta = Measured[static_cast<std::size_t>(I - 1)] - box(I).Width;
    // A "%" column is only ever narrowed; one that is already at or below its measured width stays
    // as it is.
    if (delta >= 0) continue;
    if (v == 0) {
      // No column takes the room: the column shrinks towards its right edge.
      box(I).Width += delta;
      // Delta is negative here: a column 50 wide and measured at 30 has delta -20, so its left
      // edge moves 20 to the right.
      box(I).Left -= delta;
    } else {
      moveRoom(I, delta);
    }
  }
}

int MeasuredWidthFromCaption(const std::string& Caption) {
  std::size_t i = 0;
  while (i < Caption.size() && (Caption[i] == ' ' || Caption[i] == '\t')) ++i;
  std::size_t start = i;
  if (i < Caption.size() && (Caption[i] == '+' || Caption[i] == '-')) ++i;
  const std::size_t digits = i;
  while (i < Caption.size() && std::isdigit(static_cast<unsigned char>(Caption[i]))) ++i;
  // At most nine digits are taken, which always fit an int; a lone sign or anything after the
  // digits, even a blank, also gives 2.
  if (i == digits || i != Caption.size() || i - digits > 9) return 2;
  return std::atoi(Caption.c_str() + start);
}

std::optional<TAlignment> AlignmentFromLetter(char Letter) {
  switch (UpCase(Letter)) {
    case 'C':
    case 'M':
    case 'Z': return taCenter;
    case 'L': return taLeftJustify;
    case 'R': return taRightJustify;
    default: return std::nullopt;
  }
}
