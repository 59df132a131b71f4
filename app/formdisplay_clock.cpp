// The display's time-driven parts: the analog clock drawn into its bitmap, and the one-second
// countdowns that clear the athlete panels.
#include "app/formdisplay.h"

#include <string>

#include "app/clock_face.h"
#include "platform/graphics/bitmap.h"
#include "platform/base/datetime.h"

// Erasing repaints the same line in the background colour, so angle, radii and pen width must
// equal those of the earlier drawing.
void TFormDisplay::EraseClockHand(TPoint Centre, int Angle, int StartRadius, int EndRadius, int PenWidth) {
  DrawClockHand(Centre, Angle, StartRadius, EndRadius, PenWidth, ClockBackColor);
}

void TFormDisplay::DrawClockHand(TPoint Centre, int Angle, int StartRadius, int EndRadius, int PenWidth, TColor Color) {
  TCanvas& canvas = ClockBitmap->Canvas();
  canvas.Pen().SetWidth(PenWidth);
  canvas.Pen().SetColor(Color);
  const TPoint from = ClockPoint(Centre, Angle, StartRadius);
  const TPoint to = ClockPoint(Centre, Angle, EndRadius);
  canvas.MoveTo(from.X, from.Y);
  canvas.LineTo(to.X, to.Y);
}

void TFormDisplay::Timer1Timer(TObject*) {
  if (ClockBitmap == nullptr) return;
  const TDateTime now = ClockNow();
  const std::string text = TimeToStr(now);
  // Once a second is enough.
  if (text == Caption()) return;
  SetCaption(text);

  int hour = std::stoi(FormatDateTime("h", now));
  int minute = std::stoi(FormatDateTime("n", now));
  int second = std::stoi(FormatDateTime("s", now));
  // From here on the three variables hold angles in degrees, no longer hours, minutes and seconds.
  ClockHandAngles(hour, minute, second);

  const int w = PaintBox1->Width();
  const int h = PaintBox1->Height();
  if (ClockBitmap->Width() != w || ClockBitmap->Height() != h) ClockBitmap->SetSize(w, h);
  if (ClockBitmap->Empty()) return;  // a paint box without size has nothing to draw on
  const TClockGeometry g = ComputeClockGeometry(w, h);

  // All old hands go before anything is drawn, because erasing one also cuts through marks and
  // hands it crosses. The marks are therefore redrawn each time, and the second hand comes last to
  // lie on top.
  EraseClockHand(g.Centre, LastHourAngle, g.HourTail, g.HourLength, g.HourPen);
  EraseClockHand(g.Centre, LastMinuteAngle, g.MinuteTail, g.MinuteLength, g.MinutePen);
  EraseClockHand(g.Centre, LastSecondAngle, g.SecondTail, g.SecondLength, g.SecondPen);
  // Steps of 30 degrees up to 360 give twelve marks, the last one at the top.
  for (int angle = 30; angle <= 360; angle += 30)
    DrawClockHand(g.Centre, angle, g.Radius, g.TickInner, g.TickPen, ClockTickColor);
  DrawClockHand(g.Centre, hour, g.HourTail, g.HourLength, g.HourPen, ClockHourColor);
  DrawClockHand(g.Centre, minute, g.MinuteTail, g.MinuteLength, g.MinutePen, ClockMinuteColor);
  DrawClockHand(g.Centre, second, g.SecondTail, g.SecondLength, g.SecondPen, ClockSecondColor);

  LastHourAngle = hour;
  LastMinuteAngle = minute;
  LastSecondAngle = second;
  // Repainting calls PaintBox1PaintBuffer, which copies the finished bitmap, so the drawing steps
  // never show.
  PaintBox1->Repaint();
}

void TFormDisplay::PaintBox1PaintBuffer(TObject*) {
  if (ClockBitmap == nullptr || ClockBitmap->Empty()) return;
  const TRect area = Rect(0, 0, PaintBox1->Width(), PaintBox1->Height());
  PaintBox1->Canvas().CopyRect(area, ClockBitmap->Canvas(), area);
}

// Tag is the number of ticks left, and 0 means idle. A Tag of 3 drops to 2, then 1, and the third
// tick reaches 0 and clears the panel on both displays. The panel is found from the timer's name,
// so "TimerClearQ2" clears panel 2, and renaming a timer would break this.
void TFormDisplay::TimerChange1sTag(TObject* Sender) {
  auto* timer = dynamic_cast<TTimer*>(Sender);
  if (timer == nullptr || timer->Tag() <= 0) return;
  timer->SetTag(timer->Tag() - 1);
  if (timer->Tag() > 0) return;
  for (int p = 1; p <= AthletePanelCount; ++p) {
    if (timer->Name().find("ClearQ" + std::to_string(p)) == std::string::npos) continue;
    for (TFormDisplay* display : {FormDisplay, FormControlMonitor})
      if (display != nullptr)
        for (int f = 1; f <= AthleteFieldCount; ++f) display->P_LbQuadContents[p][f]->SetCaption(" ");
  }
}
