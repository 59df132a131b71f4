// Videos on the wall and the files uploaded to the server: playing a clip named by a "VIDEO"
// key, the text-table background taken from an upload, and which files the server may delete.
#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/components/zolt_tools.h"
#include "app/json_keys.h"
#include "app/json_link.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/jpeg.h"
#include "platform/media/mediaplayer.h"
#include "tests/support/program_fixture.h"
#include "tests/support/media/testclip.h"
#include "ui/controls/smooth_label.h"

namespace fs = std::filesystem;

namespace {

class VideoAndUploads : public ProgramTest {
protected:
  TDisplayKeyConfig config;
  std::vector<std::string> uploads_;

  void SetUp() override {
    setup_.DisplayKeyConfig = [this] { return config; };
    ProgramTest::SetUp();
    MediaPlayer::SetAudioDevice("");
    Start();
    ASSERT_NE(FormControlMonitor, nullptr);
  }
  void TearDown() override {
    if (DM != nullptr) DM->StopVideo();
    for (const std::string& u : uploads_) fs::remove(u);
    MediaPlayer::SetAudioDevice("default");
    ProgramTest::TearDown();
  }

  void Apply(const std::string& json) {
    std::unique_ptr<TQJSONbase> parsed = TQJSON::FromText(json);
    auto* object = dynamic_cast<TQJSONobject*>(parsed.get());
    ASSERT_NE(object, nullptr) << json;
    ApplyJsonKeys(*object, *DM->JsonLink->KeyHandler);
  }
  std::string Clip(const std::string& path, uint32_t colour) {
    TestClip clip;
    clip.colours = {colour};
    clip.framesPerColour = 30;
    std::string error;
    EXPECT_TRUE(WriteTestClip(path, clip, error)) << error;
    return path;
  }
  std::string Jpeg(const std::string& path) {
    TBitmap bitmap;
    bitmap.SetSize(20, 10);
    bitmap.Canvas().Brush().SetColor(clBlue);
    bitmap.Canvas().FillRect(TRect{0, 0, 20, 10});
    TJPEGImage jpeg;
    jpeg.Assign(bitmap);
    jpeg.SaveToFile(path);
    return path;
  }
  // A file as the FTP server stores an upload of that name.
  std::string Upload(const std::string& name) {
    const std::string path = TDM::UploadPath(name);
    uploads_.push_back(path);
    DM->SetLastUploadFileName(path);
    return path;
  }
  // The colour in the middle of the panel: 'R', 'G', 'K' (black) or '?'.
  static char Middle(TPanel* panel) {
    Application->ProcessMessages();
    QWidget* w = panel->ClientWidget();
    const QRgb c = w->grab().toImage().pixel(w->width() / 2, w->height() / 2);
    if (qRed(c) > 150 && qGreen(c) < 90 && qBlue(c) < 90) return 'R';
    if (qGreen(c) > 150 && qRed(c) < 90 && qBlue(c) < 90) return 'G';
    if (qRed(c) < 40 && qGreen(c) < 40 && qBlue(c) < 40) return 'K';
    return '?';
  }
  // Sends the text-table header message and lets the one-second delete timer run out.
  void HeaderAndWait() {
    Apply(R"({"TL":{"Header":["Start list",""]}})");
    EXPECT_TRUE(FormDisplay->TimerDeleteFtpBkndFile->Enabled());
    EXPECT_TRUE(PumpUntil([] { return !FormDisplay->TimerDeleteFtpBkndFile->Enabled(); }, 5000));
  }
};

TEST_F(VideoAndUploads, VideoKeyPlaysTheLastExistingFileOnTheWallOnly) {
  const std::string red = Clip((dir_ / "red.avi").string(), 0xff0000);
  const std::string green = Clip((dir_ / "green.avi").string(), 0x00ff00);
  for (TFormDisplay* d : {FormDisplay, FormControlMonitor}) {
    d->SetBounds(0, 0, 320, 240);
    d->Show();
    d->PCDisplay->SetActivePageIndex(dpVideo);
  }
  Apply(R"({"VIDEO":[{"Video":")" + red + R"("},{"Video":")" + green + R"("},{"Video":")" +
        (dir_ / "missing.avi").string() + R"("}]})");
  EXPECT_EQ(DM->CurrentVideoFileName, green);
  EXPECT_EQ(DM->LastUploadFileName(), "") << "a named video is not an upload";
  ASSERT_TRUE(PumpUntil([] { return MediaPlayer::MediaStreamPlayed(); }, 5000));
  EXPECT_TRUE(MediaPlayer::VideoAvailable());
  EXPECT_TRUE(PumpUntil([] { return Middle(FormDisplay->PnVideo) == 'G'; }, 5000));
  EXPECT_EQ(Middle(FormControlMonitor->PnVideo), 'K');

  DM->StopVideo();
  EXPECT_FALSE(MediaPlayer::MediaStreamPlayed());
  EXPECT_FALSE(MediaPlayer::MediaStreamAvailable());
  // Stopping again, with no stream, raises nothing.
  EXPECT_NO_THROW(DM->StopVideo());
}

TEST_F(VideoAndUploads, SetAndGameVideoPlaysInItsOwnArea) {
  const std::string red = Clip((dir_ / "red.avi").string(), 0xff0000);
  FormDisplay->SetBounds(0, 0, 320, 240);
  FormDisplay->PCDisplay->SetActivePageIndex(dpSetAndGame);
  FormDisplay->PnVideoSatzUndSpiel->SetVisible(true);
  DM->StartVideoFile(red, true);
  ASSERT_TRUE(PumpUntil([] { return MediaPlayer::MediaStreamPlayed(); }, 5000));
  EXPECT_TRUE(PumpUntil([] { return Middle(FormDisplay->PnVideoSatzUndSpiel) == 'R'; }, 5000));
}

TEST_F(VideoAndUploads, UploadedListBackgroundIsShownDimmedAndDeletedASecondLater) {
  config.ListOpacity = 77;
  const std::string upload = Jpeg(Upload("LIF 2024 results.JPG"));
  FormControlMonitor->ImTextliste->Picture().Clear();
  HeaderAndWait();
  EXPECT_EQ(FormDisplay->ImTextliste->Picture().Width(), 20);
  EXPECT_TRUE(FormDisplay->ImTextliste->Visible());
  EXPECT_TRUE(FormControlMonitor->ImTextliste->Picture().Empty()) << "the wall only";
  const TGDIPFill& fill = FormDisplay->QvSmooLb->Fill();
  EXPECT_EQ(fill.Color(), clBlack);
  EXPECT_EQ(fill.ColorTo(), clBlack);
  EXPECT_EQ(fill.Opacity(), 77);
  EXPECT_EQ(fill.OpacityTo(), 77);
  EXPECT_FALSE(fs::exists(upload));
  EXPECT_EQ(DM->LastUploadFileName(), "");
}

TEST_F(VideoAndUploads, OtherUploadsAreNoBackgroundAndTheHeaderLeavesThemAlone) {
  // Only the upload shown as the list background goes with the header's timer; any other
  // upload stays the last upload until the next one replaces it.
  for (const char* name : {"photo.jpg", "LIF 2 list.jpg", "LIF 20.jpeg"}) {
    FormDisplay->ImTextliste->Picture().Clear();
    const std::string upload = Jpeg(Upload(name));
    HeaderAndWait();
    EXPECT_TRUE(FormDisplay->ImTextliste->Picture().Empty()) << name << ": no Background.jpg beside the program";
    EXPECT_TRUE(fs::exists(upload)) << name;
    EXPECT_EQ(DM->LastUploadFileName(), upload) << name;
  }
}

TEST_F(VideoAndUploads, TheHeaderTimerDeletesOnlyTheBackgroundItWasStartedFor) {
  // A background shown, then another upload before the timer runs: the later upload stays.
  const std::string background = Jpeg(Upload("LIF 2024 start.jpg"));
  Apply(R"({"TL":{"Header":["Start list",""]}})");
  EXPECT_EQ(FormDisplay->ImTextliste->Picture().Width(), 20);
  const std::string later = Jpeg(Upload("goal.jpg"));
  FormDisplay->TimerDeleteFtpBkndFileTimer(FormDisplay);
  EXPECT_TRUE(fs::exists(later));
  EXPECT_EQ(DM->LastUploadFileName(), later);
  // The same background uploaded again after a header that had none is not deleted either.
  DM->SetLastUploadFileName(background);
  FormDisplay->TimerDeleteFtpBkndFileTimer(FormDisplay);
  EXPECT_TRUE(fs::exists(background));
  EXPECT_EQ(DM->LastUploadFileName(), background);
  // A header that shows it deletes it when its timer runs.
  HeaderAndWait();
  EXPECT_FALSE(fs::exists(background));
  EXPECT_EQ(DM->LastUploadFileName(), "");
}

TEST_F(VideoAndUploads, RemoteMessagesNeverDeleteFilesTheServerDidNotCreate) {
  // A file named by a "VIDEO" key survives the header message and its delete timer.
  const std::string named = Clip((dir_ / "named.avi").string(), 0xff0000);
  Apply(R"({"VIDEO":[{"Video":")" + named + R"("}]})");
  ASSERT_TRUE(PumpUntil([] { return MediaPlayer::MediaStreamPlayed(); }, 5000));
  DM->StopVideo();
  HeaderAndWait();
  EXPECT_TRUE(fs::exists(named));

  // A last-upload name outside the server's own upload files is never deleted.
  const std::string victim = (dir_ / "QuorvelServer_victim.txt").string();
  std::ofstream(victim) << "keep me";
  for (const std::string& name : {victim, TZOLTTools::GetTempDir() + "victim.txt"}) {
    std::ofstream(name) << "keep me";
    DM->SetLastUploadFileName(name);
    DM->ClearFtpFileAndFileName();
    EXPECT_TRUE(fs::exists(name)) << name;
    EXPECT_FALSE(DM->DeleteLastUploadFile()) << name;
    EXPECT_TRUE(fs::exists(name)) << name;
  }
  fs::remove(TZOLTTools::GetTempDir() + "victim.txt");

  // A link planted under an upload's name is not followed, and the link stays.
  const std::string link = Upload("link.jpg");
  fs::create_symlink(victim, link);
  DM->ClearFtpFileAndFileName();
  EXPECT_TRUE(fs::exists(victim));
  EXPECT_TRUE(fs::is_symlink(link));
}

TEST_F(VideoAndUploads, AnUploadedVideoIsNotDeletedByTheHeaderMessage) {
  const std::string clip = Clip(Upload("clip.avi"), 0x00ff00);
  DM->StartVideoFile(DM->LastUploadFileName(), false);
  ASSERT_TRUE(PumpUntil([] { return MediaPlayer::MediaStreamPlayed(); }, 5000));
  HeaderAndWait();
  EXPECT_TRUE(fs::exists(clip));
  EXPECT_TRUE(MediaPlayer::MediaStreamAvailable());
  // Stopped, it is still no list background: it stays until the next upload replaces it.
  DM->StopVideo();
  HeaderAndWait();
  EXPECT_TRUE(fs::exists(clip));
  EXPECT_EQ(DM->LastUploadFileName(), clip);
}

TEST(UploadPaths, NamesStayInsideTheTemporaryDirectory) {
  const std::string temp = TZOLTTools::GetTempDir();
  EXPECT_EQ(TDM::UploadPath("/clip.mp4"), temp + "QuorvelServer_clip.mp4");
  EXPECT_EQ(TDM::UploadPath("/../../etc/passwd"), temp + "QuorvelServer_....etcpasswd");
  struct Case {
    std::string path;
    bool upload;
  } cases[] = {
      {temp + "QuorvelServer_clip.mp4", true},
      {temp + "QuorvelServer_", false},
      {temp + "QuorvelServer_a/b", false},
      {temp + "clip.mp4", false},
      {"/etc/passwd", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(TDM::IsUploadPath(c.path), c.upload) << c.path;
}

}  // namespace
