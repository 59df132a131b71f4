// Rich text documents: reading and writing a 1 MB RTF document of mixed runs (fonts, sizes,
// bold, italic, underline, colours, paragraphs, tabs, accented and non-Latin characters) with the
// rich edit's reader and writer, next to QTextDocument reading and writing the same content as
// HTML (setHtml, then toHtml). Both sides run in one process on the same content, alternating,
// in rounds; the medians of megabytes per second and their ratio are printed (goal: at least
// 2 times QTextDocument).
#include <QApplication>
#include <QString>
#include <QTextDocument>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/gui/richedit/rtf.h"
#include "bench_stats.h"

namespace {

constexpr int Rounds = 7;

// Runs of varying format until the RTF is at least 1 MB.
TRichText MixedDocument() {
  const char* fonts[] = {"Arial", "Times New Roman", "Courier New", "Tahoma"};
  const TColor colors[] = {clWindowText, RGB(200, 0, 0), RGB(0, 128, 0), RGB(0, 0, 255), RGB(128, 0, 128)};
  const std::u16string words[] = {u"Anpfiff ", u"Tor f\u00fcr ", u"Halbzeit\t", u"Zuschauer 41.250 ",
                                  u"Nachspielzeit +4 ", u"\u00c4nderung ", u"Preis 5 \u20ac ", u"\u4e2d\u6587 ",
                                  u"Wechsel\n", u"Gelbe Karte ", u"Elfmeter! ", u"Ecke von links\n"};
  TRichText t;
  std::size_t bytes = 0;
  for (unsigned i = 0; bytes < (1u << 20); ++i) {
    TRichFormat f;
    f.FontName = fonts[i % 4];
    f.HalfPoints = 16 + 2 * static_cast<int>(i % 7);
    f.Style = (i % 3 == 0 ? fsBold : 0u) | (i % 5 == 0 ? fsItalic : 0u) | (i % 11 == 0 ? fsUnderline : 0u);
    f.Color = colors[i % 5];
    std::u16string text;
    for (unsigned k = 0; k < 3 + i % 4; ++k) text += words[(i * 7 + k) % 12];
    t.Append(f, text);
    bytes += text.size() + 20;
  }
  return t;
}

QString Escape(const std::u16string& s) {
  QString q = QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size())).toHtmlEscaped();
  q.replace(QChar('\n'), QStringLiteral("<br>"));
  return q;
}

// The same runs as HTML spans.
QString ToHtml(const TRichText& t) {
  QString html = QStringLiteral("<html><body><p>");
  for (const TRichRun& r : t.Runs()) {
    QString style = QStringLiteral("font-family:'%1'; font-size:%2pt;")
                        .arg(QString::fromStdString(r.Format.FontName))
                        .arg(r.Format.HalfPoints / 2.0);
    if (r.Format.Style & fsBold) style += QStringLiteral(" font-weight:700;");
    if (r.Format.Style & fsItalic) style += QStringLiteral(" font-style:italic;");
    if (r.Format.Style & fsUnderline) style += QStringLiteral(" text-decoration:underline;");
    if (r.Format.Color != clWindowText)
      style += QStringLiteral(" color:#%1%2%3;")
                   .arg(GetRValue(static_cast<std::uint32_t>(r.Format.Color)), 2, 16, QChar('0'))
                   .arg(GetGValue(static_cast<std::uint32_t>(r.Format.Color)), 2, 16, QChar('0'))
                   .arg(GetBValue(static_cast<std::uint32_t>(r.Format.Color)), 2, 16, QChar('0'));
    html += QStringLiteral("<span style=\"%1\">%2</span>").arg(style, Escape(r.Text));
  }
  html += QStringLiteral("</p></body></html>");
  return html;
}

double Seconds(const std::chrono::steady_clock::time_point& t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const TRichText doc = MixedDocument();
  const std::string rtf = WriteRtf(doc);
  const QString html = ToHtml(doc);
  TRichFormat def;
  def.FontName = "Arial";
  def.HalfPoints = 20;
  const double mb = static_cast<double>(rtf.size()) / (1 << 20);
  std::printf("RTF %.2f MB, %zu runs; HTML %.2f MB\n", mb, doc.Runs().size(),
              static_cast<double>(html.toUtf8().size()) / (1 << 20));

  std::vector<double> ours, theirs;
  std::size_t sink = 0;
  for (int round = 0; round < Rounds; ++round) {
    auto t0 = std::chrono::steady_clock::now();
    const TRichText read = ReadRtf(rtf, def);
    const std::string written = WriteRtf(read);
    ours.push_back(mb / Seconds(t0));
    sink += written.size() + read.Runs().size();

    t0 = std::chrono::steady_clock::now();
    QTextDocument q;
    q.setHtml(html);
    const QString out = q.toHtml();
    theirs.push_back(mb / Seconds(t0));
    sink += static_cast<std::size_t>(out.size());
  }
  const double a = Median(ours), b = Median(theirs);
  std::printf("rtf read+write: %.1f MB/s   QTextDocument setHtml+toHtml: %.1f MB/s   ratio %.1fx (goal >= 2x)\n", a,
              b, a / b);
  return sink == 0 ? 1 : 0;
}
