// The main window's side of the settings: reading the stored settings into the configuration
// dialog's controls and onto both displays, writing them back, the dialog itself and the save of
// the close query.
//
// Stored in the current user's settings file (see TRegstry), under the key path
// "Software\ZOLT\<program>", one section per key: Main, Display, RxData, Timer, TextTable, Color,
// IPCam, JSON. Flags are "1"/"0" (only "1" reads as on), numbers and colours decimal text, texts
// as they are; the camera password enciphered by the settings crypter, as hexadecimal text.
#include "app/formmain.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <vector>

#include "app/components/crypter.h"
#include "app/components/hex_bin.h"
#include "app/components/regstry.h"
#include "app/components/sleeper.h"
#include "app/components/udp_morv.h"
#include "app/dm.h"
#include "app/formcfg.h"
#include "app/formdisplay.h"
#include "app/formprt.h"
#include "media/camera/vs_camera.h"
#include "platform/kernel/application.h"
#include "platform/base/datetime.h"
#include "platform/base/sysutils.h"

namespace {

const char* const kPasswordKey = "%Kpal&73204!";
const char* const kDefaultPassword = "pinvakedro";
const char* const kDefaultCameraUrl = "http://192.168.1.100/cgi-bin/video.cgi?msubmenu=mjpg";
const char* const kDefaultSmallText = "kelmor.example";

// Cuts only the last extension: "wall.exe" gives "wall" and "wall.v2.exe" gives "wall.v2". A name
// that starts with its only dot stays whole. The result is part of the settings key, so a renamed
// program reads and writes a separate set of settings.
std::string ProgramBaseName() {
  std::string base = std::filesystem::path(TApplication::ExeName()).filename().string();
  const auto dot = base.rfind('.');
  if (dot != std::string::npos && dot > 0) base.erase(dot);
  return base.empty() ? "program" : base;
}

// Works in both directions with a fresh crypter, so no state is carried from one call to the next.
// Action, key and data must be set before Execute. The result is raw bytes when enciphering, which
// is why the callers pass it through HexOf before storing it. A failed run throws instead of
// returning a partial text.
std::string Crypt(TCrypter::TAction action, const std::string& data) {
  TCrypter crypter;
  crypter.SetKeyType(1);
  crypter.SetAction(action);
  crypter.SetKeyStr(kPasswordKey);
  crypter.SetDataStr(data);
  if (!crypter.Execute()) throw ERegistryException("The camera password is too long to be stored");
  return crypter.DataStr();
}

std::string HexOf(const std::string& bytes) {
  std::string hex = THexBin::BytesToHexText(bytes);
  // remove only shifts the kept characters forward; erase then cuts the leftover tail. "0A 1F"
  // becomes "0A1F".
  hex.erase(std::remove(hex.begin(), hex.end(), ' '), hex.end());
  return hex;
}

// The wall display comes first, then the control monitor; one that does not exist is left out, so
// callers need no null test. The pointers are borrowed, and the list should be fetched anew rather
// than kept.
std::vector<TFormDisplay*> BothDisplays() {
  std::vector<TFormDisplay*> displays;
  if (FormDisplay != nullptr) displays.push_back(FormDisplay);
  if (FormControlMonitor != nullptr) displays.push_back(FormControlMonitor);
  return displays;
}

// Reads values of the program's key through the settings component.
class TSettingsReader {
public:
  // Keeps the component pointer without owning it. The component must already be set to reading
  // and must outlive the reader.
  TSettingsReader(TRegstry* reg, std::string base) : reg_(reg), base_(std::move(base)) {}
  // The other readers go through this one, so a missing entry is handled in one place: its default
  // is passed on as text and then converted like a stored value.
  std::string Text(const char* section, const char* name, const std::string& def) const {
    std::string text;
    reg_->ReadStringDef(base_ + "\\" + section, name, text, def);
    return text;
  }
  // The default counts only for a missing entry. A stored text other than "1" reads as off, even
  // where the default is on.
  bool Flag(const char* section, const char* name, bool def) const { return Text(section, name, def ? "1" : "0") == "1"; }
  // Two different substitutes: def stands in for a missing entry, fallback for a text that is not
  // a number. With 20 and 0, as for UDLaufzeitX, a missing entry gives 20 and "abc" gives 0.
  int Number(const char* section, const char* name, int def, int fallback) const {
    return StrToIntDef(Text(section, name, std::to_string(def)), fallback);
  }
  // Here a missing entry and an unreadable one both end in the same default colour.
  TColor Color(const char* section, const char* name, TColor def) const {
    return static_cast<TColor>(StrToIntDef(Text(section, name, std::to_string(def)), def));
  }

private:
  TRegstry* reg_;
  std::string base_;
};

}  // namespace

// A settings problem the operator must hear of: the status bar, the protocol window and the log.
static void ReportSettingsProblem(TFormMain* main, const std::string& Text) {
  // The log comes first because it needs no window. The status bar shows just the latest message,
  // while the protocol window collects them; either may still be absent.
  std::cerr << Text << std::endl;
  if (main->SBar != nullptr && main->SBar->Panels().Count() > 0) main->SBar->Panels()[0]->SetText(Text);
  if (FormPrt != nullptr) FormPrt->HSLBPrt->Items().Add(Text);
}

// Puts the stored values into the dialog's controls first and then copies from the controls to the
// displays, so that both show the same state. The dialog must exist; either display may be
// missing.
void TFormMain::ReadFromIni() {
  TFormCfg* cfg = FormCfg;
  // Set before the first read so that its warnings are already shown. A handler that is present
  // stays, and later reads do not replace it.
  if (!Regstry1->OnWarning) Regstry1->OnWarning = [this](const std::string& text) { ReportSettingsProblem(this, text); };
  // Must be built exactly as in WriteToIni, otherwise saved values would not be found again.
  const std::string base = "Software\\ZOLT\\" + ProgramBaseName();
  Regstry1->SetIniFileName(base);
  Regstry1->SetAction(paReadCurrentUser);
  const TSettingsReader ini(Regstry1, base);
  const std::vector<TFormDisplay*> displays = BothDisplays();

  ini.Text("Main", "LastUsed", DateTimeToStr(Now()));
  cfg->CBShowFrame->SetChecked(ini.Flag("Display", "ShowForm", false));
  cfg->CBDistributeTextLines->SetChecked(ini.Flag("Display", "ScaleText", true));
  cfg->CBReceiveFromCosa->SetChecked(ini.Flag("RxData", "FromCosa", true));
  cfg->CBAllowBinaryRx->SetChecked(ini.Flag("RxData", "FromBinary", true));
  cfg->CBAllowJsonRx->SetChecked(ini.Flag("RxData", "FromJSON", true));
  cfg->CBAllowQPanel->SetChecked(ini.Flag("Display", "AllowQPanel", true));
  // The popup mode has no control of its own here: it lives in the tag of this panel, and
  // Konfiguration1Click carries it into the dialog and back.
  for (TFormDisplay* d : displays) d->PnLaufzeit->SetTag(ini.Number("Display", "PnLaufzeitTag", 0, 0));
  cfg->UDTimeDisplayAutoAus->SetPosition(ini.Number("Display", "PnLaufzeitTimeout", 8, 8));
  cfg->UDLaufzeitY->SetPosition(ini.Number("Display", "UDLaufzeitY", 0, 0));
  cfg->UDLaufzeitX->SetPosition(ini.Number("Display", "UDLaufzeitX", 20, 0));
  cfg->UDLaufzeitHeight->SetPosition(ini.Number("Display", "UDLaufzeitHeight", 40, 40));
  cfg->CBUseSeparateScoreboard->SetChecked(ini.Flag("Display", "UseSeparateScoreboard", false));
  ServerLargeText = ini.Text("Main", "ServerLargeText", "00:00:00");
  ServerSmallText = ini.Text("Main", "ServerSmallText", kDefaultSmallText);
  cfg->CBSerial->SetItemIndex(ini.Number("Main", "ScoreboardSerial", 0, 0));
  cfg->CBScoreboardType->SetItemIndex(ini.Number("Main", "ScoreboardType", 0, 0));
  cfg->CBSERZeitInterface->SetItemIndex(ini.Number("Main", "ZeitSerial", 0, 0));
  cfg->CBSerZeitProtocol->SetItemIndex(ini.Number("Main", "ZeitProtocolType", 1, 1));
  cfg->UDTimeBlockTextScreen->SetPosition(ini.Number("Timer", "BlockScreenChange", 0, 0));
  cfg->UDTimeClearPanel->SetPosition(ini.Number("Timer", "ClearQPanel", 0, 0));

  cfg->UDY0->SetPosition(ini.Number("Display", "Y0", 0, 0));
  cfg->UDX0->SetPosition(ini.Number("Display", "X0", 0, 0));
  cfg->UDY->SetPosition(ini.Number("Display", "Y", 315, 0));
  cfg->UDX->SetPosition(ini.Number("Display", "X", 560, 0));
  // Only the wall display takes the stored size, and only the size: this method leaves X0 and Y0
  // in the dialog's controls.
  if (FormDisplay != nullptr) {
    FormDisplay->SetHeight(cfg->UDY->Position());
    FormDisplay->SetWidth(cfg->UDX->Position());
  }

  cfg->UDHRows->SetPosition(ini.Number("TextTable", "HRows", 1, 1));
  cfg->UDHCols->SetPosition(ini.Number("TextTable", "HCols", 2, 2));
  cfg->UDTRows->SetPosition(ini.Number("TextTable", "TRows", 8, 8));
  cfg->UDTCols->SetPosition(ini.Number("TextTable", "TCols", 5, 5));
  // Has to come before the colours are applied, because the loop over the line list further down
  // is bounded by RowCount.
  for (TFormDisplay* d : displays) {
    d->RowCount = cfg->UDTRows->Position();
    d->ColCount = cfg->UDTCols->Position();
  }
  // The header is held at one row and two columns whatever was stored. Konfiguration1Click sets
  // the same two values before it saves.
  cfg->UDHRows->SetPosition(1);
  cfg->UDHCols->SetPosition(2);

  cfg->EdColWidths->SetText(ini.Text("TextTable", "ColsWidths", "11931"));
  cfg->EdAlign->SetText(ini.Text("TextTable", "ColsAligns", "RRLLR"));
  cfg->EdMatchX->SetText(ini.Text("TextTable", "ColsMatchings", "FFV%F"));
  // Parsed once from the control's text, so both displays receive identical weights.
  const auto weights = ColumnWeightsFromText(cfg->EdColWidths->Text());
  for (TFormDisplay* d : displays) {
    d->ColAligns = cfg->EdAlign->Text();
    d->ColMatchings = cfg->EdMatchX->Text();
    d->ColWeights = weights;
  }

  // The colour numbers hold red in the lowest byte, then green, then blue. 65535 is 0x00FFFF, full
  // red and green, which gives yellow; 16711680 is 0xFF0000, which gives blue.
  cfg->ColBClock->SetSelected(ini.Color("Color", "Clock", 65535));
  cfg->ColBClockText->SetSelected(ini.Color("Color", "ClockText", 16711680));
  for (TFormDisplay* d : displays) {
    d->LbRunningTime->Font().SetColor(cfg->ColBClock->Selected());
    d->LbButtonLabel->Font().SetColor(cfg->ColBClockText->Selected());
  }
  cfg->CLBHeader->SetSelected(ini.Color("Color", "Header", 255));
  cfg->CLBDelimiter->SetSelected(ini.Color("Color", "Delimiter", 12632256));
  cfg->CLBContents->SetSelected(ini.Color("Color", "Contents", 16777215));
  cfg->CoBF0->SetSelected(ini.Color("Color", "CoBF0", 65535));
  // The entry names for this colour and the next have one B more than the controls. WriteToIni
  // uses the same spelling; changing it on one side alone would lose the stored colours.
  cfg->CoBB99->SetSelected(ini.Color("Color", "CoBBB99", 12632256));
  cfg->CoBB1->SetSelected(ini.Color("Color", "CoBBB1", 28348));
  // The boxes are counted from 1, matching the entry names CoBF1 to CoBF7. CoBF0 is a separate
  // control and is read above.
  for (int f = 1; f <= 7; ++f)
    cfg->CoBF[static_cast<std::size_t>(f)]->SetSelected(
        ini.Color("Color", ("CoBF" + std::to_string(f)).c_str(), 16777215));

  // The previews of the dialog's colour pages.
  for (TColorBox* box : {cfg->CoBF0, cfg->CoBB99, cfg->CoBF[1], cfg->CoBB1, cfg->CoBF[2], cfg->CoBF[3], cfg->CoBF[4],
                         cfg->CoBF[5], cfg->CoBF[6], cfg->CoBF[7]})
    cfg->CLQuadHeaderChange(box);
  // The change handlers are called directly, with the control as sender, so that the previews
  // match the colours just loaded.
  cfg->CLHeaderColorChange(cfg->CLBHeader);
  cfg->CLBDelimiterChange(cfg->CLBDelimiter);
  cfg->CLBContentsChange(cfg->CLBContents);

  // The colours of the text table, the line list and the athlete panels on both displays.
  const TColor header = cfg->CLBHeader->Selected();
  const TColor delimiter = cfg->CLBDelimiter->Selected();
  const TColor contents = cfg->CLBContents->Selected();
  for (TFormDisplay* d : displays) {
    d->LbHeader->Font().SetColor(header);
    // The array is used from index 1, and a place without a label is skipped.
    for (int i = 1; i <= 2; ++i)
      if (d->LbHeaderN[static_cast<std::size_t>(i)]) d->LbHeaderN[static_cast<std::size_t>(i)]->Font().SetColor(header);
    if (d->LbEqHeader1) d->LbEqHeader1->Font().SetColor(header);
    d->PnTextUnterline->SetColor(delimiter);
    d->PnEqTextList->SetColor(delimiter);
    d->LbContents->Font().SetColor(contents);
    // Runs over the largest possible table, not the current row and column counts, so labels that
    // come into use when the table grows already have the right colour.
    for (int c = 1; c <= MaxTableCols; ++c)
      for (int r = 1; r <= MaxTableRows; ++r)
        if (TLabel* l = d->LbContentsXY[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)])
          l->Font().SetColor(contents);
    // Covers the rows in use, while the second condition keeps the index inside the array if
    // RowCount is larger than the table allows.
    for (int n = 1; n <= d->RowCount && n <= MaxTableRows; ++n)
      if (TLabel* l = d->LbLqContents[static_cast<std::size_t>(n)]) l->Font().SetColor(contents);

    if (d->LbQuadHeader1) d->LbQuadHeader1->Font().SetColor(cfg->CoBF0->Selected());
    for (TPanel* line : {d->PnQuadHeadline, d->PnXLine, d->PnYLine}) line->SetColor(cfg->CoBB99->Selected());
    // The field number selects the colour: field 3 of each panel takes CoBF[3]. AthleteFieldCount
    // must therefore not outgrow the seven boxes loaded above.
    for (int p = 1; p <= AthletePanelCount; ++p) {
      for (int f = 1; f <= AthleteFieldCount; ++f)
        if (TLabel* l = d->P_LbQuadContents[static_cast<std::size_t>(p)][static_cast<std::size_t>(f)])
          l->Font().SetColor(cfg->CoBF[static_cast<std::size_t>(f)]->Selected());
      // Field 1 additionally gets a background of its own; the other fields change only their text
      // colour.
      if (TLabel* l = d->P_LbQuadContents[static_cast<std::size_t>(p)][1]) l->SetColor(cfg->CoBB1->Selected());
    }
  }

  // The camera. The password is stored enciphered, as hexadecimal text.
  cfg->EdIPCamURL->SetText(ini.Text("IPCam", "MjpegUrl", kDefaultCameraUrl));
  cfg->EdIPCamUser->SetText(ini.Text("IPCam", "MjpegUser", "username"));
  // The default is enciphered as well, so a missing entry takes the same way through hexadecimal
  // text and deciphering as a stored one.
  const std::string defaultCipher = HexOf(Crypt(TCrypter::crEncrypt, kDefaultPassword));
  std::string cipher;
  // Two things are rejected: text that is not hexadecimal, and more than 255 bytes. The length is
  // looked at only after the conversion has succeeded.
  if (!THexBin::HexTextToBytes(ini.Text("IPCam", "MjpegPwd", defaultCipher), cipher) ||
      cipher.size() > 255) {
    ReportSettingsProblem(this, "The stored camera password cannot be read; the default password applies.");
    // Overwrites whatever the failed attempt left in cipher, so the deciphering below works on a
    // complete value. Reading the settings then carries on.
    THexBin::HexTextToBytes(defaultCipher, cipher);
  }
  cfg->EdIPCamPasswd->SetText(Crypt(TCrypter::crDecrypt, cipher));

  // " tbq " becomes "TBQ". Saving and the dialog treat the prefix the same way, so the three
  // places agree.
  cfg->EdJsonIdPrefix->SetText(UpperCase(Trim(ini.Text("JSON", "RxPrefix", "TBQ"))));
}

// Takes the values from the dialog's controls, not from the displays, so the controls must be up
// to date before the call. Exceptions are the popup mode, which is kept in a panel tag, and the
// two server texts, which are members of the form.
void TFormMain::WriteToIni() {
  TFormCfg* cfg = FormCfg;
  const std::string base = "Software\\ZOLT\\" + ProgramBaseName();
  Regstry1->SetIniFileName(base);
  Regstry1->SetAction(paWriteCurrentUser);
  // Every value is tried, so one that cannot be stored costs no other; the first failure is
  // raised at the end.
  std::string failure;
  // Swallows the exception and keeps only the first message. Because of that the code runs on to
  // EndUpdate, and the later entries are still written.
  auto put = [&](const char* section, const std::string& name, const std::string& text) {
    try {
      Regstry1->WriteValueText(base + "\\" + section, name, text);
    } catch (const std::exception& e) {
      if (failure.empty()) failure = e.what();
    }
  };
  auto flag = [&](const char* section, const char* name, bool on) { put(section, name, on ? "1" : "0"); };
  // Takes a long long so that positions, list indexes, tags and colours all fit through the same
  // helper.
  auto number = [&](const char* section, const char* name, long long value) {
    put(section, name, std::to_string(value));
  };

  // Opens a group of writes that EndUpdate must close at the end. Add new entries between the two.
  Regstry1->BeginUpdate();
  put("Main", "LastUsed", DateTimeToStr(Now()));
  flag("Display", "ShowForm", cfg->CBShowFrame->Checked());
  flag("Display", "ScaleText", cfg->CBDistributeTextLines->Checked());
  flag("RxData", "FromCosa", cfg->CBReceiveFromCosa->Checked());
  flag("RxData", "FromBinary", cfg->CBAllowBinaryRx->Checked());
  flag("RxData", "FromJSON", cfg->CBAllowJsonRx->Checked());
  flag("Display", "AllowQPanel", cfg->CBAllowQPanel->Checked());
  put("Main", "ServerLargeText", ServerLargeText);
  put("Main", "ServerSmallText", ServerSmallText);
  number("Main", "ScoreboardSerial", cfg->CBSerial->ItemIndex());
  number("Main", "ScoreboardType", cfg->CBScoreboardType->ItemIndex());
  number("Main", "ZeitSerial", cfg->CBSERZeitInterface->ItemIndex());
  number("Main", "ZeitProtocolType", cfg->CBSerZeitProtocol->ItemIndex());
  number("Display", "Y0", cfg->UDY0->Position());
  number("Display", "X0", cfg->UDX0->Position());
  number("Display", "X", cfg->UDX->Position());
  number("Display", "Y", cfg->UDY->Position());
  // Without a wall display there is no tag to read, so the stored mode is left as it was.
  if (FormDisplay != nullptr) number("Display", "PnLaufzeitTag", FormDisplay->PnLaufzeit->Tag());
  number("Display", "PnLaufzeitTimeout", cfg->UDTimeDisplayAutoAus->Position());
  number("Display", "UDLaufzeitY", cfg->UDLaufzeitY->Position());
  number("Display", "UDLaufzeitX", cfg->UDLaufzeitX->Position());
  number("Display", "UDLaufzeitHeight", cfg->UDLaufzeitHeight->Position());
  flag("Display", "UseSeparateScoreboard", cfg->CBUseSeparateScoreboard->Checked());
  number("Timer", "BlockScreenChange", cfg->UDTimeBlockTextScreen->Position());
  number("Timer", "ClearQPanel", cfg->UDTimeClearPanel->Position());
  number("TextTable", "HRows", cfg->UDHRows->Position());
  number("TextTable", "HCols", cfg->UDHCols->Position());
  number("TextTable", "TRows", cfg->UDTRows->Position());
  number("TextTable", "TCols", cfg->UDTCols->Position());
  put("TextTable", "ColsWidths", cfg->EdColWidths->Text());
  put("TextTable", "ColsAligns", cfg->EdAlign->Text());
  put("TextTable", "ColsMatchings", cfg->EdMatchX->Text());
  number("Color", "Clock", cfg->ColBClock->Selected());
  number("Color", "ClockText", cfg->ColBClockText->Selected());
  number("Color", "Header", cfg->CLBHeader->Selected());
  number("Color", "Delimiter", cfg->CLBDelimiter->Selected());
  number("Color", "Contents", cfg->CLBContents->Selected());
  number("Color", "CoBF0", cfg->CoBF0->Selected());
  number("Color", "CoBBB99", cfg->CoBB99->Selected());
  number("Color", "CoBBB1", cfg->CoBB1->Selected());
  for (int f = 1; f <= 7; ++f)
    number("Color", ("CoBF" + std::to_string(f)).c_str(), cfg->CoBF[static_cast<std::size_t>(f)]->Selected());
  put("IPCam", "MjpegUrl", cfg->EdIPCamURL->Text());
  put("IPCam", "MjpegUser", cfg->EdIPCamUser->Text());
  // Crypt runs while the argument is being worked out, before put has entered its own try block,
  // so its exception needs a catch here. The old password entry then stays in place and the
  // remaining entries are still saved.
  try {
    put("IPCam", "MjpegPwd", HexOf(Crypt(TCrypter::crEncrypt, cfg->EdIPCamPasswd->Text())));
  } catch (const std::exception& e) {
    if (failure.empty()) failure = e.what();
  }
  put("JSON", "RxPrefix", UpperCase(Trim(cfg->EdJsonIdPrefix->Text())));
  // Closing the group can fail too. That message is kept only if no single value failed before it.
  try {
    Regstry1->EndUpdate();
  } catch (const std::exception& e) {
    if (failure.empty()) failure = e.what();
  }
  if (!failure.empty()) throw ERegistryException(failure);
}

void TFormMain::FormCloseQuery(TObject*, bool& CanClose) {
  // A failed save is reported; it does not keep the program open.
  try {
    WriteToIni();
  } catch (const std::exception& e) {
    Application->ShowException(e);
  }
  // Stands after the try block, so a successful and a failed save both reach it.
  CanClose = true;
}

// Fills the dialog from the wall display, shows it and, on OK, applies the result in this order:
// receivers, geometry, saving, colours and columns, camera. On any other answer it returns before
// touching the displays, the receivers or the settings. The wall display and the data module must
// exist.
void TFormMain::Konfiguration1Click(TObject*) {
  TFormCfg* cfg = FormCfg;
  // The wall's present geometry and popup mode into the dialog.
  cfg->UDX0->SetPosition(static_cast<std::int16_t>(FormDisplay->Left()));
  // The cast narrows the value to 16 bits, -32768 to 32767, so a screen position of -1920 passes
  // through unchanged.
  cfg->UDY0->SetPosition(static_cast<std::int16_t>(FormDisplay->Top()));
  cfg->UDX->SetPosition(static_cast<std::int16_t>(FormDisplay->Width()));
  cfg->UDY->SetPosition(static_cast<std::int16_t>(FormDisplay->Height()));
  cfg->SetPopupMode(static_cast<int>(FormDisplay->PnLaufzeit->Tag()));
  if (cfg->ShowModal() != mrOk) return;

  cfg->EdJsonIdPrefix->SetText(UpperCase(Trim(cfg->EdJsonIdPrefix->Text())));
  FormDisplay->PnLaufzeit->SetTag(0);
  FormDisplay->PnLaufzeit->SetTag(cfg->PopupMode());
  // The control monitor takes over the mode from the wall display, so the two cannot differ after
  // the dialog.
  if (FormControlMonitor != nullptr) FormControlMonitor->PnLaufzeit->SetTag(FormDisplay->PnLaufzeit->Tag());

  struct Receiver {
    TUDPMorv* socket;
    bool allowed;
  };
  // Pairs each socket with its permission, so that the two loops below can treat the three
  // receivers alike.
  const Receiver receivers[] = {{DM->UDPMorvBin, cfg->CBAllowBinaryRx->Checked()},
                                {DM->UDPJson, cfg->CBAllowJsonRx->Checked()},
                                {DM->UDPCosa, cfg->CBReceiveFromCosa->Checked()}};
  // Only sockets whose state differs from the choice are touched. One that is allowed and already
  // active keeps running without a break; the second loop closes those no longer allowed.
  for (const Receiver& r : receivers)
    if (r.socket != nullptr && r.allowed && !r.socket->Active()) r.socket->SetActive(true);
  for (const Receiver& r : receivers)
    if (r.socket != nullptr && !r.allowed && r.socket->Active()) r.socket->SetActive(false);

  FormDisplay->SetBorderStyle(cfg->CBShowFrame->Checked() ? bsSizeable : bsNone);
  for (TFormDisplay* d : BothDisplays()) {
    d->RowCount = cfg->UDTRows->Position();
    d->ColCount = cfg->UDTCols->Position();
  }
  cfg->UDHRows->SetPosition(1);
  cfg->UDHCols->SetPosition(2);
  // Comes after the border style, so the dialog's position and size are the last ones set on the
  // wall display.
  FormDisplay->SetBounds(cfg->UDX0->Position(), cfg->UDY0->Position(), cfg->UDX->Position(), cfg->UDY->Position());

  // A failed save is reported after the dialog's values have been applied.
  std::string saveFailure;
  try {
    // Must follow the fixed header counts and the tidied prefix above, since it stores what the
    // controls hold at this moment.
    WriteToIni();
  } catch (const std::exception& e) {
    saveFailure = e.what();
  }

  const auto weights = ColumnWeightsFromText(cfg->EdColWidths->Text());
  for (TFormDisplay* d : BothDisplays()) {
    d->LbRunningTime->Font().SetColor(cfg->ColBClock->Selected());
    d->LbButtonLabel->Font().SetColor(cfg->ColBClockText->Selected());
    d->ColAligns = cfg->EdAlign->Text();
    d->ColMatchings = cfg->EdMatchX->Text();
  }
  // The weights go to both displays before either lays out its contents. ResizeContents comes last
  // so that it works with the new counts, alignments and weights together.
  for (TFormDisplay* d : BothDisplays()) d->ColWeights = weights;
  for (TFormDisplay* d : BothDisplays()) d->ResizeContents();

  ApplyCameraSettings();
  if (FormDisplay->Tag() > 9) FormDisplay->Show();
  // Thrown last, so a failed save keeps neither the display layout nor the camera from following
  // the dialog.
  if (!saveFailure.empty()) throw ERegistryException(saveFailure);
}

// Stops each camera that is playing, gives both the new address and login, and starts again only
// if at least one had been playing. Both displays must have their camera component.
void TFormMain::ApplyCameraSettings() {
  // The camera address changes only while the camera is stopped. Both cameras take the new values
  // before either starts again: the control monitor shows the wall camera's pictures only while
  // the two agree, and a restart between the two would open the monitor's own camera on the old
  // address.
  bool restart = false;
  for (TFormDisplay* d : BothDisplays()) {
    TVsCamera* camera = d->VsCamera1;
    if (camera->IsPlaying()) {
      camera->Stop();
      restart = true;
    }
    // Set outside the test, so a camera that was not playing also holds the new values for its
    // next start.
    camera->SetURL(FormCfg->EdIPCamURL->Text());
    camera->SetUserName(FormCfg->EdIPCamUser->Text());
    camera->SetUserPassword(FormCfg->EdIPCamPasswd->Text());
  }
  // If neither camera was playing, a change in the dialog does not start one.
  if (!restart) return;
  DM->Sleeper->Sleep(200);
  // Restarts through the handler of the toolbar's camera button instead of starting the cameras
  // one by one, so the picture comes back the same way as when the operator asks for it.
  SBMJPEGClick(this);
}
