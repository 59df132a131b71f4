/*
 * Lays out a small HTML dialect line by line and draws it on a canvas, or just measures or
 * hit-tests it. DrawHTMLMarkup packs its inputs and the addresses of its outputs into a Call, and
 * LineLoop sends each line through HTMLDrawLine, which gives text to Fragment and tags to
 * ApplyTag. A line is measured first, then painted from the same start with the State put back.
 * LineInfo carries the line's end, height and fragment widths from the first pass to the second,
 * so both have to take the same fragments in the same order.
 */
#include "ui/html/html_draw.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/base/sysutils.h"
#include "platform/graphics/draw_text.h"
#include "platform/graphics/region.h"
#include "ui/html/html_layout.h"
#include "ui/html/html_picture.h"
#include "ui/html/markup.h"
#include "ui/style/xp_theme.h"

using namespace html_layout;

namespace {

// Shared by all drawings in the process. HighlightTag reads the pair when it meets the tag, so a
// change through SetHTMLHighlightColors shows from the next drawing on.
TColor gHighlightBackground = clHighlight;
TColor gHighlightText = clHighlightText;

// In the default rounding mode halves go to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4.
int RoundEven(double v) { return static_cast<int>(std::nearbyint(v)); }

// Entities of a text fragment: "&nbsp;", "&lt;", "&gt;" and the table's names become their
// characters, once, left to right; "&&" (an escaped "&") is kept as it is.
std::string DecodeFragment(const std::string& frag) {
  if (frag.find('&') == std::string::npos) return frag;
  std::string out;
  out.reserve(frag.size());
  for (std::size_t i = 0; i < frag.size();) {
    if (frag[i] != '&') {
      out += frag[i++];
      continue;
    }
    // The pair is copied whole and passed over, so its second "&" can't start an entity: "&&lt;"
    // stays as it is instead of becoming "&<". DrawTextEx later shows "&&" as one "&", and Plain
    // reduces it for the plain text.
    if (i + 1 < frag.size() && frag[i + 1] == '&') {
      out += "&&";
      i += 2;
      continue;
    }
    const std::size_t semi = frag.find(';', i);
    // The ";" must come at most 10 characters after the "&". A lone "&" early in a long text is
    // thus not paired with some far-off semicolon.
    if (semi != std::string::npos && semi - i <= 10) {
      const std::string entity = frag.substr(i, semi - i + 1);
      std::string decoded;
      if (entity == "&nbsp;") decoded = " ";
      else if (entity == "&lt;") decoded = "<";
      else if (entity == "&gt;") decoded = ">";
      else decoded = DecodeEntities(entity, true);
      // An unknown name comes back unchanged. Then just its "&" is copied below, and the scan goes
      // on with the next character.
      if (decoded != entity) {
        out += decoded;
        i = semi + 1;
        continue;
      }
    }
    out += frag[i++];
  }
  return out;
}

// The leading digits of a value (a non-numeric value reads as its leading digits, none as 0).
int LeadingInt(const std::string& v, bool& ok) {
  std::size_t i = 0;
  while (i < v.size() && v[i] == ' ') ++i;
  bool neg = false;
  if (i < v.size() && (v[i] == '-' || v[i] == '+')) neg = v[i++] == '-';
  // Digits stop being taken once n reaches 100000000, so the result is at most 999999999 and fits
  // an int. "12PT" gives 12 with ok true; "PT" gives 0 with ok false, which lets callers tell a
  // missing number from a real 0.
  long long n = 0;
  const std::size_t start = i;
  while (i < v.size() && v[i] >= '0' && v[i] <= '9' && n < 100000000) n = n * 10 + (v[i++] - '0');
  ok = i > start;
  return static_cast<int>(neg ? -n : n);
}

// A fragment as plain text: the escaped "&&" is one "&".
std::string Plain(const std::string& frag) {
  std::string out;
  out.reserve(frag.size());
  for (std::size_t i = 0; i < frag.size(); ++i) {
    out += frag[i];
    // Skips the second half of a pair, so "&&&&" gives "&&" and a single "&" stays.
    if (frag[i] == '&' && i + 1 < frag.size() && frag[i + 1] == '&') ++i;
  }
  return out;
}

// The line height of the current font (the same for every text, so nothing is measured).
int TextHeightOf(TCanvas& c) { return c.TextHeight(std::string()); }

int FragmentWidth(Call& call, const std::string& frag) {
  // TextWidth counts each character as drawn, which is wrong for "&" (a prefix to DrawTextEx) and
  // for tabs (expanded). Those fragments are measured by DrawTextEx itself.
  if (frag.find_first_of("&\t") == std::string::npos) return call.canvas->TextWidth(frag);
  TRect r = Rect(0, 0, 10000, 1000);
  // DT_CALCRECT fills in the rectangle without drawing. The ellipsis flag is taken off so that the
  // full width is reported, not that of a shortened text.
  DrawTextEx(*call.canvas, frag, r, (call.drawFlags & ~DT_END_ELLIPSIS) | DT_CALCRECT);
  return r.Width();
}

void Anchor(Pass& p, bool start) {
  Call& call = p.call;
  State& s = p.state;
  TFont& f = s.font;
  // Anchors are numbered from 1 in the order of the text. hoverAnchor uses the same numbers, while
  // focusAnchor counts from 0 and is compared with 1 added: focusAnchor 0 is the first anchor.
  const int number = start ? s.anchorCount + 1 : s.anchorNumber;
  const bool hovered = number == call.hoverAnchor;
  // Without hoverStyle each anchor is underlined; with it just the hovered one is. The end of the
  // anchor works this out again the same way, so it undoes what the start did.
  const bool styled = !(call.hoverStyle && !hovered);
  if (start) {
    s.anchorCount = number;
    s.anchorNumber = number;
    s.anchor = true;
    p.anchorStartX = p.x;
    if (styled) {
      f.SetStyle(f.Style() | fsUnderline);
      if (call.hoverColor != clNone) {
        s.anchorSavedBackground = s.background;
        s.background = call.hoverColor;
      }
      if (call.hoverFontColor != clNone) f.SetColor(call.hoverFontColor);
    }
    // The hover font colour set above stays just for a hovered anchor under hoverStyle; otherwise
    // the link colour replaces it. Selected text takes no link colour.
    if (!call.selected && !(call.hoverStyle && hovered && call.hoverFontColor != clNone)) f.SetColor(call.urlColor);
    return;
  }
  // An end tag without an open anchor changes nothing.
  if (!s.anchor) return;
  s.anchor = false;
  // Fragment set the right edge to the end of the word that was hit. Now that the anchor ends, the
  // hot area grows to the whole anchor on this line.
  if (!p.paint && p.anchorHitHere && p.hitNumber == number) p.hitRight = p.x;
  if (styled) {
    f.SetStyle(f.Style() & ~fsUnderline);
    if (call.hoverColor != clNone) s.background = s.anchorSavedBackground;
  }
  if (!call.selected) f.SetColor(call.baseFont.Color());
  if (p.paint && number == call.focusAnchor + 1) {
    const int th = call.canvas->TextHeight("gh");
    call.canvas->Brush().SetStyle(TBrushStyle::bsSolid);
    call.canvas->DrawFocusRect(Rect(p.anchorStartX - 1, p.line.Bottom - th, p.x + 1, p.line.Bottom));
  }
}

// ---- the tags' effects, one step per tag or group of tags

void AnchorTag(Pass& p, const std::string& tag) {
  State& s = p.state;
  // Has to come first: it gives the anchor its number, which the focus test below uses.
  Anchor(p, true);
  s.href = GetMarkupAttribute(tag, "HREF", true);
  s.title = GetMarkupAttribute(tag, "TITLE", true);
  if (p.paint && s.anchorNumber == p.call.focusAnchor + 1) *p.call.focusAnchorValue = s.href;
}

// <B>, <I>, <U>, <S> and their ends switch one font style.
void StyleTag(TFont& f, TFontStyle Style, bool On) { f.SetStyle(On ? f.Style() | Style : f.Style() & ~TFontStyles(Style)); }

void RuleTag(Pass& p, const std::string& tag) {
  // Set in both passes, since the measuring pass has to end the line at the same place; the rule
  // itself is drawn just when painting.
  p.lineBreak = true;
  if (!p.paint) return;
  TCanvas& c = *p.call.canvas;
  const std::string color = GetMarkupAttribute(tag, "COLOR", true);
  c.Pen().SetStyle(TPenStyle::psSolid);
  c.Pen().SetWidth(1);
  c.Pen().SetColor(color.empty() ? clBlack : ColorFromValue(color));
  c.MoveTo(p.line.Left, p.line.Bottom + 1);
  c.LineTo(p.line.Right, p.line.Bottom + 1);
}

// A value of the body's style text ("FONT-SIZE:12PT;..."), upper-cased.
std::string BodyStyleValue(const std::string& Attributes, const std::string& Name) {
  const std::size_t at = Attributes.find(Name);
  if (at == std::string::npos) return {};
  // The extra 1 passes over the colon. In "FONT-SIZE:12PT;" the name is 9 long, so the value
  // starts at 10 and ends before the ";" at 14: "12PT".
  const std::size_t from = at + Name.size() + 1;
  if (from >= Attributes.size()) return {};
  const std::size_t to = Attributes.find_first_of(";'\"", from);
  return Attributes.substr(from, to == std::string::npos ? std::string::npos : to - from);
}

// <BODY>'s font family, size and style.
void BodyFont(TFont& f, const std::string& tag) {
  const std::string up = AnsiUpperCase(tag);
  // Cuts off the 5 characters of "<BODY", leaving the attributes.
  const std::string attrs = up.size() > 5 ? up.substr(5) : std::string();
  const std::string family = GetMarkupAttribute(tag.size() > 5 ? tag.substr(5) : std::string(), "FONT-FAMILY", true);
  if (!family.empty()) f.SetName(family);
  std::string size = BodyStyleValue(attrs, "FONT-SIZE");
  if (size.size() > 2 && size.compare(size.size() - 2, 2, "PT") == 0) size.resize(size.size() - 2);
  bool ok = false;
  const int pt = LeadingInt(size, ok);
  if (ok && pt > 0) f.SetSize(pt);
  const std::string style = BodyStyleValue(attrs, "FONT-STYLE");
  // Replaces the whole style, so a bold or underline set before the tag is lost.
  if (style.rfind("BOLD", 0) == 0) f.SetStyle(fsBold);
  else if (style.rfind("ITALIC", 0) == 0) f.SetStyle(fsItalic);
}

// <BODY>'s background colour and tiled background picture over the whole rectangle.
void BodyBackground(Call& call, const std::string& tag) {
  TCanvas& c = *call.canvas;
  const std::string bg = GetMarkupAttribute(tag, "BGCOLOR", true);
  // Other values, such as a bare colour word, are passed over and leave the background unpainted.
  if (!bg.empty() && (bg[0] == '#' || AnsiUpperCase(bg).rfind("CL", 0) == 0)) {
    c.Brush().SetStyle(TBrushStyle::bsSolid);
    c.Brush().SetColor(ColorFromValue(bg));
    c.FillRect(call.rect);
  }
  const std::string picture = GetMarkupAttribute(tag, "BACKGROUND", true);
  TGraphic* g = nullptr;
  // A name without a colon is looked up in the picture container, one with "://" in the cache.
  // What has a colon but no "://" finds nothing.
  if (!picture.empty() && picture.find(':') == std::string::npos && call.container != nullptr)
    g = call.container->PictureByName(picture);
  else if (picture.find("://") != std::string::npos && call.cache != nullptr)
    g = call.cache->FindByIdentifier(picture);
  if (g == nullptr || g->Empty()) return;
  const int saved = c.SaveState();
  // Tiles start at the rectangle's corner and the last ones may stick out: 40-pixel tiles in a
  // width of 100 start at 0, 40 and 80, and the clipping cuts 20 pixels off the third.
  c.SetClipRect(call.rect);
  for (int ty = call.rect.Top; ty < call.rect.Bottom; ty += g->Height())
    for (int tx = call.rect.Left; tx < call.rect.Right; tx += g->Width())
      c.StretchDraw(Bounds(tx, ty, g->Width(), g->Height()), *g);
  c.RestoreState(saved);
}

void BodyTag(Pass& p, const std::string& tag) {
  BodyFont(p.state.font, tag);
  if (p.paint) BodyBackground(p.call, tag);
}

// <FONT SIZE=n>: 1 to 5 are the fixed sizes, larger values points scaled by the call's factor;
// <FONT STYLE="FONT-SIZE:n"> is points as they stand.
void FontSize(Pass& p, const std::string& tag) {
  TFont& f = p.state.font;
  const std::string style = GetMarkupAttribute(tag, "STYLE", false);
  bool ok = false;
  if (style.rfind("FONT-SIZE:", 0) == 0) {
    const int pt = LeadingInt(style.substr(10), ok);
    if (ok && pt > 0) f.SetSize(pt);
    // The STYLE form is final: even when its number is unusable, SIZE is not looked at.
    return;
  }
  const std::string up = AnsiUpperCase(tag);
  const std::size_t at = up.find("SIZE");
  if (at == std::string::npos) return;
  std::string v = up.substr(at + 4);
  // Passes over blanks, "=" and the opening quote, so that SIZE="3" and SIZE=3 both leave text
  // beginning with 3.
  const std::size_t eq = v.find_first_not_of(" =\"");
  v = eq == std::string::npos ? std::string() : v.substr(eq);
  const int n = LeadingInt(v, ok);
  static const int sizes[] = {8, 10, 12, 14, 16};
  // SIZE=3 gives 12 points whatever the scale; SIZE=18 at a scale of 1.5 gives 27.
  if (ok && n >= 1 && n <= 5) f.SetSize(sizes[n - 1]);
  else if (ok && n > 0 && n < 1000) f.SetSize(std::max(1, RoundEven(n * p.call.scale)));
}

void FontTag(Pass& p, const std::string& tag) {
  State& s = p.state;
  TFont& f = s.font;
  // Pushed even when the tag has no usable attribute, so that each end tag finds the entry of its
  // own start tag.
  s.fontStack.push_back({f.Name(), f.Height(), f.Color(), s.background});
  const std::string face = GetMarkupAttribute(tag, "FACE", true);
  if (!face.empty()) f.SetName(face);
  if (!p.call.selected) {
    // The leading blank keeps the search from finding the end of BGCOLOR.
    const std::string color = GetMarkupAttribute(tag, " COLOR", false);
    if (!color.empty()) f.SetColor(ColorFromValue(color));
    if (p.paint) {
      const std::string bg = GetMarkupAttribute(tag, "BGCOLOR", false);
      if (!bg.empty()) s.background = ColorFromValue(bg);
    }
  }
  FontSize(p, tag);
}

void EndFontTag(Pass& p) {
  const Call& call = p.call;
  State& s = p.state;
  // What an end tag without a start tag goes back to: the font the drawing began with and no
  // background.
  State::SavedFont saved{call.baseFont.Name(), call.baseFont.Height(), call.baseFont.Color(), clNone};
  if (!s.fontStack.empty()) {
    saved = s.fontStack.back();
    s.fontStack.pop_back();
  }
  s.font.SetName(saved.name);
  // The saved value is a height, not a point size, so it goes back through SetHeight.
  s.font.SetHeight(saved.height);
  if (call.selected) return;
  s.font.SetColor(saved.color);
  if (p.paint) s.background = saved.background;
}

void HighlightTag(State& s, bool On) {
  if (On) {
    s.highlight = true;
    // Saved at the start tag because the end tag restores these two, not the base font's colour;
    // text highlighted inside a coloured FONT gets that colour back.
    s.savedHiColor = s.font.Color();
    s.savedHiBackground = s.background;
    s.font.SetColor(gHighlightText);
    s.background = gHighlightBackground;
    return;
  }
  if (s.highlight) {
    s.font.SetColor(s.savedHiColor);
    s.background = s.savedHiBackground;
  }
  s.highlight = false;
}

// <IND X=n>: the text goes on n (scaled) pixels from the line's left.
void IndentTag(Pass& p, const std::string& tag) {
  const Call& call = p.call;
  const std::string up = AnsiUpperCase(tag);
  // The search starts behind "<I", so a tag without an X ends the method with no change.
  const std::size_t at = up.find('X', 2);
  if (at == std::string::npos) return;
  const std::string v = GetMarkupAttribute(up.substr(at), "X", false);
  bool ok = false;
  const int n = LeadingInt(v, ok);
  if (!ok) return;
  double factor = call.print ? call.resFactor * (p.paint ? 1 : 3) : call.scale;
  if (call.print && !p.paint) factor = call.resFactor * 3;
  const int x = RoundEven(n * factor);
  // The indent is counted from the line's left and not from the text so far: X=50 at scale 2 puts
  // the text at 100. The width is raised to at least that, so the wrap test knows about the space
  // used.
  p.width = std::max(p.width, x);
  p.x = p.line.Left + x;
}

// <LI>: a second item on one line makes the line full; otherwise the bullet and the indent.
bool ListItemTag(Pass& p, const std::string& tag) {
  if (p.listItemOnLine) {
    // False makes HTMLDrawLine stop in front of this tag, so the same <LI> is read again as the
    // first thing on the next line.
    p.full = true;
    return false;
  }
  p.listItemOnLine = true;
  // An item outside a list is treated as level 1. At level 2 the bullet stands 12 pixels from the
  // left and the text 24, the same 24 that is added to the width.
  const int level = std::max(1, p.state.listLevel);
  const int bulletX = p.line.Left + 12 * (level - 1);
  p.x = bulletX + 12;
  p.width += 12 * level;
  ListBullet(p, tag, bulletX);
  return true;
}

void ListTag(Pass& p, bool Ordered) {
  State& s = p.state;
  ++s.listLevel;
  // One counter per open level, the last being the innermost. An ordered list starts at 1 and an
  // unordered one at 0, and a new list on a level used before overwrites the old count.
  s.listCounters.resize(static_cast<std::size_t>(s.listLevel), 0);
  s.listCounters.back() = Ordered ? 1 : 0;
  // A list that opens behind text or an item starts on a line of its own; at the start of a line
  // no empty line appears.
  if (!p.lineText.empty() || p.itemOnLine) p.lineBreak = true;
}

void EndListTag(State& s, bool Ordered) {
  if (s.listLevel > 0) --s.listLevel;
  else if (!Ordered) s.font.SetStyle(s.font.Style() & ~fsUnderline);
}

// <P>'s alignment, indent, line height, float side and background.
void ParagraphTag(Pass& p, const std::string& tag) {
  // Each value goes both to the State, for the lines to come, and to the LineInfo, because
  // StartLine filled that before this tag was read.
  State& s = p.state;
  const std::string align = GetMarkupAttribute(tag, "ALIGN", false);
  if (align == "RIGHT") s.align = p.info.align = 1;
  else if (align == "CENTER") s.align = p.info.align = 2;
  else if (align == "LEFT") s.align = p.info.align = 0;
  bool ok = false;
  const int indent = LeadingInt(GetMarkupAttribute(tag, "INDENT", false), ok);
  if (ok) s.indent = p.info.indent = indent;
  std::string lh = GetMarkupAttribute(tag, "LINE-HEIGHT", false);
  if (!lh.empty()) {
    // atof expects a point, so "1,5" is read as 1.5. Factors of 0 or less and of 100 or more fall
    // back to 1.
    std::replace(lh.begin(), lh.end(), ',', '.');
    const double v = std::atof(lh.c_str());
    s.lineFactor = p.info.factor = v > 0 && v < 100 ? v : 1.0;
  }
  const std::string side = GetMarkupAttribute(tag, "FLOAT", false);
  if (side == "LEFT" || side == "RIGHT") {
    s.floatSide = p.info.floatSide = side == "LEFT" ? 1 : 2;
    p.info.opensFloat = true;
  }
  const std::string bg = GetMarkupAttribute(tag, "BGCOLOR", false);
  if (bg.empty()) return;
  s.paragraphBackground = ColorFromValue(bg);
  // The measuring pass keeps the colour and draws nothing. Later lines of the paragraph are filled
  // by HTMLDrawLine from the State.
  if (!p.paint) return;
  TCanvas& c = *p.call.canvas;
  c.Brush().SetStyle(TBrushStyle::bsSolid);
  c.Brush().SetColor(s.paragraphBackground);
  c.FillRect(Rect(p.line.Left, p.line.Top, p.line.Right, p.line.Bottom));
}

void EndParagraphTag(Pass& p) {
  State& s = p.state;
  p.lineBreak = true;
  // Tested before the side is cleared below. The LineInfo keeps its own side, which
  // GoOnBesideFloat still needs.
  if (s.floatSide != 0) p.info.closesFloat = true;
  s.floatSide = 0;
  s.align = 0;
  s.lineFactor = 1.0;
  s.paragraphBackground = clNone;
}

// <R A="degrees">: the text's angle.
void RotateTag(TFont& f, const std::string& tag) {
  const std::string up = AnsiUpperCase(tag);
  const std::size_t a = up.find('A', 2);
  if (a == std::string::npos) return;
  const std::size_t q1 = up.find('"', a);
  const std::size_t q2 = q1 == std::string::npos ? q1 : up.find('"', q1 + 1);
  if (q2 == std::string::npos) return;
  bool ok = false;
  const int deg = LeadingInt(up.substr(q1 + 1, q2 - q1 - 1), ok);
  // Orientation is in tenths of a degree, so 45 becomes 450. The remainder is taken before
  // multiplying, which keeps large numbers from overflowing the int.
  if (ok) f.SetOrientation(10 * (deg % 3600));
}

void SpanTag(State& s, const std::string& tag) {
  const std::string style = GetMarkupAttribute(tag, "STYLE", false);
  const std::size_t at = style.find("BACKGROUND-COLOR:");
  if (at == std::string::npos) return;
  // 17 is the length of "BACKGROUND-COLOR:". Just hexadecimal values starting with "#" are taken.
  const std::string v = style.substr(at + 17);
  if (!v.empty() && v[0] == '#') s.background = HexColor(v);
}

// Applies a tag's effect; answers false when the tag made the line full (it stays for the next).
bool ApplyTag(Pass& p, const std::string& tag) {
  Call& call = p.call;
  State& s = p.state;
  TFont& f = s.font;
  switch (IdentifyMarkupTag(tag)) {
    case TMarkupTag::Anchor: AnchorTag(p, tag); break;
    case TMarkupTag::EndAnchor: Anchor(p, false); break;
    case TMarkupTag::Bold: StyleTag(f, fsBold, true); break;
    case TMarkupTag::EndBold: StyleTag(f, fsBold, false); break;
    case TMarkupTag::Italic: StyleTag(f, fsItalic, true); break;
    case TMarkupTag::EndItalic: StyleTag(f, fsItalic, false); break;
    case TMarkupTag::Underline: StyleTag(f, fsUnderline, true); break;
    case TMarkupTag::EndUnderline: StyleTag(f, fsUnderline, false); break;
    case TMarkupTag::StrikeOut: StyleTag(f, fsStrikeOut, true); break;
    case TMarkupTag::EndStrikeOut: StyleTag(f, fsStrikeOut, false); break;
    case TMarkupTag::LineBreak:
      // Added in the measuring pass alone; the painting pass reads the same tag and would add a
      // second one.
      if (!p.paint) *call.plainText += '\r';
      p.lineBreak = true;
      break;
    case TMarkupTag::Rule: RuleTag(p, tag); break;
    case TMarkupTag::Blink:
      s.blink = true;
      // In the dark phase the text takes the brush colour the canvas had at the start, so it
      // vanishes on a ground of that colour while keeping its place.
      if (!call.blinkOn) f.SetColor(call.startBrush);
      break;
    case TMarkupTag::EndColor:
      s.blink = false;
      f.SetColor(call.baseFont.Color());
      break;
    case TMarkupTag::Body: BodyTag(p, tag); break;
    case TMarkupTag::Control: return ControlTag(p, tag);
    case TMarkupTag::Image: return ImageTag(p, tag);
    case TMarkupTag::Error: s.error = true; break;
    case TMarkupTag::EndError: s.error = false; break;
    case TMarkupTag::Font: FontTag(p, tag); break;
    case TMarkupTag::EndFont: EndFontTag(p); break;
    case TMarkupTag::Highlight: HighlightTag(s, true); break;
    case TMarkupTag::EndHighlight: HighlightTag(s, false); break;
    case TMarkupTag::Indent: IndentTag(p, tag); break;
    case TMarkupTag::ListItem: return ListItemTag(p, tag);
    case TMarkupTag::EndListItem: p.lineBreak = true; break;
    case TMarkupTag::OrderedList: ListTag(p, true); break;
    case TMarkupTag::UnorderedList: ListTag(p, false); break;
    case TMarkupTag::EndOrderedList: EndListTag(s, true); break;
    case TMarkupTag::EndUnorderedList: EndListTag(s, false); break;
    case TMarkupTag::Paragraph: ParagraphTag(p, tag); break;
    case TMarkupTag::EndParagraph: EndParagraphTag(p); break;
    case TMarkupTag::Rotate: RotateTag(f, tag); break;
    case TMarkupTag::EndRotate: f.SetOrientation(0); break;
    case TMarkupTag::Span: SpanTag(s, tag); break;
    case TMarkupTag::EndSpan: s.background = clNone; break;
    case TMarkupTag::Shadow: s.shadow = true; break;
    case TMarkupTag::EndShadow: s.shadow = false; break;
    case TMarkupTag::Subscript: s.sub = true; break;
    case TMarkupTag::Superscript: s.sup = true; break;
    case TMarkupTag::EndSubSup: s.sub = s.sup = false; break;
    case TMarkupTag::Hidden: s.hidden = true; break;
    case TMarkupTag::EndHidden: s.hidden = false; break;
    // An unknown tag has no effect and isn't shown, since the caller moves on past it.
    default: break;
  }
  return true;
}

// Measures or paints one piece of text without tags. pos moves to next just when the piece was
// taken; left alone together with p.full, it makes the following line begin with this piece.
void Fragment(Pass& p, const std::string& raw, std::size_t& pos, std::size_t next) {
  Call& call = p.call;
  State& s = p.state;
  TCanvas& c = *call.canvas;
  const std::string frag = DecodeFragment(raw);
  if (frag.empty()) {
    pos = next;
    return;
  }
  c.Font().Assign(s.font);
  const int th = TextHeightOf(c);
  if (!p.paint) {
    p.info.height = std::max(p.info.height, th);
    // Subscript and superscript each ask for a quarter of the text height as extra room: text 16
    // high reserves 4 pixels below or above the line.
    if (s.sub) p.info.subRoom = std::max(p.info.subRoom, th / 4);
    if (s.sup) p.info.supRoom = std::max(p.info.supRoom, th / 4);
    p.info.textHeight = th;
  }
  // Hidden text goes into the plain text but takes no width. It leaves before the widths are
  // stored or read, which keeps both passes on the same fragment index; its font height still
  // counts for the line.
  if (s.hidden) {
    if (!p.paint) *call.plainText += Plain(frag);
    pos = next;
    return;
  }
  // The painting pass takes the widths its line's measuring pass found, fragment by fragment.
  int fw = 0;
  if (!p.paint) {
    fw = FragmentWidth(call, frag);
  } else if (p.fragment < p.info.widths.size()) {
    fw = p.info.widths[p.fragment++];
  } else {
    fw = FragmentWidth(call, frag);
  }
  if (!p.paint) {
    const int available = p.line.Width();
    // Besides a piece with enough room, two others are taken. A word as wide as the whole line
    // would not fit the next one either, and a piece following text without a blank continues a
    // word, as "bc" in "<B>a</B>bc", which must not be torn apart.
    const bool fits = p.width + fw < available || fw >= available ||
                      (!p.lineText.empty() && p.lineText.back() != ' ');
    if (!fits && call.wordWrap) {
      p.full = true;
      return;
    }
    *call.plainText += Plain(frag);
    p.info.widths.push_back(fw);
    // Tests just the horizontal position, because the line's final height is not known yet.
    // LineLoop::HitAnchor checks the vertical one.
    if (s.anchor && call.x >= p.x && call.x < p.x + fw) {
      p.anchorHitHere = true;
      p.hitNumber = s.anchorNumber;
      p.hitHref = s.href;
      p.hitTitle = s.title;
      p.hitLeft = p.anchorStartX;
      p.hitRight = p.x + fw;
    }
    if (!fits) p.info.textEnds = true;  // without word wrap the rest of the text is dropped
    p.width += fw;
    // The blank that ends the line is taken off its width later; counted in, it would shift
    // right-aligned and centred text to the left.
    p.trailingBlank = frag.back() == ' ' ? c.TextWidth(" ") : 0;
    p.lineText += frag;
    p.x += fw;
    pos = next;
    if (!fits) p.full = true;
    return;
  }
  // Painting.
  int bottom = p.line.Bottom - p.info.subRoom - p.info.offset;
  // With a line bottom of 100, room of 4 each way and no offset, normal text ends at 96,
  // superscript at 92 and subscript at 100.
  if (s.sup) bottom -= p.info.supRoom;
  if (s.sub) bottom += p.info.subRoom;
  TRect r = Rect(p.x, p.line.Top, p.line.Right, bottom);
  if (s.background != clNone) {
    c.Brush().SetStyle(TBrushStyle::bsSolid);
    c.Brush().SetColor(s.background);
    // Covers the height of this text, not of the line, and stops at the line's right edge.
    c.FillRect(Rect(p.x, bottom - th, std::min(p.x + fw, p.line.Right), bottom));
  }
  c.Brush().SetStyle(TBrushStyle::bsClear);
  if (s.shadow) {
    // The shadow comes first, so the text itself lies over it; the text colour is put back on the
    // canvas right after.
    c.Font().SetColor(call.shadowColor);
    TRect sr = Rect(r.Left + call.shadowOffset, r.Top + call.shadowOffset, r.Right + call.shadowOffset,
                    r.Bottom + call.shadowOffset);
    DrawTextEx(c, frag, sr, call.drawFlags);
    c.Font().SetColor(s.font.Color());
  }
  // A fragment that fits, without prefix or tab, is drawn straight at its place.
  const bool plain = p.x + fw <= p.line.Right && frag.find_first_of("&\t") == std::string::npos &&
                     !(call.drawFlags & DT_RTLREADING);
  if (plain)
    DrawTextLineAt(c, p.x, bottom, frag, true);
  else
    DrawTextEx(c, frag, r, call.drawFlags);
  if (s.error) {
    c.Pen().SetStyle(TPenStyle::psSolid);
    c.Pen().SetWidth(1);
    c.Pen().SetColor(clRed);
    // The zigzag starts on an even x and takes its phase from x itself: multiples of 4 are low,
    // the even values between them high. The waves of neighbouring fragments therefore join
    // without a jump.
    int ex = p.x & ~1;
    bool up = (p.x % 4) >= 2;
    // Under the text as far as it is drawn: a word wider than its line is cut at the line's end.
    const int end = std::min(p.x + fw, p.line.Right);
    c.MoveTo(ex, up ? bottom - 1 : bottom + 1);
    while (ex < end) {
      ex += 2;
      up = !up;
      c.LineTo(ex, up ? bottom - 1 : bottom + 1);
    }
  }
  if (s.anchor && s.anchorNumber == call.focusAnchor + 1) *call.focusAnchorValue = s.href;
  p.x += fw;
  pos = next;
}

// One pass over one line of Text from Start.
void HTMLDrawLine(Pass& p, std::size_t start) {
  Call& call = p.call;
  const std::string& text = *call.text;
  // Painting has no wrap test of its own; the end found by the measuring pass is what limits it to
  // this line.
  const std::size_t end = p.paint ? p.info.end : text.size();
  p.x = p.line.Left;
  p.anchorStartX = p.line.Left;
  if (p.paint && p.state.paragraphBackground != clNone) {
    call.canvas->Pen().SetColor(p.state.paragraphBackground);
    call.canvas->Brush().SetStyle(TBrushStyle::bsSolid);
    call.canvas->Brush().SetColor(p.state.paragraphBackground);
    call.canvas->FillRect(p.line);
  }
  std::size_t pos = start;
  while (pos < end && !p.lineBreak && !p.full) {
    const std::size_t lt = text.find('<', pos);
    // Without another tag lt is npos, the largest value, so the text runs to the end.
    const std::size_t stop = std::min(lt, end);
    std::size_t fragEnd = stop;
    if (call.wordWrap) {
      // With word wrap a piece is one word with its blank: "ab cd" gives "ab " and "cd". Without
      // it a piece reaches to the next tag.
      const std::size_t blank = std::string_view(text).substr(pos, stop - pos).find(' ');
      if (blank != std::string_view::npos) fragEnd = pos + blank + 1;
    }
    if (fragEnd > pos) {
      Fragment(p, text.substr(pos, fragEnd - pos), pos, fragEnd);
      continue;
    }
    // At a tag.
    if (lt + 2 >= text.size()) {
      // A "<" among the last two characters can't open a tag; it ends the text and is not shown.
      pos = end;
      if (!p.paint) p.info.textEnds = true;
      break;
    }
    const std::size_t gt = text.find('>', lt);
    // A tag without ">" takes the rest of the text with it.
    const std::size_t tagEnd = gt == std::string::npos ? text.size() : gt + 1;
    const std::string tag = text.substr(lt, tagEnd - lt);
    if (!ApplyTag(p, tag)) break;  // the line is full: the tag stays for the next line
    pos = tagEnd;
  }
  // The anchor goes on to the next line, so on this one its hot area reaches as far as the text
  // does.
  if (!p.paint && p.state.anchor && p.anchorHitHere && p.hitNumber == p.state.anchorNumber) p.hitRight = p.x;
  if (!p.paint) {
    // A line that took nothing still moves on by one character, so the layout always ends.
    if (pos == start && start < text.size()) pos = start + 1;
    p.info.end = std::min(pos, text.size());
    p.info.width = std::max(0, p.width - p.trailingBlank);
  } else if (p.state.anchor && p.state.anchorNumber == call.focusAnchor + 1) {
    // An anchor still open here gets its focus frame per line; one that ends within the line got
    // it from Anchor.
    const int th = call.canvas->TextHeight("gh");
    call.canvas->DrawFocusRect(Rect(p.anchorStartX - 1, p.line.Bottom - th, p.x + 1, p.line.Bottom));
  }
}

// A floating paragraph of the given width, ending Bottom pixels below the top of R, keeps its side
// of the following lines until they pass it; false (no room beside it) lets the text go on below.
bool ReserveFloat(Call& C, const TRect& R, int Side, int FloatWidth, int Bottom) {
  // Two pixels separate the float from the text. A float 60 wide in a rectangle 200 wide reserves
  // 62 and leaves 137 after the left pixel; when nothing would be left, the reservation is
  // refused.
  const int reserve = FloatWidth + 2;
  if (Side == 0 || R.Right - R.Left - 1 - C.leftReserve - C.rightReserve - reserve <= 0) return false;
  (Side == 1 ? C.leftReserve : C.rightReserve) += reserve;
  C.floatBottom = std::max(C.floatBottom, Bottom);
  return true;
}

// Narrows the canvas's clipping to the layout rectangle, so that painting stays inside it (the
// caller's clipping, saved with the canvas state, comes back afterwards). A canvas clipped to
// nothing reports its whole surface, at the drawing origin's offset.
void ClipToLayout(TCanvas& C, const TRect& R) {
  // An existing region may have any shape, so it is intersected as a region and not reduced to a
  // rectangle.
  if (C.ClipRegion() != nullptr) {
    C.CombineClipRegion(TRegion(R), static_cast<int>(TRegionOp::roAnd));
    return;
  }
  TRect current = C.ClipRect();
  if (current == Rect(0, 0, C.SurfaceWidth(), C.SurfaceHeight())) {
    const TPoint org = C.GetViewportOrg();
    current = Rect(-org.X, -org.Y, current.Right - org.X, current.Bottom - org.Y);
  }
  const TRect narrowed = Rect(std::max(current.Left, R.Left), std::max(current.Top, R.Top),
                              std::min(current.Right, R.Right), std::min(current.Bottom, R.Bottom));
  if (narrowed.IsEmpty()) {
    const TRegion nothing;  // an empty clipping rectangle would mean no clipping at all
    C.SelectClipRegion(&nothing);
  } else {
    C.SetClipRect(narrowed);
  }
}

// The lines of one drawing: each is measured, placed by its alignment and indent, then painted
// (or, for a control query, measured again where it stands); floating paragraphs narrow the
// lines beside them, and the anchor under the test point is reported.
struct LineLoop {
  // The first six members are filled by position in DrawHTMLMarkup, so their order is part of the
  // interface. lineRect, y and floatTop start from R, which has to stay declared before them.
  Call& call;
  State& state;
  const TRect R;
  const int testY;
  const bool measureOnly, controlQuery;
  // Just its left and right edges are used: they bound the current line between the floats, while
  // y gives the top.
  TRect lineRect = R;
  int y = R.Top;
  // An open floating paragraph: where its first line began and how wide its lines are.
  int floatTop = R.Top, floatWidth = 0;
  bool result = false;
  int width = 0, height = 0;

  void Run(const std::string& text) {
    lineRect.Left += 1;
    std::size_t pos = 0;
    while (pos < text.size()) {
      // The measuring pass changes the font, the anchor count and the list counters. The painting
      // pass starts from this copy, or each anchor would be counted twice and the line would begin
      // in its closing font.
      const State atStart = state;
      call.canvas->Font().Assign(state.font);
      const int gh = TextHeightOf(*call.canvas);
      LineInfo info = StartLine(gh);
      // The height is provisional, because the tallest part of the line is known just after this
      // pass.
      Pass measure{call, state, false, Rect(lineRect.Left, y, lineRect.Right, y + gh), info};
      HTMLDrawLine(measure, pos);
      if (info.opensFloat) {
        floatTop = y;
        floatWidth = 0;
      }
      // The widest line so far, indent included, decides how much room the float takes once its
      // paragraph closes.
      if (info.floatSide != 0) floatWidth = std::max(floatWidth, info.width + info.indent);
      // The factor stretches the line and not the extra room for raised or lowered text: 16 at a
      // factor of 1.5 gives 24.
      const int h = RoundEven(info.height * info.factor);
      const TRect draw = Place(info, h);
      if (!measureOnly) {
        state = atStart;
        if (PaintLine(draw, info, pos)) result = true;
        // Uses y before it moves on, so it compares the floats with the bottom of the line just
        // painted.
        EndPassedFloats(h);
        if (HitAnchor(measure, draw, info, gh)) result = true;
      }
      width = std::max(width, info.width);
      y += h + info.supRoom + info.subRoom;
      // A maximum, since GoOnBesideFloat may set y back up; the float's own height still counts.
      height = std::max(height, y - R.Top);
      if (!measureOnly && info.closesFloat) GoOnBesideFloat(info);
      pos = info.textEnds ? text.size() : info.end;
      // Painting stops when another line of this height would pass the bottom. A measuring call
      // goes on, so that it reports the full height.
      if (!measureOnly && y + gh > R.Bottom) break;
    }
  }

  LineInfo StartLine(int TextHeight) const {
    LineInfo info;
    // The height of the current font is the least a line gets, so a line holding nothing but a
    // break still has one.
    info.height = TextHeight;
    info.align = state.align;
    info.indent = state.indent;
    info.factor = state.lineFactor;
    info.floatSide = state.floatSide;
    return info;
  }

  // The measured line's rectangle: right or centred by its alignment (a paragraph floating on
  // the right stands against the right edge), moved by its indent.
  TRect Place(const LineInfo& info, int h) const {
    TRect draw = Rect(lineRect.Left, y, lineRect.Right, y + h + info.supRoom + info.subRoom);
    const int align = info.floatSide == 2 ? 1 : info.align;
    // In a line from 0 to 200, text 50 wide starts at 150 on the right and at 75 in the centre.
    // Text wider than the line stays at the left.
    if (align == 1 && lineRect.Right - info.width > draw.Left) draw.Left = lineRect.Right - info.width;
    else if (align == 2 && lineRect.Width() - info.width > 0) draw.Left += (lineRect.Width() - info.width) / 2;
    draw.Left += info.indent;
    return draw;
  }

  // Paints the line, or for a control query measures and hit-tests it again without drawing;
  // true when a control was hit.
  bool PaintLine(const TRect& draw, LineInfo& info, std::size_t pos) {
    const bool hit = info.itemHit;
    Pass paint{call, state, true, draw, info};
    if (!controlQuery) {
      HTMLDrawLine(paint, pos);
      return hit;
    }
    // A copy, so that the second measuring can't alter the end and height by which the loop moves
    // on.
    LineInfo again = info;
    // As wide as the measured line, so that everything found there fits again.
    Pass query{call, state, false, Rect(draw.Left, draw.Top, draw.Left + lineRect.Width(), draw.Bottom), again};
    // The query is a second measuring pass and would append the line's plain text again; the copy
    // puts it back.
    const std::string plainCopy = *call.plainText;
    HTMLDrawLine(query, pos);
    *call.plainText = plainCopy;
    return hit || again.itemHit;
  }

  // Floats end once the next line passes them.
  void EndPassedFloats(int h) {
    lineRect.Left = R.Left + 1 + call.leftReserve;
    lineRect.Right = R.Right - call.rightReserve;
    // Floats stay while they reach at least to this line's bottom. Both sides share one bottom,
    // the lower of the two, and end together.
    if (call.floatBottom == 0 || R.Top + call.floatBottom >= y + h) return;
    call.leftReserve = call.rightReserve = call.floatBottom = 0;
    lineRect.Left = R.Left + 1;
    lineRect.Right = R.Right;
  }

  // The anchor under the test point, when the point lies within the line's text height.
  bool HitAnchor(const Pass& measure, const TRect& draw, const LineInfo& info, int gh) {
    // A line can be taller than its text, for instance through a picture or a line factor, so just
    // the band of text height above the bottom counts as a hit.
    const int bottom = draw.Bottom - info.offset;
    if (!measure.anchorHitHere || testY < bottom - gh || testY > bottom) return false;
    const int shift = draw.Left - measure.line.Left;
    *call.anchorValue = measure.hitHref;
    *call.anchorTitle = measure.hitTitle;
    *call.mouseAnchor = measure.hitNumber;
    *call.hoverRect = Rect(measure.hitLeft + shift, draw.Top, measure.hitRight + shift, bottom);
    return true;
  }

  // The text after a floating paragraph goes on beside it, from where it began.
  void GoOnBesideFloat(const LineInfo& info) {
    // When the room was refused, y stays below the float and the text goes on there over the full
    // width.
    if (!ReserveFloat(call, R, info.floatSide, floatWidth, y - R.Top)) return;
    y = floatTop;
    lineRect.Left = R.Left + 1 + call.leftReserve;
    lineRect.Right = R.Right - call.rightReserve;
  }
};

// The canvas values a drawing changes; they come back at the end.
struct SavedCanvas {
  // Has to be built before the drawing touches the canvas, because it takes its values in the
  // constructor; Restore has to be called, as there is no destructor that does it.
  explicit SavedCanvas(TCanvas& c)
      : penColor(c.Pen().Color()), penWidth(c.Pen().Width()), brushColor(c.Brush().Color()),
        brushStyle(c.Brush().Style()), bkMode(c.BkMode()), font(c.Font()) {}
  void Restore(TCanvas& c) const {
    c.Pen().SetColor(penColor);
    c.Pen().SetWidth(penWidth);
    c.Brush().SetColor(brushColor);
    c.Brush().SetStyle(brushStyle);
    c.SetBkMode(bkMode);
    c.Font().Assign(font);
  }
  TColor penColor;
  int penWidth;
  TColor brushColor;
  TBrushStyle brushStyle;
  int bkMode;
  TFont font;
};

// Text preparation: entities once, hash marks, numeric references, line breaks.
std::string PrepareText(const std::string& Text) {
  std::string text = Text;
  if (text.find('&') != std::string::npos) text = DecodeEntitiesForDraw(text, true);
  return LineBreaksToMarkup(DecodeNumericReferences(RemoveHashMarks(text)));
}

}  // namespace

void SetHTMLHighlightColors(TColor Background, TColor Text) {
  gHighlightBackground = Background;
  gHighlightText = Text;
}

unsigned ApplyBiDiFlags(unsigned Flags, TBiDiMode) { return Flags; }

// The result has one asterisk per byte of Text, not per visible character.
std::string MaskPassword(const std::string& Text) { return std::string(Text.size(), '*'); }

// Returns true when a control or an anchor was hit at X and Y, and false for a measuring call or
// without a canvas. The outputs are cleared first, so that even the early return leaves them
// defined. MouseAnchor is -1 when no anchor was hit.
bool DrawHTMLMarkup(TCanvas* Canvas, const std::string& Text, TRect R, TCustomImageList* Images, int X, int Y,
                    int FocusAnchor, int HoverAnchor, int ShadowOffset, bool ControlQuery, bool MeasureOnly,
                    bool Print, bool Selected, bool BlinkOn, bool HoverStyle, bool WordWrap, bool ControlDown,
                    const std::string& ControlDownId, double ResFactor, TColor URLColor, TColor HoverColor,
                    TColor HoverFontColor, TColor ShadowColor, std::string& AnchorValue, std::string& PlainText,
                    std::string& FocusAnchorValue, std::string& AnchorTitle, int& Width, int& Height,
                    int& AnchorCount, int& MouseAnchor, TRect& HoverRect, TRect& ControlRect, std::string& ControlId,
                    std::string& ControlValue, std::string& ControlType, THTMLPictureCache* PictureCache,
                    TPictureContainer* PictureContainer, HWND WindowHandle, double Scale, TBiDiMode BiDiMode) {
  AnchorValue.clear();
  PlainText.clear();
  FocusAnchorValue.clear();
  AnchorTitle.clear();
  Width = Height = AnchorCount = 0;
  MouseAnchor = -1;
  HoverRect = TRect{};
  ControlRect = TRect{};
  ControlValue.clear();
  ControlType.clear();
  // ControlId goes both ways: for a control query it brings in the ID asked for. It is copied here
  // because the same string also receives the result.
  const std::string queryId = ControlId;
  if (!ControlQuery) ControlId.clear();
  if (Canvas == nullptr) return false;
  TCanvas& c = *Canvas;

  Call call;
  call.canvas = Canvas;
  call.rect = R;
  call.images = Images;
  call.x = X;
  call.y = Y;
  call.focusAnchor = FocusAnchor;
  call.hoverAnchor = HoverAnchor;
  call.shadowOffset = ShadowOffset;
  call.controlQuery = ControlQuery;
  call.measureOnly = MeasureOnly;
  call.print = Print;
  call.selected = Selected;
  call.blinkOn = BlinkOn;
  call.hoverStyle = HoverStyle;
  call.wordWrap = WordWrap;
  call.controlDown = ControlDown;
  call.controlDownId = ControlDownId;
  call.resFactor = std::max(1.0, ResFactor);
  // A scale of zero or less counts as 1, and the resolution factor above never falls below 1.
  call.scale = Scale > 0 ? Scale : 1.0;
  call.urlColor = URLColor;
  call.hoverColor = HoverColor;
  call.hoverFontColor = HoverFontColor;
  call.shadowColor = ShadowColor;
  call.cache = PictureCache;
  call.container = PictureContainer;
  call.window = WindowHandle;
  call.anchorValue = &AnchorValue;
  call.plainText = &PlainText;
  call.focusAnchorValue = &FocusAnchorValue;
  call.anchorTitle = &AnchorTitle;
  call.mouseAnchor = &MouseAnchor;
  call.hoverRect = &HoverRect;
  call.controlRect = &ControlRect;
  call.controlId = &ControlId;
  call.controlValue = &ControlValue;
  call.controlType = &ControlType;
  call.queryId = queryId;
  // The order matters: the function pointer is called just after the library is known to be loaded
  // and the pointer set.
  call.themed = ThemeLibraryLoaded && IsThemeActivePtr != nullptr && IsThemeActivePtr();

  // Set-up: pen, brush and font come back at the end.
  const SavedCanvas saved(c);
  call.baseFont = c.Font();
  call.startBrush = saved.brushColor;
  c.SetBkMode(TRANSPARENT);
  // Painting stays inside the layout rectangle, whatever the text holds: a line taller than the
  // room left, glyphs drawn wider than they measure (control characters), a float's neighbours.
  const int clipState = MeasureOnly || ControlQuery ? 0 : c.SaveState();
  if (clipState != 0) ClipToLayout(c, R);
  // Text on a single unwrapped line ends in an ellipsis when it is cut off; wrapped text goes on
  // below instead.
  call.drawFlags = ApplyBiDiFlags(DT_BOTTOM | DT_SINGLELINE | DT_EXPANDTABS | DT_EXTERNALLEADING |
                                      (WordWrap ? 0u : DT_END_ELLIPSIS),
                                  BiDiMode);
  // The call keeps just a pointer to this prepared text, so it has to live until the last line is
  // drawn. Positions such as LineInfo's end count in it, not in Text.
  const std::string text = PrepareText(Text);
  call.text = &text;

  State state;
  state.font = c.Font();
  LineLoop lines{call, state, R, Y, MeasureOnly, ControlQuery};
  lines.Run(text);
  Width = lines.width;
  Height = lines.height;
  AnchorCount = state.anchorCount;
  // No line was laid out, as with an empty text. The height is then that of one line in the font
  // the canvas came with, so a caller can still reserve a row.
  if (Height == 0) {
    c.Font().Assign(saved.font);
    Height = c.TextHeight("gh");
  }
  saved.Restore(c);
  if (clipState != 0) c.RestoreState(clipState);
  return MeasureOnly ? false : lines.result;
}
