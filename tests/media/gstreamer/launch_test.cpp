/*
 * Pins the pipeline text built from a player's settings, compared character for character, so
 * blanks count too. Whole launch texts come first, then the source, scale and decoder parts on
 * their own, then quoting, format names and number texts. Cases start from fresh settings and
 * change a few fields, so the expected texts also rest on the defaults of the fields left alone.
 * Building a text can write back into the settings it was given, which is why one test reads the
 * source kind afterwards and another works on copies. Only strings are compared here; no pipeline
 * is run.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "media/gstreamer/vs_gst_launch.h"

namespace {

// Stands in every whole text below. The masks are 0xFF0000, 0x00FF00 and 0x0000FF in decimal. The
// text must end without a blank or comma, because a requested size is appended directly, as in
// ",width=320,height=240".
const std::string kCaps =
    "capsfilter caps=video/x-raw,format=BGR,depth=24,bpp=24,red_mask=16711680,green_mask=65280,blue_mask=255";

struct LaunchCase {
  const char* name;
  std::function<void(TVsGstSettings&)> setup;
  std::string expected;
  int kind;  // source kind after the build
};

TEST(GstLaunchText, WholeTextsForTheSourceKinds) {
  const std::vector<LaunchCase> cases = {
      {"rtsp h264 with user and password",
       [](TVsGstSettings& s) {
         // The expected latency=100 is set nowhere in this row; it comes from the settings'
         // default. The buffer size is left out because its default is the value that is not
         // written.
         s.Location = "rtsp://10.0.0.5/live";
         s.UserName = "u";
         s.Password = "p";
         s.InputCaps.Kind = 4;
       },
       "rtspsrc location=\"rtsp://10.0.0.5/live\" latency=100 user-id=\"u\" user-pw=\"p\" ! rtph264depay ! "
       "h264parse ! avdec_h264 ! videoconvert ! videoscale  ! " + kCaps + " ! appsink name=mysink",
       1},
      {"http mjpeg with port from the player",
       [](TVsGstSettings& s) {
         s.SourceKind = 2;
         s.Location = "http://cam/video.mjpg";
         // The address names no port, so this one is inserted between host and path:
         // cam/video.mjpg becomes cam:8080/video.mjpg.
         s.Port = 8080;
         s.InputCaps.Kind = 3;
       },
       "souphttpsrc location=\"http://cam:8080/video.mjpg\" ! multipartdemux ! jpegparse ! jpegdec ! videoconvert "
       "! videoscale  ! " + kCaps + " ! appsink name=mysink",
       4},
      {"credentials in the address replace the player's and leave it",
       [](TVsGstSettings& s) {
         // User a, password b and port 81 win over u, p and 99 below. The a:b@ is cut from the
         // location, since the login is written as properties of its own.
         s.Location = "http://a:b@cam:81/x";
         s.UserName = "u";
         s.Password = "p";
         s.Port = 99;
         s.InputCaps.Kind = 3;
       },
       "souphttpsrc location=\"http://cam:81/x\" user-id=\"a\" user-pw=\"b\" ! multipartdemux ! jpegparse ! jpegdec "
       "! videoconvert ! videoscale  ! " + kCaps + " ! appsink name=mysink",
       4},
      {"udp port only, h264",
       [](TVsGstSettings& s) {
         // Without a host the source gets a port property instead of a uri. Plain RTP over UDP
         // carries no stream description, so the caps have to name the encoding for the
         // depayloader.
         s.Location = "udp://:5000";
         s.Port = 5000;
         s.InputCaps.Kind = 4;
       },
       "udpsrc port=5000 caps=application/x-rtp,encoding-name=H264,payload=96 ! rtph264depay ! h264parse ! "
       "avdec_h264 ! videoconvert ! videoscale  ! " + kCaps + " ! appsink name=mysink",
       5},
      {"udp with a port that is no number",
       [](TVsGstSettings& s) {
         // "-4" cannot be used as a port, so the player's own 5004 is written instead.
         s.Location = "udp://:-4";
         s.Port = 5004;
         s.InputCaps.Kind = 3;
       },
       "udpsrc port=5004 caps=application/x-rtp,encoding-name=JPEG ! rtpjpegdepay ! jpegparse ! jpegdec ! "
       "videoconvert ! videoscale  ! " + kCaps + " ! appsink name=mysink",
       5},
      {"udp with host, jpeg",
       [](TVsGstSettings& s) {
         s.Location = "udp://239.1.1.1:5004";
         s.InputCaps.Kind = 3;
       },
       "udpsrc uri=\"udp://239.1.1.1:5004\" caps=application/x-rtp,encoding-name=JPEG ! rtpjpegdepay ! jpegparse ! "
       "jpegdec ! videoconvert ! videoscale  ! " + kCaps + " ! appsink name=mysink",
       5},
      {"file with mp4 h264, scaled, queue",
       [](TVsGstSettings& s) {
         s.SourceKind = 3;
         s.Location = "/clips/a.mp4";
         // Input kind 8 selects the qtdemux chain. The size below is written into the caps behind
         // videoscale, and UseQueue puts queue2 between those caps and the appsink.
         s.InputCaps.Kind = 8;
         s.InputCaps.Width = 320;
         s.InputCaps.Height = 240;
         s.UseVideoScale = true;
         s.UseQueue = true;
       },
       "souphttpsrc location=\"/clips/a.mp4\" ! qtdemux ! h264parse ! avdec_h264 ! videoconvert ! videoscale "
       "add-borders=0 ! " + kCaps + ",width=320,height=240 ! queue2 ! appsink name=mysink",
       3},
      {"launch string replaces source and decoder",
       [](TVsGstSettings& s) {
         // The address stays set but leaves no trace: neither rtspsrc nor a decoder is written,
         // and the kind becomes 8 instead of the rtsp kind 1.
         s.Location = "rtsp://x/y";
         s.LaunchString = "videotestsrc";
       },
       "videotestsrc ! videoconvert ! videoscale  ! " + kCaps + " ! appsink name=mysink", 8},
      {"middle part after the launch string",
       [](TVsGstSettings& s) {
         s.LaunchString = "videotestsrc";
         // This text brings its own "!", and the result must not contain a second one before
         // videoflip.
         s.LaunchStringMiddle = "! videoflip method=1";
       },
       "videotestsrc ! videoflip method=1 ! videoconvert ! videoscale  ! " + kCaps + " ! appsink name=mysink", 8},
      {"middle part alone",
       [](TVsGstSettings& s) {
         s.Location = "http://cam/v";
         s.InputCaps.Kind = 0;
         // Without a "!" of its own the middle part is joined by one, and the two blanks before
         // identity belong to the expected text. Input kind 0 adds no decoder here.
         s.LaunchStringMiddle = "identity";
       },
       "souphttpsrc location=\"http://cam/v\" !  identity ! videoconvert ! videoscale  ! " + kCaps +
           " ! appsink name=mysink",
       4},
      {"proxy with credentials",
       [](TVsGstSettings& s) {
         // With no scheme in the address the given kind 2 survives the build. Proxy host and port
         // are joined into one property, proxy:3128.
         s.SourceKind = 2;
         s.Location = "cam/v";
         s.InputCaps.Kind = 3;
         s.ProxyUsed = true;
         s.ProxyHost = "proxy";
         s.ProxyPort = 3128;
         s.ProxyUser = "pu";
         s.ProxyPassword = "pp";
       },
       "souphttpsrc location=\"cam/v\" proxy=\"proxy:3128\" proxy-id=\"pu\" proxy-pw=\"pp\" ! multipartdemux ! "
       "jpegparse ! jpegdec ! videoconvert ! videoscale  ! " + kCaps + " ! appsink name=mysink",
       2},
  };
  for (const auto& c : cases) {
    TVsGstSettings s;
    c.setup(s);
    // The text has to be built before the kind is compared, because SourceKind gets its final
    // value during this call.
    EXPECT_EQ(GstLaunchText(s), c.expected) << c.name;
    EXPECT_EQ(s.SourceKind, c.kind) << c.name;
  }
}

// 524288 and 2000 are rtspsrc's own defaults for udp-buffer-size and latency, so leaving them out
// changes nothing in the pipeline. Each row moves at most one of them away from its default.
TEST(GstLaunchText, RtspPartWritesOnlyChangedBufferAndLatency) {
  struct Case {
    int buffer, latency;
    std::string expected;
  };
  for (const Case& c : std::vector<Case>{
           {524288, 2000, "rtspsrc location=\"rtsp://h/p\""},
           {524288, 100, "rtspsrc location=\"rtsp://h/p\" latency=100"},
           {1000, 2000, "rtspsrc location=\"rtsp://h/p\" udp-buffer-size=1000"},
       }) {
    TVsGstSettings s;
    s.Location = "rtsp://h/p";
    s.BufferSize = c.buffer;
    s.Latency = c.latency;
    EXPECT_EQ(GstSourcePart(s), c.expected);
  }
}

// While UseVideoScale is off, other scale settings such as Sharpen are ignored. The blank after
// the bare element name is part of the text.
TEST(GstLaunchText, ScalePartWords) {
  struct Case {
    std::function<void(TVsGstSettings&)> setup;
    std::string expected;
  };
  for (const Case& c : std::vector<Case>{
           {[](TVsGstSettings&) {}, "videoscale "},
           {[](TVsGstSettings& s) { s.Sharpen = 0.5; }, "videoscale "},
           {[](TVsGstSettings& s) { s.UseVideoScale = true; s.AddBorders = true; }, "videoscale "},
           {[](TVsGstSettings& s) {
              // Fixes the order of the words as well as their values. AddBorders is left off and
              // so written as 0, and 3.0 appears as 3.
              s.UseVideoScale = true;
              s.Dither = true;
              s.Method = vsgvfLanzos;
              s.Sharpen = 0.25;
              s.Sharpness = 1.5;
              s.Envelope = 3.0;
            },
            "videoscale add-borders=0 dither=1 sharpen=0.25 sharpness=1.5 method=3 envelope=3"},
           {[](TVsGstSettings& s) {
              s.UseVideoScale = true;
              s.AddBorders = true;
              s.Dither = true;  // only with the Lanczos method
              s.Method = vsgvfNearest;
              s.Sharpness = 1.000001;  // too close to 1 to be written
            },
            "videoscale method=0"},
       }) {
    TVsGstSettings s;
    c.setup(s);
    EXPECT_EQ(GstScalePart(s), c.expected);
  }
}

// Values from outside must not end their quoted property and add elements of their own. In the
// address, quotes and backslashes are percent-encoded. Other values that cannot be quoted go
// unescaped into the deferred list, and the source gets name=vssource so that it can be found by
// name.
TEST(GstLaunchText, OutsideValuesStayInTheirProperty) {
  TVsGstSettings s;
  s.SourceKind = 2;
  s.InputCaps.Kind = 3;
  s.Location = "http://cam/a\" ! filesink location=/tmp/x name=\"y\\";
  s.UserName = "us\\\" ! fakesink name=\"er";
  // The explicit length 7 keeps the zero byte and "rest" in the string; without it the constructor
  // would stop after "pw" and the row would prove nothing. The deferred value ends at the zero
  // byte.
  s.Password = std::string("pw\0rest", 7);
  s.ProxyUsed = true;
  s.ProxyHost = "proxy";
  s.ProxyUser = "line\nbreak";
  s.ProxyPassword = "plain pw!";
  const std::string address = "souphttpsrc location=\"http://cam/a%22 ! filesink location=/tmp/x name=%22y%5C\"";
  TVsGstDeferred deferred;
  // The call may change its settings, so each of the two calls works on a fresh copy of s.
  TVsGstSettings copy = s;
  EXPECT_EQ(GstSourcePart(copy, &deferred),
            address + " name=vssource proxy=\"proxy\" proxy-pw=\"plain pw!\"");
  EXPECT_EQ(deferred, (TVsGstDeferred{{"user-id", "us\\\" ! fakesink name=\"er"},
                                      {"user-pw", "pw"},
                                      {"proxy-id", "line\nbreak"}}));
  copy = s;
  // Without a deferred list the unquotable values are left out altogether, and so is the element
  // name.
  EXPECT_EQ(GstSourcePart(copy), address + " proxy=\"proxy\" proxy-pw=\"plain pw!\"");
  EXPECT_EQ(GstQuote("a\"b\\"), "\"a\\\"b\\\\\"");
  EXPECT_TRUE(GstQuotable("p@ss word!,="));
  EXPECT_FALSE(GstQuotable("tab\there"));
}

// The chain depends on both numbers: input kind 3 is unpacked by rtpjpegdepay for source 1 but by
// multipartdemux for source 2. Kinds without a chain, such as 1 and 9, give an empty text.
TEST(GstLaunchText, DecoderPartsAndFormatNames) {
  struct Case {
    int caps, source;
    const char* expected;
  };
  for (const Case& c : std::vector<Case>{{3, 1, "rtpjpegdepay ! jpegparse ! jpegdec"},
                                         {3, 2, "multipartdemux ! jpegparse ! jpegdec"},
                                         {4, 5, "rtph264depay ! h264parse ! avdec_h264"},
                                         {4, 4, "h264parse ! avdec_h264"},
                                         {5, 1, "avidemux ! h264parse ! avdec_h264"},
                                         {6, 4, "avidemux ! avdec_mpeg4"},
                                         {7, 4, "qtdemux ! avdec_mpeg4"},
                                         {8, 3, "qtdemux ! h264parse ! avdec_h264"},
                                         {9, 3, ""},
                                         {1, 3, ""}}) {
    TVsGstSettings s;
    s.InputCaps.Kind = static_cast<std::uint8_t>(c.caps);
    s.SourceKind = static_cast<std::uint8_t>(c.source);
    EXPECT_EQ(GstDecoderPart(s), c.expected) << c.caps << "/" << c.source;
  }
  // Numbers 1 and 44 have names while their outer neighbours 0 and 45 give an empty text, which
  // pins both ends of the table.
  EXPECT_EQ(GstFormatName(1), "I420");
  EXPECT_EQ(GstFormatName(15), "BGR");
  EXPECT_EQ(GstFormatName(44), "I422_10BE");
  EXPECT_EQ(GstFormatName(0), "");
  EXPECT_EQ(GstFormatName(45), "");
  EXPECT_EQ(GstFloatText(2.0), "2");
  EXPECT_EQ(GstFloatText(0.05), "0.05");
}

}  // namespace
