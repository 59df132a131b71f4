// The window system's side of drag and drop: a drag's mime data as a data object and back.
// Included only by platform sources and tests.
#pragma once

#include <memory>

#include <QMimeData>

#include "platform/gui/qt/ole_drag_drop.h"

// The formats of the mime data as ready blocks (see ole_drag_drop.h for the mapping).
std::shared_ptr<TBlockDataObject> DataObjectOfMimeData(const QMimeData* Mime);
// New mime data with the data object's formats; the caller owns it.
QMimeData* MimeDataOfDataObject(IDataObject& Data);
