// Pan/tilt moves of an IP camera reaching a fake vendor camera on loopback: start and stop
// requests, a stop that waits for its start, the refused second start, the orientation mirror,
// the 100 ms repeat of step models and the two requests of a diagonal.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "media/camera/vs_camera.h"
#include "tests/support/camera/fake_vendor_camera.h"
#include "tests/support/pump.h"

namespace {

// Requests whose path holds Part.
int CountOf(const std::vector<std::string>& Paths, const std::string& Part) {
  return static_cast<int>(
      std::count_if(Paths.begin(), Paths.end(), [&](const std::string& p) { return p.find(Part) != std::string::npos; }));
}

struct MoveCamera {
  FakeVendorCamera server;
  TVsCamera camera{nullptr};
  std::vector<int> moved;
  explicit MoveCamera(std::uint16_t Flags, std::uint8_t Variant = 0, TVsSendMode Mode = vssmNoWait) {
    server.Point(camera, Flags, Variant);
    camera.SetCommandMode(Mode);
    camera.OnMoved = [this](TObject*, int Status) { moved.push_back(Status); };
  }
  bool WaitMoves(std::size_t Count) { return PumpUntil([&] { return moved.size() >= Count; }, 5000); }
};

}  // namespace

TEST(CameraMoves, FoscamStartAndStopCodesWithWait) {
  MoveCamera c(VS_MODEL_FOSCAM, 0, vssmWait);
  EXPECT_TRUE(c.camera.MoveLeft());
  EXPECT_TRUE(c.camera.StopLeft());
  EXPECT_TRUE(c.camera.MoveDown());
  EXPECT_TRUE(c.camera.StopDown());
  const auto paths = c.server.Paths();
  ASSERT_EQ(paths.size(), 4u);
  EXPECT_NE(paths[0].find("decoder_control.cgi?command=4"), std::string::npos) << paths[0];
  EXPECT_NE(paths[1].find("command=5"), std::string::npos) << paths[1];
  EXPECT_NE(paths[2].find("command=2"), std::string::npos) << paths[2];
  EXPECT_NE(paths[3].find("command=3"), std::string::npos) << paths[3];
  EXPECT_EQ(c.moved, (std::vector<int>{0, 0, 0, 0}));
  EXPECT_EQ(c.camera.BusyCount(), 0);
  // A second stop of a direction that no longer moves sends nothing.
  EXPECT_FALSE(c.camera.StopLeft());
  EXPECT_EQ(c.server.Paths().size(), 4u);
}

TEST(CameraMoves, StopWhileTheStartIsOutstandingIsSentAfterIt) {
  MoveCamera c(VS_MODEL_FOSCAM);
  int handler = -1;
  c.camera.MoveDoneHandler = [&](TObject*, int Status) { handler = Status; };
  ASSERT_TRUE(c.camera.MoveLeft());
  // The start's end is delivered on this thread: until then it is outstanding.
  EXPECT_FALSE(c.camera.MoveLeft());  // a second latched start is refused
  EXPECT_TRUE(c.camera.StopLeft());
  EXPECT_FALSE(c.camera.StopLeft());  // the stop already waits
  ASSERT_TRUE(c.WaitMoves(2));
  const auto paths = c.server.Paths();
  ASSERT_EQ(paths.size(), 2u);
  EXPECT_NE(paths[0].find("command=4"), std::string::npos);
  EXPECT_NE(paths[1].find("command=5"), std::string::npos);
  EXPECT_EQ(handler, 0);
  // The direction is idle again: a new move goes out.
  EXPECT_TRUE(c.camera.MoveLeft());
  ASSERT_TRUE(c.WaitMoves(3));
  EXPECT_EQ(c.server.Paths().size(), 3u);
}

TEST(CameraMoves, EveryAttachedViewHearsThatAMoveFinished) {
  struct EndLog : TVsSourceView {
    void ReceiveFrame(const TVsMCustomBitmap&) override {}
    void SourceStarting() override {}
    void SourceStopped() override {}
    void ClearPicture() override {}
    void SourceFreed(TVsVideoSource*) override {}
    void DoEndMove(TObject* Camera, int Status) override { ends.push_back({Camera, Status}); }
    std::vector<std::pair<TObject*, int>> ends;
  };
  MoveCamera c(VS_MODEL_FOSCAM);
  EndLog first, second;
  c.camera.AddView(&first);
  c.camera.AddView(&second);
  ASSERT_TRUE(c.camera.MoveLeft());
  ASSERT_TRUE(c.WaitMoves(1));
  const std::vector<std::pair<TObject*, int>> expected = {{&c.camera, 0}};
  EXPECT_EQ(first.ends, expected);
  EXPECT_EQ(second.ends, expected);
  c.camera.RemoveView(&first);
  c.camera.RemoveView(&second);
}

TEST(CameraMoves, ReceiversHearThatAMoveFinishedAfterTheViewsWhileAttached) {
  struct ViewLog : TVsSourceView {
    std::function<void(TObject*, int)> end;
    void ReceiveFrame(const TVsMCustomBitmap&) override {}
    void SourceStarting() override {}
    void SourceStopped() override {}
    void ClearPicture() override {}
    void SourceFreed(TVsVideoSource*) override {}
    void DoEndMove(TObject* Camera, int Status) override { end(Camera, Status); }
  };
  struct ReceiverLog : TVsFrameReceiver {
    std::function<void(TObject*, int)> end;
    void ReceiveFrame(const TVsMCustomBitmap&) override {}
    void DoEndMove(TObject* Camera, int Status) override { end(Camera, Status); }
  };
  std::uint16_t deadPort = 0;
  {
    FakeVendorCamera gone;
    deadPort = gone.Port();
  }
  MoveCamera c(VS_MODEL_FOSCAM);
  // Who heard the end, with its status; a sender other than the camera is marked.
  std::vector<std::string> log;
  auto note = [&](const std::string& Who, TObject* Sender, int Status) {
    log.push_back(Who + (Sender == &c.camera ? "" : "(other sender)") + std::to_string(Status));
  };
  c.camera.OnMoved = [&](TObject* Sender, int Status) {
    c.moved.push_back(Status);
    note("moved", Sender, Status);
  };
  c.camera.MoveDoneHandler = [&](TObject* Sender, int Status) { note("handler", Sender, Status); };
  ViewLog view;
  ReceiverLog first, second;
  bool detachSecond = false;
  view.end = [&](TObject* Sender, int Status) { note("view", Sender, Status); };
  first.end = [&](TObject* Sender, int Status) {
    note("first", Sender, Status);
    if (detachSecond) c.camera.RemoveReceiver(&second);
  };
  second.end = [&](TObject* Sender, int Status) { note("second", Sender, Status); };
  c.camera.AddReceiver(&first);
  c.camera.AddReceiver(&second);
  c.camera.AddView(&view);
  ASSERT_TRUE(c.camera.MoveLeft());
  ASSERT_TRUE(c.WaitMoves(1));
  EXPECT_EQ(log, (std::vector<std::string>{"moved0", "handler0", "view0", "first0", "second0"}));
  // A failed move reports 1; a receiver detached by an earlier one's hook is not asked.
  log.clear();
  detachSecond = true;
  c.camera.SetCameraPort(deadPort);
  ASSERT_TRUE(c.camera.MoveRight());
  ASSERT_TRUE(c.WaitMoves(2));
  EXPECT_EQ(log, (std::vector<std::string>{"moved1", "handler1", "view1", "first1"}));
  c.camera.RemoveView(&view);
  c.camera.RemoveReceiver(&first);
}

TEST(CameraMoves, AHandlerThatStillHoldsTheDirectionSendsTheNextRequest) {
  MoveCamera c(VS_MODEL_FOSCAM);
  bool held = true;
  c.camera.MoveDoneHandler = [&](TObject*, int) {
    if (held) c.camera.MoveLeft();
  };
  ASSERT_TRUE(c.camera.MoveLeft());
  ASSERT_TRUE(c.WaitMoves(3));
  EXPECT_GE(CountOf(c.server.Paths(), "command=4"), 3);
  // Released: the stop waits for the request on its way and goes out after it; no more starts.
  held = false;
  EXPECT_TRUE(c.camera.StopLeft());
  ASSERT_TRUE(PumpUntil([&] { return CountOf(c.server.Paths(), "command=5") == 1; }, 5000));
  const int starts = CountOf(c.server.Paths(), "command=4");
  PumpFor(200);  // a window in which no start may follow the stop
  EXPECT_EQ(CountOf(c.server.Paths(), "command=4"), starts);
  EXPECT_EQ(c.camera.BusyCount(), 0);
}

TEST(CameraMoves, AFailedStartDropsTheWaitingStop) {
  std::uint16_t deadPort = 0;
  {
    FakeVendorCamera gone;
    deadPort = gone.Port();
  }
  MoveCamera c(VS_MODEL_FOSCAM);
  c.camera.SetCameraPort(deadPort);
  ASSERT_TRUE(c.camera.MoveRight());
  EXPECT_TRUE(c.camera.StopRight());
  ASSERT_TRUE(c.WaitMoves(1));
  PumpFor(200);  // a window in which no stop request may follow
  EXPECT_EQ(c.moved, (std::vector<int>{1}));
  // Nothing stays pending: the next start is taken.
  EXPECT_TRUE(c.camera.MoveRight());
  ASSERT_TRUE(c.WaitMoves(2));
}

TEST(CameraMoves, OrientationMirrorsTheVendorRequestOnly) {
  struct Case {
    int orientation;
    std::uint8_t code;
    const char* expected;  // Axis move name
  };
  const Case cases[] = {
      {3, 7, "move=downright"}, {1, 7, "move=downleft"}, {2, 7, "move=upright"}, {0, 7, "move=upleft"},
      {2, 3, "move=right"},     {1, 4, "move=down"},     {3, 0, "move=home"},
  };
  for (const Case& k : cases) {
    MoveCamera c(VS_MODEL_AXIS, 0, vssmWait);
    c.camera.ImageSettings().Orientation = k.orientation;
    c.camera.StartMove(k.code);
    const auto paths = c.server.Paths();
    ASSERT_FALSE(paths.empty()) << k.orientation << " " << int(k.code);
    EXPECT_NE(paths[0].find(k.expected), std::string::npos) << paths[0] << " for " << k.orientation;
    c.camera.StopUp();
    c.camera.StopLeft();
  }
}

TEST(CameraMoves, AxisRepeatsTheHeldDirectionEvery100msUntilStopped) {
  MoveCamera c(VS_MODEL_AXIS);
  // The repeat's timer starts inside MoveUp: the periods are counted from before the call.
  const auto start = SteadyClock::now();
  ASSERT_TRUE(c.camera.MoveUp());
  EXPECT_TRUE(c.camera.RepeatActive());
  ASSERT_TRUE(PumpUntil([&] { return CountOf(c.server.Paths(), "move=up") >= 4; }, 5000));
  // Four requests take at least three repeat periods.
  EXPECT_GE(MsSince(start), 280);
  ASSERT_TRUE(PumpUntil([&] { return c.camera.BusyCount() == 0; }, 5000));
  EXPECT_TRUE(c.camera.StopUp());
  EXPECT_FALSE(c.camera.RepeatActive());
  ASSERT_TRUE(PumpUntil([&] { return CountOf(c.server.Paths(), "move=stop") == 1; }, 5000));
  const int ups = CountOf(c.server.Paths(), "move=up");
  PumpFor(350);  // a window in which the stopped repeat may send no more
  EXPECT_EQ(CountOf(c.server.Paths(), "move=up"), ups);
}

TEST(CameraMoves, AStepModelRepeatsTheHeldDiagonalByDirectCall) {
  MoveCamera c(VS_MODEL_AXIS, 0, vssmWait);
  ASSERT_TRUE(c.camera.MoveUp());
  ASSERT_TRUE(c.camera.MoveLeft());
  c.camera.RepeatMove();  // up and left held: the diagonal
  const auto paths = c.server.Paths();
  ASSERT_EQ(paths.size(), 3u);
  EXPECT_NE(paths[2].find("move=upleft"), std::string::npos) << paths[2];
  c.camera.StopLeft();
  EXPECT_FALSE(c.camera.RepeatActive());
  c.camera.RepeatMove();  // nothing held any more
  EXPECT_EQ(c.server.Paths().size(), 4u);  // only the stop
}

TEST(CameraMoves, PanasonicDiagonalSendsPanBeforeTilt) {
  MoveCamera c(VS_MODEL_PANASONIC, 0, vssmWait);
  ASSERT_TRUE(c.camera.MoveDownRight());
  const auto paths = c.server.Paths();
  ASSERT_EQ(paths.size(), 2u);
  EXPECT_NE(paths[0].find("Direction=PanRight"), std::string::npos) << paths[0];
  EXPECT_NE(paths[1].find("Direction=TiltDown"), std::string::npos) << paths[1];
  EXPECT_EQ(c.moved, (std::vector<int>{0}));  // one end for both requests
  EXPECT_TRUE(c.camera.RepeatActive());
  // The model has no stop request: a stop only ends the repeat.
  EXPECT_TRUE(c.camera.StopDown());
  EXPECT_FALSE(c.camera.RepeatActive());
  EXPECT_EQ(c.server.Paths().size(), 2u);
}

TEST(CameraMoves, NoRequestForAMoveTheModelLacksAndNoneWhileBusyOrNotPlaying) {
  MoveCamera c(VS_MODEL_FOSCAM, 1, vssmWait);  // the newer dialect has no patrol move
  EXPECT_FALSE(c.camera.StartMove(1));
  EXPECT_TRUE(c.server.Paths().empty());
  // A move that sent nothing leaves nothing outstanding: no stop is kept waiting for it.
  EXPECT_FALSE(c.camera.StopMove(1));
  c.camera.SetCommandMode(vssmNoWait);
  EXPECT_TRUE(c.camera.MoveLeft());
  EXPECT_FALSE(c.camera.MoveRight());  // the left request still runs
  ASSERT_TRUE(c.WaitMoves(1));
  EXPECT_FALSE(c.camera.CanMove(3));  // not playing
  c.camera.SetDeviceType(vsdtFile);
  EXPECT_FALSE(c.camera.MoveLeft());
  EXPECT_FALSE(c.camera.StopLeft());
}

// A command that the camera accepted makes the camera read its image settings back from the
// camera: the vendor's reader request follows the command on the wire, before OnMoved.
TEST(CameraMoves, AnAcceptedCommandReadsTheImageSettingsFromTheCamera) {
  MoveCamera c(VS_MODEL_FOSCAM);
  std::size_t requestsAtMoved = 0;
  c.camera.OnMoved = [&](TObject*, int Status) {
    c.moved.push_back(Status);
    requestsAtMoved = c.server.Paths().size();
  };
  ASSERT_TRUE(c.camera.SendCommand("http://127.0.0.1:" + std::to_string(c.server.Port()) + "/camera_control.cgi?param=1&value=2", 12));
  ASSERT_TRUE(c.WaitMoves(1));
  EXPECT_EQ(c.moved, std::vector<int>{0});
  const auto paths = c.server.Paths();
  ASSERT_EQ(paths.size(), 2u);
  EXPECT_EQ(paths[0].rfind("/camera_control.cgi?param=1&value=2", 0), 0u) << paths[0];
  EXPECT_NE(paths[1].find("get_camera_params.cgi"), std::string::npos) << paths[1];
  EXPECT_EQ(requestsAtMoved, 2u);
}
