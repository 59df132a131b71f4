/*
 * Builds a pipeline in five steps that must run in order: source, decoding chain, scaler, output,
 * tail links. Build runs them on a Steps object, which passes state between them: the decoding
 * chain leaves its end in last, the output step leaves encoder and muxer, and LinkTail joins them
 * to the sink. Elements are collected as they are made and put into the pipeline just before they
 * are linked. A step that fails throws a Failure with its number, which Build turns into
 * ErrorCode, a report and a false result.
 */
#include "media/gstreamer/vs_gst_graph.h"
#include "platform/base/sysutils.h"

#include <cctype>
#include <vector>

namespace {

// Carries an error number out of any step to the catch in Build, so the steps need no result to
// check.
struct Failure {
  int Code;
};

}  // namespace

// The table is indexed by Code - 4097, so 4120 gives texts[23], "Error link queue to depayer". The
// empty entries for 4132 to 4137 hold the places of numbers without a text; removing them would
// shift each later text to a wrong number.
std::string GstErrorText(int Code) {
  static const char* const texts[] = {
      "Error link image_filter to encode",       // 4097
      "Error link encode to encode",             // 4098
      "Error link encode to sink",               // 4099
      "Error link image_filter to sink",         // 4100
      "Error gstreamer init",                    // 4101
      "Error create loop",                       // 4102
      "One element could not be created. Exiting.",  // 4103
      "Error set device-index",                  // 4104
      "Error set timeout",                       // 4105
      "Error set location",                      // 4106
      "Error set automatic-redirect",            // 4107
      "Error set user-agent",                    // 4108
      "Error set proxy",                         // 4109
      "Error set typefind",                      // 4110
      "Error set uri",                           // 4111
      "Error set url",                           // 4112
      "Error set is-live",                       // 4113
      "Error set do-timestamp",                  // 4114
      "Error set user-id",                       // 4115
      "Error set user-pw",                       // 4116
      "Error set device-name",                   // 4117
      "Error link videosource to capsfilter",    // 4118
      "Error link capsfilter to image_filter",   // 4119
      "Error link queue to depayer",             // 4120
      "Error link depayer to videoconvert",      // 4121
      "Error link videoconvert to capsfilter",   // 4122
      "Error link capsfilter to decode",         // 4123
      "Error link decode to image_filter",       // 4124
      "Error link videosource to mux",           // 4125
      "Error link videosource to decode",        // 4126
      "Error set udp-buffer-size",               // 4127
      "Error set drop-on-latency",               // 4128
      "Error set bitrate",                       // 4129
      "Error set threads",                       // 4130
      "Error set sliced-threads",                // 4131
      "", "", "", "", "", "",                    // 4132-4137
      "Error link queue to application/sdp",     // 4138
      "Error link application/sdp to sdpdemux",  // 4139
      "Error link sdpdemux to rtpjitterbuffer",  // 4140
      "Error link rtpjitterbuffer to depayer",   // 4141
      "Error link videosource to videoconvert",  // 4142
      "Error link videosource to application/sdp",   // 4143
      "Error link rtpjitterbuffer to videoconvert",  // 4144
      "Error link rtpjitterbuffer to mux",           // 4145
  };
  // 4145 is the last entry (index 48), so a new text at the end of the table needs this upper
  // bound raised too.
  if (Code < 4097 || Code > 4145) return {};
  return texts[Code - 4097];
}

// A zero field means "not given" and is left out of the caps, so it does not restrict the link.
// The result belongs to the caller, who must release it; the steps do so by storing it in
// capsMade. Null comes back when the caps cannot be created.
void* TVsGstGraph::MakeCaps(TVsGstCalls& C, const TVsGstCapsRecord& R, bool WithSize) {
  // Stays in force for kinds without a case below, such as 3 (JPEG) and 9.
  const char* media = "video/*";
  switch (R.Kind) {
    case 0: media = "video/x-raw"; break;
    case 1: media = "video/x-raw-rgb"; break;
    case 2: media = "video/x-raw-yuv"; break;
    case 4: case 5: case 8: media = "video/x-h264"; break;
    case 6: case 7: media = "video/mpeg"; break;
    default: break;
  }
  void* caps = C.NewCaps(media);
  if (!caps) return nullptr;
  if (R.Kind == 0 && R.Format != 0) C.CapsSetString(caps, "format", GstFormatName(R.Format));
  // Depth, masks and pixel aspect describe raw pictures, so the compressed kinds skip them even
  // when the record has values there.
  if (R.Kind <= 2) {
    if (R.Depth) C.CapsSetInt(caps, "depth", R.Depth);
    if (R.Bpp) C.CapsSetInt(caps, "bpp", R.Bpp);
    if (R.RedMask) C.CapsSetInt(caps, "red_mask", R.RedMask);
    if (R.GreenMask) C.CapsSetInt(caps, "green_mask", R.GreenMask);
    if (R.BlueMask) C.CapsSetInt(caps, "blue_mask", R.BlueMask);
    if (R.AspectNum && R.AspectDen) C.CapsSetFraction(caps, "pixel-aspect-ratio", R.AspectNum, R.AspectDen);
  }
  if (WithSize) {
    if (R.Width) C.CapsSetInt(caps, "width", R.Width);
    if (R.Height) C.CapsSetInt(caps, "height", R.Height);
  }
  // Both halves must be set: 25 and 1 give a framerate of 25/1, while 25 and 0 give no framerate
  // field instead of a fraction with a zero denominator.
  if (R.RateNum && R.RateDen) C.CapsSetFraction(caps, "framerate", R.RateNum, R.RateDen);
  return caps;
}

// One build: the elements made so far (added to the pipeline before they are linked), the caps
// to release at the end, and the elements the later steps link to.
struct TVsGstGraph::Steps {
  Steps(TVsGstGraph& Graph, TVsGstCalls& Calls, const TVsGstSettings& Settings) : graph(Graph), C(Calls), S(Settings) {}
  Steps(const Steps&) = delete;
  Steps& operator=(const Steps&) = delete;
  TVsGstGraph& graph;
  TVsGstCalls& C;
  const TVsGstSettings& S;
  // Elements not yet in the pipeline; AddMade empties the list.
  std::vector<void*> made;
  std::vector<void*> capsMade;
  // Set by HttpSource for a typed stream with an SDP address and null otherwise; the linking code
  // tests it to choose the route into sdpDemux.
  void* appSdp = nullptr;
  void* sdpDemux = nullptr;
  void* jitter = nullptr;
  void* last = nullptr;  // the element the tail starts from
  void* scale = nullptr;
  // Null when the output takes the pictures as they come from the decoding chain; LinkTail then
  // links straight to the scaler or sink.
  void* encoder = nullptr;
  void* muxer = nullptr;

  // Also runs when a Failure unwinds the build, because Build keeps its Steps object inside the
  // try block. Caps therefore have to stay valid only until the links are made.
  ~Steps() {
    for (void* caps : capsMade)
      if (caps) C.ReleaseCaps(caps);
  }

  // Never returns null, so the steps can use the element without a check.
  void* Make(const char* Factory, const char* Name) {
    void* e = C.Make(Factory, Name);
    if (!e) throw Failure{4103};
    made.push_back(e);
    return e;
  }
  static void Need(bool Ok, int Code) {
    if (!Ok) throw Failure{Code};
  }
  // GStreamer links elements only within a common parent, so this has to come before the first
  // link of what was just made. Clearing the list keeps the second call, in LinkTail, from adding
  // the source and decoder elements again.
  void AddMade() {
    for (void* e : made) C.Add(graph.Pipeline, e);
    made.clear();
  }
  void* ImageFilter() { return Make("ffmpegcolorspace", "image_filter"); }
  // The caps stay owned by capsMade. H264Graph relies on them being the last entry when it reuses
  // them for its filtered link.
  void* InputCaps() {
    capsMade.push_back(graph.MakeCaps(C, S.InputCaps, true));
    return capsMade.back();
  }
  bool SdpLocation() const { return UpperCase(S.Location).find(".SDP") != std::string::npos; }
  // Host "proxy" with port 8080 gives "proxy:8080", with port 0 just "proxy"; without a host the
  // result is empty and callers set no proxy.
  std::string ProxyText() const {
    if (S.ProxyHost.empty()) return {};
    return S.ProxyHost + (S.ProxyPort != 0 ? ":" + std::to_string(S.ProxyPort) : std::string());
  }
  void Credentials(void* E) {
    if (!S.UserName.empty()) C.SetString(E, "user-id", S.UserName);
    if (!S.Password.empty()) C.SetString(E, "user-pw", S.Password);
  }

  void Source();
  void RtspSource();
  void HttpSource(bool Stream);
  void FileSource();
  void Decoding();
  void JpegGraph();
  void H264Graph();
  void LinkH264Input(void* Queue, void* Depay, void* Parser);
  void DemuxGraph(std::uint8_t Kind);
  void RawCapsGraph();
  void CapsFilterGraph();
  void PlainGraph();
  void Scale();
  void Output();
  void EncoderFor(std::uint8_t OutKind);
  void* NetworkSink();
  void LinkTail();
};

// Writes through a reference into graph.Source, because the decoding steps link from there. The
// element is only made here; it enters the pipeline with the first AddMade of the decoding chain.
void TVsGstGraph::Steps::Source() {
  void*& source = graph.Source;
  switch (S.SourceKind) {
    case 0:
      source = Make("ksvideosrc", "videosrc");
      C.SetInt(source, "device-index", S.DeviceIndex);
      break;
    case 1: RtspSource(); break;
    case 2: HttpSource(false); break;
    case 3: FileSource(); break;
    case 4: HttpSource(true); break;
    case 6:
      source = Make("dshowvideosrc", "videosrc");
      C.SetString(source, "device-name", S.DeviceName);
      C.SetBool(source, "typefind", true);
      break;
    case 7:
      source = Make("appsrc", nullptr);
      C.SetBool(source, "typefind", true);
      break;
    case 8: source = Make("videotestsrc", "videosrc"); break;
    default: throw Failure{4103};  // no 0.10 source for this kind (UDP)
  }
}

// rtspsrc: the location carries the login (one given in the address is replaced) and the port.
void TVsGstGraph::Steps::RtspSource() {
  void* source = graph.Source = Make("rtspsrc", "rtsp-source");
  std::string scheme = "rtsp://", rest = S.Location;
  if (auto p = rest.find("://"); p != std::string::npos) {
    scheme = rest.substr(0, p + 3);
    rest = rest.substr(p + 3);
  }
  // Only an '@' before the first slash ends a login; one in the path, as in "cam/a@b", stays.
  // Without any slash, find returns npos, which is larger than each position, so the test still
  // holds.
  if (auto at = rest.find('@'); at != std::string::npos && at < rest.find('/')) rest = rest.substr(at + 1);
  std::string host = rest, path;
  if (auto slash = rest.find('/'); slash != std::string::npos) {
    host = rest.substr(0, slash);
    path = rest.substr(slash);
  }
  if (host.find(':') == std::string::npos && S.Port != 0) host += ":" + std::to_string(S.Port);
  const std::string login = S.UserName.empty() ? std::string() : S.UserName + ":" + S.Password + "@";
  C.SetString(source, "location", scheme + login + host + path);
  C.SetString(source, "uri", S.Location);
  C.SetString(source, "url", S.Location);
  C.SetBool(source, "do-timestamp", true);
  C.SetBool(source, "do-rtsp-keep-alive", true);
  C.SetInt(source, "udp-buffer-size", S.BufferSize);
  C.SetInt(source, "latency", S.Latency);
  const std::string proxy = ProxyText();
  if (S.ProxyUsed && !proxy.empty()) C.SetString(source, "proxy", proxy);
  if (!S.UserName.empty()) Credentials(source);
}

// souphttpsrc: a live MJPEG camera, or (Stream) a typed stream, which may be an SDP description.
void TVsGstGraph::Steps::HttpSource(bool Stream) {
  void* source = graph.Source = Make("souphttpsrc", nullptr);
  C.SetString(source, "location", S.Location);
  if (!Stream) {
    C.SetInt(source, "timeout", 5);
    C.SetBool(source, "automatic-redirect", S.AutomaticRedirect);
    C.SetBool(source, "is-live", true);
    C.SetBool(source, "do-timestamp", true);
    Credentials(source);
    return;
  }
  C.SetBool(source, "automatic-redirect", S.AutomaticRedirect);
  C.SetString(source, "user-agent", S.UserAgent);
  const std::string proxy = ProxyText();
  if (!proxy.empty()) C.SetString(source, "proxy", proxy);
  C.SetBool(source, "typefind", true);
  Credentials(source);
  // These elements are made here but linked later, by LinkH264Input or by DemuxGraph with kind 9,
  // once the element that follows them exists.
  if (SdpLocation()) {
    appSdp = Make("application/sdp", nullptr);
    sdpDemux = Make("sdpdemux", nullptr);
    jitter = Make("rtpjitterbuffer", nullptr);
  }
}

void TVsGstGraph::Steps::FileSource() {
  void* source = graph.Source = Make("filesrc", nullptr);
  C.SetString(source, "location", S.Location);
  C.SetBool(source, "typefind", true);
  // No appSdp is made for a file, which tells DemuxGraph to link the file source directly to the
  // SDP demuxer.
  if (SdpLocation()) {
    sdpDemux = Make("sdpdemux", nullptr);
    jitter = Make("rtpjitterbuffer", nullptr);
  }
}

// The source kind decides first and the input caps only for kinds 1, 4 and 7: a file always takes
// the demuxer chain of kind 9, and source kind 2 always the JPEG chain. Each chain must add its
// elements, link them from graph.Source and set last, or LinkTail has nothing to start from.
void TVsGstGraph::Steps::Decoding() {
  switch (S.SourceKind) {
    case 0:
    case 6: CapsFilterGraph(); break;
    case 8: RawCapsGraph(); break;
    case 2: JpegGraph(); break;
    case 3: DemuxGraph(9); break;
    default:  // 1, 4 and 7
      switch (S.InputCaps.Kind) {
        case 0: case 1: case 2: PlainGraph(); break;
        case 3: JpegGraph(); break;
        case 4: H264Graph(); break;
        case 5: case 6: case 7: case 8: DemuxGraph(S.InputCaps.Kind); break;
        case 9: DemuxGraph(9); break;
        default: RawCapsGraph(); break;
      }
  }
}

// Capture devices: source, caps filter, colour conversion.
void TVsGstGraph::Steps::CapsFilterGraph() {
  void* capsfilter = Make("capsfilter", nullptr);
  C.SetCaps(capsfilter, "caps", InputCaps());
  void* filter = ImageFilter();
  AddMade();
  Need(C.Link(graph.Source, capsfilter), 4118);
  Need(C.Link(capsfilter, filter), 4119);
  last = filter;
}

// Raw pictures: source straight into the colour conversion.
void TVsGstGraph::Steps::PlainGraph() {
  void* filter = ImageFilter();
  AddMade();
  Need(C.Link(graph.Source, filter), 4142);
  last = filter;
}

// Serves the test source and input kinds without a chain of their own. There is no colour
// conversion, so the caps filter itself becomes the start of the tail.
void TVsGstGraph::Steps::RawCapsGraph() {
  void* capsfilter = Make("capsfilter", nullptr);
  C.SetCaps(capsfilter, "caps", InputCaps());
  AddMade();
  Need(C.Link(graph.Source, capsfilter), 4118);
  last = capsfilter;
}

// Ends in decoder and colour conversion for each source; only the way into the decoder differs,
// with RTP packets unpacked first for source kind 1.
void TVsGstGraph::Steps::JpegGraph() {
  void* dec = Make("jpegdec", nullptr);
  void* filter = ImageFilter();
  if (S.SourceKind == 1) {
    void* depay = Make("rtpjpegdepay", nullptr);
    void* queue = Make("queue", nullptr);
    // rtspsrc has no output pads until it has learned the streams from the server, so the link to
    // the queue is only registered here and made while the pipeline runs. A true result from Build
    // therefore does not yet mean that the source is connected.
    C.LinkAddedPads(graph.Source, nullptr, queue, "sink");
    AddMade();
    Need(C.Link(queue, depay), 4120);
    // The numbers are shared between chains, so a text may name a different element: here 4121
    // stands for the link from depayer to JPEG decoder.
    Need(C.Link(depay, dec), 4121);
  } else {
    AddMade();
    Need(C.Link(graph.Source, dec), 4126);
  }
  Need(C.Link(dec, filter), 4124);
  last = filter;
}

// The chain is parser, caps filter, decoder, colour conversion. Depayer and queue exist only for
// source kind 1 and stay null otherwise, which LinkH264Input respects by testing the same source
// kind.
void TVsGstGraph::Steps::H264Graph() {
  void* filter = ImageFilter();
  void* capsfilter = Make("capsfilter", nullptr);
  C.SetCaps(capsfilter, "caps", InputCaps());
  void* dec = Make("ffdec_h264", nullptr);
  void* parser = Make("h264parse", nullptr);
  void* depay = nullptr;
  void* queue = nullptr;
  if (S.SourceKind == 1) {
    depay = Make("rtph264depay", "h264-depay");
    queue = Make("queue", nullptr);
    C.LinkAddedPads(graph.Source, nullptr, queue, "sink");
  }
  AddMade();
  LinkH264Input(queue, depay, parser);
  Need(C.Link(parser, capsfilter), 4122);
  // capsMade.back() is the input caps set on the caps filter above, as nothing has been stored
  // since.
  Need(C.LinkFiltered(capsfilter, dec, capsMade.back()), 4123);
  Need(C.Link(dec, filter), 4124);
  last = filter;
}

// Source to parser: through the RTP depayer, through the SDP demuxer and jitter buffer, or
// straight.
void TVsGstGraph::Steps::LinkH264Input(void* Queue, void* Depay, void* Parser) {
  void* source = graph.Source;
  if (S.SourceKind == 1) {
    if (appSdp || sdpDemux) {
      Need(C.Link(Queue, appSdp), 4138);
      Need(C.Link(appSdp, sdpDemux), 4139);
      Need(C.Link(sdpDemux, jitter), 4140);
      Need(C.Link(jitter, Depay), 4141);
    } else {
      Need(C.Link(Queue, Depay), 4120);
    }
    Need(C.Link(Depay, Parser), 4121);
  } else if (sdpDemux) {
    if (appSdp) {
      Need(C.Link(source, appSdp), 4143);
      Need(C.Link(appSdp, sdpDemux), 4139);
    } else {
      Need(C.Link(source, sdpDemux), 4143);
    }
    Need(C.Link(sdpDemux, jitter), 4140);
    Need(C.Link(jitter, Parser), 4144);
  } else {
    Need(C.Link(source, Parser), 4142);
  }
}

// Container files and streams: AVI or MP4 demuxer, H.264 or MPEG-4 decoder.
void TVsGstGraph::Steps::DemuxGraph(std::uint8_t Kind) {
  const bool avi = Kind == 5 || Kind == 6 || Kind == 9;
  const bool h264 = Kind == 5 || Kind == 8;
  void* demux = Make(avi ? "avidemux" : "qtdemux", "mux");
  void* dec = Make(h264 ? "ffdec_h264" : "ffdec_mpeg4", "decode");
  void* filter = ImageFilter();
  // A demuxer adds its pads after reading the container's header, so the decoder is linked then.
  // Naming the first video pad keeps an audio pad from being tried on the decoder.
  C.LinkAddedPads(demux, "video_00", dec, "sink");
  AddMade();
  void* source = graph.Source;
  if (Kind == 9 && sdpDemux) {
    if (appSdp) {
      Need(C.Link(source, appSdp), 4143);
      Need(C.Link(appSdp, sdpDemux), 4139);
    } else {
      Need(C.LinkPads(source, "src", sdpDemux, "sink"), 4125);
    }
    Need(C.Link(sdpDemux, jitter), 4140);
    Need(C.LinkPads(jitter, "src", demux, "sink"), 4145);
  } else {
    Need(C.LinkPads(source, "src", demux, "sink"), 4125);
  }
  Need(C.Link(dec, filter), 4124);
  last = filter;
}

// Only makes the element; LinkTail adds and links it. When scaling is off, scale stays null and
// the tail also leaves width and height out of the output caps.
void TVsGstGraph::Steps::Scale() {
  if (!S.UseVideoScale) return;
  scale = Make("videoscale", "scale");
  C.SetBool(scale, "add-borders", S.AddBorders);
  C.SetBool(scale, "dither", S.Dither);
  C.SetDouble(scale, "envelope", S.Envelope);
  C.SetDouble(scale, "sharpen", S.Sharpen);
  C.SetDouble(scale, "sharpness", S.Sharpness);
  C.SetInt(scale, "method", static_cast<int>(S.Method));
}

void* TVsGstGraph::Steps::NetworkSink() {
  void* sink = S.UseTcp ? Make("tcpserversink", "tcpsink") : Make("udpsink", nullptr);
  C.SetString(sink, "host", S.NetworkHost);
  C.SetInt(sink, "port", S.NetworkPort);
  // Without sync the sink sends each buffer as it arrives instead of holding it until its clock
  // time.
  C.SetBool(sink, "sync", false);
  return sink;
}

// The encoder (and, into a file, the muxer) of an output kind: JPEG, H.264 or MPEG-4.
void TVsGstGraph::Steps::EncoderFor(std::uint8_t OutKind) {
  const bool toFile = S.OutputMode == 2;
  if (OutKind == 3) {
    encoder = Make("jpegenc", nullptr);
    // A quality outside 1 to 100 falls back to 85, so 0 and 150 both give 85 while 100 is kept.
    C.SetInt(encoder, "quality", S.JpegQuality >= 1 && S.JpegQuality <= 100 ? S.JpegQuality : 85);
  } else if (OutKind == 4 || OutKind == 5 || OutKind == 8) {
    encoder = Make("x264enc", nullptr);
    C.SetInt(encoder, "bitrate", S.KBitrate);
    C.SetInt(encoder, "threads", S.Threads);
    C.SetBool(encoder, "sliced-threads", S.SlicedThreads);
    // MP4 kinds are written by the MP4 muxer, the others into AVI.
    if (toFile) muxer = Make(OutKind == 8 ? "mp4mux" : "avimux", "mux");
  } else if (OutKind == 6 || OutKind == 7) {
    encoder = Make("ffenc_mpeg4", nullptr);
    C.SetInt(encoder, "bitrate", S.KBitrate);
    if (toFile) muxer = Make(OutKind == 7 ? "mp4mux" : "avimux", "mux");
  }
}

// Fills graph.Sink and, as the mode needs, encoder and muxer; the links follow in LinkTail. Modes
// 1 and 5 end in an appsink, from which the program takes the data itself, and differ from mode 2
// only in having no file and no muxer.
void TVsGstGraph::Steps::Output() {
  void*& sink = graph.Sink;
  switch (S.OutputMode) {
    case 0:
      sink = Make("autovideosink", "sink");
      if (S.WindowHandle) C.SetWindowHandle(sink, S.WindowHandle);
      break;
    case 1:
    case 2:
    case 5:
      EncoderFor(S.OutputCaps.Kind);
      if (S.OutputMode == 2) {
        sink = Make("filesink", nullptr);
        C.SetString(sink, "location", S.FileName);
      } else {
        sink = Make("appsink", "mysink");
      }
      break;
    case 3:
      encoder = Make("x264enc", nullptr);
      // The RTP payloader takes the muxer's place in the tail, so a failed link from the encoder
      // to it is reported as 4098.
      muxer = Make("rtph264pay", nullptr);
      sink = NetworkSink();
      break;
    case 4:
      EncoderFor(3);
      sink = NetworkSink();
      break;
    case 6:
      encoder = Make("dmaiaccel", nullptr);
      C.SetBool(encoder, "accelFrameCopy", false);
      sink = Make("TIDmaiVideoSink", nullptr);
      C.SetString(sink, "videoStd", "D1_PAL");
      C.SetString(sink, "videoOutput", "composite");
      C.SetBool(sink, "sync", false);
      break;
    default: throw Failure{4103};
  }
}

// Tail links: [encoder [muxer]] [scale] sink, the sink through the output caps.
void TVsGstGraph::Steps::LinkTail() {
  AddMade();
  void* from = last;
  if (encoder) {
    Need(C.Link(from, encoder), 4097);
    from = encoder;
    if (muxer) {
      Need(C.Link(from, muxer), 4098);
      from = muxer;
    }
  }
  // The scaler shares the sink's number, so 4099 or 4100 can mean either of the two links below.
  const int sinkCode = encoder ? 4099 : 4100;
  if (scale) {
    Need(C.Link(from, scale), sinkCode);
    from = scale;
  }
  // The size goes into the caps only with a scaler, since nothing else in the tail could change
  // the pictures to fit it.
  capsMade.push_back(graph.MakeCaps(C, S.OutputCaps, scale != nullptr));
  Need(C.LinkFiltered(from, graph.Sink, capsMade.back()), sinkCode);
}

bool TVsGstGraph::Build(TVsGstCalls& C, const TVsGstSettings& S, bool Initialised,
                        const std::function<void(int Code, const std::string& Text)>& Report) {
  // Cleared first so that a number from an earlier build cannot make this one fail.
  ErrorCode = 0;
  try {
    // Lives inside the try so that its caps are released before the error is reported.
    Steps steps(*this, C, S);
    if (!S.ApplicationName.empty()) C.SetApplicationName(S.ApplicationName);
    if (!Initialised) throw Failure{4101};
    Pipeline = C.NewPipeline("gsttest");
    if (!Pipeline) throw Failure{4103};
    steps.Source();
    steps.Decoding();
    steps.Scale();
    steps.Output();
    steps.LinkTail();
  } catch (const Failure& f) {
    ErrorCode = f.Code;
  }
  if (ErrorCode == 0) return true;
  // Called after the catch, so an exception from Report leaves Build as it is. The pipeline is not
  // released here, even on failure; that stays with the owner of the graph.
  if (Report) Report(ErrorCode, GstErrorText(ErrorCode));
  return false;
}
