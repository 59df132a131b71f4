#include "ui/style/theme.h"

#include "platform/graphics/device_caps.h"

double GetControlDPIScale(TControl*, TCanvas* Canvas) {
  double scale = 0;
  if (Canvas != nullptr) scale = GetDeviceCaps(Canvas, LOGPIXELSY) / 96.0;
  if (scale == 0) scale = GetDeviceCaps(nullptr, LOGPIXELSX) / 96.0;
  return scale == 0 ? 1.0 : scale;
}
