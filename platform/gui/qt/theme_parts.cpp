/*
 * Draws and measures control parts with Qt's application style behind functions shaped like
 * uxtheme's. A theme handle is only a small class number, so opening one allocates nothing and
 * closing one only checks its range. Drawing and measuring check the handle first, then the part,
 * and then ask the style for that class. The same functions can be fetched by name through
 * GetThemeProcAddress, and the caller must cast the address back to the exact signature.
 */
#include "platform/gui/qt/theme_parts.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

#include <cstring>
#include <string>

#include "platform/graphics/canvas.h"

namespace {

// Zero is kept for "no such class". Valid tests the range from Button to Progress, so the numbers
// must stay without gaps and a class added after Progress needs that test changed.
enum ThemeClass : HTHEME { NoClass = 0, Button = 1, ComboBox, Spin, Header, Progress };

// Only the name asked for is lowered, so the table entries must be lower case themselves. A
// character outside ASCII becomes '?', which no entry contains, so such a name cannot match.
HTHEME ClassOf(const std::u16string& name) {
  static const struct {
    const char* name;
    HTHEME id;
  } known[] = {{"button", Button}, {"combobox", ComboBox}, {"spin", Spin}, {"header", Header}, {"progress", Progress}};
  std::string lower;
  for (char16_t c : name) lower += static_cast<char>(c < 128 ? std::tolower(static_cast<int>(c)) : '?');
  for (const auto& k : known)
    if (lower == k.name) return k.id;
  return NoClass;
}

bool Valid(HTHEME t) { return t >= Button && t <= Progress; }

// Folds the checked states 5 to 8 onto 1 to 4: state 7 gives (7 - 1) % 4 + 1 = 3, pressed, and
// state 8 gives 4, the one case without State_Enabled. Whether the box is checked is left to the
// caller.
QStyle::State StateOf(int state) {
  QStyle::State s = QStyle::State_None;
  const int base = (state - 1) % 4 + 1;
  if (base != 4) s |= QStyle::State_Enabled;
  if (base == 2) s |= QStyle::State_MouseOver;
  if (base == 3) s |= QStyle::State_Sunken;
  return s;
}

}  // namespace

HTHEME OpenThemeData(HWND, const char16_t* ClassList) {
  if (ClassList == nullptr) return 0;
  std::u16string list(ClassList);
  std::size_t start = 0;
  // The test is <= so that an empty list or a trailing ';' still gives one last empty name, which
  // matches nothing and ends the loop. For "foo;Button" the first pass finds no class, start
  // becomes 4, and the second pass returns Button.
  while (start <= list.size()) {
    const std::size_t end = list.find(u';', start);
    const HTHEME t = ClassOf(list.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start));
    if (t != NoClass) return t;
    if (end == std::u16string::npos) break;
    start = end + 1;
  }
  return 0;
}

HRESULT CloseThemeData(HTHEME Theme) { return Valid(Theme) ? S_OK : E_HANDLE; }

// The state plays no part in the answer. The button test is a range, so it relies on the three BP_
// values being consecutive.
bool IsThemePartDefined(HTHEME Theme, int PartId, int) {
  switch (Theme) {
    case Button: return PartId >= BP_PUSHBUTTON && PartId <= BP_CHECKBOX;
    case ComboBox: return PartId == CP_DROPDOWNBUTTON;
    case Spin: return PartId == SPNP_UP || PartId == SPNP_DOWN;
    case Header: return PartId == HP_HEADERITEM;
    case Progress: return PartId == PP_BAR || PartId == PP_CHUNK;
    default: return false;
  }
}

HRESULT DrawThemeBackground(HTHEME Theme, TCanvas* Canvas, int PartId, int StateId, const TRect* Rect,
                            const TRect* Clip) {
  // A bad handle is reported before a bad argument, so a caller that passes both gets E_HANDLE.
  if (!Valid(Theme)) return E_HANDLE;
  if (Canvas == nullptr || Rect == nullptr || !IsThemePartDefined(Theme, PartId, StateId)) return E_INVALIDARG;
  QPainter* p = Canvas->Painter();
  if (p == nullptr) return E_INVALIDARG;
  QStyle* style = QApplication::style();
  p->save();
  // Intersecting keeps a clip the canvas already has; the clip is set after save() so that
  // restore() takes it off again.
  if (Clip != nullptr) p->setClipRect(QRect(Clip->Left, Clip->Top, Clip->Width(), Clip->Height()), Qt::IntersectClip);
  const QRect r(Rect->Left, Rect->Top, Rect->Width(), Rect->Height());
  const QStyle::State state = StateOf(StateId);
  switch (Theme) {
    case Button: {
      QStyleOptionButton o;
      o.rect = r;
      // StateOf has dropped the difference between 1 and 5, so the check mark is decided here: 5
      // is normal and on, 1 is normal and off.
      o.state = state | (StateId > 4 ? QStyle::State_On : QStyle::State_Off);
      if (PartId == BP_PUSHBUTTON)
        style->drawControl(QStyle::CE_PushButtonBevel, &o, p);
      else
        style->drawPrimitive(PartId == BP_CHECKBOX ? QStyle::PE_IndicatorCheckBox : QStyle::PE_IndicatorRadioButton, &o,
                             p);
      break;
    }
    case ComboBox: {
      QStyleOptionComboBox o;
      o.rect = r;
      o.state = state;
      o.subControls = QStyle::SC_ComboBoxArrow | QStyle::SC_ComboBoxFrame;
      style->drawComplexControl(QStyle::CC_ComboBox, &o, p);
      break;
    }
    case Spin: {
      QStyleOptionSpinBox o;
      o.rect = r;
      o.state = state;
      o.subControls = QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown;
      style->drawPrimitive(PartId == SPNP_UP ? QStyle::PE_IndicatorSpinUp : QStyle::PE_IndicatorSpinDown, &o, p);
      break;
    }
    case Header: {
      QStyleOptionHeader o;
      o.rect = r;
      o.state = state | QStyle::State_Horizontal;
      style->drawControl(QStyle::CE_HeaderSection, &o, p);
      break;
    }
    case Progress: {
      QStyleOptionProgressBar o;
      o.rect = r;
      o.state = state | QStyle::State_Horizontal;
      o.minimum = 0;
      o.maximum = 100;
      // A chunk is drawn as a bar at 100 of 100, so the rectangle passed in decides its length;
      // the groove is drawn at 0.
      o.progress = PartId == PP_CHUNK ? 100 : 0;
      style->drawControl(PartId == PP_CHUNK ? QStyle::CE_ProgressBarContents : QStyle::CE_ProgressBarGroove, &o, p);
      break;
    }
    default: break;
  }
  p->restore();
  return S_OK;
}

// Parts without a size of their own still return S_OK with 0 x 0, so success does not mean a
// usable size. A spin arrow is half as high as it is wide, rounded down: an extent of 17 gives 17
// x 8.
HRESULT GetThemePartSize(HTHEME Theme, TCanvas*, int PartId, int StateId, const TRect*, int, TSize* Size) {
  if (!Valid(Theme)) return E_HANDLE;
  if (Size == nullptr || !IsThemePartDefined(Theme, PartId, StateId)) return E_INVALIDARG;
  QStyle* style = QApplication::style();
  *Size = TSize{};
  if (Theme == Button && PartId == BP_CHECKBOX)
    *Size = {style->pixelMetric(QStyle::PM_IndicatorWidth), style->pixelMetric(QStyle::PM_IndicatorHeight)};
  else if (Theme == Button && PartId == BP_RADIOBUTTON)
    *Size = {style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth),
             style->pixelMetric(QStyle::PM_ExclusiveIndicatorHeight)};
  else if (Theme == Spin)
    *Size = {style->pixelMetric(QStyle::PM_ScrollBarExtent), style->pixelMetric(QStyle::PM_ScrollBarExtent) / 2};
  return S_OK;
}

bool IsAppThemed() { return IsThemeActive(); }

HRESULT GetCurrentThemeName(char16_t* FileName, int MaxChars, char16_t* ColorBuff, int MaxColorChars,
                            char16_t* SizeBuff, int MaxSizeChars) {
  // Cuts the text to leave room for the terminating zero: with max 4, "Fusion" is stored as "Fus"
  // and a zero. A null buffer or a size of 0 or less is skipped, so callers may ask for just some
  // of the three strings.
  auto put = [](char16_t* out, int max, const std::u16string& text) {
    if (out == nullptr || max <= 0) return;
    const std::size_t n = std::min<std::size_t>(text.size(), std::size_t(max - 1));
    std::memcpy(out, text.data(), n * sizeof(char16_t));
    out[n] = 0;
  };
  const QStyle* style = QApplication::style();
  if (style == nullptr) return E_HANDLE;
  put(FileName, MaxChars, style->name().toStdU16String());
  put(ColorBuff, MaxColorChars, u"");
  put(SizeBuff, MaxSizeChars, u"");
  return S_OK;
}

std::uintptr_t LoadThemeLibrary() { return 0x7E000000; }

// Names compare with case here, unlike the theme class names. No module is passed in, so the value
// from LoadThemeLibrary serves only as a sign that the library is there.
void* GetThemeProcAddress(const char* Name) {
  static const struct {
    const char* name;
    void* address;
  } exports[] = {
      {"OpenThemeData", reinterpret_cast<void*>(&OpenThemeData)},
      {"CloseThemeData", reinterpret_cast<void*>(&CloseThemeData)},
      {"DrawThemeBackground", reinterpret_cast<void*>(&DrawThemeBackground)},
      {"GetThemePartSize", reinterpret_cast<void*>(&GetThemePartSize)},
      {"IsThemePartDefined", reinterpret_cast<void*>(&IsThemePartDefined)},
      {"IsThemeActive", reinterpret_cast<void*>(&IsThemeActive)},
      {"IsAppThemed", reinterpret_cast<void*>(&IsAppThemed)},
      {"GetCurrentThemeName", reinterpret_cast<void*>(&GetCurrentThemeName)},
  };
  if (Name == nullptr) return nullptr;
  for (const auto& e : exports)
    if (std::strcmp(e.name, Name) == 0) return e.address;
  return nullptr;
}
