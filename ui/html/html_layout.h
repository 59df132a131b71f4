// Internal state of one DrawHTMLMarkup call, shared by the line passes (html_draw.cpp) and the
// pictures and in-cell controls (html_items.cpp).
#pragma once

#include <string>
#include <vector>

#include "ui/html/html_draw.h"

namespace html_layout {

// What the markup has switched on; copied at the start of each line for its painting pass.
struct State {
  TFont font;
  TColor background = clNone;  // text background (FONT BGCOLOR, SPAN, HI)
  struct SavedFont {
    std::string name;
    int height;
    TColor color;
    TColor background;
  };
  std::vector<SavedFont> fontStack;
  TColor savedHiColor = clNone, savedHiBackground = clNone;
  bool anchor = false;
  std::string href, title;
  int anchorNumber = 0;  // of the open anchor
  TColor anchorSavedBackground = clNone;
  int anchorCount = 0;
  int listLevel = 0;
  std::vector<int> listCounters;  // per level: 0 unordered, else the next number
  int align = 0;                  // 0 left, 1 right, 2 centre
  int indent = 0;
  double lineFactor = 1.0;
  TColor paragraphBackground = clNone;
  int floatSide = 0;  // a floating paragraph is open: 1 on the left, 2 on the right
  bool blink = false, shadow = false, sub = false, sup = false, error = false, highlight = false, hidden = false;
  int imageNumber = 0;
};

// What a measuring pass found out about its line.
struct LineInfo {
  std::size_t end = 0;  // where the line's markup ends in the text
  int width = 0;
  int height = 0;
  int subRoom = 0, supRoom = 0;
  int offset = 0;  // the text's vertical offset (pictures aligned to the top or middle)
  int align = 0;
  int indent = 0;
  double factor = 1.0;
  bool textEnds = false;
  // A floating paragraph on this line (its side), and whether the line opens or closes it.
  int floatSide = 0;
  bool opensFloat = false, closesFloat = false;
  bool anchorHit = false;
  bool itemHit = false;  // a control or an anchored picture under the test point
  int textHeight = 0;    // of the last text fragment
  std::vector<int> widths;  // of the text fragments that stayed on the line, in order
};

struct Call {
  TCanvas* canvas = nullptr;
  const std::string* text = nullptr;
  TRect rect;
  TCustomImageList* images = nullptr;
  int x = 0, y = 0;
  int focusAnchor = -1, hoverAnchor = -1, shadowOffset = 1;
  bool controlQuery = false, measureOnly = false, print = false, selected = false, blinkOn = true;
  bool hoverStyle = false, wordWrap = true, controlDown = false;
  std::string controlDownId;
  double resFactor = 1.0, scale = 1.0;
  TColor urlColor = clBlue, hoverColor = clNone, hoverFontColor = clNone, shadowColor = clGray;
  THTMLPictureCache* cache = nullptr;
  TPictureContainer* container = nullptr;
  HWND window = 0;
  unsigned drawFlags = 0;
  TColor startBrush = clWhite;
  TFont baseFont;
  bool themed = false;
  int hitImage = -1;  // the picture under the test point (measuring), painted from ALT

  // Outputs.
  std::string* anchorValue = nullptr;
  std::string* plainText = nullptr;
  std::string* focusAnchorValue = nullptr;
  std::string* anchorTitle = nullptr;
  int* mouseAnchor = nullptr;
  TRect* hoverRect = nullptr;
  TRect* controlRect = nullptr;
  std::string* controlId = nullptr;
  std::string* controlValue = nullptr;
  std::string* controlType = nullptr;
  std::string queryId;  // the control asked for with controlQuery

  // Floats.
  int leftReserve = 0, rightReserve = 0, floatBottom = 0;
};

// One pass over a line's text. Measuring consumes from Start and fills Info; painting draws the
// markup [Start, Info.end) into Line.
struct Pass {
  Pass(Call& c, State& s, bool painting, TRect lineRect, LineInfo& lineInfo)
      : call(c), state(s), paint(painting), line(lineRect), info(lineInfo) {}
  Call& call;
  State& state;
  bool paint;
  TRect line;  // the line's rectangle (painting: the final one)
  LineInfo& info;
  int x = 0;
  int width = 0;
  bool full = false, lineBreak = false, itemOnLine = false, listItemOnLine = false;
  std::string lineText;
  int trailingBlank = 0;
  int anchorStartX = 0;
  std::size_t fragment = 0;  // the next fragment's place in info.widths (painting)
  // The anchor under the test point's x on this line (measuring).
  bool anchorHitHere = false;
  int hitNumber = 0;
  std::string hitHref, hitTitle;
  int hitLeft = 0, hitRight = 0;
};

// Pictures and controls (html_items.cpp): each answers false when it does not fit and ends the
// line before it (measuring only).
bool ImageTag(Pass& pass, const std::string& tag);
bool ControlTag(Pass& pass, const std::string& tag);
// The bullet of a list item.
void ListBullet(Pass& pass, const std::string& tag, int bulletX);

}  // namespace html_layout
