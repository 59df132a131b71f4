/*
 * Lays out and paints panels, images, paint boxes and bevels. Setters store their value and
 * invalidate the control, and the drawing happens later in Paint. Panel settings that change the
 * frame's thickness also realign the children, because FrameWidth feeds the client rectangle
 * through AdjustClientRect. Images work out their target rectangle from the switches at each
 * paint, and a change of picture may resize the control. AssignProperties runs the base class
 * first and copies the control's own fields only from a source of the same class.
 */
#include "platform/gui/extctrls.h"

#include <QFontMetrics>
#include <QPainter>

#include "platform/graphics/qt_graphics.h"
#include "platform/graphics/qt_text.h"
#include "platform/kernel/qtext.h"

namespace {

// Draws nested one-pixel rings and leaves r as the area inside them, so calls can be chained from
// the outside in. A 10 by 10 rectangle with width 2 ends as 6 by 6. It stops early once r is a
// single pixel wide or high.
void Frame3D(QPainter& p, QRect& r, TColor topLeft, TColor bottomRight, int width) {
  for (int i = 0; i < width && r.width() > 1 && r.height() > 1; ++i) {
    // The top and left lines stop one pixel short, which leaves the top right and bottom left
    // corners to the other colour.
    p.fillRect(QRect(r.left(), r.top(), r.width() - 1, 1), ToQColor(topLeft));
    p.fillRect(QRect(r.left(), r.top(), 1, r.height() - 1), ToQColor(topLeft));
    p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), ToQColor(bottomRight));
    p.fillRect(QRect(r.right(), r.top(), 1, r.height()), ToQColor(bottomRight));
    r.adjust(1, 1, -1, -1);
  }
}

void DrawBevel(QPainter& p, QRect& r, TBevelCut cut, int width) {
  if (cut == bvNone) return;
  if (cut == bvSpace) {
    // A space bevel takes up its width without drawing, so r shrinks just as for a visible one.
    r.adjust(width, width, -width, -width);
    return;
  }
  const bool lowered = cut == bvLowered;
  Frame3D(p, r, lowered ? clBtnShadow : clBtnHighlight, lowered ? clBtnHighlight : clBtnShadow, width);
}

}  // namespace

// ---- TCustomPanel

TCustomPanel::TCustomPanel(TComponent* AOwner) : TCustomControl(AOwner) {
  SetBounds(0, 0, 185, 41);
  SetColor(clBtnFace);
}

void TCustomPanel::SetBevelOuter(TBevelCut Value) {
  bevelOuter_ = Value;
  Realign();
  Invalidate();
}

void TCustomPanel::SetBevelInner(TBevelCut Value) {
  bevelInner_ = Value;
  Realign();
  Invalidate();
}

void TCustomPanel::SetBevelWidth(int Value) {
  // A bevel is at least one pixel wide; bvNone is the way to have none.
  bevelWidth_ = Value < 1 ? 1 : Value;
  Realign();
  Invalidate();
}

void TCustomPanel::SetBorderWidth(int Value) {
  borderWidth_ = Value < 0 ? 0 : Value;
  Realign();
  Invalidate();
}

void TCustomPanel::SetBorderStyle(TBorderStyle Value) {
  borderStyle_ = Value;
  Realign();
  Invalidate();
}

void TCustomPanel::SetAlignment(TAlignment Value) {
  // The caption takes no room from the children, so a repaint is enough.
  alignment_ = Value;
  Invalidate();
}

void TCustomPanel::SetParentBackground(bool Value) {
  parentBackground_ = Value;
  Invalidate();
}

// Has to match what Paint takes off each side. A border width of 3, two bevels of width 2 and a
// single border line give 3 + 2 + 2 + 1 = 8. A bvSpace bevel counts too.
int TCustomPanel::FrameWidth() const {
  int w = borderWidth_;
  if (bevelOuter_ != bvNone) w += bevelWidth_;
  if (bevelInner_ != bvNone) w += bevelWidth_;
  if (borderStyle_ == bsSingle) w += 1;
  return w;
}

void TCustomPanel::AdjustClientRect(TRect& R) {
  const int w = FrameWidth();
  R.Left += w;
  R.Top += w;
  R.Right -= w;
  R.Bottom -= w;
}

// Works inwards: border line, outer bevel, border width, inner bevel. Each step shrinks r, and the
// caption goes into what is left.
void TCustomPanel::Paint() {
  QPainter* p = Canvas().Painter();
  if (p == nullptr) return;
  QRect r(0, 0, Width(), Height());
  if (borderStyle_ == bsSingle) Frame3D(*p, r, clBlack, clBlack, 1);
  DrawBevel(*p, r, bevelOuter_, bevelWidth_);
  r.adjust(borderWidth_, borderWidth_, -borderWidth_, -borderWidth_);
  DrawBevel(*p, r, bevelInner_, bevelWidth_);
  const std::string caption = Caption();
  if (caption.empty()) return;
  const QFont font = ToQFont(Font());
  const QFontMetrics fm(font);
  const QString text = ToQString(caption);
  const int w = fm.horizontalAdvance(text);
  int x = r.left();
  // A caption wider than r starts left of it when centred, and the clip below cuts both ends.
  if (alignment_ == taCenter) x = r.left() + (r.width() - w) / 2;
  if (alignment_ == taRightJustify) x = r.left() + r.width() - w;
  const int y = r.top() + (r.height() - fm.height()) / 2;
  p->save();
  p->setClipRect(r);
  p->setPen(ToQColor(Font().Color()));
  DrawTextLine(*p, font, QPointF(x, y + fm.ascent()), text, Canvas().TextRendering());
  p->restore();
}

void TCustomPanel::AssignProperties(const TControl& Source) {
  TCustomControl::AssignProperties(Source);
  if (auto* s = dynamic_cast<const TCustomPanel*>(&Source)) {
    // The fields are set directly rather than through the setters, so the panel realigns and
    // repaints once instead of for each property.
    bevelOuter_ = s->bevelOuter_;
    bevelInner_ = s->bevelInner_;
    bevelWidth_ = s->bevelWidth_;
    borderWidth_ = s->borderWidth_;
    borderStyle_ = s->borderStyle_;
    alignment_ = s->alignment_;
    parentBackground_ = s->parentBackground_;
    Realign();
    Invalidate();
  }
}

// ---- TImage

TImage::TImage(TComponent* AOwner) : TGraphicControl(AOwner) {
  SetBounds(0, 0, 105, 105);
  picture_.OnChange = [this](TPicture&) {
    AdjustSize();
    Invalidate();
  };
}

void TImage::SetCenter(bool Value) {
  center_ = Value;
  Invalidate();
}

void TImage::SetProportional(bool Value) {
  proportional_ = Value;
  Invalidate();
}

void TImage::SetStretch(bool Value) {
  stretch_ = Value;
  Invalidate();
}

void TImage::SetTransparent(bool Value) {
  transparent_ = Value;
  Invalidate();
}

void TImage::SetAutoSize(bool Value) {
  autoSize_ = Value;
  AdjustSize();
}

void TImage::AdjustSize() {
  // An empty picture leaves the size alone, so the control does not collapse to nothing. The top
  // left corner stays in place.
  if (autoSize_ && !picture_.Empty()) SetBounds(Left(), Top(), picture_.Width(), picture_.Height());
}

// Starts from the picture's own size, fits it to the client area if the switches ask for it, then
// centres it. A 200 by 100 picture, proportional and centred in 100 by 100, becomes 100 by 50 and
// lands at (0, 25, 100, 75).
TRect TImage::DestRect() const {
  int w = picture_.Width(), h = picture_.Height();
  const int cw = ClientWidth(), ch = ClientHeight();
  // Proportional alone only shrinks a picture that is too large; with Stretch it also enlarges a
  // small one.
  if (stretch_ || (proportional_ && (w > cw || h > ch))) {
    if (proportional_ && w > 0 && h > 0) {
      const double aspect = static_cast<double>(w) / h;
      if (w > h) {
        w = cw;
        h = static_cast<int>(cw / aspect);
        // Fitting the longer side may leave the other too long: 200 by 100 in a client of 100 by
        // 40 gives 100 by 50 first, then 80 by 40.
        if (h > ch) {
          h = ch;
          w = static_cast<int>(ch * aspect);
        }
      } else {
        h = ch;
        w = static_cast<int>(ch * aspect);
        if (w > cw) {
          w = cw;
          h = static_cast<int>(cw / aspect);
        }
      }
    } else {
      w = cw;
      h = ch;
    }
  }
  TRect r = Rect(0, 0, w, h);
  if (center_) {
    // The offsets are negative for an unscaled picture larger than the client, which shows its
    // middle part.
    const int dx = (cw - w) / 2, dy = (ch - h) / 2;
    r = Rect(r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy);
  }
  return r;
}

void TImage::Paint() {
  TGraphic* graphic = picture_.Graphic();
  if (graphic == nullptr || graphic->Empty()) return;
  // The graphic has its own transparency setting. The control's is applied for this one drawing,
  // then the old value is put back.
  const bool keep = graphic->Transparent();
  graphic->SetTransparent(transparent_);
  Canvas().StretchDraw(DestRect(), *graphic);
  graphic->SetTransparent(keep);
}

void TImage::AssignProperties(const TControl& Source) {
  TGraphicControl::AssignProperties(Source);
  if (auto* s = dynamic_cast<const TImage*>(&Source)) {
    center_ = s->center_;
    proportional_ = s->proportional_;
    stretch_ = s->stretch_;
    transparent_ = s->transparent_;
    autoSize_ = s->autoSize_;
    picture_.Assign(s->picture_);
  }
}

// ---- TPaintBox

TPaintBox::TPaintBox(TComponent* AOwner) : TGraphicControl(AOwner) { SetBounds(0, 0, 105, 105); }

void TPaintBox::Paint() {
  // The handler finds the canvas set to the control's own font and colour; nothing is painted
  // before it runs.
  Canvas().Font() = Font();
  Canvas().Brush().SetColor(Color());
  if (OnPaint) OnPaint(this);
}

void TPaintBox::AssignProperties(const TControl& Source) {
  TGraphicControl::AssignProperties(Source);
  if (auto* s = dynamic_cast<const TPaintBox*>(&Source)) OnPaint = s->OnPaint;
}

// ---- TBevel

TBevel::TBevel(TComponent* AOwner) : TGraphicControl(AOwner) { SetBounds(0, 0, 50, 50); }

void TBevel::SetShape(TBevelShape Value) {
  shape_ = Value;
  Invalidate();
}

void TBevel::SetStyle(TBevelStyle Value) {
  style_ = Value;
  Invalidate();
}

void TBevel::Paint() {
  QPainter* p = Canvas().Painter();
  if (p == nullptr || shape_ == bsSpacer) return;
  const TColor c1 = style_ == bsLowered ? clBtnShadow : clBtnHighlight;
  const TColor c2 = style_ == bsLowered ? clBtnHighlight : clBtnShadow;
  const int w = Width(), h = Height();
  QRect r(0, 0, w, h);
  switch (shape_) {
    case bsBox: Frame3D(*p, r, c1, c2, 1); break;
    case bsFrame: {
      // Two one-pixel rings, offset by one pixel, make up the frame. In a 50 by 50 control the
      // outer one covers 0 to 48 and the inner one 1 to 49. The outer is drawn last and wins where
      // they cross.
      QRect outer(0, 0, w - 1, h - 1), inner(1, 1, w - 1, h - 1);
      Frame3D(*p, inner, c2, c2, 1);
      Frame3D(*p, outer, c1, c1, 1);
      break;
    }
    case bsTopLine:
      p->fillRect(QRect(0, 0, w, 1), ToQColor(c1));
      p->fillRect(QRect(0, 1, w, 1), ToQColor(c2));
      break;
    case bsBottomLine:
      // Both rows lie inside the control: h - 2 and h - 1 are its last two.
      p->fillRect(QRect(0, h - 2, w, 1), ToQColor(c1));
      p->fillRect(QRect(0, h - 1, w, 1), ToQColor(c2));
      break;
    case bsLeftLine:
      p->fillRect(QRect(0, 0, 1, h), ToQColor(c1));
      p->fillRect(QRect(1, 0, 1, h), ToQColor(c2));
      break;
    case bsRightLine:
      p->fillRect(QRect(w - 2, 0, 1, h), ToQColor(c1));
      p->fillRect(QRect(w - 1, 0, 1, h), ToQColor(c2));
      break;
    default: break;
  }
}

void TBevel::AssignProperties(const TControl& Source) {
  TGraphicControl::AssignProperties(Source);
  if (auto* s = dynamic_cast<const TBevel*>(&Source)) {
    shape_ = s->shape_;
    style_ = s->style_;
  }
}
