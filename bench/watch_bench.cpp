// The analogue watch and the date-time picker.
// 1. Full paints of the 180 x 180 watch (radial gradient face, all marks, twelve numbers, AM/PM
//    box, hands and centre point) into a bitmap, next to the same face drawn straight with
//    QPainter (QRadialGradient, drawEllipse, drawLine, drawText, rotated hands) into a QImage.
// 2. Dates typed digit by digit (day, month, year) into the date-time picker with auto-tab,
//    next to a QDateTimeEdit (dd.MM.yyyy) given the same key presses.
// Both sides of each pair run in one process on the same input, alternating in rounds; the
// medians per paint and per date and their ratios are printed (goals: at most 2x and 1.5x).
#include <QApplication>
#include <QDateTimeEdit>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QRadialGradient>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "bench_stats.h"
#include "platform/base/date_values.h"
#include "platform/graphics/bitmap.h"
#include "platform/gui/forms.h"
#include "platform/kernel/application.h"
#include "ui/dropdown/datetime_picker.h"
#include "ui/dropdown/watch.h"

namespace {

constexpr int Rounds = 9, PaintsPerRound = 1000 / 5 + 1, DatesPerRound = 10000 / Rounds + 1;

void PaintQt(QImage& Image, int Step) {
  QPainter p(&Image);
  p.setRenderHint(QPainter::Antialiasing);
  p.fillRect(Image.rect(), Qt::white);
  const QPointF c(90, 90);
  const double R = 80;
  QRadialGradient g(c, R);
  g.setColorAt(0, QColor(0xD1, 0xD1, 0xD1));
  g.setColorAt(1, QColor(0x6C, 0x6C, 0x6C));
  p.setBrush(g);
  p.setPen(QPen(Qt::black, 4));
  p.drawEllipse(c, R, R);
  for (int t = 0; t < 360; t += 6) {
    const double a = t * M_PI / 180, ri = t % 30 == 0 ? R * 0.9 : R * 0.95;
    p.setPen(QPen(t % 30 == 0 ? Qt::black : Qt::gray, 1));
    p.drawLine(QPointF(c.x() + ri * std::cos(a), c.y() + ri * std::sin(a)),
               QPointF(c.x() + (R - 2) * std::cos(a), c.y() + (R - 2) * std::sin(a)));
  }
  p.setFont(QFont("DejaVu Sans", 8));
  for (int n = 1; n <= 12; ++n) {
    const double a = n * 30 * M_PI / 180, d = R * 0.72;
    p.drawText(QRectF(c.x() + d * std::sin(a) - 10, c.y() - d * std::cos(a) - 8, 20, 16), Qt::AlignCenter,
               QString::number(n));
  }
  p.setBrush(Qt::white);
  p.setPen(Qt::black);
  p.drawRect(QRectF(c.x() - 14, c.y() + 20, 28, 14));
  p.drawText(QRectF(c.x() - 14, c.y() + 20, 28, 14), Qt::AlignCenter, "AM");
  const int minutes = Step % 720;
  for (int hand = 0; hand < 2; ++hand) {
    p.save();
    p.translate(c);
    p.rotate(hand == 0 ? minutes / 2.0 : (minutes % 60) * 6.0);
    p.setPen(QPen(Qt::black, hand == 0 ? 4 : 3));
    p.drawLine(QPointF(0, 0.1 * R), QPointF(0, -(hand == 0 ? 0.5 : 0.7) * R));
    p.restore();
  }
  p.setBrush(Qt::black);
  p.drawEllipse(c, 2, 2);
}

void TypeInto(QWidget* W, char C) {
  QKeyEvent press(QEvent::KeyPress, Qt::Key_0 + (C - '0'), Qt::NoModifier, QString(QChar(C)));
  QApplication::sendEvent(W, &press);
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_0 + (C - '0'), Qt::NoModifier, QString(QChar(C)));
  QApplication::sendEvent(W, &release);
}

std::string DateDigits(int I) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d%02d%04d", 1 + I % 28, 1 + I % 12, 1990 + I % 40);
  return buf;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);

  // --- watch paints
  TQvWatch watch(nullptr);
  watch.SetAnimation(false);
  watch.Appearance().SetBackgroundColor(0xD1D1D1);
  watch.Appearance().SetBackgroundColorTo(0x6C6C6C);
  watch.Appearance().SetBackgroundGradient(wgRadial);
  TBitmap bitmap(180, 180);
  QImage image(180, 180, QImage::Format_ARGB32_Premultiplied);
  std::vector<double> ours, qt;
  int step = 0;
  for (int r = 0; r < 5; ++r) {
    ours.push_back(Millis([&] {
      for (int i = 0; i < PaintsPerRound; ++i) {
        watch.SetTime(EncodeTime((step / 60) % 24, step % 60, 0, 0));
        ++step;
        watch.PaintTo(bitmap.Canvas());
      }
    }) / PaintsPerRound);
    qt.push_back(Millis([&] {
      for (int i = 0; i < PaintsPerRound; ++i) PaintQt(image, step++);
    }) / PaintsPerRound);
  }
  const double watchOurs = Median(ours), watchQt = Median(qt);
  std::printf("watch paint: %.3f ms (QPainter %.3f ms), ratio %.2f\n", watchOurs, watchQt, watchOurs / watchQt);

  // --- typed dates
  TForm form(nullptr);
  form.SetBounds(0, 0, 400, 100);
  auto* picker = new TQvDateTimePicker(&form);
  picker->SetParent(&form);
  picker->SetKind(dkDate);
  picker->SetFormat("dd.MM.yyyy");
  picker->SetBounds(10, 10, 200, 24);
  picker->SetAutoTab(true);
  form.Show();
  QDateTimeEdit edit;
  edit.setDisplayFormat("dd.MM.yyyy");
  edit.show();
  std::vector<double> typedOurs, typedQt;
  int date = 0;
  for (int r = 0; r < Rounds; ++r) {
    typedOurs.push_back(Millis([&] {
      for (int i = 0; i < DatesPerRound; ++i) {
        picker->SetDateTime(EncodeDate(2000, 6, 15));
        picker->SetFocus();
        picker->SelectFirstField();
        for (char c : DateDigits(date + i)) {
          TypeInto(picker->Widget(), c);
          Application->ProcessMessages();
        }
      }
    }) / DatesPerRound);
    typedQt.push_back(Millis([&] {
      for (int i = 0; i < DatesPerRound; ++i) {
        edit.setDate(QDate(2000, 6, 15));
        edit.setFocus();
        // The first field selected, as the picker's SelectFirstField does: without a selected
        // section the edit refuses most of the digits and the run measures next to nothing.
        edit.setCurrentSectionIndex(0);
        edit.setSelectedSection(edit.currentSection());
        for (char c : DateDigits(date + i)) {
          TypeInto(&edit, c);
          QApplication::processEvents();
        }
      }
    }) / DatesPerRound);
    date += DatesPerRound;
  }
  const double dateOurs = Median(typedOurs), dateQt = Median(typedQt);
  std::printf("typed date: %.4f ms (QDateTimeEdit %.4f ms), ratio %.2f\n", dateOurs, dateQt, dateOurs / dateQt);
  int y = 0, m = 0, d = 0;
  DecodeDate(picker->GetDateTime(), y, m, d);
  std::printf("last date typed: %02d.%02d.%04d, QDateTimeEdit %s (expected %s)\n", d, m, y,
              qPrintable(edit.date().toString("dd.MM.yyyy")), DateDigits(date - 1).c_str());
  return 0;
}
