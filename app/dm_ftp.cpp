// The data module's FTP server: uploads of pictures and videos that the wall shows when the
// uploading connection ends.
//
// The store and disconnect handlers run on the FTP connection's thread. They share the last
// upload's name with the GUI thread (through its locked accessors) and with each other (under
// ftpLock_, in case two connections race the connection count); everything they change on the
// displays or in the media player is handed to the GUI thread.
#include "app/dm.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "app/components/regstry.h"
#include "app/formdisplay.h"
#include "app/formmain.h"
#include "app/formprt.h"
#include "net/core/useraccounts.h"
#include "net/ftp/ftp_server.h"
#include "platform/kernel/application.h"
#include "platform/base/streams.h"
#include "platform/base/swallow.h"
#include "platform/base/sysutils.h"
#include "platform/base/textconv.h"
#include "platform/kernel/threads.h"
#include "platform/os/files.h"

namespace {

// The account of the upload server and the defaults of its settings.
const char* const FtpUserName = "KELMOR";
const char* const FtpDefaultPassword = "quorvel";
const int SetAndGamePage = 8;

// Marks the connection that stored an upload, with the file it stored.
class TUploadMark : public TNetTaskData {
public:
  explicit TUploadMark(std::string path) : Path(std::move(path)) {}
  const std::string Path;
};

std::string ProgramBaseName() {
  std::string base = std::filesystem::path(TApplication::ExeName()).filename().string();
  const auto dot = base.rfind('.');
  if (dot != std::string::npos && dot > 0) base.erase(dot);
  return base.empty() ? "program" : base;
}

struct TFtpSettings {
  std::uint16_t Port = 0;
  std::uint16_t DataPort = 0;
  std::string Password;
};

// The section "FTP" of the program's settings, read through the main window's settings
// component (which keeps the file the rest of the program writes).
TFtpSettings ReadFtpSettings(const TProgramSetup& setup) {
  TFtpSettings settings;
  TRegstry local;
  TRegstry* reg = FormMain != nullptr && FormMain->Regstry1 != nullptr ? FormMain->Regstry1 : &local;
  const std::string key = "Software\\ZOLT\\" + ProgramBaseName() + "\\FTP";
  const auto port = [&](const char* name, std::uint16_t def) {
    std::string text;
    reg->ReadStringDef(key, name, text, std::to_string(def));
    // Leading blanks, an optional sign and digits, as the settings were always read; anything
    // unreadable or outside 0..65535 is the default.
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str() || errno == ERANGE || value < 0 || value > 65535) return def;
    return static_cast<std::uint16_t>(value);
  };
  settings.Port = port("Port", setup.FtpDefaultPort);
  settings.DataPort = port("DataPort", setup.FtpDefaultDataPort);
  reg->ReadStringDef(key, "Password", settings.Password, FtpDefaultPassword);
  return settings;
}

}  // namespace

void TDM::CreateFtpServer() {
  NetUserManager1 = new TNetUserManager(this);
  NetUserManager1->SetName("NetUserManager1");
  TNetUserAccount* account = NetUserManager1->Accounts().Add();
  account->SetUserName(FtpUserName);
  account->SetPassword(FtpDefaultPassword);

  NetFTPServer = new TNetFTPServer(this);
  NetFTPServer->SetName("NetFTPServer");
  NetFTPServer->SetDefaultPort(setup_.FtpDefaultPort);
  NetFTPServer->SetMaxConnections(1);
  NetFTPServer->Greeting().StoreReply(220, "Quorvel FTP-Server bereit.");
  NetFTPServer->ExceptionReply().StoreReply(500, "Unknown Internal Error");
  NetFTPServer->ReplyUnknownCommand().StoreReply(500, "Syntaxfehler, Anweisung nicht erkannt");
  NetFTPServer->SetAllowAnonymousLogin(false);
  NetFTPServer->SetAnonymousPassStrictCheck(true);
  NetFTPServer->SetUserAccounts(NetUserManager1);
  NetFTPServer->SetSystemType("WIN32");
  NetFTPServer->SetDefaultDataPort(setup_.FtpDefaultDataPort);
  NetFTPServer->OnStoreFile = [this](TNetFTPServerContext* c, const std::u16string& name, bool append,
                                     std::unique_ptr<TStream>& stream) { NetFTPServerStoreFile(c, name, append, stream); };
  NetFTPServer->OnDisconnect = [this](TNetContext* c) { NetFTPServerDisconnect(c); };
  NetFTPServer->OnUserLogin = [this](TNetFTPServerContext* c, const std::string& user, const std::string& password,
                                     bool& ok) { NetFTPServerUserLogin(c, user, password, ok); };
}

void TDM::SetFtpServerActive(bool Value) {
  if (NetFTPServer == nullptr) return;
  if (!Value) {
    // Closing goes on; a connection thread that did not end is cut loose by the server.
    Swallow("stopping the FTP server", [&] { NetFTPServer->SetActive(false); });
    return;
  }
  if (NetFTPServer->Active()) return;
  const TFtpSettings settings = ReadFtpSettings(setup_);
  NetFTPServer->SetDefaultPort(settings.Port);
  NetFTPServer->SetDefaultDataPort(settings.DataPort);
  for (int i = 0; i < NetFTPServer->Bindings().Count(); ++i) NetFTPServer->Bindings().Items(i)->SetPort(settings.Port);
  NetUserManager1->Accounts().Items(0)->SetPassword(settings.Password);
  // The password every copy of the program ships with opens the wall to anyone on the network.
  if (settings.Password == FtpDefaultPassword && FormPrt != nullptr)
    FormPrt->AddLine("Warnung: Das FTP-Passwort ist noch das voreingestellte; bitte in den Einstellungen \xE4ndern.");
  try {
    NetFTPServer->SetActive(true);
  } catch (const Exception& e) {
    // The start-up goes on (the host address is still shown); the operator reads why uploads
    // cannot come (on Linux typically the missing privilege for ports below 1024).
    Application->HandleException(Exception("FTP-Server, Port " + std::to_string(settings.Port) + ": " + e.Message()));
  }
}

void TDM::NetFTPServerStoreFile(TNetFTPServerContext* ASender, const std::u16string& AFileName, bool,
                                std::unique_ptr<TStream>& VStream) {
  std::string name;
  for (char c : Utf16ToCp1252(AFileName))
    if (c != '/') name += c;
  // Too short, or a name no file should carry: refused (the client reads 550).
  if (name.size() < 2) return;
  for (char c : name)
    if (static_cast<unsigned char>(c) < 32 || c == 127) return;

  std::lock_guard<std::mutex> lock(ftpLock_);
  const std::string path = UploadPath(name);
  // The append flag is ignored: an append upload also replaces the file. A symbolic link, or
  // anything but a file of our own, planted under the upload's name is refused, never written
  // through.
  VStream = std::make_unique<TFileStream>(path, fmCreate | fmOwnRegularFile);
  // The previous upload goes only now that the new file exists (and is not the same file).
  if (LastUploadFileName() != path) DeleteLastUploadFile();
  SetLastUploadFileName(path);
  ASender->SetData(std::make_unique<TUploadMark>(path));
}

void TDM::NetFTPServerDisconnect(TNetContext* AContext) {
  Swallow("FTP upload: end of a connection", [&] {
    // Only a connection that stored an upload shows it, and only when the upload arrived whole
    // (not one that ended with 426) and no later connection has replaced it meanwhile.
    const auto* mark = AContext != nullptr ? dynamic_cast<TUploadMark*>(AContext->Data()) : nullptr;
    const auto* ftp = dynamic_cast<TNetFTPServerContext*>(AContext);
    if (mark == nullptr || ftp == nullptr || ftp->LastStoreReply() != 226) return;
    std::string name;
    {
      std::lock_guard<std::mutex> lock(ftpLock_);
      name = LastUploadFileName();
    }
    if (name != mark->Path || !FileExists(name) || name.find("LIF 2") != std::string::npos) return;
    const bool picture = UpperCase(ExtractFileExt(name)) == ".JPG";
    TThread::Queue(nullptr, [name, picture] {
      Swallow("FTP upload: showing it", [&] {
        try {
          if (DM == nullptr || FormDisplay == nullptr) return;
          if (!picture) {
            for (TFormDisplay* d : {FormDisplay, FormControlMonitor}) {
              if (d == nullptr) continue;
              d->ImageJpg->Picture().Clear();
              d->ImJpgSatzUndSpiel->Picture().Clear();
            }
            DM->StartVideoFile(name, FormDisplay->PCDisplay->ActivePageIndex() == SetAndGamePage);
            FormDisplay->ImJpgSatzUndSpiel->SetVisible(false);
            FormDisplay->PnVideoSatzUndSpiel->SetVisible(true);
          } else {
            DM->StopVideo();
            FormDisplay->ImageJpg->Picture().LoadFromFile(name);
            // The file is read once: the second picture shares the stream's bytes.
            FormDisplay->ImJpgSatzUndSpiel->Picture().Assign(FormDisplay->ImageJpg->Picture());
            FormDisplay->ImJpgSatzUndSpiel->SetVisible(true);
            FormDisplay->PnVideoSatzUndSpiel->SetVisible(false);
          }
        } catch (const Exception& e) {
          // A damaged or oversized picture or a missing file: the wall keeps what it showed, the
          // protocol says why.
          if (FormPrt != nullptr) FormPrt->AddLine("Bild " + name + ": " + e.Message());
        }
      });
    });
  });
}

void TDM::NetFTPServerUserLogin(TNetFTPServerContext*, const std::string&, const std::string&, bool& AAuthenticated) {
  AAuthenticated = true;
  SetLastUploadFileName(std::string());
}
