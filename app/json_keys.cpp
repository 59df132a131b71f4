/*
 * Applies the values of a JSON message to the display windows, one method per key, with a last
 * step that brings the athlete panel page forward. Text taken from the message becomes CP1252
 * before it reaches captions, and the changes are made on the windows returned by Displays(), so
 * wall and control monitor stay alike. The panel number is the state passed between keys:
 * KeyQPANEL stores it in the message, and KeyNEXTATHLETE, KeyMEASURED and PanelSwitch read it, so
 * KeyQPANEL has to run before them. Settings are fetched through config_ inside the methods that
 * need them, so a changed dialog takes effect with the next message.
 */
#include "app/json_keys.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <system_error>
#include <utility>

#include "app/dm.h"
#include "app/formcfg.h"
#include "app/formdisplay.h"
#include "app/formlaufzeit.h"
#include "app/formmain.h"
#include "app/text_fitting.h"
#include "platform/gui/combobox.h"
#include "platform/gui/comctrls.h"
#include "platform/base/errors.h"
#include "platform/gui/extctrls.h"
#include "platform/base/invalid_cast.h"
#include "platform/gui/stdctrls.h"
#include "platform/base/textconv.h"
#include "platform/base/swallow.h"
#include "platform/base/sysutils.h"
#include "platform/os/files.h"

TDisplayKeyConfig DisplayKeyConfigFromDialog() {
  TDisplayKeyConfig config;
  if (FormCfg == nullptr) return config;
  config.BlockTextScreenSeconds = FormCfg->UDTimeBlockTextScreen->Position();
  config.ClearPanelSeconds = FormCfg->UDTimeClearPanel->Position();
  config.AllowQPanel = FormCfg->CBAllowQPanel->Checked();
  // Index 7 matches athlete panel field 7, which shows the result or the countdown; this is the
  // colour it returns to when a countdown is not yellow.
  config.Field7Color = FormCfg->CoBF[7]->Selected();
  config.ListOpacity = FormCfg->UDOpacity->Position();
  config.UseSeparateScoreboard = FormCfg->CBUseSeparateScoreboard->Checked();
  config.DisplayAutoOffSeconds = FormCfg->UDTimeDisplayAutoAus->Position();
  return config;
}


namespace {

// A null pointer yields an empty string. KeyNEXTATHLETE relies on this when it converts a NAME
// member that may be absent.
std::string Ansi(const TQJSONstring* s) { return s != nullptr ? Utf16ToCp1252(s->Value()) : std::string(); }

// The value as a string; any other kind raises.
std::string RequireString(TQJSONbase* value) {
  // A null value fails the cast just like a number or a list, so it raises too.
  auto* s = dynamic_cast<TQJSONstring*>(value);
  if (s == nullptr) throw EInvalidCast();
  return Ansi(s);
}

// Loads an existing picture file into the image; a picture that does not load leaves the image
// as it was.
void LoadPicture(TImage* image, const std::string& fileName) {
  // The image is shown only after the load has succeeded, because an exception from the load skips
  // the second statement.
  Swallow("JSON picture", [&] {
    image->Picture().LoadFromFile(fileName);
    image->SetVisible(true);
  });
}

// Empty text counts as blank too, since all_of is true for an empty range; Countdown has already
// returned for empty text before it asks.
bool OnlyBlanks(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c == ' '; });
}

// Expects a panel number from 1 to 5; PanelSwitch returns early for 0 and below, and KeyQPANEL
// stores nothing above 5.
TTimer* ClearTimer(TFormDisplay* d, int p) {
  switch (p) {
    case 1: return d->TimerClearQ1;
    case 2: return d->TimerClearQ2;
    case 3: return d->TimerClearQ3;
    case 4: return d->TimerClearQ4;
    default: return d->TimerClearQ5;
  }
}

}  // namespace

int JsonStrToInt(const std::string& text) {
  std::string_view digits = text;
  while (!digits.empty() && digits.front() == ' ') digits.remove_prefix(1);
  // from_chars accepts a minus sign but neither blanks nor a plus sign, so both are removed by
  // hand first.
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  int value = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // Comparing end with the end of the text rejects trailing characters, so "12 " and "12a" raise
  // although 12 was read. A number outside the range of int raises through ec.
  if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size())
    throw EConvertError("'" + text + "' ist kein g\xFCltiger Integerwert");
  return value;
}

// Collects up to three colon-separated numbers, then checks their ranges. Blanks at both ends are
// ignored, and seconds is written only on success, so a caller's earlier value survives a failure.
// "1:02:03.5" gives 3600 + 120 + 3 + 0.5 = 3723.5.
bool TryStrToTimeSeconds(const std::string& text, double& seconds) {
  std::size_t i = 0, end = text.size();
  while (i < end && text[i] == ' ') ++i;
  while (end > i && text[end - 1] == ' ') --end;
  int parts[3] = {0, 0, 0};
  int count = 0;
  double fraction = 0;
  while (i < end) {
    // A fourth number, as in "1:2:3:4", would otherwise be written past the end of parts.
    if (count == 3) return false;
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    int v = 0;
    int digits = 0;
    while (i < end && std::isdigit(static_cast<unsigned char>(text[i]))) {
      v = v * 10 + (text[i++] - '0');
      // Stopping at the fifth digit keeps v far below the int limit, however long the run of
      // digits is.
      if (++digits > 4) return false;
    }
    parts[count++] = v;
    if (i == end) break;
    if (text[i] == ':') {
      ++i;
      // A trailing colon promises another number, so "12:" is unreadable.
      if (i == end) return false;
      continue;
    }
    // A fraction is accepted only behind the seconds: "1:30.5" fails, while "0:01:30.5" gives
    // 90.5. At least one digit must follow the point, and nothing may follow the digits.
    if (text[i] == '.' && count == 3) {
      ++i;
      double scale = 0.1;
      int fdigits = 0;
      while (i < end && std::isdigit(static_cast<unsigned char>(text[i]))) {
        fraction += (text[i++] - '0') * scale;
        scale /= 10;
        ++fdigits;
      }
      if (i != end || fdigits == 0) return false;
      break;
    }
    return false;
  }
  // A lone number such as "15" is not a time. With two numbers the seconds part keeps its initial
  // 0.
  if (count < 2) return false;
  if (parts[0] > 23 || parts[1] > 59 || parts[2] > 59) return false;
  seconds = parts[0] * 3600.0 + parts[1] * 60.0 + parts[2] + fraction;
  return true;
}

// --- text fitting

namespace {

// The main window's hidden label that the display's fitting measures with.
TLabel* MeasuringLabel() { return FormMain != nullptr ? FormMain->LbTestSize : nullptr; }

// The display's fitting; without the measuring label (no main window) the text is only set.
void FitTextToLabel(TFormDisplay& display, const std::string& text, TLabel& label) {
  // Without a main window there is no label to measure with, so the trimmed text is set at
  // whatever font size the label has.
  if (TLabel* test = MeasuringLabel())
    display.FitTextToLabelWidth(text, &label, test);
  else
    label.SetCaption(TrimLabelText(text));
}

void FitTextAndAlignToLabel(TFormDisplay& display, const std::string& text, TLabel& label, TAlignment narrower,
                            TAlignment wider) {
  if (TLabel* test = MeasuringLabel())
    display.FillTextAndAlignToLabelWidth(text, &label, test, narrower, wider);
  else
    label.SetCaption(TrimLabelText(text));
}

}  // namespace

// --- displays

TJsonKeys::TJsonKeys(std::function<TDisplayKeyConfig()> Config) : config_(std::move(Config)) {}

// The list is rebuilt on each call, so it follows windows that come and go. It is empty when
// neither window exists, which turns the callers' loops into no-ops.
std::vector<TFormDisplay*> TJsonKeys::Displays() {
  std::vector<TFormDisplay*> result;
  if (FormDisplay != nullptr) result.push_back(FormDisplay);
  if (FormControlMonitor != nullptr) result.push_back(FormControlMonitor);
  return result;
}

// --- running time

void TJsonKeys::KeyTIMESTR(TQJSONbase& value, TJsonMessage&) {
  // The kind is checked before the display, so a value that is not a string raises even when there
  // is no wall display.
  const std::string t = RequireString(&value);
  if (FormDisplay == nullptr) return;
  const TDisplayKeyConfig config = config_();
  // The panel's Tag selects the mode: 1 shows every time, 0 shows none, and other values hide an
  // empty time and one containing " 0,0 " or " 0.0 ". The blanks belong to the pattern, so " 10,0
  // " is still shown.
  const auto mode = FormDisplay->PnLaufzeit->Tag();
  const bool show = mode == 1 || (mode != 0 && !t.empty() && t.find(" 0,0 ") == std::string::npos &&
                                  t.find(" 0.0 ") == std::string::npos);
  if (!show) return;
  if (config.UseSeparateScoreboard) {
    if (FormLaufzeit != nullptr) {
      FormLaufzeit->SetVisible(true);
      FormLaufzeit->BringToFront();
      FormLaufzeit->PnLaufzeitWert->SetCaption(t);
    }
  } else {
    for (TFormDisplay* d : Displays()) {
      d->PnLaufzeit->SetVisible(true);
      d->PnLaufzeitWert->SetCaption(t);
    }
  }
  if (DM != nullptr) {
    // Switching the timer off and on again makes the delay count from this message. The setting is
    // in seconds and the interval in milliseconds, so 5 becomes 5000; a negative setting is raised
    // to 0 before the unsigned conversion.
    DM->SEROffDelay->SetEnabled(false);
    DM->SEROffDelay->SetInterval(static_cast<std::uint32_t>(std::max(config.DisplayAutoOffSeconds, 0)) * 1000u);
    DM->SEROffDelay->SetEnabled(true);
  }
}

// --- text table

void TJsonKeys::KeyTL(TQJSONbase& value, TJsonMessage&) {
  // The value comes in two forms. A list holds objects whose BGND names a background picture;
  // otherwise the children are taken as named members, of which "Header" and "Lines" are used.
  const bool listForm = value.KindCode() == jsList;
  for (int k = 0; k < value.ChildCount(); ++k) {
    TQJSONbase* child = value.ChildAt(k);
    if (listForm) {
      TQJSONstring* bgnd = GetJsonStringMember(child, "BGND");
      if (bgnd == nullptr) continue;
      const std::string file = Ansi(bgnd);
      for (TFormDisplay* d : Displays()) {
        // Unlike the other picture keys, a named file that does not exist clears the text table's
        // background instead of keeping the old one.
        if (FileExists(file))
          LoadPicture(d->ImTextliste, file);
        else
          d->ImTextliste->Picture().Clear();
      }
      continue;
    }
    auto* member = dynamic_cast<TQJSONobjectmethod*>(child);
    if (member == nullptr || member->Value() == nullptr) continue;
    TQJSONbase& v = *member->Value();
    if (member->Name() == u"Header") {
      if (DM != nullptr) DM->ShowListBackgroundFile();
      if (FormDisplay != nullptr) FormDisplay->TimerDeleteFtpBkndFile->SetEnabled(true);
      // At most two captions are taken, and LbHeaderN counts from 1, so list entries 0 and 1 go to
      // labels 1 and 2.
      for (int i = 0; i < 2 && i < v.ChildCount(); ++i) {
        const std::string text = RequireString(v.ChildAt(i));
        for (TFormDisplay* d : Displays()) d->LbHeaderN[i + 1]->SetCaption(text);
      }
    } else if (member->Name() == u"Lines") {
      if (FormDisplay == nullptr) continue;
      // The wall's row and column counts apply to both displays. Clamping them to the table maxima
      // keeps the label indexes below inside the table, whatever the form holds.
      const int rows = std::clamp(FormDisplay->RowCount, 0, MaxTableRows);
      const int cols = std::clamp(FormDisplay->ColCount, 0, MaxTableCols);
      const bool object = v.KindCode() == jsObject;
      for (int j = 0; j < v.ChildCount() && j < rows; ++j) {
        TQJSONbase* line = v.ChildAt(j);
        // "Lines" may be a list of rows or an object whose members are the rows. In the object
        // form the member names are ignored and the order alone decides the row.
        if (object) {
          auto* m = dynamic_cast<TQJSONobjectmethod*>(line);
          line = m != nullptr ? m->Value() : nullptr;
        }
        // A row that is not a list is skipped but still uses up its position, so the rows behind
        // it do not move up.
        if (line == nullptr || line->KindCode() != jsList) continue;
        for (int i = 0; i < line->ChildCount() && i < cols; ++i) {
          const std::string text = RequireString(line->ChildAt(i));
          // The column index comes first and both count from 1: the third entry of the first row
          // goes to LbContentsXY[3][1]. A cell that is not a string raises, and the cells written
          // before it stay.
          for (TFormDisplay* d : Displays()) d->LbContentsXY[i + 1][j + 1]->SetCaption(text);
        }
      }
    }
  }
}

// --- pictures

void TJsonKeys::Pictures(TQJSONbase& value, const char* name, TImage* TFormDisplay::*image) {
  // The pointer to member selects which image of each display is filled, so one loop serves
  // several keys. With several elements the last picture that loads remains.
  for (int k = 0; k < value.ChildCount(); ++k) {
    TQJSONstring* member = GetJsonStringMember(value.ChildAt(k), name);
    if (member == nullptr) continue;
    const std::string file = Ansi(member);
    if (!FileExists(file)) continue;
    for (TFormDisplay* d : Displays()) LoadPicture(d->*image, file);
  }
}

void TJsonKeys::KeyFBALL(TQJSONbase& value, TJsonMessage&) { Pictures(value, "BGND", &TFormDisplay::ImFootball); }

void TJsonKeys::KeyAFBALL(TQJSONbase& value, TJsonMessage&) {
  Pictures(value, "BGND", &TFormDisplay::ImAmericanFootball);
}

void TJsonKeys::KeyJPICT(TQJSONbase& value, TJsonMessage&) { Pictures(value, "Pict", &TFormDisplay::ImageJpg); }

// --- video (wall only)

void TJsonKeys::KeyVIDEO(TQJSONbase& value, TJsonMessage&) {
  if (DM == nullptr) return;
  for (int k = 0; k < value.ChildCount(); ++k) {
    TQJSONstring* member = GetJsonStringMember(value.ChildAt(k), "Video");
    if (member == nullptr) continue;
    const std::string file = Ansi(member);
    // The named file only becomes the video to play; it is never taken for an upload.
    if (FileExists(file)) DM->StartVideoFile(file, false);
  }
}

// --- page

void TJsonKeys::KeySCR(TQJSONbase& value, TJsonMessage&) {
  // The text is parsed before the display is checked, so a malformed page number raises in any
  // case; a number that is merely out of range is moved to the nearest page, so -1 becomes 0.
  int page = JsonStrToInt(RequireString(&value));
  if (FormDisplay == nullptr) return;
  page = std::clamp(page, 0, DisplayPageCount - 1);
  const int block = config_().BlockTextScreenSeconds;
  // A nonzero Tag on TimerBlockChange holds back page changes while blocking is configured. The
  // text table and the line list are exempt and can be selected at any time.
  if (block == 0 || FormDisplay->TimerBlockChange->Tag() == 0 || page == dpTextTable || page == dpLineList) {
    for (TFormDisplay* d : Displays()) {
      d->PCDisplay->SetActivePageIndex(page);
      d->ResizeContents();
    }
  }
  // The page is read back rather than taken from the request, because the change above may have
  // been refused. With a block time of 10, showing the text table sets the Tag to 10, and a
  // request for another page is then ignored until the Tag is 0.
  const int shown = FormDisplay->PCDisplay->ActivePageIndex();
  if (block > 0 && (shown == dpTextTable || shown == dpLineList))
    for (TFormDisplay* d : Displays()) d->TimerBlockChange->SetTag(block);
}

// --- window geometry and table layout

void TJsonKeys::KeyCLS(TQJSONbase& value, TJsonMessage&) {
  for (int k = 0; k < value.ChildCount(); ++k) {
    TQJSONbase* element = value.ChildAt(k);
    if (element == nullptr) continue;
    // A member that is present must be a string.
    auto text = [&](const char16_t* name, std::string& out) {
      // An absent member returns false and leaves its setting alone; RequireString raises for a
      // present member of another kind, and settings already applied from this message stay.
      TQJSONbase* m = element->ChildByKey(TQJSONVariant(name));
      if (m == nullptr) return false;
      out = RequireString(m);
      return true;
    };
    std::string s;
    const auto displays = Displays();
    if (text(u"XPOS", s)) {
      // The number is parsed before the loop, so malformed text raises before either display has
      // moved.
      const int v = JsonStrToInt(s);
      for (TFormDisplay* d : displays) d->SetLeft(v);
    }
    if (text(u"YPOS", s)) {
      const int v = JsonStrToInt(s);
      for (TFormDisplay* d : displays) d->SetTop(v);
    }
    if (text(u"XSIZE", s)) {
      const int v = JsonStrToInt(s);
      for (TFormDisplay* d : displays) d->SetWidth(v);
    }
    if (text(u"YSIZE", s)) {
      const int v = JsonStrToInt(s);
      for (TFormDisplay* d : displays) d->SetHeight(v);
    }
    if (text(u"TLCOLS", s)) {
      const int v = JsonStrToInt(s);
      // A column count outside 2 to MaxTableCols is ignored, not clamped, and the contents are
      // then kept as well.
      if (v >= 2 && v <= MaxTableCols)
        for (TFormDisplay* d : displays) {
          d->ColCount = v;
          d->ClearContents();
        }
    }
    if (text(u"TLROWS", s)) {
      const int v = JsonStrToInt(s);
      if (v >= 2 && v <= MaxTableRows)
        for (TFormDisplay* d : displays) {
          d->RowCount = v;
          d->ClearContents();
        }
    }
    // Each character is the weight of one column. "531" gives columns 1 to 3 the weights 5, 3 and
    // 1 and the remaining columns 5; a character that is not a digit counts as 1. Text shorter
    // than two characters is ignored.
    if (text(u"TLCOLW%", s) && s.size() >= 2) {
      for (TFormDisplay* d : displays)
        for (int i = 1; i <= MaxTableCols; ++i) {
          if (static_cast<std::size_t>(i) > s.size())
            d->ColWeights[i] = 5;
          else {
            const char c = s[i - 1];
            d->ColWeights[i] = (c >= '0' && c <= '9') ? c - '0' : 1;
          }
        }
    }
    if (text(u"TLCOLALIGN", s) && s.size() >= 2)
      for (TFormDisplay* d : displays) d->ColAligns = s;
    if (text(u"TLCOLMATCH", s) && s.size() >= 2)
      for (TFormDisplay* d : displays) d->ColMatchings = s;
    // The command comes last, so a resize in the same element already works with the sizes, counts
    // and weights set above. Case does not matter, and unknown commands do nothing.
    if (text(u"CMD", s)) {
      const std::string command = "cmd:" + LowerCase(s);
      if (command == "cmd:resize")
        for (TFormDisplay* d : displays) d->ResizeContents();
      else if (command == "cmd:cls")
        for (TFormDisplay* d : displays) d->ClearContents();
    }
  }
}

// --- clock page

void TJsonKeys::KeyCLK(TQJSONbase& value, TJsonMessage&) {
  for (int k = 0; k < value.ChildCount(); ++k) {
    TQJSONbase* element = value.ChildAt(k);
    // Members of the wrong kind are skipped here, since GetJsonStringMember returns null for them,
    // whereas KeyCLS raises.
    if (TQJSONstring* atext = GetJsonStringMember(element, "ATEXT"))
      if (FormMain != nullptr) FormMain->ServerSmallText = Ansi(atext);
    if (TQJSONstring* bgnd = GetJsonStringMember(element, "BGND")) {
      const std::string file = Ansi(bgnd);
      if (FileExists(file))
        for (TFormDisplay* d : Displays()) LoadPicture(d->ImRunningTime, file);
    }
  }
}

// --- athlete panels

void TJsonKeys::FitField(int p, int f, const std::string& text) {
  for (TFormDisplay* d : Displays()) FitTextToLabel(*d, text, *d->P_LbQuadContents[p][f]);
}

void TJsonKeys::FitAlignField(int p, int f, const std::string& text, TAlignment narrower, TAlignment wider) {
  for (TFormDisplay* d : Displays())
    FitTextAndAlignToLabel(*d, text, *d->P_LbQuadContents[p][f], narrower, wider);
}

// Sets the caption without fitting, unlike FitField, so the label keeps its font size.
void TJsonKeys::SetField(int p, int f, const std::string& text) {
  for (TFormDisplay* d : Displays()) d->P_LbQuadContents[p][f]->SetCaption(text);
}

void TJsonKeys::SetFieldColor(int p, int f, TColor color) {
  for (TFormDisplay* d : Displays()) d->P_LbQuadContents[p][f]->Font().SetColor(color);
}

// A countdown replaces the rank and the result; the last 15 seconds (as read against "00:15" in
// the same time form) are yellow.
void TJsonKeys::Countdown(int p, const std::string& countdown, TColor normal) {
  if (countdown.empty()) return;
  // A countdown of blanks only overwrites field 7 and leaves the rank in field 6.
  if (!OnlyBlanks(countdown)) SetField(p, 6, "Countdown:");
  SetField(p, 7, countdown);
  double t = 0, zero = 0, limit = 0;
  // An unreadable countdown is taken as "02:00", which lies above the limit and so gets the normal
  // colour. Two-part text is read as hours and minutes, so "00:15" is 900: "00:10" gives 600 and
  // turns yellow, "00:16" gives 960 and does not, and neither does "00:00".
  if (!TryStrToTimeSeconds(countdown, t)) TryStrToTimeSeconds("02:00", t);
  TryStrToTimeSeconds("00:00", zero);
  TryStrToTimeSeconds("00:15", limit);
  SetFieldColor(p, 7, (t > zero && t <= limit) ? clYellow : normal);
}

void TJsonKeys::KeyQPANEL(TQJSONbase& value, TJsonMessage& message) {
  for (int k = 0; k < value.ChildCount(); ++k) {
    TQJSONbase* element = value.ChildAt(k);
    if (TQJSONstring* headline = GetJsonStringMember(element, "HEADLINE")) {
      // The headline is set only while the wall's header is shorter than two characters, so an
      // existing one is not replaced.
      if (FormDisplay != nullptr && FormDisplay->LbQuadHeader1->Caption().size() < 2)
        for (TFormDisplay* d : Displays()) FitTextToLabel(*d, Ansi(headline), *d->LbQuadHeader1);
    }
    if (TQJSONstring* number = GetJsonStringMember(element, "PANELNUMBER")) {
      int c = 1;
      // An unreadable number selects panel 1 instead of raising, so the rest of the message is
      // still handled.
      try {
        c = JsonStrToInt(Ansi(number));
      } catch (const EConvertError&) {
        c = 1;
      }
      // Negative numbers become 0, which the panel methods treat as no panel; 1 to 4 stay, and
      // anything higher becomes the fifth panel.
      message.Panel = c < 0 ? 0 : (c > 4 ? 5 : c);
    }
    // The name is read after PANELNUMBER so that it lands in the panel this element has just
    // chosen.
    if (TQJSONstring* wbname = GetJsonStringMember(element, "WBNAME"))
      if (message.Panel > 0) FitAlignField(message.Panel, 1, Ansi(wbname), taCenter, taLeftJustify);
  }
}

void TJsonKeys::KeyNEXTATHLETE(TQJSONbase& value, TJsonMessage& message) {
  const int c = message.Panel;
  if (c <= 0 || value.ChildCount() == 0) return;
  const TColor normal = config_().Field7Color;
  // Rank, result and any yellow left by a countdown belong to the previous athlete, so they are
  // reset before the new data is read. An empty value returns above and keeps them.
  SetFieldColor(c, 7, normal);
  SetField(c, 6, " ");
  SetField(c, 7, " ");
  for (int k = 0; k < value.ChildCount(); ++k) {
    TQJSONbase* element = value.ChildAt(k);
    std::string countdown;
    if (TQJSONstring* s = GetJsonStringMember(element, "CTDOWN")) countdown = Ansi(s);
    TQJSONstring* name = GetJsonStringMember(element, "NAME");
    if (name != nullptr) FitField(c, 5, Ansi(name));
    // Replaces the bare name written just above with both parts: NAME "Last" and VNAME "First"
    // give "Last, First". An empty VNAME leaves the last name without a comma.
    if (TQJSONstring* s = GetJsonStringMember(element, "VNAME")) {
      const std::string first = Ansi(s);
      const std::string last = Ansi(name);
      if (first.empty())
        FitField(c, 5, last);
      else
        FitField(c, 5, name != nullptr ? last + ", " + first : first);
    }
    if (TQJSONstring* s = GetJsonStringMember(element, "BIP")) FitField(c, 2, Ansi(s));
    if (TQJSONstring* s = GetJsonStringMember(element, "CLUB"))
      FitAlignField(c, 4, Ansi(s), taRightJustify, taLeftJustify);
    if (TQJSONstring* s = GetJsonStringMember(element, "ATTEMPT")) {
      const std::string v = Ansi(s);
      FitField(c, 3, v.empty() ? std::string() : "V." + v);
    }
    if (TQJSONstring* s = GetJsonStringMember(element, "RANK")) {
      const std::string v = Ansi(s);
      FitField(c, 6, v.empty() ? std::string() : "Platz " + v + ".");
    }
    // Runs after RANK because a countdown takes over field 6 as well as field 7.
    Countdown(c, countdown, normal);
  }
}

// Adds a result to the athlete already shown. Unlike KeyNEXTATHLETE it clears nothing first, so
// fields without a member in this message keep their text.
void TJsonKeys::KeyMEASURED(TQJSONbase& value, TJsonMessage& message) {
  const int c = message.Panel;
  if (c <= 0 || value.ChildCount() == 0) return;
  const TColor normal = config_().Field7Color;
  for (int k = 0; k < value.ChildCount(); ++k) {
    TQJSONbase* element = value.ChildAt(k);
    std::string countdown;
    if (TQJSONstring* s = GetJsonStringMember(element, "CTDOWN")) countdown = Ansi(s);
    TQJSONstring* name = GetJsonStringMember(element, "NAME");
    if (name != nullptr) FitField(c, 5, Ansi(name));
    if (TQJSONstring* s = GetJsonStringMember(element, "VNAME"))
      FitField(c, 5, name != nullptr ? Ansi(name) + ", " + Ansi(s) : Ansi(s));
    if (TQJSONstring* s = GetJsonStringMember(element, "BIP")) FitField(c, 2, Ansi(s));
    if (TQJSONstring* s = GetJsonStringMember(element, "CLUB"))
      FitAlignField(c, 4, Ansi(s), taRightJustify, taLeftJustify);
    if (TQJSONstring* s = GetJsonStringMember(element, "ATTEMPT")) FitField(c, 3, "V." + Ansi(s));
    if (TQJSONstring* s = GetJsonStringMember(element, "RANK")) {
      const std::string v = Ansi(s);
      FitField(c, 6, v.empty() ? std::string() : "Platz " + v + ".");
    }
    if (TQJSONstring* s = GetJsonStringMember(element, "DISTANCE")) {
      const std::string distance = Ansi(s);
      if (!distance.empty()) {
        // Field 7 may still be yellow from a countdown, so the colour is reset along with the new
        // result.
        SetFieldColor(c, 7, normal);
        SetField(c, 7, distance);
      } else if (countdown.empty()) {
        SetField(c, 7, "");
      }
    }
    Countdown(c, countdown, normal);
  }
}

// Called once after the keys, when the panel number is final and the panel's labels are already
// filled.
void TJsonKeys::PanelSwitch(TJsonMessage& message) {
  const int c = message.Panel;
  if (c <= 0) return;
  const TDisplayKeyConfig config = config_();
  if (!config.AllowQPanel) return;
  for (TFormDisplay* d : Displays()) {
    if (config.ClearPanelSeconds > 0) ClearTimer(d, c)->SetTag(config.ClearPanelSeconds);
    // The page changes only when no block time is configured; otherwise the panel is filled but
    // the current page stays in front. Panels 1 to 4 share one page, and panel 5 has its own.
    if (config.BlockTextScreenSeconds == 0) d->PCDisplay->SetActivePageIndex(c <= 4 ? dpQuadPanel : dpPanelNo5);
  }
}
