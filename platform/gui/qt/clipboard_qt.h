// The window system's side of clipboard and drag texts. Included only by platform sources.
#pragma once

#include <QMimeData>
#include <QString>

// The text without a byte-order mark (U+FEFF) at its start.
QString WithoutByteOrderMark(QString Text);
// Gives mime data the text as text/plain and as text/plain;charset=utf-8, the UTF-8 that other
// programs read.
void SetMimeText(QMimeData& Mime, const QString& Text);
