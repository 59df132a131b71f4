/*
 * Hands a target to the installed handler or, without one, to xdg-open as a fully encoded URL. The
 * launch is detached, so success means that the opener started, not that the document was shown.
 */
#include "platform/os/shell.h"

#include <QProcess>
#include <QStringList>
#include <QUrl>

#include "platform/kernel/qtext.h"
#include "platform/base/textconv.h"

namespace {
TShellOpenHandler gHandler;
}

TShellOpenHandler SetShellOpenHandler(TShellOpenHandler Handler) {
  TShellOpenHandler previous = std::move(gHandler);
  gHandler = std::move(Handler);
  return previous;
}

bool ShellOpen(const std::string& Target) {
  if (gHandler) return gHandler(Target);
  const QString target = ToQString(Target);
  const QUrl url = target.contains("://") ? QUrl(target, QUrl::StrictMode) : QUrl::fromLocalFile(target);
  if (!url.isValid()) return false;
  // The desktop's own opener picks the program for the file type or URL scheme.
  return QProcess::startDetached(QStringLiteral("xdg-open"), QStringList{url.toString(QUrl::FullyEncoded)});
}

std::string UrlEncode(const std::string& Text) {
  static const char hex[] = "0123456789ABCDEF";
  const std::string utf8 = Cp1252ToUtf8(Text);
  std::string out;
  for (unsigned char c : utf8) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      // High digit first: é is C3 A9 in UTF-8 and comes out as %C3%A9.
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}
