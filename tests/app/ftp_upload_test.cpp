// Uploads through the program's FTP server: where they are stored, what the wall shows when the
// uploading connection ends, and which files go.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QImage>
#include <QWidget>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/components/regstry.h"
#include "app/components/zolt_tools.h"
#include "app/components/udp_morv.h"
#include "app/formprt.h"
#include "net/ftp/ftp_server.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/jpeg.h"
#include "platform/media/mediaplayer.h"
#include "tests/support/loopback_peer.h"
#include "tests/support/program_fixture.h"
#include "tests/support/media/testclip.h"

namespace fs = std::filesystem;

namespace {

// A plain-socket connection to 127.0.0.1.
class Connection {
public:
  ~Connection() { Close(); }
  bool Open(int port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  }
  void Send(const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
      if (n <= 0) return;
      done += static_cast<size_t>(n);
    }
  }
  // One reply line (the last line of a multi-line reply), or "" after 10 s.
  std::string Reply() {
    for (;;) {
      const size_t lf = pending_.find('\n');
      if (lf != std::string::npos) {
        std::string line = pending_.substr(0, lf);
        pending_.erase(0, lf + 1);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() >= 4 && line[3] == '-') continue;
        return line;
      }
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 10000) <= 0) return "";
      char buffer[4096];
      const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
      if (n <= 0) return "";
      pending_.append(buffer, static_cast<size_t>(n));
    }
  }
  std::string Command(const std::string& line) {
    Send(line + "\r\n");
    return Reply();
  }
  void Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  // Closes with a reset, as a client that breaks off does.
  void Abort() {
    if (fd_ < 0) return;
    linger l{1, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    Close();
  }

private:
  int fd_ = -1;
  std::string pending_;
};

std::string ReadFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class FtpUploads : public ProgramTest {
protected:
  std::vector<std::string> uploads_;
  int port_ = 0;

  void SetUp() override {
    ProgramTest::SetUp();
    MediaPlayer::SetAudioDevice("");
    Start();
    // The server comes up with the network, about a second after the start.
    ASSERT_TRUE(PumpUntil([] { return DM->NetFTPServer->Active(); }));
    port_ = DM->NetFTPServer->Bindings().Items(0)->Port();
    ASSERT_NE(port_, 0);
  }
  void TearDown() override {
    if (DM != nullptr) DM->StopVideo();
    for (const std::string& u : uploads_) fs::remove(u);
    MediaPlayer::SetAudioDevice("default");
    ProgramTest::TearDown();
  }

  std::string Expected(const std::string& name) {
    const std::string path = TDM::UploadPath(name);
    uploads_.push_back(path);
    return path;
  }
  void Login(Connection& c) {
    ASSERT_TRUE(c.Open(port_));
    ASSERT_EQ(c.Reply(), "220 Quorvel FTP-Server bereit.");
    ASSERT_EQ(c.Command("USER KELMOR"), "331 User name okay, need password.");
    ASSERT_EQ(c.Command("PASS quorvel"), "230 User logged in, proceed.");
  }
  // STOR over PASV; the final reply (or the refusal). With abort the data connection ends with
  // a reset instead of a close.
  std::string Store(Connection& c, const std::string& name, const std::string& bytes, bool abort = false) {
    const std::string pasv = c.Command("PASV");
    const size_t open = pasv.find('(');
    if (pasv.rfind("227 ", 0) != 0 || open == std::string::npos) return pasv;
    int h1, h2, h3, h4, p1, p2;
    if (std::sscanf(pasv.c_str() + open, "(%d,%d,%d,%d,%d,%d)", &h1, &h2, &h3, &h4, &p1, &p2) != 6) return pasv;
    Connection data;
    if (!data.Open(p1 * 256 + p2)) return "no data connection";
    const std::string preliminary = c.Command("STOR " + name);
    if (preliminary.rfind("150 ", 0) != 0) return preliminary;
    data.Send(bytes);
    if (abort) {
      // Let the bytes arrive first, so that the server has started the file.
      PumpUntil([] { return false; }, 100);
      data.Abort();
    } else {
      data.Close();
    }
    return c.Reply();
  }
  // A whole session: log in, store, quit; waits until the connection has ended.
  std::string Upload(const std::string& name, const std::string& bytes) {
    Connection c;
    Login(c);
    const std::string reply = Store(c, name, bytes);
    c.Command("QUIT");
    Ended();
    return reply;
  }
  // Waits until the server has no connection left and the GUI ran what it was handed.
  void Ended() {
    ASSERT_TRUE(PumpUntil([] { return DM->NetFTPServer->Contexts().Count() == 0; }));
    PumpUntil([] { return false; }, 100);
  }
  std::string JpegBytes() {
    TBitmap bitmap;
    bitmap.SetSize(20, 10);
    bitmap.Canvas().Brush().SetColor(clBlue);
    bitmap.Canvas().FillRect(TRect{0, 0, 20, 10});
    TJPEGImage jpeg;
    jpeg.Assign(bitmap);
    const std::string file = (dir_ / "source.jpg").string();
    jpeg.SaveToFile(file);
    return ReadFile(file);
  }
};

TEST_F(FtpUploads, PictureIsStoredAndShownOnTheWallWhenTheConnectionEnds) {
  const std::string bytes = JpegBytes();
  const std::string path = Expected("pic.jpg");
  FormDisplay->ImJpgSatzUndSpiel->SetVisible(false);
  FormDisplay->PnVideoSatzUndSpiel->SetVisible(true);
  Connection c;
  Login(c);
  EXPECT_EQ(Store(c, "pic.jpg", bytes), "226 Closing data connection.");
  EXPECT_EQ(ReadFile(path), bytes);
  EXPECT_EQ(DM->LastUploadFileName(), path);
  // Nothing is shown before the connection ends.
  PumpUntil([] { return false; }, 100);
  EXPECT_TRUE(FormDisplay->ImJpgSatzUndSpiel->Picture().Empty());
  EXPECT_EQ(c.Command("QUIT"), "221 Goodbye.");
  Ended();
  EXPECT_FALSE(FormDisplay->ImageJpg->Picture().Empty());
  EXPECT_FALSE(FormDisplay->ImJpgSatzUndSpiel->Picture().Empty());
  EXPECT_TRUE(FormDisplay->ImJpgSatzUndSpiel->Visible());
  EXPECT_FALSE(FormDisplay->PnVideoSatzUndSpiel->Visible());
  // The control monitor keeps its pictures.
  EXPECT_TRUE(FormControlMonitor->ImageJpg->Picture().Empty());
  EXPECT_TRUE(boxes.empty());
}

TEST_F(FtpUploads, OtherFilesStartAsVideo) {
  TestClip clip;
  clip.colours = {0x0000FF};
  clip.framesPerColour = 10;
  const std::string source = (dir_ / "clip.mp4").string();
  std::string error;
  ASSERT_TRUE(WriteTestClip(source, clip, error)) << error;
  const std::string path = Expected("clip.mp4");
  // A picture shown before goes when the video comes.
  const std::string picture = (dir_ / "before.jpg").string();
  std::ofstream(picture, std::ios::binary) << JpegBytes();
  FormDisplay->ImageJpg->Picture().LoadFromFile(picture);
  ASSERT_FALSE(FormDisplay->ImageJpg->Picture().Empty());
  EXPECT_EQ(Upload("clip.mp4", ReadFile(source)), "226 Closing data connection.");
  EXPECT_EQ(DM->CurrentVideoFileName, path);
  EXPECT_TRUE(FormDisplay->ImageJpg->Picture().Empty());
  EXPECT_FALSE(FormDisplay->ImJpgSatzUndSpiel->Visible());
  EXPECT_TRUE(FormDisplay->PnVideoSatzUndSpiel->Visible());
  EXPECT_TRUE(PumpUntil([] { return MediaPlayer::MediaStreamAvailable(); }));
}

TEST_F(FtpUploads, NamesStayInTheTemporaryDirectory) {
  struct Case {
    std::string name, reply, stored;
  };
  const Case cases[] = {
      {"../../x/evil.jpg", "226 Closing data connection.", "xevil.jpg"},
      {"..\\..\\back.jpg", "226 Closing data connection.", "back.jpg"},
      {"/a/b/c.bin", "226 Closing data connection.", "abc.bin"},
      {"x", "550 Requested action aborted: local error in processing.", ""},
      {std::string("bad\x01name.jpg"), "550 Requested action aborted: local error in processing.", ""},
  };
  for (const Case& k : cases) {
    Connection c;
    Login(c);
    EXPECT_EQ(Store(c, k.name, "data"), k.reply) << k.name;
    if (!k.stored.empty()) {
      const std::string path = Expected(k.stored);
      EXPECT_EQ(ReadFile(path), "data") << k.name;
      EXPECT_EQ(DM->LastUploadFileName(), path) << k.name;
      EXPECT_TRUE(TDM::IsUploadPath(path));
    }
    c.Command("QUIT");
    Ended();
  }
}

TEST_F(FtpUploads, TheStoredNameIsTheClientsPathWithoutItsSlashes) {
  // The name as the server joins it to the root directory "/": a relative name with its ".."
  // steps resolved (never above the root), an absolute one as the client sent it; then every
  // "/" removed. A name of one character is refused.
  struct Case {
    std::string name, stored;
  } cases[] = {
      {"sub/dir/x", "QuorvelServer_subdirx"},
      {"../x", ""},
      {"../../../../x", ""},
      {"..\\..\\x", ""},
      {"/../name.bin", "QuorvelServer_..name.bin"},
      {"../../../../x.bin", "QuorvelServer_x.bin"},
  };
  for (const Case& k : cases) {
    const std::string content = "upload of " + k.name;
    const std::string last = DM->LastUploadFileName();
    if (k.stored.empty()) {
      EXPECT_EQ(Upload(k.name, content), "550 Requested action aborted: local error in processing.") << k.name;
      EXPECT_EQ(DM->LastUploadFileName(), last) << k.name;
      EXPECT_FALSE(fs::exists(TZOLTTools::GetTempDir() + "QuorvelServer_x")) << k.name;
      continue;
    }
    EXPECT_EQ(Upload(k.name, content), "226 Closing data connection.") << k.name;
    const std::string path = TZOLTTools::GetTempDir() + k.stored;
    uploads_.push_back(path);
    EXPECT_EQ(DM->LastUploadFileName(), path) << k.name;
    EXPECT_EQ(ReadFile(path), content) << k.name;
  }
}

TEST_F(FtpUploads, PreviousUploadGoesOnlyWhenANewOneIsStored) {
  const std::string first = Expected("first.bin");
  const std::string second = Expected("second.bin");
  EXPECT_EQ(Upload("first.bin", "1"), "226 Closing data connection.");
  ASSERT_TRUE(fs::exists(first));
  // A refused upload leaves the previous one.
  EXPECT_EQ(Upload("z", "x"), "550 Requested action aborted: local error in processing.");
  EXPECT_TRUE(fs::exists(first));
  EXPECT_EQ(DM->LastUploadFileName(), first);
  // The same name again replaces the file, which stays.
  EXPECT_EQ(Upload("first.bin", "11"), "226 Closing data connection.");
  EXPECT_EQ(ReadFile(first), "11");
  EXPECT_EQ(Upload("second.bin", "2"), "226 Closing data connection.");
  EXPECT_FALSE(fs::exists(first));
  EXPECT_TRUE(fs::exists(second));
}

TEST_F(FtpUploads, OnlyAConnectionThatStoredSomethingShowsIt) {
  const std::string bytes = JpegBytes();
  Expected("shown.jpg");
  EXPECT_EQ(Upload("shown.jpg", bytes), "226 Closing data connection.");
  ASSERT_FALSE(FormDisplay->ImageJpg->Picture().Empty());
  FormDisplay->ImageJpg->Picture().Clear();
  // Logging in and out again does not bring the picture back.
  Connection c;
  Login(c);
  c.Command("QUIT");
  Ended();
  EXPECT_TRUE(FormDisplay->ImageJpg->Picture().Empty());
  // Nor does an upload whose name marks it as a list background.
  const std::string background = Expected("LIF 20.jpg");
  EXPECT_EQ(Upload("LIF 20.jpg", bytes), "226 Closing data connection.");
  EXPECT_TRUE(fs::exists(background));
  EXPECT_TRUE(FormDisplay->ImageJpg->Picture().Empty());
}

TEST_F(FtpUploads, BrokenOffUploadIsNotShown) {
  const std::string bytes = JpegBytes();
  const std::string path = Expected("broken.jpg");
  Connection c;
  Login(c);
  EXPECT_EQ(Store(c, "broken.jpg", bytes.substr(0, bytes.size() / 2), true), "426 Data connection closed abnormally.");
  c.Command("QUIT");
  Ended();
  EXPECT_TRUE(FormDisplay->ImageJpg->Picture().Empty());
  EXPECT_TRUE(FormDisplay->ImJpgSatzUndSpiel->Picture().Empty());
  // A whole upload afterwards is shown as before.
  EXPECT_EQ(Upload("broken.jpg", bytes), "226 Closing data connection.");
  EXPECT_EQ(ReadFile(path), bytes);
  EXPECT_FALSE(FormDisplay->ImageJpg->Picture().Empty());
}

TEST_F(FtpUploads, UploadNeverWritesThroughALinkPlantedUnderItsName) {
  const std::string victim = (dir_ / "victim.txt").string();
  std::ofstream(victim) << "keep";
  const std::string planted = Expected("planted.jpg");
  fs::remove(planted);
  fs::create_symlink(victim, planted);
  Connection c;
  Login(c);
  EXPECT_EQ(Store(c, "planted.jpg", "overwritten").substr(0, 4), "550 ");
  c.Command("QUIT");
  Ended();
  EXPECT_EQ(ReadFile(victim), "keep");
  EXPECT_TRUE(fs::is_symlink(planted));
}

TEST_F(FtpUploads, ProtocolWarnsWhileThePasswordIsTheDefault) {
  const auto warnings = [] {
    int n = 0;
    TListBoxStrings& lines = FormPrt->HSLBPrt->Items();
    for (int i = 0; i < lines.Count(); ++i) n += lines[i].find("FTP-Passwort") != std::string::npos;
    return n;
  };
  EXPECT_EQ(warnings(), 1);
  const std::string key = "Software\\ZOLT\\" + fs::path(TApplication::ExeName()).stem().string() + "\\FTP";
  FormMain->Regstry1->WriteValueText(key, "Password", "Anders-42");
  DM->SetFtpServerActive(false);
  DM->SetFtpServerActive(true);
  EXPECT_EQ(warnings(), 1);
}

// The resident memory of this process, in MiB.
long ResidentMiB() {
  long pages = 0, resident = 0;
  std::ifstream("/proc/self/statm") >> pages >> resident;
  return resident * ::sysconf(_SC_PAGESIZE) / (1024 * 1024);
}

TEST_F(FtpUploads, PictureBombsNeitherExhaustMemoryNorReachTheWall) {
  const std::vector<uint8_t> bomb = JpegDeclaringSize(12000, 12000);
  Expected("bomb.jpg");
  const long before = ResidentMiB();
  EXPECT_EQ(Upload("bomb.jpg", std::string(bomb.begin(), bomb.end())), "226 Closing data connection.");
  ASSERT_FALSE(FormDisplay->ImageJpg->Picture().Empty());
  // Drawn on the wall's picture page: decoded whole it would take 576 MB (and twice that while
  // copied).
  FormDisplay->PCDisplay->SetActivePageIndex(5);
  const QImage wall = FormDisplay->Widget()->grab().toImage();
  EXPECT_FALSE(wall.isNull());
  EXPECT_LE(FormDisplay->ImageJpg->Picture().Graphic() != nullptr
                ? static_cast<TJPEGImage*>(FormDisplay->ImageJpg->Picture().Graphic())->Bitmap().Width()
                : 0,
            3000);
  EXPECT_LT(ResidentMiB() - before, 150);

  // Beyond the pixel limit the picture is refused and the protocol says so; the wall keeps
  // what it showed.
  const std::vector<uint8_t> huge = JpegDeclaringSize(65500, 65500);
  Expected("huge.jpg");
  EXPECT_EQ(Upload("huge.jpg", std::string(huge.begin(), huge.end())), "226 Closing data connection.");
  EXPECT_EQ(FormDisplay->ImageJpg->Picture().Width(), 12000);
  TListBoxStrings& lines = FormPrt->HSLBPrt->Items();
  ASSERT_GT(lines.Count(), 0);
  EXPECT_NE(lines[lines.Count() - 1].find("too large"), std::string::npos) << lines[lines.Count() - 1];
  EXPECT_LT(ResidentMiB() - before, 150);
}

TEST_F(FtpUploads, PasswordComesFromTheSettings) {
  Connection c;
  Login(c);
  c.Command("QUIT");
  Ended();
  const std::string key = "Software\\ZOLT\\" + fs::path(TApplication::ExeName()).stem().string() + "\\FTP";
  FormMain->Regstry1->WriteValueText(key, "Password", "Anders-42");
  DM->SetFtpServerActive(false);
  DM->SetFtpServerActive(true);
  ASSERT_TRUE(DM->NetFTPServer->Active());
  port_ = DM->NetFTPServer->Bindings().Items(0)->Port();
  Connection d;
  ASSERT_TRUE(d.Open(port_));
  EXPECT_EQ(d.Reply(), "220 Quorvel FTP-Server bereit.");
  d.Command("USER kelmor");
  EXPECT_EQ(d.Command("PASS quorvel"), "530 Not logged in.");
  d.Command("USER KELMOR");
  EXPECT_EQ(d.Command("PASS Anders-42"), "230 User logged in, proceed.");
  EXPECT_TRUE(boxes.empty());
}

// Uploads interleaved with text tables on the JSON port: a table's header shows the list
// background and starts the wall's one-second delete timer.
class UploadsAndTables : public FtpUploads {
protected:
  UdpPeer sender_;
  int messages_ = 0;

  void SetUp() override {
    setup_.JsonPort = FreeProgramPort();
    FtpUploads::SetUp();
    FormCfg->CBAllowJsonRx->SetChecked(true);
    FormMain->TimerWaitForNetTimer(FormMain);
    ASSERT_TRUE(DM->UDPJson->Active());
  }
  void SendJson(const std::string& members) {
    sender_.SendTo(setup_.JsonPort, "{\"JIDS\":\"T" + std::to_string(++messages_) + "\"," + members + "}");
  }
  // Sends a table with a header and waits until its delete timer runs; the test then runs the
  // timer's event itself at the point it chooses.
  void TableWithHeader() {
    FormDisplay->TimerDeleteFtpBkndFile->SetEnabled(false);
    SendJson(R"("TL":{"Header":["Startliste",""]})");
    ASSERT_TRUE(PumpUntil([] { return FormDisplay->TimerDeleteFtpBkndFile->Enabled(); }, 5000));
    FormDisplay->TimerDeleteFtpBkndFile->SetEnabled(false);
  }
  static void DeleteTimerFires() { FormDisplay->TimerDeleteFtpBkndFileTimer(FormDisplay); }
};

TEST_F(UploadsAndTables, APictureUploadedAfterATableReachesTheWallWhateverTheTimerDoes) {
  enum When { BeforeStore, BetweenStoreAndQuit, AfterQuit };
  const std::string bytes = JpegBytes();
  for (When when : {BeforeStore, BetweenStoreAndQuit, AfterQuit}) {
    SCOPED_TRACE(when);
    const std::string name = "goal" + std::to_string(when) + ".jpg";
    const std::string path = Expected(name);
    FormDisplay->ImageJpg->Picture().Clear();
    TableWithHeader();
    if (when == BeforeStore) DeleteTimerFires();
    Connection c;
    Login(c);
    ASSERT_EQ(Store(c, name, bytes), "226 Closing data connection.");
    if (when == BetweenStoreAndQuit) DeleteTimerFires();
    EXPECT_TRUE(fs::exists(path));
    EXPECT_EQ(DM->LastUploadFileName(), path);
    EXPECT_EQ(c.Command("QUIT"), "221 Goodbye.");
    Ended();
    if (when == AfterQuit) DeleteTimerFires();
    SendJson(R"("SCR":"5")");
    ASSERT_TRUE(PumpUntil([] { return FormDisplay->PCDisplay->ActivePageIndex() == 5; }, 5000));
    EXPECT_EQ(FormDisplay->ImageJpg->Picture().Width(), 20);
    EXPECT_TRUE(fs::exists(path));
  }
}

TEST_F(UploadsAndTables, TheUploadedListBackgroundIsShownAndDeletedASecondAfterTheTable) {
  const std::string path = Expected("LIF 2024 Ergebnisse.jpg");
  EXPECT_EQ(Upload("LIF 2024 Ergebnisse.jpg", JpegBytes()), "226 Closing data connection.");
  EXPECT_TRUE(FormDisplay->ImageJpg->Picture().Empty()) << "a background is not shown as a picture";
  ASSERT_TRUE(fs::exists(path));
  SendJson(R"("TL":{"Header":["Ergebnisse",""]})");
  EXPECT_TRUE(PumpUntil([&] { return !fs::exists(path); }, 3000));
  EXPECT_EQ(FormDisplay->ImTextliste->Picture().Width(), 20);
  EXPECT_EQ(DM->LastUploadFileName(), "");
}

}  // namespace
