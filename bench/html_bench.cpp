// Cell markup: DrawHTMLMarkup laying out and painting typical grid cells (bold, italic, a font
// colour, an anchor, a line break; 40 to 120 characters in a 120 x 22 cell) into an image, next
// to QTextDocument (setHtml, then drawContents) on the same markup. Both sides run in one
// process on the same texts, alternating, in rounds; the medians of cells per second and their
// ratio are printed (goal: at least 3 times QTextDocument's cells per second). A grid repaints
// the same cells again and again; a second measurement gives every cell of every pass a text not
// seen before (a running number appended), so that nothing measured or laid out earlier helps.
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTextDocument>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/graphics/bitmap.h"
#include "tests/support/html_call.h"
#include "bench_stats.h"

namespace {

constexpr int W = 120, H = 22, Rounds = 9, Passes = 20;

const std::vector<std::string> kCells = {
    "<b>Team</b> <i>Blau</i> <font color=\"#FF0000\">3:1</font><br>Halbzeit",
    "Tor: <a href=\"p17\">M&uuml;ller</a> <b>17'</b>",
    "<font color=\"#0000FF\">Wechsel</font> <i>Nr. 9</i> f&uuml;r <b>Nr. 11</b><br><a href=\"info\">Details</a>",
    "<b>Nachspielzeit</b> <font color=\"#008000\">+4</font> Minuten <i>laut Schiedsrichter</i>",
    "<i>Zuschauer</i> <b>41.250</b><br><font color=\"#800080\">ausverkauft</font> <a href=\"stat\">Statistik</a>",
    "<b>Gelb</b> f&uuml;r <a href=\"p4\">Schmidt</a> (<i>Foulspiel</i>) in der <font color=\"#FF8000\">63.</font> "
    "Minute<br>zweite Verwarnung",
};

template <class F>
double CellsPerSecond(F paintAll) {
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < Passes; ++i) paintAll(kCells);
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  return Passes * static_cast<double>(kCells.size()) / s;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  TBitmap cell(W, H);
  TCanvas& canvas = cell.Canvas();
  canvas.Font().SetName("DejaVu Sans");
  canvas.Font().SetHeight(-11);
  QImage image(W, H, QImage::Format_RGB32);
  QFont font("DejaVu Sans");
  font.setPixelSize(11);

  auto ours = [&](const std::vector<std::string>& cells) {
    for (const std::string& text : cells) {
      canvas.Brush().SetColor(clWhite);
      canvas.FillRect(Rect(0, 0, W, H));
      HtmlCall call;
      call.Run(canvas, text, Rect(0, 0, W, H));
    }
    canvas.Release();
  };
  auto theirs = [&](const std::vector<std::string>& cells) {
    for (const std::string& text : cells) {
      image.fill(Qt::white);
      QTextDocument doc;
      doc.setDefaultFont(font);
      doc.setDocumentMargin(0);
      doc.setHtml(QString::fromLatin1(text.c_str()));
      doc.setTextWidth(W);
      QPainter p(&image);
      doc.drawContents(&p, QRectF(0, 0, W, H));
    }
  };
  ours(kCells);
  theirs(kCells);
  // Fresh texts: each cell with a number no other cell of the run has.
  int serial = 0;
  auto fresh = [&] {
    std::vector<std::string> cells;
    for (const std::string& text : kCells) cells.push_back(text + " <i>" + std::to_string(++serial) + "</i>");
    return cells;
  };
  auto freshPerSecond = [&](auto& paint) {
    std::vector<std::vector<std::string>> passes;
    for (int i = 0; i < Passes; ++i) passes.push_back(fresh());
    const auto t0 = std::chrono::steady_clock::now();
    for (const auto& cells : passes) paint(cells);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return Passes * static_cast<double>(kCells.size()) / s;
  };
  std::vector<double> a, b, fa, fb;
  for (int r = 0; r < Rounds; ++r) {
    a.push_back(CellsPerSecond(ours));
    b.push_back(CellsPerSecond(theirs));
    fa.push_back(freshPerSecond(ours));
    fb.push_back(freshPerSecond(theirs));
  }
  const double ma = Median(a), mb = Median(b), fma = Median(fa), fmb = Median(fb);
  std::printf("html cells: DrawHTMLMarkup %.0f cells/s, QTextDocument %.0f cells/s (medians of %d rounds), ratio %.2f "
              "(goal >= 3)\n",
              ma, mb, Rounds, ma / mb);
  std::printf("html cells, fresh texts: DrawHTMLMarkup %.0f cells/s, QTextDocument %.0f cells/s, ratio %.2f\n", fma,
              fmb, fma / fmb);
  return 0;
}
