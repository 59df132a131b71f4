/*
 * Drives the capture window through its messages, with a fake camera and ALSA's null device in
 * place of hardware. A test connects a driver, sets formats and limits, starts a sequence and
 * pumps messages until the status says that capturing has ended. Results come back through
 * callbacks into globals of this file, through status structures, and through the AVI file, which
 * is opened again and examined. The last test swaps the registered media functions to see what the
 * window refuses without them.
 */
#include <gtest/gtest.h>
#include <unistd.h>

extern "C" {
#include <libavformat/avformat.h>
}

#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/gui/qt/clipboard.h"
#include "platform/gui/forms.h"
#include "platform/media/audio_capture.h"
#include "platform/media/capture/capture_media.h"
#include "platform/media/capture/capture_window.h"
#include "platform/media/capture_media_layer.h"
#include "platform/media/mediastream.h"
#include "tests/support/fake_cameras.h"
#include "tests/support/pump.h"

namespace {
// The capture windows here write files and record sound through the media layer, as the program's do.
[[maybe_unused]] const bool kCaptureMedia = (RegisterCaptureMedia(), true);

// The callbacks travel as plain function addresses in an LPARAM, so they cannot capture locals and
// leave their results in globals. A test clears the counter or list it is about to check.
int frames = 0;
std::uint32_t firstPixel = 0;
LRESULT CountFrame(HWND, VIDEOHDR* Header) {
  ++frames;
  // Three bytes are one 24-bit pixel. The fourth byte of firstPixel stays 0, and on a
  // little-endian machine the first byte of the frame is the lowest one.
  std::memcpy(&firstPixel, Header->lpData, 3);
  return 1;
}
std::vector<int> statuses;
LRESULT RecordStatus(HWND, int ID, const char*) {
  statuses.push_back(ID);
  return 1;
}
}  // namespace

TEST(CaptureWindow, ConnectsGrabsCapturesAndCopies) {
  FakeCameraScope fake;
  TFakeVideoDeviceSpec spec;
  spec.Modes = {{video_format::YUYV, 64, 48, {{1, 30}}}};
  spec.Y = 235;  // white
  // Chroma 128 is neutral, so the three colour bytes should come out equal.
  spec.U = spec.V = 128;
  // The camera sits at index 2, which leaves index 0 empty for the lookups and the connection that
  // must fail.
  fake.backend->AddDevice(2, spec);
  TForm form(nullptr);
  form.SetBounds(0, 0, 200, 150);
  std::string name, version;
  EXPECT_FALSE(capGetDriverDescription(0, name, version));
  ASSERT_TRUE(capGetDriverDescription(2, name, version));
  EXPECT_EQ(name, "Fake Camera");
  EXPECT_EQ(version, "5.10.0");

  HWND cap = capCreateCaptureWindow("cap", true, 0, 0, 200, 100, &form, 0);
  ASSERT_NE(cap, 0u);
  EXPECT_EQ(SendMessage(cap, WM_CAP_DRIVER_CONNECT, 0), 0);  // no driver 0
  ASSERT_EQ(SendMessage(cap, WM_CAP_DRIVER_CONNECT, 2), 1);
  BITMAPINFOHEADER h{};
  // Without a buffer the message answers with the size it needs; the next call passes a buffer of
  // that size.
  EXPECT_EQ(SendMessage(cap, WM_CAP_GET_VIDEOFORMAT, 0, 0), LRESULT(sizeof h));
  ASSERT_NE(SendMessage(cap, WM_CAP_GET_VIDEOFORMAT, sizeof h, LPARAM(&h)), 0);
  EXPECT_EQ(h.biWidth, 64);
  // The camera delivers YUYV at 16 bits a pixel, but the window reports the 24-bit format it
  // converts to.
  EXPECT_EQ(h.biBitCount, 24);
  EXPECT_EQ(SendMessage(cap, WM_CAP_SET_OVERLAY, 1), 0);
  EXPECT_EQ(SendMessage(cap, WM_CAP_DLG_VIDEOSOURCE), 0);

  SendMessage(cap, WM_CAP_SET_CALLBACK_FRAME, 0, LPARAM(&CountFrame));
  frames = 0;
  // The frame is delivered before SendMessage returns: the count is checked without pumping
  // messages.
  ASSERT_EQ(SendMessage(cap, WM_CAP_GRAB_FRAME_NOSTOP), 1);
  EXPECT_EQ(frames, 1);
  // video white comes out white: the same grey level in all three bytes, near the top
  EXPECT_EQ(firstPixel & 0xFF, (firstPixel >> 8) & 0xFF);
  EXPECT_EQ(firstPixel & 0xFF, (firstPixel >> 16) & 0xFF);
  EXPECT_GE(firstPixel & 0xFF, 0xF0u);

  // A sequence into a file with a time limit ends by itself.
  const auto file = std::filesystem::temp_directory_path() / "capture-window-test.avi";
  // A named string keeps the characters behind the c_str() pointer alive during the calls that
  // follow.
  const std::string path = file.string();
  SendMessage(cap, WM_CAP_FILE_SET_CAPTURE_FILE, 0, LPARAM(path.c_str()));
  CAPTUREPARMS parms;
  ASSERT_EQ(SendMessage(cap, WM_CAP_GET_SEQUENCE_SETUP, sizeof parms, LPARAM(&parms)), 1);
  // With fYield the sequence runs in the background and the start message returns while it is
  // still capturing, which the first status check relies on. The time limit is in seconds.
  parms.fYield = true;
  parms.fLimitEnabled = true;
  parms.wTimeLimit = 1;
  ASSERT_EQ(SendMessage(cap, WM_CAP_SET_SEQUENCE_SETUP, sizeof parms, LPARAM(&parms)), 1);
  SendMessage(cap, WM_CAP_SET_CALLBACK_STATUS, 0, LPARAM(&RecordStatus));
  statuses.clear();
  ASSERT_EQ(SendMessage(cap, WM_CAP_SEQUENCE), 1);
  CAPSTATUS status;
  SendMessage(cap, WM_CAP_GET_STATUS, sizeof status, LPARAM(&status));
  EXPECT_TRUE(status.fCapturingNow);
  // The sequence needs the message loop to reach its end, so the wait pumps; it gives up after
  // 5000 ms.
  ASSERT_TRUE(PumpUntil([&] {
    SendMessage(cap, WM_CAP_GET_STATUS, sizeof status, LPARAM(&status));
    return !status.fCapturingNow;
  }, 5000));
  // Comparing the whole list also rules out a repeated or additional status between begin and end.
  EXPECT_EQ(statuses, (std::vector<int>{IDS_CAP_BEGIN, IDS_CAP_END}));
  // One second at 30 frames would give about 30; the low bound leaves room for a loaded machine.
  EXPECT_GE(status.dwCurrentVideoFrame, 2u);
  std::string error;
  auto stream = MediaStream::Open(path, error);
  ASSERT_NE(stream, nullptr) << error;
  EXPECT_EQ(stream->GetInfo().width, 64);

  ASSERT_EQ(SendMessage(cap, WM_CAP_EDIT_COPY), 1);
  const std::vector<std::uint8_t> dib = GetClipboardDib();
  ASSERT_GT(dib.size(), sizeof h);
  // A 24-bit DIB has no palette, so the pixels follow the header directly. The picture is one even
  // grey, so it does not matter which row is stored first.
  EXPECT_EQ(dib[sizeof h], firstPixel & 0xFF);

  EXPECT_TRUE(DestroyCaptureWindow(cap));  // disconnects
  EXPECT_FALSE(IsCaptureWindow(cap));
  // The device's own count shows that destroying the window closed the camera, with no explicit
  // disconnect.
  EXPECT_EQ(fake.backend->Stats(2).openNow, 0);
  std::filesystem::remove(file);
}

namespace {

// What an AVI file holds: its video frames and its sound track, read back through FFmpeg.
struct AviContents {
  int videoPackets = 0;
  bool hasSound = false;
  int rate = 0, channels = 0, bits = 0;
  std::vector<std::uint8_t> sound;
};

// A file that cannot be opened gives the default contents, so the caller's check for video packets
// fails rather than the reading.
AviContents ReadAvi(const std::string& Path) {
  AviContents c;
  AVFormatContext* format = nullptr;
  if (avformat_open_input(&format, Path.c_str(), nullptr, nullptr) < 0) return c;
  avformat_find_stream_info(format, nullptr);
  // No stream has index -1, so in a file without sound every non-empty packet counts as video.
  // With several sound tracks the last one would be kept.
  int audio = -1;
  for (unsigned i = 0; i < format->nb_streams; ++i) {
    const AVCodecParameters* p = format->streams[i]->codecpar;
    if (p->codec_type != AVMEDIA_TYPE_AUDIO) continue;
    audio = int(i);
    c.hasSound = true;
    c.rate = p->sample_rate;
    c.channels = p->ch_layout.nb_channels;
    c.bits = p->bits_per_coded_sample;
  }
  AVPacket* packet = av_packet_alloc();
  while (av_read_frame(format, packet) >= 0) {
    // An empty packet carries no picture and is not counted as a frame.
    if (packet->stream_index == audio) c.sound.insert(c.sound.end(), packet->data, packet->data + packet->size);
    else if (packet->size > 0) ++c.videoPackets;
    // Each read hands over a reference to the packet's data, which must be released before the
    // packet is used again.
    av_packet_unref(packet);
  }
  av_packet_free(&packet);
  avformat_close_input(&format);
  return c;
}

std::vector<std::uint8_t> waveBytes;
LRESULT CollectWave(HWND, WAVEHDR* Header) {
  // Only the recorded part of the buffer counts, which may be shorter than the buffer itself.
  waveBytes.insert(waveBytes.end(), Header->lpData, Header->lpData + Header->dwBytesRecorded);
  return 1;
}

// Member order matters: the fake camera is set up before the form and goes after it, and the
// destructor destroys the capture window while both still exist. Connecting is left to the test,
// since some tests expect it to fail.
struct CaptureWindowRig {
  FakeCameraScope fake;
  TForm form{nullptr};
  HWND cap = 0;
  CaptureWindowRig() {
    TFakeVideoDeviceSpec spec;
    spec.Modes = {{video_format::YUYV, 64, 48, {{1, 30}}}};
    fake.backend->AddDevice(0, spec);
    form.SetBounds(0, 0, 200, 150);
    cap = capCreateCaptureWindow("cap", true, 0, 0, 200, 100, &form, 0);
  }
  ~CaptureWindowRig() { DestroyCaptureWindow(cap); }
  CAPSTATUS Status() {
    CAPSTATUS status;
    SendMessage(cap, WM_CAP_GET_STATUS, sizeof status, LPARAM(&status));
    return status;
  }
  // A sequence of about one second that runs in the background, with or without sound.
  bool SetOneSecondSequence(bool Audio) {
    CAPTUREPARMS parms;
    // Reads the current set-up first, so that the fields not changed below keep their values when
    // it is written back.
    if (SendMessage(cap, WM_CAP_GET_SEQUENCE_SETUP, sizeof parms, LPARAM(&parms)) != 1) return false;
    parms.fYield = true;
    parms.fLimitEnabled = true;
    parms.wTimeLimit = 1;
    parms.fCaptureAudio = Audio;
    return SendMessage(cap, WM_CAP_SET_SEQUENCE_SETUP, sizeof parms, LPARAM(&parms)) == 1;
  }
  // Returns false when the sequence is still running after 5 seconds, well beyond its one-second
  // limit.
  bool WaitForEnd() { return PumpUntil([&] { return !Status().fCapturingNow; }, 5000); }
};

WAVEFORMATEX Pcm(std::uint32_t Rate, std::uint16_t Channels, std::uint16_t Bits) {
  WAVEFORMATEX f;
  f.nSamplesPerSec = Rate;
  f.nChannels = Channels;
  f.wBitsPerSample = Bits;
  // The sizes follow from the other fields: 2 channels of 16 bits make 4 bytes a block, and 22050
  // blocks a second make 88200 bytes.
  f.nBlockAlign = std::uint16_t(Channels * Bits / 8);
  f.nAvgBytesPerSec = Rate * f.nBlockAlign;
  return f;
}

}  // namespace

TEST(CaptureWindowSound, ListsAlsaCaptureDevicesAndFindsOnlyTheSetOneWhenSet) {
  bool hasNull = false;
  for (const TAudioCaptureDeviceInfo& d : AudioCaptureDevices()) hasNull |= d.Name == "null";
  EXPECT_TRUE(hasNull) << "ALSA's own configuration lists its null device";
  {
    SoundInputScope sound("null");
    EXPECT_EQ(FindAudioCaptureDevice(), "null");
  }
  // With no input set the search finds nothing, although the null device is listed: it does not
  // fall back on a listed device.
  SoundInputScope none;
  EXPECT_EQ(FindAudioCaptureDevice(), "");
  std::string error;
  // Three channels are refused even for the null device.
  EXPECT_FALSE(AudioCaptureSupports("null", TAudioCaptureFormat{11025, 3, 8}, error));
  EXPECT_FALSE(AudioCaptureSupports("qv-no-sound-input", TAudioCaptureFormat{}, error));
  EXPECT_NE(error.find("qv-no-sound-input"), std::string::npos);
}

TEST(CaptureWindowSound, RecordsTheSetFormatIntoTheFileBesideTheVideo) {
  SoundInputScope sound("null");
  CaptureWindowRig rig;
  ASSERT_EQ(SendMessage(rig.cap, WM_CAP_DRIVER_CONNECT, 0), 1);
  EXPECT_TRUE(rig.Status().fAudioHardware);

  WAVEFORMATEX f{};
  ASSERT_EQ(SendMessage(rig.cap, WM_CAP_GET_AUDIOFORMAT, 0, 0), LRESULT(sizeof f));
  ASSERT_NE(SendMessage(rig.cap, WM_CAP_GET_AUDIOFORMAT, sizeof f, LPARAM(&f)), 0);
  EXPECT_EQ(f.wFormatTag, 1);
  EXPECT_EQ(f.nSamplesPerSec, 11025u);
  EXPECT_EQ(f.wBitsPerSample, 8);
  EXPECT_EQ(f.nChannels, 1);

  // Formats that are no PCM, that the input cannot take or whose sizes do not add up are refused.
  WAVEFORMATEX bad[4] = {Pcm(22050, 2, 16), Pcm(22050, 2, 12), Pcm(22050, 3, 16), Pcm(22050, 2, 16)};
  // The first and last entries start as the stereo format accepted below and have one field
  // spoilt, so that field alone explains the refusal. The middle two have consistent sizes but
  // 12-bit samples and three channels.
  bad[0].wFormatTag = 2;
  bad[3].nAvgBytesPerSec = 1;
  for (const WAVEFORMATEX& b : bad) EXPECT_EQ(SendMessage(rig.cap, WM_CAP_SET_AUDIOFORMAT, sizeof b, LPARAM(&b)), 0);
  const WAVEFORMATEX stereo = Pcm(22050, 2, 16);
  ASSERT_EQ(SendMessage(rig.cap, WM_CAP_SET_AUDIOFORMAT, sizeof stereo, LPARAM(&stereo)), 1);
  // Reads the format back to show that the refused ones left nothing behind and the accepted one
  // is in force.
  ASSERT_NE(SendMessage(rig.cap, WM_CAP_GET_AUDIOFORMAT, sizeof f, LPARAM(&f)), 0);
  EXPECT_EQ(f.nBlockAlign, 4);
  EXPECT_EQ(f.nAvgBytesPerSec, 88200u);

  // The process id keeps test processes running at the same time from writing to the same file.
  const auto file = std::filesystem::temp_directory_path() / ("capture-sound-" + std::to_string(::getpid()) + ".avi");
  const std::string path = file.string();
  SendMessage(rig.cap, WM_CAP_FILE_SET_CAPTURE_FILE, 0, LPARAM(path.c_str()));
  ASSERT_TRUE(rig.SetOneSecondSequence(true));
  SendMessage(rig.cap, WM_CAP_SET_CALLBACK_WAVESTREAM, 0, LPARAM(&CollectWave));
  waveBytes.clear();
  ASSERT_EQ(SendMessage(rig.cap, WM_CAP_SEQUENCE), 1);
  ASSERT_TRUE(rig.WaitForEnd());

  // The file is read only after the sequence has ended, when the writer has finished with it.
  const AviContents avi = ReadAvi(path);
  EXPECT_GE(avi.videoPackets, 2);
  ASSERT_TRUE(avi.hasSound);
  EXPECT_EQ(avi.rate, 22050);
  EXPECT_EQ(avi.channels, 2);
  EXPECT_EQ(avi.bits, 16);
  // One second of sound in whole sample frames, recorded at the format's pace (the null device
  // itself has no clock and leaves the samples' values alone, so only their amount is checked).
  EXPECT_GE(avi.sound.size(), 88200u * 8 / 10);
  // The bounds are 0.8 and 1.6 seconds of sound, 70560 to 141120 bytes. Reading the clockless
  // device without pacing would overshoot the upper one.
  EXPECT_LE(avi.sound.size(), 88200u * 16 / 10);
  // A block is 4 bytes, so a remainder would mean that a sample frame was cut in two.
  EXPECT_EQ(avi.sound.size() % 4, 0u);
  // The wave-stream callback saw every block the file got.
  EXPECT_EQ(waveBytes.size(), avi.sound.size());
  std::filesystem::remove(file);
}

TEST(CaptureWindowSound, ACaptureIntoMemoryHandsTheSoundToTheWaveStreamCallback) {
  SoundInputScope sound("null");
  CaptureWindowRig rig;
  ASSERT_EQ(SendMessage(rig.cap, WM_CAP_DRIVER_CONNECT, 0), 1);
  ASSERT_TRUE(rig.SetOneSecondSequence(true));
  SendMessage(rig.cap, WM_CAP_SET_CALLBACK_WAVESTREAM, 0, LPARAM(&CollectWave));
  waveBytes.clear();
  // No capture file is set; the callback is the only place where this test can see the sound.
  ASSERT_EQ(SendMessage(rig.cap, WM_CAP_SEQUENCE_NOFILE), 1);
  ASSERT_TRUE(rig.WaitForEnd());
  // The first format: 11025 one-byte samples a second.
  EXPECT_GE(waveBytes.size(), 11025u * 8 / 10);
  // At one byte a sample the bounds are 8820 and 17640 bytes.
  EXPECT_LE(waveBytes.size(), 11025u * 16 / 10);
}

TEST(CaptureWindowSound, WithoutASoundInputTheAudioMessagesFailAndTheVideoAloneIsRecorded) {
  SoundInputScope none;
  CaptureWindowRig rig;
  ASSERT_EQ(SendMessage(rig.cap, WM_CAP_DRIVER_CONNECT, 0), 1);
  EXPECT_FALSE(rig.Status().fAudioHardware);
  WAVEFORMATEX f = Pcm(11025, 1, 8);
  EXPECT_EQ(SendMessage(rig.cap, WM_CAP_GET_AUDIOFORMAT, 0, 0), 0);
  // This is the format a window with a sound input starts with, so the refusal comes from the
  // missing input and not from the format.
  EXPECT_EQ(SendMessage(rig.cap, WM_CAP_SET_AUDIOFORMAT, sizeof f, LPARAM(&f)), 0);
  ASSERT_TRUE(rig.SetOneSecondSequence(true));
  CAPTUREPARMS parms;
  ASSERT_EQ(SendMessage(rig.cap, WM_CAP_GET_SEQUENCE_SETUP, sizeof parms, LPARAM(&parms)), 1);
  // The set-up asked for sound and was accepted, but reads back without it: the missing input
  // turns the wish off instead of failing the message.
  EXPECT_FALSE(parms.fCaptureAudio);

  const auto file = std::filesystem::temp_directory_path() / ("capture-mute-" + std::to_string(::getpid()) + ".avi");
  const std::string path = file.string();
  SendMessage(rig.cap, WM_CAP_FILE_SET_CAPTURE_FILE, 0, LPARAM(path.c_str()));
  ASSERT_EQ(SendMessage(rig.cap, WM_CAP_SEQUENCE), 1);
  ASSERT_TRUE(rig.WaitForEnd());
  const AviContents avi = ReadAvi(path);
  EXPECT_GE(avi.videoPackets, 2);
  EXPECT_FALSE(avi.hasSound);
  std::filesystem::remove(file);
}

// The capture window links neither FFmpeg nor ALSA: what it cannot do without the media the
// program registers, it refuses.
TEST(CaptureWindow, WithoutTheProgramsMediaNoDriverConnectsAndWithAConverterAloneNoFileIsWritten) {
  // The registered media are shared by the whole process. Restoring them in a destructor also
  // covers an early exit from a failed ASSERT, and being declared first, it runs after the later
  // rig has destroyed its window.
  struct MediaScope {
    TCaptureMedia saved = CaptureMedia();
    ~MediaScope() { SetCaptureMedia(saved); }
  } restore;
  SetCaptureMedia({});
  {
    CaptureWindowRig rig;
    EXPECT_EQ(SendMessage(rig.cap, WM_CAP_DRIVER_CONNECT, 0), 0);  // no frame could be converted
  }
  // Only the two conversion functions are copied, so the sound and file-writing parts stay unset:
  // frames can be delivered but not stored.
  TCaptureMedia convertOnly;
  convertOnly.CanConvert = restore.saved.CanConvert;
  convertOnly.Convert = restore.saved.Convert;
  SetCaptureMedia(convertOnly);
  CaptureWindowRig rig;
  ASSERT_EQ(SendMessage(rig.cap, WM_CAP_DRIVER_CONNECT, 0), 1);
  EXPECT_FALSE(rig.Status().fAudioHardware);
  const auto file = std::filesystem::temp_directory_path() / ("capture-nowriter-" + std::to_string(::getpid()) + ".avi");
  const std::string path = file.string();
  SendMessage(rig.cap, WM_CAP_FILE_SET_CAPTURE_FILE, 0, LPARAM(path.c_str()));
  ASSERT_TRUE(rig.SetOneSecondSequence(false));
  EXPECT_EQ(SendMessage(rig.cap, WM_CAP_SEQUENCE), 0);
  // The refusal must come before the file is created, or an empty file would be left behind.
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_EQ(SendMessage(rig.cap, WM_CAP_SEQUENCE_NOFILE), 1);  // a capture into memory still runs
  EXPECT_TRUE(rig.WaitForEnd());
}
