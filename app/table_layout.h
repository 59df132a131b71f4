// Column geometry of the display's text table: weights turned into percentages of the table
// width, column boxes with their gaps, the matching letters and the passes that give matched
// columns their measured widths. Every row of a column shares its left and width, so the passes
// work on one box per column.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/graphics.h"

struct TColumnBox {
  int Left = 0;
  int Width = 0;
  friend bool operator==(const TColumnBox&, const TColumnBox&) = default;
};

// Replaces Weights[0..ColCount-1] by their share of 100 (a sum of 0 or less counts as 1).
void WeightsToPercentages(double* Weights, int ColCount);

// The columns of a table Width pixels wide: column c's gap is its row-1 cell's height × 0.15
// (rounded) + 4; its width the percentage of Width (rounded) less the gap; the first column
// starts at 2, each further one the gap after the previous column's right edge.
std::vector<TColumnBox> ColumnBoxes(int Width, const double* Percentages, const std::vector<int>& Row1Heights);

// The matching letters for ColCount columns: upper-cased, padded with "%", and within the first
// ColCount positions only "F", "%" and the first "V" kept (any other letter becomes "%").
std::string NormalizeMatching(const std::string& Matching, int ColCount);

// Gives the "F" columns exactly their measured widths and lets the "V" column take up the
// difference (the columns between them shift); then shrinks every "%" column that is wider than
// its measured width, the "V" column growing by the same amount. A "%" column after the "V" column
// (or in a table without one) keeps its right edge. Matching must be normalised; Measured holds
// one width per column.
void MatchColumnWidths(std::vector<TColumnBox>& Columns, const std::string& Matching, const std::vector<int>& Measured);

// A measured width as the table preview writes it into a column caption; 2 when it is not a
// number.
int MeasuredWidthFromCaption(const std::string& Caption);

// The alignment an alignment letter asks for (any case): "C", "M" or "Z" centred, "L" left, "R"
// right; none for any other letter (the column keeps its alignment).
std::optional<TAlignment> AlignmentFromLetter(char Letter);
