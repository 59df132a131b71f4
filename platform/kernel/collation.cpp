/*
 * Orders texts by locale with two QCollator objects, one that heeds case and one that ignores it,
 * kept in one function-local static with the locale they were built from. Both text forms become
 * QString first. One mutex is held across each comparison and each locale change, so a comparison
 * cannot meet a half-rebuilt pair.
 */
#include "platform/kernel/collation.h"

#include <QCollator>
#include <QLocale>

#include <mutex>

#include "platform/kernel/qtext.h"

namespace {

struct Collators {
  std::mutex lock;
  QLocale locale = QLocale::system();
  QCollator withCase{QLocale::system()};
  QCollator noCase{QLocale::system()};
  Collators() { Apply(); }
  void Apply() {
    withCase = QCollator(locale);
    withCase.setCaseSensitivity(Qt::CaseSensitive);
    noCase = QCollator(locale);
    noCase.setCaseSensitivity(Qt::CaseInsensitive);
  }
};

Collators& Shared() {
  static Collators c;
  return c;
}

// QCollator::compare promises only the sign of its result, so a 7 is cut to 1 and a -3 to -1.
int Sign(int Value) { return Value < 0 ? -1 : Value > 0 ? 1 : 0; }

int Compare(const QString& A, const QString& B, bool IgnoreCase) {
  Collators& c = Shared();
  std::lock_guard<std::mutex> hold(c.lock);
  return Sign((IgnoreCase ? c.noCase : c.withCase).compare(A, B));
}

}  // namespace

int CompareLocaleText(std::string_view A, std::string_view B, bool IgnoreCase) {
  return Compare(ToQString(A), ToQString(B), IgnoreCase);
}

int CompareLocaleText(std::u16string_view A, std::u16string_view B, bool IgnoreCase) {
  return Compare(ToQString(A), ToQString(B), IgnoreCase);
}

void SetCollationLocale(const std::string& Name) {
  Collators& c = Shared();
  std::lock_guard<std::mutex> hold(c.lock);
  c.locale = Name.empty() ? QLocale::system() : QLocale(QString::fromStdString(Name));
  c.Apply();
}

std::string CollationLocale() {
  Collators& c = Shared();
  std::lock_guard<std::mutex> hold(c.lock);
  return c.locale.name().toStdString();
}
