// Pictures, in-cell controls and list bullets on a line of mini-HTML.
#include <algorithm>
#include <cmath>

#include "platform/base/sysutils.h"
#include "platform/graphics/draw_text.h"
#include "platform/gui/frame_control.h"
#include "platform/gui/system_icons.h"
#include "ui/html/control_tags.h"
#include "ui/html/html_layout.h"
#include "ui/html/html_picture.h"
#include "ui/html/markup.h"
#include "ui/style/xp_theme.h"

namespace html_layout {

namespace {

// Under the default rounding mode, halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int RoundEven(double v) { return static_cast<int>(std::nearbyint(v)); }

// Reads leading digits only, so "12px" gives 12 with ok true, while "", "-5" and "abc" give 0 with
// ok false. The loop stops once n reaches 100000, which keeps the result at 999999 or less however
// long the digit string is, so the cast cannot overflow.
int IntOf(const std::string& v, bool& ok) {
  std::size_t i = 0;
  long long n = 0;
  while (i < v.size() && v[i] >= '0' && v[i] <= '9' && n < 100000) n = n * 10 + (v[i++] - '0');
  ok = i > 0;
  return static_cast<int>(n);
}

// Returns false when nothing was drawn, and callers then fall back to the classic DrawFrameControl
// look. The theme handle is opened and closed within the call, so none is kept between controls.
bool Themed(Call& call, const char16_t* cls, int part, int state, const TRect& r) {
  if (!call.themed || OpenThemeDataPtr == nullptr || DrawThemeBackgroundPtr == nullptr) return false;
  const HTHEME theme = OpenThemeDataPtr(call.window, cls);
  if (theme == 0) return false;
  DrawThemeBackgroundPtr(theme, call.canvas, part, state, &r, nullptr);
  if (CloseThemeDataPtr != nullptr) CloseThemeDataPtr(theme);
  return true;
}

// Where a picture comes from.
struct Source {
  enum Kind { None, ImageList, SystemIcon, Picture } kind = None;
  int index = 0;
  bool large = false;
  std::string path;
  // Borrowed from the container or the cache; a Source never frees it.
  TGraphic* picture = nullptr;
};

// Resolves a picture by the form of its name. Prefixes are matched in any letter case, but the
// rest is cut from the original src, so its case survives. A plain name goes to the container and
// a "://" name to the cache. An index past the end of the list, or a colon form not handled here,
// such as "C:\a.bmp", ends as None.
Source FindSource(Call& call, const std::string& src) {
  Source s;
  const std::string up = AnsiUpperCase(src);
  if (up.rfind("IDX:", 0) == 0) {
    bool ok = false;
    const int n = IntOf(src.substr(4), ok);
    if (ok && call.images != nullptr && n < call.images->Count()) {
      s.kind = Source::ImageList;
      s.index = n;
    }
  } else if (up.rfind("SSYS:", 0) == 0 || up.rfind("LSYS:", 0) == 0) {
    s.kind = Source::SystemIcon;
    s.large = up[0] == 'L';
    s.path = src.substr(5);
  } else if (src.find(':') == std::string::npos) {
    if (call.container != nullptr && (s.picture = call.container->PictureByName(src)) != nullptr)
      s.kind = Source::Picture;
  } else if (src.find("://") != std::string::npos && call.cache != nullptr) {
    THTMLPicture* p = call.cache->FindByIdentifier(src);
    // The cache entry is made and loaded during layout, the first time the name is not found.
    if (p == nullptr) {
      p = call.cache->AddNew();
      p->LoadFromSource(src);
    }
    s.picture = p;
    s.kind = Source::Picture;
  }
  // An empty picture counts as none.
  if (s.kind == Source::Picture && (s.picture == nullptr || s.picture->Empty())) s.kind = Source::None;
  return s;
}

}  // namespace

// Handles a picture tag in both passes. Returns false, while measuring only, when the picture must
// move to the next line; nothing has been added to the line by then. Otherwise x and width advance
// past the picture, even if it is hidden or could not be found.
bool ImageTag(Pass& p, const std::string& tag) {
  Call& call = p.call;
  State& st = p.state;
  const int number = ++st.imageNumber;
  std::string src = GetMarkupAttribute(tag, "SRC", true);
  // The ALT picture replaces SRC while the point is over this one. The hit test comes further
  // down, so the swap relies on a hit recorded by an earlier pass, and on both passes numbering
  // the pictures alike.
  if (p.paint && number == call.hitImage) {
    const std::string alt = GetMarkupAttribute(tag, "ALT", true);
    if (!alt.empty()) src = alt;
  }
  const Source source = FindSource(call, src);
  bool okW = false, okH = false;
  const int givenW = IntOf(GetMarkupAttribute(tag, "WIDTH", false), okW);
  const int givenH = IntOf(GetMarkupAttribute(tag, "HEIGHT", false), okH);
  // A source of kind None keeps 0 by 0 even when WIDTH and HEIGHT are given, so it takes up only
  // the 2 pixel gap.
  int w = 0, h = 0;
  switch (source.kind) {
    case Source::ImageList:
      w = call.images->Width();
      h = call.images->Height();
      if (call.print) w = RoundEven(w * call.resFactor), h = RoundEven(h * call.resFactor);
      break;
    case Source::SystemIcon:
      w = h = SystemIconSize(source.large);
      if (call.print) w = h = RoundEven(w * call.resFactor);
      break;
    case Source::Picture: {
      // With one side given, the other follows the picture's proportions: a 40 by 20 picture with
      // WIDTH 80 at scale 1.5 becomes 120 by 60. A zero original side gives 0 instead of a
      // division by zero.
      const int pw = source.picture->Width(), ph = source.picture->Height();
      const int sw = RoundEven(givenW * call.scale), sh = RoundEven(givenH * call.scale);
      if (okW && okH) w = sw, h = sh;
      else if (okW) w = sw, h = pw > 0 ? RoundEven(static_cast<double>(sw) * ph / pw) : 0;
      else if (okH) h = sh, w = ph > 0 ? RoundEven(static_cast<double>(sh) * pw / ph) : 0;
      else w = RoundEven(pw * call.scale), h = RoundEven(ph * call.scale);
      break;
    }
    default: break;
  }
  const std::string floatValue = GetMarkupAttribute(tag, "FLOAT", false);
  if (!p.paint) {
    const int available = p.line.Width();
    // With 200 available and 150 used, a picture 60 wide needs 212 and wraps. One that is first on
    // its line, or wider than a whole line, stays put, since moving it on would never make it fit.
    if (p.width + w + 2 > available && w <= available && p.width > 0) {
      // Gives the number back, so that the picture gets the same one when its tag is read again on
      // the next line.
      --st.imageNumber;
      p.full = true;
      return false;
    }
    const std::string upTag = AnsiUpperCase(tag);
    if (GetMarkupAttribute(tag, "WRAP", false).empty() && upTag.find("WRAP") == std::string::npos)
      p.info.height = std::max(p.info.height, h);
    const int textH = p.info.textHeight > 0 ? p.info.textHeight : call.canvas->TextHeight("gh");
    if (upTag.find("\"TOP") != std::string::npos || !floatValue.empty())
      p.info.offset = std::max(0, p.info.height - textH);
    else if (upTag.find("\"MIDDLE") != std::string::npos)
      p.info.offset = std::max(0, (p.info.height - textH) / 2);
    if (floatValue == "LEFT") {
      // The reserve includes the same 2 pixel gap as the advance below. floatBottom is relative to
      // the top of the whole rectangle: a line at 110 in a rectangle starting at 100, with a
      // picture 50 high, gives 60. A right float also ends the current line.
      call.leftReserve = w + 2;
      call.floatBottom = p.line.Top - call.rect.Top + h;
    } else if (floatValue == "RIGHT") {
      call.rightReserve = w + 2;
      call.floatBottom = p.line.Top - call.rect.Top + h;
      p.lineBreak = true;
    }
  }
  const TRect box = Bounds(p.x, p.line.Top, w, h);
  // Tested in both passes, and only for pictures inside an anchor; others are never reported.
  if (st.anchor && box.Contains({call.x, call.y})) {
    *call.anchorValue = st.href;
    *call.anchorTitle = st.title;
    call.hitImage = number;
    p.info.itemHit = true;
  }
  if (p.paint && !st.hidden && w > 0 && h > 0) {
    TCanvas& c = *call.canvas;
    switch (source.kind) {
      case Source::ImageList: call.images->Draw(c, p.x, p.line.Top, source.index, true); break;
      case Source::SystemIcon: DrawSystemIcon(c, p.x, p.line.Top, source.path, source.large, w); break;
      case Source::Picture: {
        auto* html = dynamic_cast<THTMLPicture*>(source.picture);
        if (html != nullptr && (okW || okH)) html->SetStretch(true);
        // A picture with several frames, shown at its own size, first has its whole area filled
        // with the starting background, because a frame is drawn at its own offset and an earlier
        // one could otherwise show through.
        if (html != nullptr && !okW && !okH && html->CountFrames() > 1) {
          c.Brush().SetStyle(TBrushStyle::bsSolid);
          c.Brush().SetColor(call.startBrush);
          c.FillRect(Bounds(p.x, p.line.Top, html->Width(), html->Height()));
          c.StretchDraw(Bounds(p.x + html->FrameXPos(), p.line.Top + html->FrameYPos(), w, h), *html);
        } else {
          c.StretchDraw(box, *source.picture);
        }
        break;
      }
      default: break;
    }
  }
  // Both passes must advance in the same way, or painted items would drift from their measured
  // places.
  p.x += w + 2;
  p.width += w + 2;
  p.itemOnLine = true;
  return true;
}

// Measures, hit-tests and paints one control, with the same false result as ImageTag when it has
// to wrap. A control without WIDTH is never painted, and unless it is a check or radio it also
// takes no room.
bool ControlTag(Pass& p, const std::string& tag) {
  Call& call = p.call;
  TCanvas& c = *call.canvas;
  // Strips the angle brackets; a tag lacking its closing one loses only the first character.
  const std::string inner = tag.size() >= 2 ? tag.substr(1, tag.back() == '>' ? tag.size() - 2 : tag.size() - 1) : "";
  const TControlAttributes a = ReadControlAttributes(inner);
  const double s = call.scale;
  bool ok = false;
  int h = IntOf(a.Height, ok);
  h = ok ? RoundEven(h * s) : RoundEven(25 * s);
  bool hasWidth = false;
  const int w = RoundEven(IntOf(a.Width, hasWidth) * s);
  const bool checkLike = a.Type == "CHECK" || a.Type == "RADIO";
  int boxW = hasWidth ? w : 0, boxH = c.TextHeight("gh") + 10;
  if (a.Type == "BUTTON" || a.Type == "COMBO") boxH = RoundEven(25 * s);
  if (checkLike) {
    boxW = RoundEven(16 * s * call.resFactor);
    boxH = RoundEven(16 * s);
  }
  if (!p.paint) {
    const int available = p.line.Width();
    // The wrap rule of ImageTag, but without a gap, as controls advance by exactly boxW.
    if (p.width + boxW > available && boxW <= available && p.width > 0) {
      p.full = true;
      return false;
    }
    if (hasWidth) {
      // At scale 1, HEIGHT 40 asks for a line of 38, while 25 or less asks for 23, or 16 for a
      // check or radio. The box height below can still raise this.
      const int lh = h > RoundEven(25 * s) ? h - 2 : RoundEven((checkLike ? 16 : 23) * s);
      p.info.height = std::max(p.info.height, lh);
    }
    p.info.height = std::max(p.info.height, boxH);
  }
  const TRect box = Bounds(p.x, p.line.Top, boxW, boxH);
  // The comparisons are strict, so points on the edge do not count and a box of zero width can
  // never be hit.
  const bool over = call.x > box.Left && call.x < box.Right && call.y > box.Top && call.y < box.Top + boxH;
  if (over || (call.controlQuery && !call.queryId.empty() && a.Id == call.queryId)) {
    *call.anchorValue = "ctrl";
    *call.controlRect = box;
    *call.controlValue = a.Value;
    *call.controlId = a.Id;
    *call.controlType = a.Type;
    p.info.itemHit = true;
  }
  if (p.paint && hasWidth && !p.state.hidden) {
    // The bottom edge shared by the controls: the line's bottom less the room for subscripts and
    // the offset that pictures set. Painting therefore needs the finished line height from the
    // measuring pass.
    const int b = p.line.Bottom - p.info.subRoom - p.info.offset;
    const int lh = p.line.Height();
    const TColor frame = call.themed ? static_cast<TColor>(0xB99D7F) : static_cast<TColor>(0x808080);
    // Fills as well as outlines, so it has to run before the text of the control is drawn.
    auto whiteFrame = [&](int bottom) {
      c.Pen().SetStyle(TPenStyle::psSolid);
      c.Pen().SetWidth(1);
      c.Pen().SetColor(frame);
      c.Brush().SetStyle(TBrushStyle::bsSolid);
      c.Brush().SetColor(clWhite);
      c.Rectangle(p.x, b - lh + 4, p.x + w, bottom);
    };
    auto text = [&](const std::string& value, TRect r, unsigned flags) {
      c.Brush().SetStyle(TBrushStyle::bsClear);
      c.Font().Assign(p.state.font);
      DrawTextEx(c, value, r, flags | DT_SINGLELINE | DT_NOPREFIX);
    };
    if (a.Type == "EDIT" || a.Type == "PASSWORD" || a.Type == "MASK") {
      whiteFrame(b + 2);
      text(a.Type == "PASSWORD" ? MaskPassword(a.Value) : a.Value, Rect(p.x + 2, b - lh + 4, p.x + w, b), DT_VCENTER);
    } else if (a.Type == "COMBO") {
      // At scale 1 a combo 100 wide has its button from x + 82 to x + 99, and its text stops at x
      // + 82.
      const int bw = RoundEven(18 * s);
      whiteFrame(b + 1);
      text(a.Value, Rect(p.x + 4, b - lh + 4, p.x + w - bw, b), DT_VCENTER);
      const TRect btn = Rect(p.x + w - bw, b - lh + 5, p.x + w - 1, b + 1);
      if (!Themed(call, u"combobox", CP_DROPDOWNBUTTON, over ? 2 : 1, btn))
        DrawFrameControl(c, btn, DFC_SCROLL, DFCS_SCROLLCOMBOBOX);
    } else if (a.Type == "CHECK") {
      const int size = RoundEven(16 * s);
      const bool checked = AnsiUpperCase(a.Value) == "TRUE";
      const TRect r = Rect(p.x + 2, b - size + 1, p.x + size - 1, b);
      if (!Themed(call, u"button", BP_CHECKBOX, checked ? 5 : 1, r))
        DrawFrameControl(c, r, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_FLAT | (checked ? DFCS_CHECKED : 0u));
    } else if (a.Type == "RADIO") {
      const int size = RoundEven(14 * s);
      const bool checked = AnsiUpperCase(a.Value) == "TRUE";
      const TRect r = Rect(p.x + 2, b - size, p.x + size, b);
      if (!Themed(call, u"button", BP_RADIOBUTTON, checked ? 5 : 1, r))
        DrawFrameControl(c, r, DFC_BUTTON, DFCS_BUTTONRADIO | DFCS_FLAT | (checked ? DFCS_CHECKED : 0u));
    } else if (a.Type == "BUTTON") {
      const TRect r = Rect(p.x + 2, b - h, p.x + w - 2, b);
      // Needs a matching id as well as the button held down. The themed look then shows it pressed
      // wherever the point is; the classic look also requires the point to be over it.
      const bool pressed = call.controlDown && a.Id == call.controlDownId;
      if (!Themed(call, u"button", BP_PUSHBUTTON, pressed ? 3 : over ? 2 : 1, r))
        DrawFrameControl(c, r, DFC_BUTTON, DFCS_BUTTONPUSH | (pressed && over ? DFCS_PUSHED : 0u));
      text(a.Value, Rect(r.Left + 2, r.Top + 2, r.Right - 2, r.Bottom - 2), DT_CENTER | DT_VCENTER);
    }
  }
  p.x += boxW;
  p.width += boxW;
  p.itemOnLine = true;
  return true;
}

// Draws the bullet or number at bulletX, left of the item's text, and moves p.x when the marker
// needs more room than the indent gives.
void ListBullet(Pass& p, const std::string& tag, int bulletX) {
  State& st = p.state;
  const int level = std::max(1, st.listLevel);
  // A counter of 0 on top of the stack marks an unordered level; numbering needs a positive one.
  const bool ordered = !st.listCounters.empty() && st.listCounters.back() > 0;
  const std::string type = GetMarkupAttribute(tag, "TYPE", false);
  const std::string colorValue = GetMarkupAttribute(tag, "COLOR", false);
  const TColor color = colorValue.empty() ? st.font.Color() : ColorFromValue(colorValue);
  TCanvas& c = *p.call.canvas;
  std::string number;
  // The counter advances in either pass, so measuring and painting a line must start from the same
  // state, or an item measured as 1 would be painted as 2.
  if (ordered) number = IntToStr(st.listCounters.back()++) + ". ";
  if (type.empty() && ordered) {
    c.Font().Assign(st.font);
    // With bulletX 10 and a number 30 wide, the text starts at 40 or later, so long numbers do not
    // run into it.
    p.x = std::max(p.x, bulletX + c.TextWidth(number));
  }
  if (type == "IMAGE" && p.call.container != nullptr) {
    TGraphic* g = p.call.container->PictureByName(GetMarkupAttribute(tag, "NAME", true));
    // Twelve pixels are taken as already available, so a picture 20 wide pushes the text 8
    // further. A name that is not found draws nothing, with no ordinary bullet in its place.
    if (g != nullptr && g->Width() > 12) p.x += g->Width() - 12;
    if (p.paint && g != nullptr && !g->Empty() && !st.hidden) c.Draw(bulletX, p.line.Top + 2, *g);
    return;
  }
  // Nothing below changes p.x, so measuring can stop here.
  if (!p.paint || st.hidden) return;
  if (type == "SQUARE" || type == "CIRCLE") {
    c.Pen().SetStyle(TPenStyle::psSolid);
    c.Pen().SetColor(color);
    c.Brush().SetStyle(TBrushStyle::bsSolid);
    c.Brush().SetColor(color);
    if (type == "SQUARE")
      c.Rectangle(Bounds(bulletX, p.line.Top + 2, 8, 8));
    else
      c.Ellipse(Bounds(bulletX, p.line.Top + 2, 8, 8));
    return;
  }
  c.Font().Assign(st.font);
  c.Font().SetColor(color);
  c.Brush().SetStyle(TBrushStyle::bsClear);
  // Unordered levels alternate: 1 and 3 get the first character, 2 and 4 get "o".
  const std::string bullet = ordered ? number : std::string(1, level % 2 == 1 ? '\xB7' : 'o');
  // Leaving out the subscript room and aligning to the bottom places the marker level with the
  // item's text.
  TRect r = Rect(bulletX, p.line.Top, p.line.Right, p.line.Bottom - p.info.subRoom);
  DrawTextEx(c, bullet, r, DT_BOTTOM | DT_SINGLELINE | DT_NOPREFIX);
}

}  // namespace html_layout
