// Text at the Qt edge of the visual layer: the program's Windows-1252 strings and UTF-16 strings to
// and from QString (see textconv.h for the rules). Only code that uses Qt anyway includes this.
#pragma once

#include <QString>

#include <string>
#include <string_view>

QString ToQString(std::string_view Cp1252Text);
QString ToQString(std::u16string_view Text);
std::string FromQString(const QString& Text);
std::u16string FromQStringWide(const QString& Text);
