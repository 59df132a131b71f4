// The input links of the running program, driven by peers written with plain sockets: a JSON
// sender, a byte-frame controller that also takes the replies, and a COSA sender. The program's
// sockets sit on free ports for the test; the defaults stay for the program.
#include <gtest/gtest.h>

#include <string>

#include "app/components/crypter_pc1.h"
#include "app/components/udp_morv.h"
#include "app/components/version.h"
#include "app/display_frame_target.h"
#include "app/formprt.h"
#include "frame_peer.h"
#include "platform/os/shutdown.h"
#include "tests/support/program_fixture.h"

namespace {

using namespace std::string_literals;

class Links : public ProgramTest {
protected:
  UdpPeer controller_{FreeProgramPort()};  // the byte-frame controller; the program answers it on its port
  UdpPeer sender_;
  std::vector<int> shutdowns_;

  void SetUp() override {
    setup_.BinaryTxPort = controller_.Port();
    setup_.JsonPort = FreeProgramPort();
    setup_.BinaryRxPort = FreeProgramPort();
    setup_.CosaRxPort = FreeProgramPort();
    SetShutdownHandler([this] {
      shutdowns_.push_back(1);
      return true;
    });
    ProgramTest::SetUp();
  }
  void TearDown() override {
    ProgramTest::TearDown();
    SetShutdownHandler(nullptr);
  }

  // Starts the program with every receiver allowed and waits for the network start.
  void StartNetwork() {
    Start();
    FormCfg->CBAllowBinaryRx->SetChecked(true);
    FormCfg->CBAllowJsonRx->SetChecked(true);
    FormCfg->CBReceiveFromCosa->SetChecked(true);
    FormCfg->EdJsonIdPrefix->SetText("TBQ");
    ASSERT_TRUE(PumpUntil([] { return !FormMain->TimerWaitForNet->Enabled(); }, 5000));
    // A network start that ran before the boxes were set runs again.
    FormMain->TimerWaitForNetTimer(FormMain);
    ASSERT_TRUE(DM->UDPJson->Active());
    ASSERT_TRUE(DM->UDPMorvBin->Active());
    ASSERT_TRUE(DM->UDPCosa->Active());
  }

  static bool BothShow(int page) {
    return FormDisplay->PCDisplay->ActivePageIndex() == page &&
           FormControlMonitor->PCDisplay->ActivePageIndex() == page;
  }
  void SendFrame(const std::string& frame) { controller_.SendTo(setup_.BinaryRxPort, PeerEncode("\x03k3y", frame)); }
};

TEST_F(Links, JsonMessageFromAPeerSwitchesBothDisplays) {
  StartNetwork();
  ASSERT_FALSE(BothShow(4));
  sender_.SendTo(setup_.JsonPort, "{\"JIDS\":\"TBQ22B65460\",\"SCR\":\"4\",\"SDIJ\":\"TBQ22B65460\"}"s + '\0');
  EXPECT_TRUE(PumpUntil([] { return BothShow(4); }, 5000));

  // Garbage, then an enveloped message: the link goes on.
  sender_.SendTo(setup_.JsonPort, "{\"JIDS\" garbage");
  const std::string plain = "{\"JIDS\":\"TBQ22B65461\",\"SCR\":\"2\",\"SDIJ\":\"TBQ22B65461\"}"s + '\0';
  sender_.SendTo(setup_.JsonPort, "{\"JSCrypt\":\"" + TCrypterPC1().EncryptToLetters(TCrypterPC1::JsonKey, plain) + "\"}");
  EXPECT_TRUE(PumpUntil([] { return BothShow(2); }, 5000));

  // A foreign sender's message is not taken.
  sender_.SendTo(setup_.JsonPort, "{\"JIDS\":\"XYZ22B65462\",\"SCR\":\"5\",\"SDIJ\":\"XYZ22B65462\"}");
  sender_.SendTo(setup_.JsonPort, "{\"JIDS\":\"TBQ22B65463\",\"SCR\":\"3\",\"SDIJ\":\"TBQ22B65463\"}");
  EXPECT_TRUE(PumpUntil([] { return BothShow(3); }, 5000));
}

TEST_F(Links, ByteFramesDriveBothDisplaysAndAreLogged) {
  StartNetwork();
  SendFrame("\x10\x11" "12:34:56");
  SendFrame("\xC0\x11\x00\x00\x00\xFF"s);
  SendFrame("\xD0\x05"s);
  ASSERT_TRUE(PumpUntil([] { return BothShow(5); }, 5000));
  for (TFormDisplay* d : {FormDisplay, FormControlMonitor}) {
    EXPECT_EQ(d->LbRunningTime->Caption(), "12:34:56");
    EXPECT_EQ(d->LbRunningTime->Font().Color(), 0x0000FF);
  }
  TListBox* log = FormPrt->HSLBPrt;
  ASSERT_GE(log->Items().Count(), 3);
  EXPECT_EQ(log->Items()[log->Items().Count() - 3], "10 11 31 32 3A 33 34 3A 35 36");
  EXPECT_EQ(log->Items()[log->Items().Count() - 1], "D0 05");
  EXPECT_EQ(log->ItemIndex(), log->Items().Count() - 1);
}

TEST_F(Links, StatusQueriesAreAnsweredToTheSender) {
  StartNetwork();
  SendFrame("\x80\xFE"s);
  std::string reply = controller_.Receive();
  ASSERT_GT(reply.size(), 16u);
  EXPECT_EQ(static_cast<unsigned char>(reply[0]), 0xAF);
  EXPECT_EQ(PeerDecode(reply), "\x10\xFE" + GetVersionText());

  SendFrame("\x80\xFD"s);
  reply = controller_.Receive();
  ASSERT_GT(reply.size(), 16u);
  std::string expected = "\x10\xFD"s;
  expected.push_back(static_cast<char>(FormDisplay->HowManyCharsInLabelWidth(FormDisplay->LbLqContents[2], FormMain->LbTestSize) & 0xFF));
  expected.push_back(static_cast<char>(FormDisplay->RowCount));
  EXPECT_EQ(PeerDecode(reply), expected + GetVersionText());
}

TEST_F(Links, ShutdownAndCloseServer) {
  StartNetwork();
  SendFrame("\xEE\xEE" "Shutdown");
  ASSERT_TRUE(PumpUntil([this] { return shutdowns_.size() == 1; }, 5000));
  EXPECT_FALSE(Application->Terminated());
  SendFrame("\xEE\xEE" "CloseServer");
  ASSERT_TRUE(PumpUntil([] { return Application->Terminated(); }, 5000));
  EXPECT_FALSE(DM->UDPMorvBin->Active());
  EXPECT_FALSE(DM->UDPJson->Active());
}

TEST_F(Links, CosaTelegramsReachBothDisplays) {
  StartNetwork();
  sender_.SendTo(setup_.CosaRxPort, "CDC;HOME;CDC");
  ASSERT_TRUE(PumpUntil([] { return BothShow(0); }, 5000));

  // The running time is written directly, with blanks around a short text.
  sender_.SendTo(setup_.CosaRxPort, "CDC;WETB;12.3;CDC");
  ASSERT_TRUE(PumpUntil([] { return BothShow(1); }, 5000));
  for (TFormDisplay* d : {FormDisplay, FormControlMonitor}) EXPECT_EQ(d->LbRunningTime->Caption(), "  12.3  ");

  // A table in two datagrams shows the table page.
  sender_.SendTo(setup_.CosaRxPort, "CDC;STRT;100 m;Vorl\xC3\xA4ufe;1;");
  sender_.SendTo(setup_.CosaRxPort, "1;Meier;TV Bonn;GER;CDC");
  ASSERT_TRUE(PumpUntil([] { return BothShow(4); }, 5000));

  // With COSA reception switched off the socket still takes datagrams, and nothing happens.
  FormCfg->CBReceiveFromCosa->SetChecked(false);
  sender_.SendTo(setup_.CosaRxPort, "CDC;HOME;CDC");
  sender_.SendTo(setup_.JsonPort, "{\"JIDS\":\"TBQ22B65464\",\"SCR\":\"2\",\"SDIJ\":\"TBQ22B65464\"}");
  ASSERT_TRUE(PumpUntil([] { return BothShow(2); }, 5000));
  PumpFor(300);  // a window in which the switched-off COSA line may change nothing
  EXPECT_TRUE(BothShow(2));
}

}  // namespace
