// Makes the string grids made while it lives take the data features of a test's maker (a
// recording subclass of TGridDataServices, say); the neutral ones come back at its end.
#pragma once

#include <utility>

#include "ui/grid/grid_services.h"

class GridDataServicesScope {
public:
  explicit GridDataServicesScope(TGridDataServicesMaker Maker) { RegisterGridDataServices(std::move(Maker)); }
  ~GridDataServicesScope() { RegisterGridDataServices(nullptr); }
  GridDataServicesScope(const GridDataServicesScope&) = delete;
  GridDataServicesScope& operator=(const GridDataServicesScope&) = delete;
};
