// Integer lists with their change notices, sort-column lists and the cell control list.
#include "ui/core/control_list.h"
#include "ui/core/int_list.h"
#include "ui/core/system_checks.h"

#include "platform/base/errors.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
// Records the column and row of each notice in order of arrival, so a test can check how many
// changes a list reported and with what values.
struct Notices {
  std::vector<std::pair<int, int>> seen;
  void Watch(TIntList& list) {
    // The handler keeps a pointer to this object, so a Notices must stay where it is after Watch
    // and must live as long as the list can still report.
    list.OnChange = [this](TIntList*, int col, int row) { seen.emplace_back(col, row); };
  }
};
}  // namespace

TEST(IntList, NoticesCarryColAndRowAndFollowTheTable) {
  TIntList list(2, 5);
  Notices n;
  n.Watch(list);
  list.Add(1);
  list.Insert(0, 0);   // no notice
  list.SetItem(1, 7);
  list.DeleteValue(99);  // absent: no notice
  list.DeleteValue(7);
  list.DeleteAt(0);
  list.Clear();
  // The five are Add, SetItem, DeleteValue(7), DeleteAt and Clear. By the time of Clear the list
  // is already empty, [0,1] having become [0,7], [0] and then [], so clearing an empty list still
  // reports.
  ASSERT_EQ(n.seen.size(), 5u);
  EXPECT_EQ(n.seen[0], std::make_pair(2, 5));
  EXPECT_EQ(list.Count(), 0);
}

TEST(IntList, CommaTextRoundTripAndBadElement) {
  TIntList list(0, 0);
  Notices n;
  n.Watch(list);
  list.SetCommaText("3, 5,7");
  EXPECT_EQ(list.GetCommaText(), "3,5,7");
  EXPECT_EQ(n.seen.size(), 4u);  // the clear and three appends
  // Quotes around an element are dropped, and the smallest 32-bit value survives the round trip.
  list.SetCommaText("-1,\"2\",-2147483648");
  EXPECT_EQ(list.GetCommaText(), "-1,2,-2147483648");
  EXPECT_THROW(list.SetCommaText("4,x,6"), EConvertError);
  // The list is cleared and then filled element by element, so the failure at "x" leaves the 4
  // already appended. The former contents are gone and 6 is not reached.
  EXPECT_EQ(list.GetCommaText(), "4");
  list.SetCommaText("");
  EXPECT_EQ(list.GetCommaText(), "");
}

TEST(IntList, SortedSearchAndInsertion) {
  TIntList list(-1, -1);
  Notices n;
  n.Watch(list);
  EXPECT_EQ(list.IndexOfSorted(3), -1);
  list.AddSorted(3);  // empty list: through Add, notified
  EXPECT_EQ(n.seen.size(), 1u);
  // Insertion into a non-empty list is silent, which is why the notice count stays at 1. The
  // second 3 is kept beside the first rather than dropped as a duplicate.
  for (int v : {1, 5, 4, 3, 0, 9}) list.AddSorted(v);
  EXPECT_EQ(n.seen.size(), 1u);
  EXPECT_EQ(list.GetCommaText(), "0,1,3,3,4,5,9");
  // The first, a middle and the last element, so both ends of the search range are covered.
  for (int v : {0, 4, 9}) EXPECT_EQ(list.GetItem(list.IndexOfSorted(v)), v);
  // 2 falls in a gap between 1 and 3, while 10 lies beyond the last element.
  EXPECT_EQ(list.IndexOfSorted(2), -1);
  EXPECT_EQ(list.IndexOfSorted(10), -1);
  EXPECT_TRUE(list.HasValue(5));
  EXPECT_FALSE(list.HasValue(6));
}

TEST(IntList, TagsRunOnAcrossLists) {
  TIntList a(0, 0), b(0, 0);
  // Holds because b is constructed directly after a; another list created between them would take
  // the next tag.
  EXPECT_EQ(b.Tag(), a.Tag() + 1);
}

TEST(SortIndexList, DescendingFlagInBit31) {
  TSortIndexList list(0, 0);
  Notices n;
  n.Watch(list);
  list.AddIndex(2, false);
  list.AddIndex(4, true);
  // Column 2 descending is stored as 2 with bit 31 set. The stored int is negative, hence the cast
  // before comparing.
  EXPECT_EQ(static_cast<unsigned>(list.GetItem(0)), 0x80000002u);
  EXPECT_EQ(list.GetIndex(0), 2);
  EXPECT_FALSE(list.IsAscending(0));
  EXPECT_EQ(list.FindIndex(4), 1);
  EXPECT_EQ(list.FindIndex(3), -1);
  // Starts the count afresh, so that the one notice below is the toggle's own.
  n.seen.clear();
  // The argument is a column, not a position: column 2 is found at position 0 and loses its
  // descending bit, leaving plain 2. A column that is not in the list, such as 9 below, changes
  // and reports nothing.
  list.ToggleIndex(2);
  EXPECT_EQ(list.GetItem(0), 2);
  EXPECT_EQ(n.seen.size(), 1u);
  list.ToggleIndex(9);
  EXPECT_EQ(n.seen.size(), 1u);
}

TEST(ControlList, OwnsItemsNotControls) {
  auto* control = reinterpret_cast<TControl*>(0x1234);  // never touched
  TQvControlList list;
  list.AddControl(1, 2, control);
  list.AddControl(3, 4, nullptr);
  EXPECT_EQ(list.GetItem(0)->Column, 1);
  EXPECT_EQ(list.GetItem(0)->RowIndex, 2);
  EXPECT_EQ(list.GetItem(0)->Control, control);
  list.DeleteItem(0);
  // Deleting the first item moves the second one down to position 0.
  EXPECT_EQ(list.GetItem(0)->Column, 3);
  list.ClearControls();
  EXPECT_EQ(list.Count(), 0);
  list.AddControl(5, 6, nullptr);  // freed by the destructor (checked by the sanitizer builds)
}

TEST(SystemChecks, AnswerAsACurrentSystem) {
  EXPECT_TRUE(IsWindowsXPOrLater());
  EXPECT_TRUE(AreVisualStylesActive());
  // The high 16 bits hold the major version, so the shift leaves 6. A file that cannot be found
  // gives -1 instead of a version.
  EXPECT_EQ(GetFileVersionMS("C:\\Windows\\System32\\comctl32.dll") >> 16, 6);
  EXPECT_EQ(GetFileVersionMS("nosuch.dll"), -1);
}
