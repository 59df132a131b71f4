// The matcher of the grid's filter and search conditions: a condition typed by the user
// (">=10&<20", "A*|B*", "!*test*", a date range, "(A|B)&C") against one cell text. Terms are
// joined by "&" (and) or "|", ";", "^" (or) strictly from left to right; a term compares with
// ">", ">=", "<", "<=" (as numbers, dates or texts), negates with "!" and matches wildcards "*"
// and "?". Numbers and dates follow the regional settings. Wildcards match in time proportional
// to the value's length times the pattern's length, so no typed pattern can stall the grid.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

bool MatchFilterExpression(std::string_view Condition, std::string_view Value, bool CaseSensitive);

// A condition read once for matching many values (a column being filtered): the same answers as
// MatchFilterExpression, with its terms split, upper-cased and their operands read as numbers and
// dates (under the regional settings of the moment it was built) ahead of time. Copies share the
// compiled form; Matches may run on several threads at once.
class CompiledFilter {
 public:
  CompiledFilter(std::string_view Condition, bool CaseSensitive);
  bool Matches(std::string_view Value) const;

 private:
  struct Program;
  std::shared_ptr<const Program> program_;
};
// One term: a term of two double quotes matches only the empty value; unless CaseSensitive both
// are upper-cased first.
bool MatchFilterTerm(std::string_view Term, std::string_view Value, bool CaseSensitive);
// Comparisons, negation and wildcards on an already cased pattern and value.
bool MatchFilterCondition(std::string_view Pattern, std::string_view Value);
// The first "&", "|", ";" or "^" outside double quotes and parentheses (its 0-based position in
// Position), 0 when there is none.
char FindFilterOperator(std::string_view Expression, std::size_t& Position);
// 1-based position of the ")" that closes the first "(", 0 when there is none.
std::size_t MatchingParenPos(std::string_view Text);
std::string RemoveBlanksOutsideQuotes(std::string_view Text);
// 0-based position of the first C with an even number of double quotes before it, npos if none.
std::size_t FindCharOutsideQuotes(std::string_view Text, char C);
// The locale's decimal separator becomes ".", thousand separators go.
std::string LocalToDotDecimal(std::string_view Text);
// A date in the order and with the separators of the short date format, optionally followed by a
// blank and a time h:m or h:m:s.
bool ParseDateTimeLocal(std::string_view Text, double& DateTime);
