// TJsonKeys: what the keys of an accepted JSON message do to the wall display and, when it
// exists, the control monitor: running time, text table and pictures, videos (wall only), the
// page, window geometry and table layout, the clock caption, and the athlete panels of the
// four-panel page and the fifth panel.
//
// Values of the wrong kind where a string or an integer is needed raise (EInvalidCast,
// EConvertError) and end the handling of the message; missing members, missing files and
// pictures that do not load change nothing.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/json_link.h"
#include "app/program_setup.h"
#include "platform/gui/extctrls.h"
#include "platform/graphics/graphics.h"

class TFormDisplay;
class TLabel;
class TImage;

// The configuration dialog's controls as the keys read them (the defaults while there is no
// dialog).
TDisplayKeyConfig DisplayKeyConfigFromDialog();

// The text as an integer: optional blanks before it, an optional sign, decimal digits. Anything
// else raises EConvertError.
int JsonStrToInt(const std::string& text);
// A time of day "h:n" or "h:n:s" (optionally ".zzz") in seconds; false when unreadable.
bool TryStrToTimeSeconds(const std::string& text, double& seconds);

class TJsonKeys : public TJsonKeyHandler {
public:
  // Config is asked whenever a key needs the configuration (it may change between messages).
  explicit TJsonKeys(std::function<TDisplayKeyConfig()> Config);

  void KeyTIMESTR(TQJSONbase& value, TJsonMessage& message) override;
  void KeyTL(TQJSONbase& value, TJsonMessage& message) override;
  void KeyFBALL(TQJSONbase& value, TJsonMessage& message) override;
  void KeyAFBALL(TQJSONbase& value, TJsonMessage& message) override;
  void KeyJPICT(TQJSONbase& value, TJsonMessage& message) override;
  void KeyVIDEO(TQJSONbase& value, TJsonMessage& message) override;
  void KeySCR(TQJSONbase& value, TJsonMessage& message) override;
  void KeyCLS(TQJSONbase& value, TJsonMessage& message) override;
  void KeyCLK(TQJSONbase& value, TJsonMessage& message) override;
  void KeyQPANEL(TQJSONbase& value, TJsonMessage& message) override;
  void KeyNEXTATHLETE(TQJSONbase& value, TJsonMessage& message) override;
  void KeyMEASURED(TQJSONbase& value, TJsonMessage& message) override;
  void PanelSwitch(TJsonMessage& message) override;

  // The wall, then the control monitor when it exists.
  static std::vector<TFormDisplay*> Displays();

private:
  std::function<TDisplayKeyConfig()> config_;
  void Pictures(TQJSONbase& value, const char* member, TImage* TFormDisplay::*image);
  // Field f of athlete panel p on both displays.
  void FitField(int p, int f, const std::string& text);
  void FitAlignField(int p, int f, const std::string& text, TAlignment narrower, TAlignment wider);
  void SetField(int p, int f, const std::string& text);
  void SetFieldColor(int p, int f, TColor color);
  void Countdown(int p, const std::string& countdown, TColor normal);
};

