// The pickers' item selector against Qt's item view, both in one process on the same items:
// - 10,000 items with mini-HTML captions and colour boxes: UpdateLayout and a full paint of the
//   selector (400 x 300) into a QImage, next to doItemsLayout and a render of a QListView in icon
//   mode over a QStandardItemModel with the same texts and colour decorations;
//   the first layout of a new selector (no caption measured yet) is reported apart, next to a new
//   view's first layout;
// - 1,000 type-ahead lookups of three-letter prefixes (LookupItem), next to
//   QAbstractItemModel::match with MatchStartsWith | MatchWrap.
// Rounds alternate between the two sides; the medians and their ratios are printed (goal: at most
// 1.5 times Qt's time for each).
#include <QApplication>
#include <QImage>
#include <QListView>
#include <QPainter>
#include <QStandardItemModel>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "platform/gui/forms.h"
#include "platform/kernel/application.h"
#include "ui/dropdown/item_selector.h"
#include "bench_stats.h"

namespace {

constexpr int Items = 10000, Lookups = 1000, Rounds = 5;

// A word of three to eight letters from the item's number.
std::string Word(std::mt19937& Random) {
  static const char* syllables[] = {"ka", "lo", "mi", "ne", "ru", "sa", "ti", "vo", "ber", "dan", "gol", "pex"};
  std::string w;
  const int n = 2 + static_cast<int>(Random() % 3);
  for (int i = 0; i < n; ++i) w += syllables[Random() % 12];
  w[0] = static_cast<char>(w[0] - 'a' + 'A');
  return w;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  std::mt19937 random(52);
  std::vector<std::string> words;
  std::vector<TColor> colours;
  for (int i = 0; i < Items; ++i) {
    words.push_back(Word(random));
    colours.push_back(static_cast<TColor>(random() & 0xFFFFFF));
  }
  std::vector<std::string> prefixes;
  for (int i = 0; i < Lookups; ++i) {
    std::string w = words[random() % Items];
    for (char& c : w) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    prefixes.push_back(w.substr(0, 3));
  }

  TForm form(nullptr);
  form.SetBounds(0, 0, 420, 320);
  // A selector over the items. Each caption set re-arranges at once, measuring the new caption
  // with the item font; a fresh selector is filled in another font size and given the usual one
  // afterwards, so that its next layout measures every caption anew, as a first layout does.
  auto makeSelector = [&](bool Fresh = false) {
    auto* selector = new TQvCustomItemSelector(&form);
    TFont& font = selector->ItemAppearance().Font();
    const int usual = font.Height();
    if (Fresh) font.SetHeight(usual - 1);
    selector->SetParent(&form);
    selector->SetBounds(0, 0, 400, 300);
    selector->SetColor(clWhite);
    selector->SetSelectorType(stColor);
    selector->SetColumns(4);
    selector->Items().BeginUpdate();
    for (int i = 0; i < Items; ++i) {
      TSelectorItem* item = selector->Items().Add();
      item->SetCaption("<b>" + words[i] + "</b> " + std::to_string(i));
      item->SetColor(colours[i]);
    }
    selector->Items().EndUpdate();
    font.SetHeight(usual);
    return selector;
  };
  auto* selector = makeSelector();
  form.Show();

  QStandardItemModel model;
  for (int i = 0; i < Items; ++i) {
    auto* item = new QStandardItem(QString::fromStdString(words[i] + " " + std::to_string(i)));
    const std::uint32_t c = ColorToRGB(colours[i]);
    item->setData(QColor(GetRValue(c), GetGValue(c), GetBValue(c)), Qt::DecorationRole);
    model.appendRow(item);
  }
  QListView view;
  view.setViewMode(QListView::IconMode);
  view.setModel(&model);
  view.resize(400, 300);
  view.show();
  QApplication::processEvents();

  // The first layout and paint: a new selector (captions unmeasured) next to a new view over the
  // model, made outside the timing.
  std::vector<double> oursFirst, theirsFirst;
  {
    QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
    for (int round = 0; round < Rounds; ++round) {
      TQvCustomItemSelector* fresh = makeSelector(true);
      oursFirst.push_back(Millis([&] {
        fresh->UpdateLayout();
        QPainter p(&image);
        fresh->Widget()->render(&p);
      }));
      delete fresh;
      QListView freshView;
      freshView.setViewMode(QListView::IconMode);
      freshView.setModel(&model);
      freshView.resize(400, 300);
      freshView.show();
      theirsFirst.push_back(Millis([&] {
        freshView.doItemsLayout();
        QPainter p(&image);
        freshView.render(&p);
      }));
    }
  }

  QImage ours(400, 300, QImage::Format_ARGB32_Premultiplied), theirs(400, 300, QImage::Format_ARGB32_Premultiplied);
  std::vector<double> oursPaint, theirsPaint, oursLookup, theirsLookup;
  int found = 0, matched = 0;
  for (int round = 0; round < Rounds; ++round) {
    oursPaint.push_back(Millis([&] {
      selector->UpdateLayout();
      QPainter p(&ours);
      selector->Widget()->render(&p);
    }));
    theirsPaint.push_back(Millis([&] {
      view.doItemsLayout();
      QPainter p(&theirs);
      view.render(&p);
    }));
    oursLookup.push_back(Millis([&] {
      for (const std::string& p : prefixes) found += selector->LookupItem(p) ? 1 : 0;
    }));
    QModelIndex at = model.index(0, 0);
    theirsLookup.push_back(Millis([&] {
      for (const std::string& p : prefixes) {
        const QModelIndexList hits = model.match(model.index(at.row() + 1 < Items ? at.row() + 1 : 0, 0),
                                                 Qt::DisplayRole, QString::fromStdString(p), 1,
                                                 Qt::MatchStartsWith | Qt::MatchWrap);
        if (!hits.isEmpty()) {
          at = hits.first();
          ++matched;
        }
      }
    }));
  }
  const double op = Median(oursPaint), tp = Median(theirsPaint), ol = Median(oursLookup), tl = Median(theirsLookup);
  std::printf("picker layout+paint of %d items: item selector %.2f ms, QListView %.2f ms, ratio %.2f\n", Items, op,
              tp, op / tp);
  const double of = Median(oursFirst), tf = Median(theirsFirst);
  std::printf("picker first layout+paint of %d items: item selector %.2f ms, QListView %.2f ms, ratio %.2f\n", Items,
              of, tf, of / tf);
  std::printf("picker %d type-ahead lookups: item selector %.2f ms, model match %.2f ms, ratio %.2f (found %d/%d)\n",
              Lookups, ol, tl, ol / tl, found / Rounds, matched / Rounds);
  Application->DestroyComponents();
  return 0;
}
