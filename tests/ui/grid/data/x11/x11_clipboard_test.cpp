// The grid's clipboard with another X client, xclip, on a private X server: text another program
// put on the clipboard (UTF-8, LF lines, with or without a byte-order mark) pastes into rows and
// cells; a block copied from the grid reaches the other program as UTF-8 with TAB and CR LF, and
// comes back exactly, wide cells included.
#include <QClipboard>
#include <QGuiApplication>
#include <QProcess>
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/pump.h"
#include "tests/ui/grid/data/data_grid.h"
#include "ui/core/cell_text.h"
#include "ui/grid/grid_options.h"
#include "ui/grid/interaction_settings.h"
#include "x_display.h"

namespace {

const char* const kXclip = "/usr/bin/xclip";

class X11Clipboard : public testing::Test {
protected:
  void SetUp() override {
    if (!XServerFailure().empty()) GTEST_SKIP() << "no X server could start: " << XServerFailure();
    if (access(kXclip, X_OK) != 0) GTEST_SKIP() << "xclip is not installed (scripts/deps installs it)";
    grid.g().SetOptions(grid.g().Options() | goEditing);
  }

  // Runs xclip while this thread serves the clipboard; its output, or "<failed>".
  static std::string Xclip(const QStringList& Args, const std::string& Input = std::string()) {
    QProcess p;
    p.start(kXclip, Args);
    if (!p.waitForStarted(5000)) return "<failed>";
    if (!Input.empty()) p.write(Input.data(), qint64(Input.size()));
    p.closeWriteChannel();
    if (!PumpUntil([&] { return p.state() == QProcess::NotRunning; }, 10000)) return "<failed>";
    return p.readAllStandardOutput().toStdString();
  }

  // Another program takes the clipboard with the text; true once this program saw it go.
  static bool OtherProgramSets(const std::string& Utf8) {
    // The clipboard is this program's first, so that its loss shows when xclip has it.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    if (!PumpUntil([] { return QGuiApplication::clipboard()->ownsClipboard(); })) return false;
    if (Xclip({"-selection", "clipboard", "-i"}, Utf8) == "<failed>") return false;
    return PumpUntil([] { return !QGuiApplication::clipboard()->ownsClipboard(); });
  }

  std::vector<std::string> Row(int R, int From, int To) {
    std::vector<std::string> v;
    for (int c = From; c <= To; ++c) v.push_back(grid.g().GetPlainCell(c, R));
    return v;
  }

  DataGrid grid{10, 5};
};

}  // namespace

TEST_F(X11Clipboard, TextOfAnotherProgramPastesIntoRowsAndCells) {
  struct Case {
    const char* what;
    std::string utf8;
  } cases[] = {
      {"UTF-8 with LF lines", "Name\tOrt\nM\xC3\xBCller\tK\xC3\xB6ln\n\xC3\x84rger\t5 \xE2\x82\xAC\n"},
      {"with a byte-order mark and CR LF lines",
       "\xEF\xBB\xBFName\tOrt\r\nM\xC3\xBCller\tK\xC3\xB6ln\r\n\xC3\x84rger\t5 \xE2\x82\xAC\r\n"},
      {"without a last line end", "Name\tOrt\nM\xC3\xBCller\tK\xC3\xB6ln\n\xC3\x84rger\t5 \xE2\x82\xAC"},
  };
  // A character Windows-1252 lacks stays whole, in a wide cell.
  ASSERT_TRUE(OtherProgramSets("Ohm \xCE\xA9\tx\n"));
  grid.g().SetSelection(TGridRect{1, 6, 1, 6});
  grid.data().PasteFromClipboard();
  EXPECT_EQ(DecodeWideCellText(grid.g().GetPlainCell(1, 6)), u"Ohm \u03A9");
  EXPECT_EQ(grid.g().GetPlainCell(2, 6), "x");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(OtherProgramSets(c.utf8));
    grid.g().SetSelection(TGridRect{1, 1, 1, 1});
    grid.data().PasteFromClipboard();
    EXPECT_EQ(Row(1, 1, 2), (std::vector<std::string>{"Name", "Ort"}));
    EXPECT_EQ(Row(2, 1, 2), (std::vector<std::string>{"M\xFC" "ller", "K\xF6ln"}));
    EXPECT_EQ(Row(3, 1, 2), (std::vector<std::string>{"\xC4rger", "5 \x80"}));
    EXPECT_EQ(grid.g().GetPlainCell(1, 4), "r4");
  }
}

TEST_F(X11Clipboard, ABlockCopiedFromTheGridIsUtf8ForAnotherProgramAndComesBackExactly) {
  grid.g().Navigation()->SetAllowFmtClipboard(true);
  const std::vector<std::string> top = {"M\xFC" "ller", "5\" TV", "zwei\r\nZeilen", EncodeWideCellText(u"Ohm \u03A9")};
  const std::vector<std::string> bottom = {"\xC4rger", "a\tb", "5 \x80", ""};
  for (int c = 0; c < 4; ++c) {
    grid.g().SetCells(c + 1, 1, top[std::size_t(c)]);
    grid.g().SetCells(c + 1, 2, bottom[std::size_t(c)]);
  }
  grid.g().SetSelection(TGridRect{1, 1, 4, 2});
  grid.data().CopySelectionToClipboard();
  const std::string expected =
      "M\xC3\xBCller\t5\" TV\t\"zwei\r\nZeilen\"\tOhm \xCE\xA9\r\n\xC3\x84rger\t\"a\tb\"\t5 \xE2\x82\xAC\t\r\n";
  EXPECT_EQ(Xclip({"-selection", "clipboard", "-o"}), expected);
  EXPECT_EQ(Xclip({"-selection", "clipboard", "-o", "-t", "text/plain;charset=utf-8"}), expected);
  const std::string targets = Xclip({"-selection", "clipboard", "-o", "-t", "TARGETS"});
  EXPECT_NE(targets.find("text/plain;charset=utf-8"), std::string::npos) << targets;
  EXPECT_NE(targets.find("application/x-qv-tqvstringgrid-cells"), std::string::npos) << targets;

  // Back through the other program: it holds the text alone, and the paste gives the cells.
  ASSERT_TRUE(OtherProgramSets(expected));
  grid.g().SetSelection(TGridRect{1, 5, 1, 5});
  grid.data().PasteFromClipboard();
  EXPECT_EQ(Row(5, 1, 4), top);
  EXPECT_EQ(Row(6, 1, 4), bottom);
}
