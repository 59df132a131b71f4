#include "platform/media/mediaplayer.h"
#include "platform/media/mediaplayer_qt.h"

#include "platform/gui/extctrls.h"
#include "platform/gui/forms.h"
#include "platform/gui/input.h"
#include "platform/kernel/application.h"
#include "tests/support/pump.h"
#include "tests/support/media/testclip.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>
#include <vector>

namespace {

constexpr uint32_t kRed = 0xff0000, kGreen = 0x00ff00, kBlue = 0x0000ff;

// The colour at a point of the panel as the audience sees it: 'R', 'G', 'B' for a clear
// primary, 'K' black, 'W' white, '?' anything else.
char ColourAt(QWidget& panel, int x, int y) {
  Application->ProcessMessages();
  QRgb c = panel.grab().toImage().pixel(x, y);
  int r = qRed(c), g = qGreen(c), b = qBlue(c);
  if (r > 200 && g > 200 && b > 200) return 'W';
  if (r < 40 && g < 40 && b < 40) return 'K';
  if (r > 150 && g < 90 && b < 90) return 'R';
  if (g > 150 && r < 90 && b < 90) return 'G';
  if (b > 150 && r < 90 && g < 90) return 'B';
  return '?';
}

class MediaPlayerTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    MediaPlayer::SetAudioDevice("");  // tests make no sound unless they ask for a device
    panel_ = std::make_unique<QWidget>();
    panel_->setAutoFillBackground(true);
    QPalette palette = panel_->palette();
    palette.setColor(QPalette::Window, Qt::white);
    panel_->setPalette(palette);
    panel_->resize(64, 48);
    panel_->show();
  }
  void TearDown() override {
    MediaPlayer::freeMediaStream();
    MediaPlayer::SetAudioDevice("default");
  }

  std::string Clip(const std::string& name, const TestClip& clip) {
    std::string path = dir_.filePath(QString::fromStdString(name)).toStdString();
    std::string error;
    EXPECT_TRUE(WriteTestClip(path, clip, error)) << error;
    return path;
  }
  std::string RgbClip(int framesPerColour = 5, double audioSeconds = 0, const std::string& container = "avi") {
    TestClip clip;
    clip.container = container;
    clip.colours = {kRed, kGreen, kBlue};
    clip.framesPerColour = framesPerColour;
    clip.audioSeconds = audioSeconds;
    return Clip("rgb" + std::to_string(framesPerColour) + "." + (container == "avi" ? "avi" : "mkv"), clip);
  }

  void Load(const std::string& path) {
    std::string answer = "unset";
    MediaPlayer::loadMediaFile(answer, path, panel_.get());
    ASSERT_TRUE(MediaPlayer::MediaStreamAvailable()) << answer;
    EXPECT_EQ(answer, "");
  }
  // Plays as the display does: size the picture to the panel, then start.
  void Play() {
    if (MediaPlayer::VideoAvailable()) MediaPlayer::setVideoPos(0, 0, panel_->width(), panel_->height());
    Application->ProcessMessages();
    MediaPlayer::playMediaStream();
  }
  bool Shows(char colour, int timeoutMs = 3000) {
    return PumpUntil([&] { return ColourAt(*panel_, panel_->width() / 2, panel_->height() / 2) == colour; }, timeoutMs);
  }

  QTemporaryDir dir_;
  std::unique_ptr<QWidget> panel_;
};

TEST_F(MediaPlayerTest, LoadAnswersWhatTheFileHolds) {
  TestClip pictures;
  pictures.colours = {kRed};
  TestClip both = pictures;
  both.container = "matroska";
  both.audioSeconds = 0.5;
  TestClip wide = pictures;
  wide.width = 96;
  TestClip sound;
  sound.container = "wav";
  sound.audioSeconds = 0.5;
  struct Case {
    const char* name;
    TestClip clip;
    bool video;
    int width;
  } cases[] = {
      {"pictures.avi", pictures, true, 64},
      {"both.mkv", both, true, 64},
      {"wide.avi", wide, true, 96},
      {"sound.wav", sound, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Load(Clip(c.name, c.clip));
    EXPECT_EQ(MediaPlayer::VideoAvailable(), c.video);
    EXPECT_EQ(MediaPlayer::getVideoWidth(), c.width);
    EXPECT_FALSE(MediaPlayer::MediaStreamPlayed());
  }
}

TEST_F(MediaPlayerTest, FilesThatCannotBePlayedLeaveNoStream) {
  QByteArray garbage;
  for (int i = 0; i < 50000; ++i) garbage.append(static_cast<char>((i * 7919 + (i >> 3) * 31) & 0xff));
  struct Case {
    const char* name;
    QByteArray content;
    bool create;
  } cases[] = {
      {"missing.avi", {}, false},
      {"empty.avi", {}, true},
      {"garbage.mp4", garbage, true},
      {"letter.avi", "Sehr geehrte Damen und Herren,\r\nanbei die Ergebnisliste.\r\n", true},
  };
  // A stream that is loaded goes when the next load fails.
  std::string good = RgbClip();
  Load(good);
  std::string twice = "concat:" + good + "|" + good;  // names are files, never sources of other kinds
  Case unsafe[] = {{twice.c_str(), {}, false}, {"http://127.0.0.1:9/clip.avi", {}, false}};
  std::vector<Case> all(std::begin(cases), std::end(cases));
  all.insert(all.end(), std::begin(unsafe), std::end(unsafe));
  for (const Case& c : all) {
    SCOPED_TRACE(c.name);
    QString path = QString(c.name).contains(':') ? QString(c.name) : dir_.filePath(c.name);
    if (c.create) {
      QFile file(path);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(c.content);
    }
    std::string answer;
    MediaPlayer::loadMediaFile(answer, path.toStdString(), panel_.get());
    EXPECT_FALSE(MediaPlayer::MediaStreamAvailable());
    EXPECT_FALSE(MediaPlayer::VideoAvailable());
    EXPECT_EQ(MediaPlayer::getVideoWidth(), 0);
    EXPECT_FALSE(answer.empty());
    // The display's calls after a failed load are harmless.
    MediaPlayer::setVideoPos(0, 0, 64, 48);
    MediaPlayer::playMediaStream();
    EXPECT_FALSE(MediaPlayer::MediaStreamPlayed());
    MediaPlayer::stopMediaStream();
    MediaPlayer::freeMediaStream();
    EXPECT_EQ(ColourAt(*panel_, 32, 24), 'W');
  }
  std::string answer;
  MediaPlayer::loadMediaFile(answer, "", panel_.get());
  EXPECT_FALSE(MediaPlayer::MediaStreamAvailable());
}

// A clip whose bytes after `keep` are overwritten with noise.
QByteArray Damaged(const std::string& path, int keep) {
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly)) return {};
  QByteArray data = file.readAll();
  for (qsizetype i = keep; i < data.size(); ++i) data[i] = static_cast<char>((i * 7919) & 0xff);
  return data;
}

TEST_F(MediaPlayerTest, DamagedClips) {
  std::string good = RgbClip(10);
  auto write = [&](const char* name, const QByteArray& data) {
    QString path = dir_.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
    return path.toStdString();
  };
  // Header intact, nothing after it decodes: refused at load.
  std::string answer;
  MediaPlayer::loadMediaFile(answer, write("header-only.avi", Damaged(good, 2000)), panel_.get());
  EXPECT_FALSE(MediaPlayer::MediaStreamAvailable());
  EXPECT_NE(answer.find("decoded"), std::string::npos) << answer;

  // Damaged after its first pictures: plays what it can and ends.
  Load(write("cut.avi", Damaged(good, 6000)));
  Play();
  EXPECT_TRUE(Shows('R'));
  EXPECT_TRUE(PumpUntil([] { return !MediaPlayer::MediaStreamPlayed(); }, 5000));
}

TEST_F(MediaPlayerTest, PicturesReachThePanelInOrderAndInTime) {
  Load(RgbClip());  // 3 colours x 5 pictures at 10 per second: 1.5 s
  QElapsedTimer timer;
  timer.start();
  Play();
  EXPECT_TRUE(MediaPlayer::MediaStreamPlayed());
  ASSERT_TRUE(Shows('R'));
  ASSERT_TRUE(Shows('G'));
  EXPECT_GE(timer.elapsed(), 300);  // shown at their time, not as fast as they decode
  ASSERT_TRUE(Shows('B'));
  EXPECT_TRUE(PumpUntil([] { return !MediaPlayer::MediaStreamPlayed(); }, 3000));
  EXPECT_GE(timer.elapsed(), 1300);
  // The last picture stays until the stream is freed.
  EXPECT_EQ(ColourAt(*panel_, 32, 24), 'B');
  EXPECT_TRUE(MediaPlayer::MediaStreamAvailable());
  MediaPlayer::freeMediaStream();
  EXPECT_FALSE(MediaPlayer::MediaStreamAvailable());
  EXPECT_EQ(ColourAt(*panel_, 32, 24), 'W');
}

TEST_F(MediaPlayerTest, PictureKeepsItsAspectInsideTheGivenRectangle) {
  panel_->resize(200, 100);
  TestClip clip;
  clip.colours = {kRed};
  clip.framesPerColour = 30;
  Load(Clip("red.avi", clip));  // 64 x 48: 4:3
  // Right half of the panel: a 100 x 100 area holding a 100 x 75 picture.
  MediaPlayer::setVideoPos(100, 0, 100, 100);
  MediaPlayer::playMediaStream();
  ASSERT_TRUE(PumpUntil([&] { return ColourAt(*panel_, 150, 50) == 'R'; }, 3000));
  struct Point {
    int x, y;
    char colour;
  } points[] = {
      {50, 50, 'W'},   // left of the area: the panel itself
      {150, 5, 'K'},   // above the picture: black bar
      {150, 95, 'K'},  // below the picture
      {103, 50, 'R'}, {196, 50, 'R'}, {150, 15, 'R'}, {150, 84, 'R'},
  };
  for (const Point& p : points) EXPECT_EQ(ColourAt(*panel_, p.x, p.y), p.colour) << p.x << "," << p.y;
  // Moved while playing: the whole panel, wider than 4:3, gives bars left and right.
  MediaPlayer::setVideoPos(0, 0, 200, 100);
  ASSERT_TRUE(PumpUntil([&] { return ColourAt(*panel_, 50, 50) == 'R'; }, 3000));
  EXPECT_EQ(ColourAt(*panel_, 10, 50), 'K');
  EXPECT_EQ(ColourAt(*panel_, 190, 50), 'K');
}

TEST_F(MediaPlayerTest, StopFreeAndReloadDuringPlaybackReturnPromptly) {
  std::string longClip = RgbClip(40, 12.0, "matroska");  // 12 s with sound
  Load(longClip);
  Play();
  ASSERT_TRUE(Shows('R'));

  QElapsedTimer timer;
  timer.start();
  MediaPlayer::stopMediaStream();
  EXPECT_LT(timer.elapsed(), 1000);
  EXPECT_FALSE(MediaPlayer::MediaStreamPlayed());
  EXPECT_TRUE(MediaPlayer::MediaStreamAvailable());
  EXPECT_EQ(ColourAt(*panel_, 32, 24), 'R');  // the stopped picture stays
  MediaPlayer::stopMediaStream();              // stopping twice is harmless

  // Playing again starts from the beginning.
  Play();
  EXPECT_TRUE(MediaPlayer::MediaStreamPlayed());
  ASSERT_TRUE(Shows('R'));

  // A new load while playing replaces the stream.
  Load(RgbClip(5));
  EXPECT_FALSE(MediaPlayer::MediaStreamPlayed());
  Play();
  ASSERT_TRUE(Shows('G'));

  // Freeing while playing stops first.
  Load(longClip);
  Play();
  ASSERT_TRUE(Shows('R'));
  timer.restart();
  MediaPlayer::freeMediaStream();
  EXPECT_LT(timer.elapsed(), 1000);
  EXPECT_FALSE(MediaPlayer::MediaStreamAvailable());
  EXPECT_FALSE(MediaPlayer::MediaStreamPlayed());
  EXPECT_EQ(ColourAt(*panel_, 32, 24), 'W');
  MediaPlayer::freeMediaStream();  // freeing with nothing loaded is harmless
}

TEST_F(MediaPlayerTest, PanelDestroyedWhilePlaying) {
  Load(RgbClip(40));
  Play();
  ASSERT_TRUE(Shows('R'));
  panel_.reset();
  PumpFor(300);  // a window in which pictures keep coming with nowhere to go, and nothing may break
  EXPECT_TRUE(MediaPlayer::MediaStreamPlayed());
  MediaPlayer::freeMediaStream();
  EXPECT_FALSE(MediaPlayer::MediaStreamAvailable());
}

TEST_F(MediaPlayerTest, SoundDeviceOrNoneThePicturesKeepTheirTime) {
  std::string both = RgbClip(5, 1.5, "matroska");
  TestClip soundOnly;
  soundOnly.container = "wav";
  soundOnly.audioSeconds = 1.0;
  std::string sound = Clip("tone.wav", soundOnly);
  // "null" takes sound as fast as it is given: the player must still keep the pace.
  for (const char* device : {"null", "qv-no-such-device", ""}) {
    SCOPED_TRACE(device);
    MediaPlayer::SetAudioDevice(device);
    Load(both);
    QElapsedTimer timer;
    timer.start();
    Play();
    ASSERT_TRUE(Shows('R'));
    ASSERT_TRUE(Shows('G'));
    ASSERT_TRUE(Shows('B'));
    EXPECT_TRUE(PumpUntil([] { return !MediaPlayer::MediaStreamPlayed(); }, 4000));
    EXPECT_GE(timer.elapsed(), 1300);

    Load(sound);
    EXPECT_FALSE(MediaPlayer::VideoAvailable());
    timer.restart();
    MediaPlayer::playMediaStream();
    EXPECT_TRUE(MediaPlayer::MediaStreamPlayed());
    EXPECT_TRUE(PumpUntil([] { return !MediaPlayer::MediaStreamPlayed(); }, 4000));
    EXPECT_GE(timer.elapsed(), 800);
    EXPECT_EQ(ColourAt(*panel_, 32, 24), 'W');
  }
}

TEST_F(MediaPlayerTest, FileNamesAreWindows1252Text) {
  TestClip clip;
  clip.colours = {kGreen};
  Clip("Sieger_\xc3\xa4\xc3\xb6\xc3\xbc.avi", clip);  // UTF-8 on disk
  std::string name = QDir(dir_.path()).filePath("Sieger_").toStdString() + "\xe4\xf6\xfc.avi";
  Load(name);
  Play();
  EXPECT_TRUE(Shows('G'));
}

TEST_F(MediaPlayerTest, PlaysInAPanelOfAForm) {
  std::string path = RgbClip();
  TForm form(nullptr);
  form.SetBounds(0, 0, 160, 120);
  auto* panel = new TPanel(&form);
  panel->SetParent(&form);
  panel->SetBounds(0, 0, 160, 120);
  panel->SetColor(clBlack);
  int doubleClicks = 0;
  panel->OnDblClick = [&](TObject*) { ++doubleClicks; };
  form.Show();

  std::string answer;
  MediaPlayer::loadMediaFile(answer, path, panel);
  ASSERT_TRUE(MediaPlayer::MediaStreamAvailable()) << answer;
  MediaPlayer::setVideoPos(0, 0, panel->Width(), panel->Height());
  MediaPlayer::playMediaStream();
  QWidget& window = *panel->Widget();
  EXPECT_TRUE(PumpUntil([&] { return ColourAt(window, 80, 60) == 'R'; }, 3000));
  EXPECT_TRUE(PumpUntil([&] { return ColourAt(window, 80, 60) == 'G'; }, 3000));
  // The picture takes no clicks: a double-click on it reaches the panel.
  EXPECT_EQ(window.childAt(80, 60), nullptr);
  SendDblClick(panel, 80, 60);
  EXPECT_EQ(doubleClicks, 1);
  MediaPlayer::freeMediaStream();
  EXPECT_EQ(ColourAt(window, 80, 60), 'K');
}

}  // namespace
