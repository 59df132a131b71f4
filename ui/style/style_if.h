// The colour style that stylers, grids, drop-down controls and the smooth label exchange: the
// desktop-look styles, the metro colour record and the three interfaces through which a styler
// reaches a component (found with dynamic_cast).
#pragma once

#include <array>

#include "platform/graphics/graphics.h"

enum DERIRerur {
  tsOffice2003Blue, tsOffice2003Silver, tsOffice2003Olive, tsOffice2003Classic, tsOffice2007Luna,
  tsOffice2007Obsidian, tsWindowsXP, tsWhidbey, tsCustom, tsOffice2007Silver, tsWindowsVista, tsWindows7,
  tsTerminal, tsOffice2010Blue, tsOffice2010Silver, tsOffice2010Black, tsWindows8, tsOffice2013White,
  tsOffice2013LightGray, tsOffice2013Gray, tsWindows10, tsOffice2016White, tsOffice2016Gray, tsOffice2016Black,
  tsOffice2019White, tsOffice2019Gray, tsOffice2019Black
};

enum TMetroStyle { msLight, msDark };

// Fifteen colours of a metro scheme (position 1 is index 0).
using TMetroColors = std::array<TColor, 15>;

TMetroColors InitMetroColors();
TMetroColors MakeMetroColors(bool Light, TColor Accent);
// Each channel of the colour (system colours resolved) reduced by the percentage.
TColor LimitColorChannels(TColor Color, int Percent);

class IComponentStyle {
public:
  virtual ~IComponentStyle() = default;
  virtual void ApplyStyle(DERIRerur Style) = 0;
};

class IComponentStyleAppColor {
public:
  virtual ~IComponentStyleAppColor() = default;
  virtual void ApplyStyleWithAppColor(DERIRerur Style, TColor AppColor) = 0;
  virtual void SetAppColor(TColor AppColor) = 0;
};

class IMetroStyle {
public:
  virtual ~IMetroStyle() = default;
  virtual void ApplyMetroColors(const TMetroColors& Colors) = 0;
};
