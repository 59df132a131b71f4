// Status texts and work events of a client connection during real transfers against the FTP
// server: the data connection of an upload and of a download reports its connect, its progress
// (totals, not increments) and its end, through the I/O handler that forwards them.
#include "ftp_test_support.h"

#include "net/core/tcpconnection.h"
#include "platform/base/streams.h"

namespace ftptest {
namespace {

// What one component reported, in order.
struct Report {
  Lines status;
  std::vector<std::string> work;  // "begin r 0", "work w 4096", "end w", ...
  int64_t lastWrite = 0;
  int64_t lastRead = 0;
  int begins = 0;
  int ends = 0;

  void Watch(TNetComponent& c) {
    c.OnStatus = [this](TObject*, TNetStatus, const std::string& text) { status.push_back(text); };
    c.OnWorkBegin = [this](TObject*, TWorkMode mode, int64_t max) {
      ++begins;
      work.push_back(std::string("begin ") + (mode == wmRead ? "r " : "w ") + std::to_string(max));
    };
    c.OnWork = [this](TObject*, TWorkMode mode, int64_t count) {
      int64_t& last = mode == wmRead ? lastRead : lastWrite;
      // Totals grow; an increment reported as a total would shrink.
      EXPECT_GE(count, last);
      last = count;
    };
    c.OnWorkEnd = [this](TObject*, TWorkMode mode) {
      ++ends;
      work.push_back(std::string("end ") + (mode == wmRead ? "r" : "w"));
    };
  }
};

class FtpWorkEvents : public FtpServerTest {
protected:
  void Configure() override {
    download_ = TestBytes(300000, 7);
    server_.OnRetrieveFile = [this](TNetFTPServerContext*, const std::u16string&, std::unique_ptr<TStream>& stream) {
      auto memory = std::make_unique<TMemoryStream>();
      memory->WriteBuffer(download_.data(), static_cast<int64_t>(download_.size()));
      memory->SetPosition(0);
      stream = std::move(memory);
    };
  }

  // Logs in and opens a watched data connection, by host name, to the port of a PASV reply.
  void OpenData() {
    Connect(control_);
    control_.Login();
    report_.Watch(data_);
    const Lines pasv = control_.Command("PASV");
    ASSERT_EQ(pasv.size(), 1u);
    data_.SetHost("localhost");
    data_.SetPort(static_cast<uint16_t>(PortOf227(pasv[0])));
    data_.Connect();
  }

  ControlClient control_;
  TNetTCPClient data_;
  Report report_;
  std::string download_;
};

TEST_F(FtpWorkEvents, UploadReportsStatusAndOneWritePhase) {
  OpenData();
  ControlClient& c = control_;
  TNetTCPClient& data = data_;
  Report& report = report_;
  EXPECT_EQ(report.status, (Lines{"Resolving hostname localhost.", "Connecting to 127.0.0.1.", "Connected."}));
  ASSERT_EQ(c.Command("STOR up.bin"), Lines{"150 File status okay; about to open data connection."});

  const std::string bytes = TestBytes(200000, 3);
  TMemoryStream stream;
  stream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  stream.SetPosition(0);
  data.IOHandler()->WriteStream(&stream);
  EXPECT_EQ(report.work, (std::vector<std::string>{"begin w 200000", "end w"}));
  EXPECT_EQ(report.lastWrite, 200000);
  data.Disconnect();
  EXPECT_EQ(report.status, (Lines{"Resolving hostname localhost.", "Connecting to 127.0.0.1.", "Connected.",
                                  "Disconnecting.", "Disconnected."}));
  EXPECT_EQ(c.Reply(), Lines{"226 Closing data connection."});
  EXPECT_EQ(ReadFile(dir_ + "upload_up.bin"), bytes);
}

TEST_F(FtpWorkEvents, DownloadReportsOneReadPhaseWithTheReceivedTotal) {
  OpenData();
  ControlClient& c = control_;
  TNetTCPClient& data = data_;
  Report& report = report_;
  ASSERT_EQ(c.Command("RETR pic.jpg"), Lines{"150 File status okay; about to open data connection."});
  TMemoryStream received;
  data.IOHandler()->ReadIntoStream(&received, -1, true);
  EXPECT_EQ(report.work, (std::vector<std::string>{"begin r 0", "end r"}));
  EXPECT_EQ(report.lastRead, static_cast<int64_t>(download_.size()));
  EXPECT_EQ(std::string(received.Bytes().begin(), received.Bytes().end()), download_);
  EXPECT_EQ(c.Reply(), Lines{"226 Closing data connection."});
  EXPECT_EQ(report.begins, 1);
  EXPECT_EQ(report.ends, 1);
}

TEST(NetComponentWork, NestedPhasesReportOnceAndATargetTakesEverything) {
  TNetComponent a, target;
  Report ra, rt;
  ra.Watch(a);
  rt.Watch(target);
  // Progress without a phase, and an unbalanced end, fire nothing.
  a.WorkProgress(wmWrite, 5);
  a.EndWorkPhase(wmRead);
  a.BeginWorkPhase(wmRead, 10);
  EXPECT_TRUE(ra.work.empty());
  a.EndWorkPhase(wmRead);

  a.BeginWorkPhase(wmWrite, 100);
  a.BeginWorkPhase(wmWrite, 7);
  a.WorkProgress(wmWrite, 30);
  a.WorkProgress(wmWrite, 70);
  a.EndWorkPhase(wmWrite);
  a.EndWorkPhase(wmWrite);
  EXPECT_EQ(ra.work, (std::vector<std::string>{"begin w 100", "end w"}));
  EXPECT_EQ(ra.lastWrite, 100);

  a.SetWorkTarget(&target);
  a.BeginWorkPhase(wmRead, 3);
  a.WorkProgress(wmRead, 3);
  a.EndWorkPhase(wmRead);
  EXPECT_EQ(ra.work.size(), 2u);
  EXPECT_EQ(rt.work, (std::vector<std::string>{"begin r 3", "end r"}));

  // Surplus arguments are ignored; texts without arguments are filled with an empty text.
  a.StatusChanged(hsConnected, {"host"});
  a.StatusChanged(hsStatusText);
  a.StatusChanged(ftpTransfer, {"50%"});
  EXPECT_EQ(ra.status, (Lines{"Connected.", "", "50%"}));
}

}  // namespace
}  // namespace ftptest
