// The 0.10 element graphs, built against a recording stand-in of the element calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "media/gstreamer/vs_gst_graph.h"

namespace {

// Stands in for the element calls: every pipeline, element and caps object is a string, and its
// handle is a pointer to that string. Most calls add one line to the log, which the tests compare.
// Failures are arranged beforehand through the two sets.
class RecordingCalls : public TVsGstCalls {
public:
  std::vector<std::string> log;
  std::set<std::string> missingFactories;
  std::set<std::string> failingLinks;  // "from>to" by element label

  // Turns a handle back into its string. Only null or a handle given out by Object may be passed,
  // since the pointer is cast unchecked.
  std::string Label(void* E) const { return E ? *static_cast<std::string*>(E) : "null"; }
  bool Has(const std::string& Entry) const { return std::find(log.begin(), log.end(), Entry) != log.end(); }
  // Keeps the links made at once, in their order. Deferred "padadded" entries do not match these
  // prefixes and are looked up with Has instead.
  std::vector<std::string> Links() const {
    std::vector<std::string> out;
    for (const auto& l : log)
      if (l.rfind("link ", 0) == 0 || l.rfind("pads ", 0) == 0 || l.rfind("filtered ", 0) == 0) out.push_back(l);
    return out;
  }

  void SetApplicationName(const std::string& Name) override { log.push_back("app " + Name); }
  void* NewPipeline(const char* Name) override { return Object(std::string("pipeline:") + Name); }
  void* Make(const char* Factory, const char* Name) override {
    // A missing factory returns before anything is logged, so the log holds only elements that
    // were really made.
    if (missingFactories.count(Factory)) return nullptr;
    // The given name takes precedence as the label, so an appsink named mysink appears as "mysink"
    // in links and in failingLinks, while an unnamed element appears under its factory.
    const std::string label = Name ? Name : Factory;
    log.push_back("make " + std::string(Factory) + (Name ? std::string(" ") + Name : ""));
    return Object(label);
  }
  void SetString(void* O, const char* P, const std::string& V) override { log.push_back(Label(O) + "." + P + "=" + V); }
  void SetInt(void* O, const char* P, int V) override { log.push_back(Label(O) + "." + P + "=" + std::to_string(V)); }
  void SetBool(void* O, const char* P, bool V) override {
    log.push_back(Label(O) + "." + P + "=" + (V ? "true" : "false"));
  }
  void SetDouble(void* O, const char* P, double V) override {
    log.push_back(Label(O) + "." + P + "=" + std::to_string(V));
  }
  void SetCaps(void* O, const char* P, void* Caps) override { log.push_back(Label(O) + "." + P + "=" + Label(Caps)); }
  void* NewCaps(const char* MediaType) override { return Object(MediaType); }
  // The caps setters extend the caps string in place and log nothing themselves. "video/x-h264"
  // grows to "video/x-h264,width=640,height=480" and is seen in the log once a link or property
  // uses it.
  void CapsSetInt(void* C, const char* F, int V) override { Label(C, std::string(",") + F + "=" + std::to_string(V)); }
  void CapsSetString(void* C, const char* F, const std::string& V) override { Label(C, std::string(",") + F + "=" + V); }
  void CapsSetFraction(void* C, const char* F, int N, int D) override {
    Label(C, std::string(",") + F + "=" + std::to_string(N) + "/" + std::to_string(D));
  }
  // Only the count changes: the string stays in objects, so a handle remains readable after its
  // release.
  void ReleaseCaps(void* C) override { ++released; (void)C; }
  void Add(void* Bin, void* E) override { log.push_back("add " + Label(E)); (void)Bin; }
  bool Link(void* From, void* To) override { return Record("link ", From, To, ""); }
  bool LinkFiltered(void* From, void* To, void* Caps) override { return Record("filtered ", From, To, " " + Label(Caps)); }
  bool LinkPads(void* From, const char* FP, void* To, const char* TP) override {
    return Record("pads ", From, To, std::string(" ") + FP + "-" + TP);
  }
  // Returns no result, because the pads appear later. An entry in failingLinks therefore has no
  // effect on this call.
  void LinkAddedPads(void* From, const char* Only, void* To, const char* TP) override {
    log.push_back("padadded " + Label(From) + ">" + Label(To) + "." + TP + (Only ? std::string(" ") + Only : ""));
  }
  void SetWindowHandle(void* Sink, std::uintptr_t H) override { log.push_back(Label(Sink) + ".window=" + std::to_string(H)); }
  int released = 0;

private:
  // The handle points into the deque, whose push_back leaves existing elements where they are. A
  // vector could move them when it grows and leave earlier handles dangling.
  void* Object(const std::string& Label) {
    objects.push_back(Label);
    return &objects.back();
  }
  void Label(void* C, const std::string& More) { *static_cast<std::string*>(C) += More; }
  // The attempt is logged before the outcome is decided, so a link that was told to fail is in the
  // log as well.
  bool Record(const char* What, void* From, void* To, const std::string& More) {
    const std::string pair = Label(From) + ">" + Label(To);
    log.push_back(What + pair + More);
    return failingLinks.count(pair) == 0;
  }
  std::deque<std::string> objects;
};

struct BuildResult {
  bool ok;
  int code;
  std::vector<std::pair<int, std::string>> reports;
};

// Builds with a graph of its own and gathers both ways an error is told: the callback's reports
// and the ErrorCode left in the graph.
BuildResult Build(RecordingCalls& Calls, const TVsGstSettings& S, bool Initialised = true) {
  TVsGstGraph graph;
  BuildResult r{};
  r.ok = graph.Build(Calls, S, Initialised, [&](int Code, const std::string& Text) { r.reports.push_back({Code, Text}); });
  r.code = graph.ErrorCode;
  return r;
}

TEST(GstGraph, HttpMjpegChainToTheAppSink) {
  RecordingCalls calls;
  TVsGstSettings s;
  s.SourceKind = 2;
  s.Location = "http://cam/video.mjpg";
  s.UserName = "u";
  s.Password = "p";
  // Input kind 3 selects JPEG, hence the jpegdec in the chain below.
  s.InputCaps.Kind = 3;
  const BuildResult r = Build(calls, s);
  ASSERT_TRUE(r.ok);
  EXPECT_TRUE(calls.Has("souphttpsrc.location=http://cam/video.mjpg"));
  EXPECT_TRUE(calls.Has("souphttpsrc.timeout=5"));
  EXPECT_TRUE(calls.Has("souphttpsrc.is-live=true"));
  EXPECT_TRUE(calls.Has("souphttpsrc.user-id=u"));
  EXPECT_TRUE(calls.Has("souphttpsrc.user-pw=p"));
  // The masks are decimal: 255 is 0xFF, 65280 is 0xFF00 and 16711680 is 0xFF0000, one byte for
  // each colour.
  EXPECT_EQ(calls.Links(), (std::vector<std::string>{
                               "link souphttpsrc>jpegdec",
                               "link jpegdec>image_filter",
                               "filtered image_filter>mysink video/x-raw-rgb,depth=24,bpp=24,red_mask=255,"
                               "green_mask=65280,blue_mask=16711680,pixel-aspect-ratio=1/1",
                           }));
  // The chain has one filtered link, and the caps made for it must be released exactly once.
  EXPECT_EQ(calls.released, 1);
}

TEST(GstGraph, RtspH264WithCredentialsInTheLocation) {
  RecordingCalls calls;
  TVsGstSettings s;
  s.SourceKind = 1;
  s.Location = "rtsp://cam/live";
  s.Port = 554;
  s.UserName = "u";
  s.Password = "p";
  s.InputCaps.Kind = 4;
  s.InputCaps.Width = 640;
  s.InputCaps.Height = 480;
  ASSERT_TRUE(Build(calls, s).ok);
  // The user, password and port are worked into the location, while uri keeps the address as it
  // was given.
  EXPECT_TRUE(calls.Has("rtsp-source.location=rtsp://u:p@cam:554/live"));
  EXPECT_TRUE(calls.Has("rtsp-source.uri=rtsp://cam/live"));
  EXPECT_TRUE(calls.Has("rtsp-source.latency=100"));
  // An RTSP source has no pads until the stream is known, so its link to the queue is a deferred
  // one and the immediate links start at the queue.
  EXPECT_TRUE(calls.Has("padadded rtsp-source>queue.sink"));
  EXPECT_EQ(calls.Links(),
            (std::vector<std::string>{
                "link queue>h264-depay", "link h264-depay>h264parse", "link h264parse>capsfilter",
                "filtered capsfilter>ffdec_h264 video/x-h264,width=640,height=480", "link ffdec_h264>image_filter",
                "filtered image_filter>mysink video/x-raw-rgb,depth=24,bpp=24,red_mask=255,green_mask=65280,"
                "blue_mask=16711680,pixel-aspect-ratio=1/1"}));
}

TEST(GstGraph, OutputModesAndFileMuxers) {
  struct Case {
    int mode, outKind;
    std::vector<std::string> made;  // tail elements in order of creation
  };
  // In mode 2 the kind picks both encoder and muxer: 5 and 8 share x264enc but differ in the
  // muxer, and 7 shares mp4mux with 8 but changes the encoder. Modes 3 and 4 create an encoder
  // even with kind 1, for which mode 0 creates none.
  for (const Case& c : std::vector<Case>{
           {0, 1, {"make autovideosink sink"}},
           {1, 3, {"make jpegenc", "make appsink mysink"}},
           {2, 8, {"make x264enc", "make mp4mux mux", "make filesink"}},
           {2, 5, {"make x264enc", "make avimux mux", "make filesink"}},
           {2, 7, {"make ffenc_mpeg4", "make mp4mux mux", "make filesink"}},
           {3, 1, {"make x264enc", "make rtph264pay", "make udpsink"}},
           {4, 1, {"make jpegenc", "make udpsink"}},
           {6, 1, {"make dmaiaccel", "make TIDmaiVideoSink"}},
       }) {
    RecordingCalls calls;
    TVsGstSettings s;  // test picture source
    s.OutputMode = static_cast<std::uint8_t>(c.mode);
    s.OutputCaps.Kind = static_cast<std::uint8_t>(c.outKind);
    ASSERT_TRUE(Build(calls, s).ok) << c.mode;
    std::vector<std::string> made;
    // The test source and the caps filter come before the tail in these graphs, so they are
    // dropped and only the elements that depend on the output settings are compared.
    for (const auto& l : calls.log)
      if (l.rfind("make ", 0) == 0 && l != "make videotestsrc videosrc" && l != "make capsfilter") made.push_back(l);
    EXPECT_EQ(made, c.made) << "mode " << c.mode << " kind " << c.outKind;
  }
}

// Each case breaks one thing, and the build must then return false, leave the expected number in
// ErrorCode and report that number with its text once.
TEST(GstGraph, FailuresGiveTheirNumbersAndTexts) {
  struct Case {
    const char* name;
    std::function<void(TVsGstSettings&, RecordingCalls&)> setup;
    int code;
    const char* text;
  };
  const std::vector<Case> cases = {
      {"not initialised", [](TVsGstSettings&, RecordingCalls&) {}, 4101, "Error gstreamer init"},
      {"missing element",
       [](TVsGstSettings& s, RecordingCalls& c) {
         s.SourceKind = 2;
         s.InputCaps.Kind = 3;
         c.missingFactories = {"jpegdec"};
       },
       4103, "One element could not be created. Exiting."},
      {"udp has no element", [](TVsGstSettings& s, RecordingCalls&) { s.SourceKind = 5; }, 4103,
       "One element could not be created. Exiting."},
      {"source to decoder",
       [](TVsGstSettings& s, RecordingCalls& c) {
         // The input kind keeps its default here, and the HTTP source is still linked to jpegdec.
         s.SourceKind = 2;
         c.failingLinks = {"souphttpsrc>jpegdec"};
       },
       4126, "Error link videosource to decode"},
      {"queue to depayer",
       [](TVsGstSettings& s, RecordingCalls& c) {
         s.SourceKind = 1;
         s.InputCaps.Kind = 3;
         c.failingLinks = {"queue>rtpjpegdepay"};
       },
       4120, "Error link queue to depayer"},
      {"capsfilter to decoder",
       [](TVsGstSettings& s, RecordingCalls& c) {
         s.SourceKind = 4;
         s.InputCaps.Kind = 4;
         c.failingLinks = {"capsfilter>ffdec_h264"};
       },
       4123, "Error link capsfilter to decode"},
      {"source to parser",
       [](TVsGstSettings& s, RecordingCalls& c) {
         // The settings equal those of the case above. Only the broken link differs, and the
         // number changes from 4123 to 4142 with it.
         s.SourceKind = 4;
         s.InputCaps.Kind = 4;
         c.failingLinks = {"souphttpsrc>h264parse"};
       },
       4142, "Error link videosource to videoconvert"},
      {"source to demuxer",
       [](TVsGstSettings& s, RecordingCalls& c) {
         // The demuxer is known by its element name, so the link is written "filesrc>mux".
         s.SourceKind = 3;
         c.failingLinks = {"filesrc>mux"};
       },
       4125, "Error link videosource to mux"},
      {"sdp chain",
       [](TVsGstSettings& s, RecordingCalls& c) {
         s.SourceKind = 4;
         s.InputCaps.Kind = 4;
         // The .sdp ending matters: with the same source and input kinds as above, it leads to a
         // chain through sdpdemux instead of straight to the parser.
         s.Location = "http://cam/stream.sdp";
         c.failingLinks = {"sdpdemux>rtpjitterbuffer"};
       },
       4140, "Error link sdpdemux to rtpjitterbuffer"},
      {"capture device caps",
       [](TVsGstSettings& s, RecordingCalls& c) {
         s.SourceKind = 6;
         c.failingLinks = {"capsfilter>image_filter"};
       },
       4119, "Error link capsfilter to image_filter"},
      {"to the encoder",
       [](TVsGstSettings& s, RecordingCalls& c) {
         // The default test source is followed by a caps filter made without a name, so its label
         // is "capsfilter" although the error text says image_filter.
         s.OutputCaps.Kind = 3;
         c.failingLinks = {"capsfilter>jpegenc"};
       },
       4097, "Error link image_filter to encode"},
      {"encoder to muxer",
       [](TVsGstSettings& s, RecordingCalls& c) {
         // Mode 2 writes to a file, which puts a muxer between the encoder and the sink and gives
         // this link a number of its own.
         s.OutputMode = 2;
         s.OutputCaps.Kind = 4;
         c.failingLinks = {"x264enc>mux"};
       },
       4098, "Error link encode to encode"},
      {"encoder to sink",
       [](TVsGstSettings& s, RecordingCalls& c) {
         s.OutputCaps.Kind = 3;
         c.failingLinks = {"jpegenc>mysink"};
       },
       4099, "Error link encode to sink"},
      {"straight to sink",
       [](TVsGstSettings&, RecordingCalls& c) { c.failingLinks = {"capsfilter>mysink"}; }, 4100,
       "Error link image_filter to sink"},
  };
  for (const auto& c : cases) {
    RecordingCalls calls;
    TVsGstSettings s;
    c.setup(s, calls);
    // The first case is recognised by its name alone, so renaming it in the table means changing
    // this string too.
    const BuildResult r = Build(calls, s, std::string(c.name) != "not initialised");
    EXPECT_FALSE(r.ok) << c.name;
    EXPECT_EQ(r.code, c.code) << c.name;
    // Exactly one report shows that building stops at the first failure. The assertion also guards
    // the two reads of reports[0] below.
    ASSERT_EQ(r.reports.size(), 1u) << c.name;
    EXPECT_EQ(r.reports[0].first, c.code) << c.name;
    EXPECT_EQ(r.reports[0].second, c.text) << c.name;
  }
  // A number without a text gives an empty string, as 4132 does between numbers that have one.
  // 4145 has a text although no case above produces it.
  EXPECT_EQ(GstErrorText(4132), "");
  EXPECT_EQ(GstErrorText(4145), "Error link rtpjitterbuffer to mux");
  EXPECT_EQ(GstErrorText(4096), "");
}

TEST(GstGraph, ScaleElementAndSizedOutputCaps) {
  RecordingCalls calls;
  TVsGstSettings s;
  s.UseVideoScale = true;
  // The enum value reaches the element as its number, which the log shows as "scale.method=2".
  s.Method = vsgvf4Tap;
  s.OutputCaps.Width = 320;
  s.OutputCaps.Height = 240;
  s.ApplicationName = "wall";
  ASSERT_TRUE(Build(calls, s).ok);
  EXPECT_TRUE(calls.Has("app wall"));
  EXPECT_TRUE(calls.Has("scale.method=2"));
  // The scale element is the last one before the sink, so the output caps sit on its link. The
  // size comes after the pixel aspect ratio, and the graphs above that set no output size have no
  // width or height there.
  EXPECT_EQ(calls.Links().back(),
            "filtered scale>mysink video/x-raw-rgb,depth=24,bpp=24,red_mask=255,green_mask=65280,"
            "blue_mask=16711680,pixel-aspect-ratio=1/1,width=320,height=240");
}

}  // namespace
