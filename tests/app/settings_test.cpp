// The stored settings: every key through the dialog's controls into the settings file and back,
// the defaults of a first start, tolerant reading, the camera password, damaged files and a save
// that fails while the program closes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "app/components/crypter.h"
#include "app/components/hex_bin.h"
#include "app/components/regstry.h"
#include "app/formprt.h"
#include "media/camera/vs_camera.h"
#include "platform/os/settings_store.h"
#include "tests/support/program_fixture.h"

namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {

// Runs the whole program against a real settings file and compares three views of it: the controls
// in the running program, the raw bytes on disk, and the keys read by a separate store. Tests put
// a file in place with Store or WriteFileBytes before Start, because the program reads its
// settings there. To read again later, they replace the settings component first and then call
// ReadFromIni. WriteToIni goes the other way, from the controls to the file. The table from
// AllKeys pairs stored keys with their controls, so one loop can set, save and check them.
class Settings : public ProgramTest {
protected:
  void SetUp() override {
    // Datagram sockets on ports of the system's choice.
    setup_.BinaryRxPort = setup_.BinaryTxPort = setup_.JsonPort = setup_.CosaRxPort = setup_.CosaTxPort = 0;
    // The ports are filled in before the base set-up runs, so that it already finds them in
    // setup_.
    ProgramTest::SetUp();
  }

  static std::string File() { return TSettingsStore::DefaultFileName(); }
  // Reads in binary mode, so line ends and control bytes come back unchanged and can be compared
  // byte for byte. A missing file gives the same empty string as an empty one.
  static std::string FileBytes(const std::string& name = File()) {
    std::ifstream in(name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static void WriteFileBytes(const std::string& bytes) {
    fs::create_directories(fs::path(File()).parent_path());
    // The unnamed stream is destroyed at the end of this statement, so the file is flushed and
    // closed before the caller lets the program read it. Earlier content is replaced, not appended
    // to.
    std::ofstream(File(), std::ios::binary) << bytes;
  }
  // What the file holds now, read apart from the program.
  static std::map<std::string, std::map<std::string, std::string>> Stored() {
    TSettingsStore store(File());
    std::map<std::string, std::map<std::string, std::string>> out;
    // A section without values gets no entry in the result, because the entry is only made when a
    // value is assigned.
    for (const auto& section : store.ReadSections())
      for (const auto& [name, value] : store.ReadSectionValues(section)) out[section][name] = value;
    return out;
  }
  static void Store(const std::string& section, const std::string& name, const std::string& value) {
    TSettingsStore store(File());
    store.WriteString(section, name, value);
    // Puts the change into the file now, before the program or another store opens it.
    store.Flush();
  }
  // A settings component that has not seen the file yet (the main window's keeps what it read).
  static void FreshSettingsComponent() {
    // The pointer dangles until the next line replaces it, so nothing that uses the settings may
    // come between the two. Do not keep a copy of Regstry1 across this call.
    delete FormMain->Regstry1;
    FormMain->Regstry1 = new TRegstry(FormMain);
  }
  // Works out the text expected for the camera password without going through the settings code.
  // The key type and key string have to match the ones the program uses, or the comparisons with
  // the file fail.
  static std::string CipherHex(const std::string& password) {
    TCrypter crypter;
    crypter.SetKeyType(1);
    crypter.SetAction(TCrypter::crEncrypt);
    crypter.SetKeyStr("%Kpal&73204!");
    crypter.SetDataStr(password);
    // An EXPECT, not an ASSERT: gtest's ASSERT macros return without a value and do not compile in
    // a function that returns a string.
    EXPECT_TRUE(crypter.Execute());
    std::string hex = THexBin::BytesToHexText(crypter.DataStr());
    // The file holds the digits without blanks, so the bytes 41 00 42 have to read "410042".
    // std::remove only moves the kept characters forward; erase then cuts off the rest.
    hex.erase(std::remove(hex.begin(), hex.end(), ' '), hex.end());
    return hex;
  }
};

// Builds the list on each call because FormControlMonitor is still null before the start-up has
// run. Call it only after Start().
std::vector<TFormDisplay*> Displays() { return {FormDisplay, FormControlMonitor}; }

// One stored key and the control (or field) that holds it while the program runs.
struct Key {
  std::string section;
  std::string name;
  std::string stored;  // what the round trip stores; the control is set to this value
  // Both functions speak the file's spelling, so a control's state can be compared with the stored
  // text as plain strings.
  std::function<void(const std::string&)> set;
  std::function<std::string()> get;
  bool forced = false;  // reading forces the control to its one allowed value
};

// Only "1" checks the box; any other text clears it. Reading back gives "1" or "0", so the stored
// value has to be one of these.
Key FlagKey(const char* section, const char* name, const char* stored, TCheckBox* box) {
  return {section, name, stored, [box](const std::string& v) { box->SetChecked(v == "1"); },
          [box] { return std::string(box->Checked() ? "1" : "0"); }};
}
// The text goes through an integer and back, so the stored value must be in its plain form: "-50"
// survives, while "050" would come back as "50". std::stoi throws on text that does not begin with
// a number.
Key NumberKey(const char* section, const char* name, const char* stored, TUpDown* ud, bool forced = false) {
  return {section, name, stored, [ud](const std::string& v) { ud->SetPosition(std::stoi(v)); },
          [ud] { return std::to_string(ud->Position()); }, forced};
}
// What is stored is the position in the list, not the entry's text, so reordering a list changes
// what an existing file means.
Key IndexKey(const char* section, const char* name, const char* stored, TComboBox* box) {
  return {section, name, stored, [box](const std::string& v) { box->SetItemIndex(std::stoi(v)); },
          [box] { return std::to_string(box->ItemIndex()); }};
}
// Colours are stored as decimal numbers, all in the section "Color".
Key ColorKey(const char* name, const char* stored, TColorBox* box) {
  return {"Color", name, stored, [box](const std::string& v) { box->SetSelected(std::stoi(v)); },
          [box] { return std::to_string(box->Selected()); }};
}
Key TextKey(const char* section, const char* name, const std::string& stored, TEdit* edit) {
  return {section, name, stored, [edit](const std::string& v) { edit->SetText(v); }, [edit] { return edit->Text(); }};
}
// Capturing the reference parameter by reference binds to the caller's string itself, so the
// functions stay valid after this returns. That string must outlive the Key; here they are members
// of FormMain.
Key FieldKey(const char* section, const char* name, const std::string& stored, std::string& field) {
  return {section, name, stored, [&field](const std::string& v) { field = v; }, [&field] { return field; }};
}

// Call this once the forms exist, since the entries hold pointers to their controls. A new setting
// needs an entry here, because the round trip compares the file's key names with exactly this
// list. Its stored value must differ from the default unless it is marked as forced: UDLaufzeitX,
// for example, uses 300 against a default of 20.
std::vector<Key> AllKeys() {
  TFormCfg* c = FormCfg;
  TPanel* popup = FormDisplay->PnLaufzeit;
  // Stored names do not always match the control's name: CoBBB99 belongs to CoBB99 and CoBBB1 to
  // CoBB1. The literal for ServerSmallText is split after \xDF because the following "e" would
  // otherwise be taken as another hexadecimal digit.
  std::vector<Key> keys = {
      FlagKey("Display", "ShowForm", "1", c->CBShowFrame),
      FlagKey("Display", "ScaleText", "0", c->CBDistributeTextLines),
      FlagKey("RxData", "FromCosa", "0", c->CBReceiveFromCosa),
      FlagKey("RxData", "FromBinary", "0", c->CBAllowBinaryRx),
      FlagKey("RxData", "FromJSON", "0", c->CBAllowJsonRx),
      FlagKey("Display", "AllowQPanel", "0", c->CBAllowQPanel),
      {"Display", "PnLaufzeitTag", "2", [popup](const std::string& v) { popup->SetTag(std::stoi(v)); },
       [popup] { return std::to_string(popup->Tag()); }},
      NumberKey("Display", "PnLaufzeitTimeout", "25", c->UDTimeDisplayAutoAus),
      NumberKey("Display", "UDLaufzeitY", "-50", c->UDLaufzeitY),
      NumberKey("Display", "UDLaufzeitX", "300", c->UDLaufzeitX),
      NumberKey("Display", "UDLaufzeitHeight", "120", c->UDLaufzeitHeight),
      FlagKey("Display", "UseSeparateScoreboard", "1", c->CBUseSeparateScoreboard),
      FieldKey("Main", "ServerLargeText", "12:34:56", FormMain->ServerLargeText),
      FieldKey("Main", "ServerSmallText", "Gr\xFC\xDF" "e = Stadion", FormMain->ServerSmallText),
      IndexKey("Main", "ScoreboardSerial", "99", c->CBSerial),
      IndexKey("Main", "ScoreboardType", "1", c->CBScoreboardType),
      IndexKey("Main", "ZeitSerial", "7", c->CBSERZeitInterface),
      IndexKey("Main", "ZeitProtocolType", "2", c->CBSerZeitProtocol),
      NumberKey("Timer", "BlockScreenChange", "45", c->UDTimeBlockTextScreen),
      NumberKey("Timer", "ClearQPanel", "600", c->UDTimeClearPanel),
      NumberKey("Display", "Y0", "-150", c->UDY0),
      NumberKey("Display", "X0", "1920", c->UDX0),
      NumberKey("Display", "Y", "480", c->UDY),
      NumberKey("Display", "X", "1024", c->UDX),
      NumberKey("TextTable", "HRows", "1", c->UDHRows, true),
      NumberKey("TextTable", "HCols", "2", c->UDHCols, true),
      NumberKey("TextTable", "TRows", "20", c->UDTRows),
      NumberKey("TextTable", "TCols", "12", c->UDTCols),
      TextKey("TextTable", "ColsWidths", "123456789012", c->EdColWidths),
      TextKey("TextTable", "ColsAligns", "LMRLMRLMRLMR", c->EdAlign),
      TextKey("TextTable", "ColsMatchings", "%%VFF", c->EdMatchX),
      ColorKey("Clock", "255", c->ColBClock),
      ColorKey("ClockText", "65280", c->ColBClockText),
      ColorKey("Header", "16711680", c->CLBHeader),
      ColorKey("Delimiter", "1193046", c->CLBDelimiter),
      ColorKey("Contents", "0", c->CLBContents),
      ColorKey("CoBF0", "8421504", c->CoBF0),
      ColorKey("CoBBB99", "128", c->CoBB99),
      ColorKey("CoBBB1", "32768", c->CoBB1),
      TextKey("IPCam", "MjpegUrl", "rtsp://10.0.0.9:554/stream?x=1&y=2", c->EdIPCamURL),
      TextKey("IPCam", "MjpegUser", "admin", c->EdIPCamUser),
      TextKey("JSON", "RxPrefix", "ABC", c->EdJsonIdPrefix),
  };
  // Index 0 of both arrays is a filler, so that f matches the index in CoBF, which is used from 1
  // to 7. Each key gets a different value, so two mixed-up colours would be noticed.
  for (int f = 1; f <= 7; ++f) {
    static const char* names[] = {"", "CoBF1", "CoBF2", "CoBF3", "CoBF4", "CoBF5", "CoBF6", "CoBF7"};
    static const char* values[] = {"", "1", "2", "3", "4", "5", "6", "7"};
    keys.push_back(ColorKey(names[f], values[f], c->CoBF[static_cast<std::size_t>(f)]));
  }
  return keys;
}

// Goes through three steps: save from the controls, read without a file, read with the file back.
// The middle step gives the last one its meaning: without it the controls would still hold what
// the test set, and a read that did nothing would pass.
TEST_F(Settings, EveryKeyRoundTripsThroughTheFile) {
  Start();
  std::vector<Key> keys = AllKeys();
  const std::string password = "pa=ss\tword";
  for (auto& k : keys) k.set(k.stored);
  // The password stays out of the key table because its stored text is the cipher and not what the
  // control shows.
  FormCfg->EdIPCamPasswd->SetText(password);
  FormMain->WriteToIni();

  // The file holds exactly these keys with these texts, plus the time of the save.
  auto stored = Stored();
  std::map<std::string, std::set<std::string>> expectedNames;
  for (const auto& k : keys) {
    expectedNames[k.section].insert(k.name);
    // A key missing from the file reads as empty text, since operator[] adds it to the map. This
    // comparison is therefore the one that reports missing keys, as no expected value is empty;
    // the comparison of names below finds keys that should not be there.
    EXPECT_EQ(stored[k.section][k.name], k.stored) << k.section << "\\" << k.name;
  }
  expectedNames["IPCam"].insert("MjpegPwd");
  expectedNames["Main"].insert("LastUsed");
  EXPECT_EQ(stored["IPCam"]["MjpegPwd"], CipherHex(password));
  // Checks only the form, two digits for day and month, four for the year, then the time, because
  // the moment of the save is not known in advance.
  EXPECT_TRUE(std::regex_match(stored["Main"]["LastUsed"], std::regex(R"(\d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d)")))
      << stored["Main"]["LastUsed"];
  std::map<std::string, std::set<std::string>> names;
  for (const auto& [section, values] : stored)
    for (const auto& [name, value] : values) names[section].insert(name);
  EXPECT_EQ(names, expectedNames);

  // Without the file every control falls back to its default, which differs from the stored value.
  const std::string bytes = FileBytes();
  fs::remove(File());
  FreshSettingsComponent();
  FormMain->ReadFromIni();
  for (const auto& k : keys) {
    // Forced keys hold the same value with or without a file, so they cannot differ from their
    // default.
    if (!k.forced) {
      EXPECT_NE(k.get(), k.stored) << k.name << " must not equal its default in this test";
    }
  }
  EXPECT_EQ(FormCfg->EdIPCamPasswd->Text(), "pinvakedro");

  // With the file back every control holds its stored value again.
  WriteFileBytes(bytes);
  FreshSettingsComponent();
  FormMain->ReadFromIni();
  for (const auto& k : keys) EXPECT_EQ(k.get(), k.stored) << k.section << "\\" << k.name;
  EXPECT_EQ(FormCfg->EdIPCamPasswd->Text(), password);
  // The tag was set on FormDisplay's panel only, so the 2 found here shows that reading passes it
  // on to the second window too.
  EXPECT_EQ(FormControlMonitor->PnLaufzeit->Tag(), 2);
}

TEST_F(Settings, FirstStartGivesTheDefaultsAndWritesNothing) {
  Start();
  EXPECT_FALSE(fs::exists(File())) << "reading creates no file";
  TFormCfg* c = FormCfg;
  EXPECT_EQ(FormDisplay->Width(), 560);
  EXPECT_EQ(FormDisplay->Height(), 315);
  EXPECT_EQ(FormDisplay->Left(), 0);
  EXPECT_EQ(FormDisplay->Top(), 0);
  EXPECT_EQ(FormDisplay->BorderStyle(), bsNone);
  EXPECT_TRUE(c->CBAllowBinaryRx->Checked() && c->CBAllowJsonRx->Checked() && c->CBReceiveFromCosa->Checked());
  EXPECT_TRUE(c->CBAllowQPanel->Checked());
  EXPECT_EQ(c->CBSerial->ItemIndex(), 0);
  EXPECT_EQ(c->CBSERZeitInterface->ItemIndex(), 0);
  EXPECT_EQ(c->CBScoreboardType->ItemIndex(), 0);
  EXPECT_EQ(c->CBSerZeitProtocol->Text(), "Omega UNT 9600,7,e,1");
  EXPECT_EQ(c->UDTimeDisplayAutoAus->Position(), 8);
  EXPECT_EQ(c->UDLaufzeitX->Position(), 20);
  EXPECT_EQ(c->UDLaufzeitHeight->Position(), 40);
  // The weights 1 1 9 3 1 of the five columns, as the layout passes keep them: shares of 100.
  const std::array<double, 13> weights = {0, 100.0 / 15, 100.0 / 15, 60, 20, 100.0 / 15, 5, 5, 5, 5, 5, 5, 5};
  for (TFormDisplay* d : Displays()) {
    EXPECT_EQ(d->RowCount, 8);
    EXPECT_EQ(d->ColCount, 5);
    // The five weights add up to 15, so 9 becomes 60 and 3 becomes 20. Columns 6 to 12 lie outside
    // the table and keep their plain 5. Inside this loop c is the column and hides the dialog
    // pointer of the same name.
    for (int c = 0; c <= 12; ++c) EXPECT_DOUBLE_EQ(d->ColWeights[c], weights[c]) << c;
    EXPECT_EQ(d->ColAligns, "RRLLR");
    EXPECT_EQ(d->ColMatchings, "FFV%F");
    EXPECT_EQ(d->LbRunningTime->Font().Color(), clYellow);
    EXPECT_EQ(d->LbButtonLabel->Font().Color(), clBlue);
    EXPECT_EQ(d->LbHeaderN[1]->Font().Color(), clRed);
    EXPECT_EQ(d->PnTextUnterline->Color(), clSilver);
    // This cell lies far outside the 8 rows and 5 columns in use; the colour has to reach hidden
    // cells as well, as they appear when the table grows.
    EXPECT_EQ(d->LbContentsXY[12][20]->Font().Color(), clWhite);
    EXPECT_EQ(d->LbQuadHeader1->Font().Color(), clYellow);
    EXPECT_EQ(d->PnXLine->Color(), clSilver);
    EXPECT_EQ(d->P_LbQuadContents[5][1]->Color(), 28348);
    EXPECT_EQ(d->P_LbQuadContents[5][7]->Font().Color(), clWhite);
    EXPECT_EQ(d->PnLaufzeit->Tag(), 0);
  }
  EXPECT_EQ(c->EdJsonIdPrefix->Text(), "TBQ");
  EXPECT_EQ(c->EdIPCamUser->Text(), "username");
  EXPECT_EQ(c->EdIPCamPasswd->Text(), "pinvakedro");
  EXPECT_NE(c->EdIPCamURL->Text().find("/cgi-bin/video.cgi?msubmenu=mjpg"), std::string::npos);
  EXPECT_EQ(FormMain->ServerLargeText, "00:00:00");
  // The dialog's previews show the colours that were read.
  EXPECT_EQ(c->EdHeaderColor->Font().Color(), clRed);
  // The same number as the wall's P_LbQuadContents[5][1] above: preview and wall have to agree.
  EXPECT_EQ(c->EdCP[1]->Color(), 28348);
  EXPECT_EQ(c->EdP[1]->Color(), 28348);
  EXPECT_EQ(c->EdQHeaderC->Font().Color(), clYellow);
  EXPECT_EQ(c->EdQHeader->Font().Color(), clYellow);
  // The cameras start with the stored address and credentials.
  for (TFormDisplay* d : Displays()) {
    EXPECT_EQ(d->VsCamera1->UserName(), "username");
    EXPECT_EQ(d->VsCamera1->UserPassword(), "pinvakedro");
  }
}

// The entries are stored before Start, which reads them. Each is malformed in its own way, and the
// checks show which rule applies: repaired, replaced by a fallback, or left at the default.
TEST_F(Settings, StoredTextsAreReadTolerantly) {
  Store("Display", "ShowForm", "yes");
  Store("TextTable", "ColsWidths", "9x5");
  Store("JSON", "RxPrefix", " tbq ");
  Store("Display", "X", "wide");                             // not a number: fallback 0
  Store("Display", "PnLaufzeitTimeout", " 12");              // blanks before a number are fine
  Store("Main", "ServerLargeText", std::string(300, '8'));  // too long to be read
  Start();
  EXPECT_FALSE(FormCfg->CBShowFrame->Checked());
  // Read as 9 1 5 5 5 ...; the layout passes turned the five columns' weights into shares of 100.
  const std::array<double, 13> shares = {0, 36, 4, 20, 20, 20, 5, 5, 5, 5, 5, 5, 5};
  // The x counts as 1 and columns beyond the text get 5, so the first five weights are 9 1 5 5 5,
  // together 25. As shares of 100 they become 36, 4 and three times 20.
  for (int c = 0; c <= 12; ++c) EXPECT_DOUBLE_EQ(FormDisplay->ColWeights[c], shares[c]) << c;
  EXPECT_EQ(FormCfg->EdJsonIdPrefix->Text(), "TBQ");
  // Unreadable number text gives 0 and not the 560 of a first start; the default applies when the
  // key is absent.
  EXPECT_EQ(FormCfg->UDX->Position(), 0);
  EXPECT_EQ(FormCfg->UDTimeDisplayAutoAus->Position(), 12);
  EXPECT_EQ(FormMain->ServerLargeText, "00:00:00");
  // The value that was too long is not dropped without a word.
  const auto& lines = FormPrt->HSLBPrt->Items();
  bool reported = false;
  // Searches all lines, because the position of the message among other start-up lines is not
  // fixed.
  for (int i = 0; i < lines.Count(); ++i) reported |= lines[i].find("ServerLargeText") != std::string::npos;
  EXPECT_TRUE(reported);

  FormMain->WriteToIni();
  // Saving writes the cleaned-up value, so the blanks and small letters of " tbq " are gone from
  // the file, just as "yes" has become "0".
  EXPECT_EQ(Stored()["JSON"]["RxPrefix"], "TBQ");
  EXPECT_EQ(Stored()["Display"]["ShowForm"], "0");
}

// The enciphered password may hold any byte; the file holds it as hexadecimal text.
TEST_F(Settings, CameraPasswordRoundTripsWhateverBytesItsCipherHolds) {
  // A password whose cipher text holds a zero byte, CR, LF and '='.
  TCrypter crypter;
  crypter.SetKeyType(1);
  // Works backwards: deciphering the wanted cipher bytes gives the password that enciphers to
  // them. The ASSERT on CipherHex below confirms that the way back holds before the program is
  // tested with it.
  crypter.SetAction(TCrypter::crDecrypt);
  crypter.SetKeyStr("%Kpal&73204!");
  // The s suffix keeps all nine bytes; as a plain C string the text would end after the A. The
  // zero byte at the end shows whether a trailing one gets lost.
  const std::string cipher = "A\0B\r\nC=D\0"s;
  crypter.SetDataStr(cipher);
  ASSERT_TRUE(crypter.Execute());
  const std::string password = crypter.DataStr();
  ASSERT_EQ(CipherHex(password), "4100420D0A433D4400");

  Start();
  FormCfg->EdIPCamPasswd->SetText(password);
  FormMain->WriteToIni();
  EXPECT_EQ(Stored()["IPCam"]["MjpegPwd"], "4100420D0A433D4400");
  // Emptied so that the password found afterwards can only come from the file.
  FormCfg->EdIPCamPasswd->SetText("");
  FreshSettingsComponent();
  FormMain->ReadFromIni();
  EXPECT_EQ(FormCfg->EdIPCamPasswd->Text(), password);

  // Text that is no cipher in hexadecimal gives the default password, with a word about it.
  Store("IPCam", "MjpegPwd", "not hex");
  FreshSettingsComponent();
  FormMain->ReadFromIni();
  EXPECT_EQ(FormCfg->EdIPCamPasswd->Text(), "pinvakedro");
  EXPECT_NE(FormMain->SBar->Panels()[0]->Text().find("password"), std::string::npos);
}

TEST_F(Settings, ADamagedFileGivesDefaultsAndIsKeptWhenTheSettingsAreSaved) {
  // The readable line X=800 stands before the garbage, so a reader that kept what it had
  // understood up to there would give a width of 800 instead of 560.
  const std::string damaged = "[Display]\nX=800\n\x01\x02\x03 garbage \xFF\n"s;
  WriteFileBytes(damaged);
  Start();
  EXPECT_EQ(FormDisplay->Width(), 560) << "nothing of a damaged file is used";
  const auto& lines = FormPrt->HSLBPrt->Items();
  // Stops the test here if nothing was reported, since lines[0] below needs an entry.
  ASSERT_GT(lines.Count(), 0);
  EXPECT_NE(lines[0].find(File()), std::string::npos) << lines[0];
  EXPECT_EQ(FileBytes(), damaged) << "the file stays until the settings are saved";

  FormMain->WriteToIni();
  // The first save keeps the damaged file, byte for byte, under the added ending .bak, and the new
  // file starts from the defaults in use.
  EXPECT_EQ(FileBytes(File() + ".bak"), damaged);
  EXPECT_EQ(Stored()["Display"]["X"], "560");
}

TEST_F(Settings, ASaveThatFailsWhileClosingIsReportedAndTheProgramCloses) {
  Start();
  // The settings folder cannot be made: a file stands where it belongs.
  fs::path folder = fs::path(File()).parent_path();
  // The folder is removed, its parent made sure of, and a plain file created under the folder's
  // name. Creating the directory then fails whatever rights the user running the test has.
  fs::remove_all(folder);
  fs::create_directories(folder.parent_path());
  std::ofstream(folder) << "in the way";
  // Drops messages from the start-up, so that the count below covers only what closing reports.
  boxes.clear();
  // True means that the window may close: the failed save is reported but does not hold the
  // program open.
  EXPECT_TRUE(FormMain->CloseQuery());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].Text.find(File()), std::string::npos) << boxes[0].Text;
}

}  // namespace
