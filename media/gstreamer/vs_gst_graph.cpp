#include "media/gstreamer/vs_gst_graph.h"
#include "platform/base/sysutils.h"

#include <cctype>
#include <vector>

namespace {

struct Failure {
  int Code;
};

}  // namespace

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
  if (Code < 4097 || Code > 4145) return {};
  return texts[Code - 4097];
}

void* TVsGstGraph::MakeCaps(TVsGstCalls& C, const TVsGstCapsRecord& R, bool WithSize) {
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
  if (R.RateNum && R.RateDen) C.CapsSetFraction(caps, "framerate", R.RateNum, R.RateDen);
  return caps;
}

bool TVsGstGraph::Build(TVsGstCalls& C, const TVsGstSettings& S, bool Initialised,
                        const std::function<void(int Code, const std::string& Text)>& Report) {
  ErrorCode = 0;
  std::vector<void*> made;  // elements to add to the pipeline, in order
  auto make = [&](const char* Factory, const char* Name) {
    void* e = C.Make(Factory, Name);
    if (!e) throw Failure{4103};
    made.push_back(e);
    return e;
  };
  auto need = [](bool Ok, int Code) {
    if (!Ok) throw Failure{Code};
  };
  std::vector<void*> capsMade;
  try {
    if (!S.ApplicationName.empty()) C.SetApplicationName(S.ApplicationName);
    if (!Initialised) throw Failure{4101};
    Pipeline = C.NewPipeline("gsttest");
    if (!Pipeline) throw Failure{4103};
    const bool sdp = UpperCase(S.Location).find(".SDP") != std::string::npos;
    void* appSdp = nullptr;
    void* sdpDemux = nullptr;
    void* jitter = nullptr;
    const std::string proxy =
        S.ProxyHost.empty() ? std::string()
                            : S.ProxyHost + (S.ProxyPort != 0 ? ":" + std::to_string(S.ProxyPort) : std::string());
    auto credentials = [&](void* E) {
      if (!S.UserName.empty()) C.SetString(E, "user-id", S.UserName);
      if (!S.Password.empty()) C.SetString(E, "user-pw", S.Password);
    };
    switch (S.SourceKind) {
      case 0:
        Source = make("ksvideosrc", "videosrc");
        C.SetInt(Source, "device-index", S.DeviceIndex);
        break;
      case 1: {
        Source = make("rtspsrc", "rtsp-source");
        std::string scheme = "rtsp://", rest = S.Location;
        if (auto p = rest.find("://"); p != std::string::npos) {
          scheme = rest.substr(0, p + 3);
          rest = rest.substr(p + 3);
        }
        if (auto at = rest.find('@'); at != std::string::npos && at < rest.find('/')) rest = rest.substr(at + 1);
        std::string host = rest, path;
        if (auto slash = rest.find('/'); slash != std::string::npos) {
          host = rest.substr(0, slash);
          path = rest.substr(slash);
        }
        if (host.find(':') == std::string::npos && S.Port != 0) host += ":" + std::to_string(S.Port);
        const std::string login = S.UserName.empty() ? std::string() : S.UserName + ":" + S.Password + "@";
        C.SetString(Source, "location", scheme + login + host + path);
        C.SetString(Source, "uri", S.Location);
        C.SetString(Source, "url", S.Location);
        C.SetBool(Source, "do-timestamp", true);
        C.SetBool(Source, "do-rtsp-keep-alive", true);
        C.SetInt(Source, "udp-buffer-size", S.BufferSize);
        C.SetInt(Source, "latency", S.Latency);
        if (S.ProxyUsed && !proxy.empty()) C.SetString(Source, "proxy", proxy);
        if (!S.UserName.empty()) credentials(Source);
        break;
      }
      case 2:
        Source = make("souphttpsrc", nullptr);
        C.SetString(Source, "location", S.Location);
        C.SetInt(Source, "timeout", 5);
        C.SetBool(Source, "automatic-redirect", S.AutomaticRedirect);
        C.SetBool(Source, "is-live", true);
        C.SetBool(Source, "do-timestamp", true);
        credentials(Source);
        break;
      case 3:
        Source = make("filesrc", nullptr);
        C.SetString(Source, "location", S.Location);
        C.SetBool(Source, "typefind", true);
        if (sdp) {
          sdpDemux = make("sdpdemux", nullptr);
          jitter = make("rtpjitterbuffer", nullptr);
        }
        break;
      case 4:
        Source = make("souphttpsrc", nullptr);
        C.SetString(Source, "location", S.Location);
        C.SetBool(Source, "automatic-redirect", S.AutomaticRedirect);
        C.SetString(Source, "user-agent", S.UserAgent);
        if (!proxy.empty()) C.SetString(Source, "proxy", proxy);
        C.SetBool(Source, "typefind", true);
        credentials(Source);
        if (sdp) {
          appSdp = make("application/sdp", nullptr);
          sdpDemux = make("sdpdemux", nullptr);
          jitter = make("rtpjitterbuffer", nullptr);
        }
        break;
      case 6:
        Source = make("dshowvideosrc", "videosrc");
        C.SetString(Source, "device-name", S.DeviceName);
        C.SetBool(Source, "typefind", true);
        break;
      case 7:
        Source = make("appsrc", nullptr);
        C.SetBool(Source, "typefind", true);
        break;
      case 8:
        Source = make("videotestsrc", "videosrc");
        break;
      default:
        throw Failure{4103};  // no 0.10 source for this kind (UDP)
    }

    void* last = nullptr;  // the element the tail starts from
    auto imageFilter = [&] { return make("ffmpegcolorspace", "image_filter"); };
    auto inputCaps = [&] {
      void* caps = MakeCaps(C, S.InputCaps, true);
      capsMade.push_back(caps);
      return caps;
    };
    auto jpegGraph = [&] {
      void* dec = make("jpegdec", nullptr);
      void* filter = imageFilter();
      if (S.SourceKind == 1) {
        void* depay = make("rtpjpegdepay", nullptr);
        void* queue = make("queue", nullptr);
        C.LinkAddedPads(Source, nullptr, queue, "sink");
        for (void* e : made) C.Add(Pipeline, e);
        made.clear();
        need(C.Link(queue, depay), 4120);
        need(C.Link(depay, dec), 4121);
      } else {
        for (void* e : made) C.Add(Pipeline, e);
        made.clear();
        need(C.Link(Source, dec), 4126);
      }
      need(C.Link(dec, filter), 4124);
      last = filter;
    };
    auto h264Graph = [&] {
      void* filter = imageFilter();
      void* capsfilter = make("capsfilter", nullptr);
      C.SetCaps(capsfilter, "caps", inputCaps());
      void* dec = make("ffdec_h264", nullptr);
      void* parser = make("h264parse", nullptr);
      void* depay = nullptr;
      void* queue = nullptr;
      if (S.SourceKind == 1) {
        depay = make("rtph264depay", "h264-depay");
        queue = make("queue", nullptr);
        C.LinkAddedPads(Source, nullptr, queue, "sink");
      }
      for (void* e : made) C.Add(Pipeline, e);
      made.clear();
      if (S.SourceKind == 1) {
        if (appSdp || sdpDemux) {
          need(C.Link(queue, appSdp), 4138);
          need(C.Link(appSdp, sdpDemux), 4139);
          need(C.Link(sdpDemux, jitter), 4140);
          need(C.Link(jitter, depay), 4141);
        } else {
          need(C.Link(queue, depay), 4120);
        }
        need(C.Link(depay, parser), 4121);
      } else if (sdpDemux) {
        void* head = sdpDemux;
        if (appSdp) {
          need(C.Link(Source, appSdp), 4143);
          need(C.Link(appSdp, sdpDemux), 4139);
        } else {
          need(C.Link(Source, head), 4143);
        }
        need(C.Link(sdpDemux, jitter), 4140);
        need(C.Link(jitter, parser), 4144);
      } else {
        need(C.Link(Source, parser), 4142);
      }
      need(C.Link(parser, capsfilter), 4122);
      need(C.LinkFiltered(capsfilter, dec, capsMade.back()), 4123);
      need(C.Link(dec, filter), 4124);
      last = filter;
    };
    auto demuxGraph = [&](std::uint8_t Kind) {
      const bool avi = Kind == 5 || Kind == 6 || Kind == 9;
      const bool h264 = Kind == 5 || Kind == 8;
      void* demux = make(avi ? "avidemux" : "qtdemux", "mux");
      void* dec = make(h264 ? "ffdec_h264" : "ffdec_mpeg4", "decode");
      void* filter = imageFilter();
      C.LinkAddedPads(demux, "video_00", dec, "sink");
      for (void* e : made) C.Add(Pipeline, e);
      made.clear();
      if (Kind == 9 && sdpDemux) {
        if (appSdp) {
          need(C.Link(Source, appSdp), 4143);
          need(C.Link(appSdp, sdpDemux), 4139);
        } else {
          need(C.LinkPads(Source, "src", sdpDemux, "sink"), 4125);
        }
        need(C.Link(sdpDemux, jitter), 4140);
        need(C.LinkPads(jitter, "src", demux, "sink"), 4145);
      } else {
        need(C.LinkPads(Source, "src", demux, "sink"), 4125);
      }
      need(C.Link(dec, filter), 4124);
      last = filter;
    };
    auto rawCapsGraph = [&] {
      void* capsfilter = make("capsfilter", nullptr);
      C.SetCaps(capsfilter, "caps", inputCaps());
      for (void* e : made) C.Add(Pipeline, e);
      made.clear();
      need(C.Link(Source, capsfilter), 4118);
      last = capsfilter;
    };

    switch (S.SourceKind) {
      case 0:
      case 6: {
        void* capsfilter = make("capsfilter", nullptr);
        C.SetCaps(capsfilter, "caps", inputCaps());
        void* filter = imageFilter();
        for (void* e : made) C.Add(Pipeline, e);
        made.clear();
        need(C.Link(Source, capsfilter), 4118);
        need(C.Link(capsfilter, filter), 4119);
        last = filter;
        break;
      }
      case 8: rawCapsGraph(); break;
      case 2: jpegGraph(); break;
      case 3: demuxGraph(9); break;
      default:  // 1, 4 and 7
        switch (S.InputCaps.Kind) {
          case 0: case 1: case 2: {
            void* filter = imageFilter();
            for (void* e : made) C.Add(Pipeline, e);
            made.clear();
            need(C.Link(Source, filter), 4142);
            last = filter;
            break;
          }
          case 3: jpegGraph(); break;
          case 4: h264Graph(); break;
          case 5: case 6: case 7: case 8: demuxGraph(S.InputCaps.Kind); break;
          case 9: demuxGraph(9); break;
          default: rawCapsGraph(); break;
        }
    }

    // Tail: [encoder [muxer]] [scale] sink.
    void* scale = nullptr;
    if (S.UseVideoScale) {
      scale = make("videoscale", "scale");
      C.SetBool(scale, "add-borders", S.AddBorders);
      C.SetBool(scale, "dither", S.Dither);
      C.SetDouble(scale, "envelope", S.Envelope);
      C.SetDouble(scale, "sharpen", S.Sharpen);
      C.SetDouble(scale, "sharpness", S.Sharpness);
      C.SetInt(scale, "method", static_cast<int>(S.Method));
    }
    void* encoder = nullptr;
    void* muxer = nullptr;
    const int quality = S.JpegQuality >= 1 && S.JpegQuality <= 100 ? S.JpegQuality : 85;
    auto networkSink = [&] {
      void* sink = S.UseTcp ? make("tcpserversink", "tcpsink") : make("udpsink", nullptr);
      C.SetString(sink, "host", S.NetworkHost);
      C.SetInt(sink, "port", S.NetworkPort);
      C.SetBool(sink, "sync", false);
      return sink;
    };
    const std::uint8_t outKind = S.OutputCaps.Kind;
    switch (S.OutputMode) {
      case 0:
        Sink = make("autovideosink", "sink");
        if (S.WindowHandle) C.SetWindowHandle(Sink, S.WindowHandle);
        break;
      case 2:
      case 1:
      case 5: {
        if (outKind == 3) {
          encoder = make("jpegenc", nullptr);
          C.SetInt(encoder, "quality", quality);
        } else if (outKind == 4 || outKind == 5 || outKind == 8) {
          encoder = make("x264enc", nullptr);
          C.SetInt(encoder, "bitrate", S.KBitrate);
          C.SetInt(encoder, "threads", S.Threads);
          C.SetBool(encoder, "sliced-threads", S.SlicedThreads);
          // MP4 kinds are written by the MP4 muxer, the others into AVI.
          if (S.OutputMode == 2) muxer = make(outKind == 8 ? "mp4mux" : "avimux", "mux");
        } else if (outKind == 6 || outKind == 7) {
          encoder = make("ffenc_mpeg4", nullptr);
          C.SetInt(encoder, "bitrate", S.KBitrate);
          if (S.OutputMode == 2) muxer = make(outKind == 7 ? "mp4mux" : "avimux", "mux");
        }
        if (S.OutputMode == 2) {
          Sink = make("filesink", nullptr);
          C.SetString(Sink, "location", S.FileName);
        } else {
          Sink = make("appsink", "mysink");
        }
        break;
      }
      case 3:
        encoder = make("x264enc", nullptr);
        muxer = make("rtph264pay", nullptr);
        Sink = networkSink();
        break;
      case 4:
        encoder = make("jpegenc", nullptr);
        C.SetInt(encoder, "quality", quality);
        Sink = networkSink();
        break;
      case 6:
        encoder = make("dmaiaccel", nullptr);
        C.SetBool(encoder, "accelFrameCopy", false);
        Sink = make("TIDmaiVideoSink", nullptr);
        C.SetString(Sink, "videoStd", "D1_PAL");
        C.SetString(Sink, "videoOutput", "composite");
        C.SetBool(Sink, "sync", false);
        break;
      default:
        throw Failure{4103};
    }
    for (void* e : made) C.Add(Pipeline, e);
    made.clear();
    void* from = last;
    if (encoder) {
      need(C.Link(from, encoder), 4097);
      from = encoder;
      if (muxer) {
        need(C.Link(from, muxer), 4098);
        from = muxer;
      }
    }
    const int sinkCode = encoder ? 4099 : 4100;
    if (scale) {
      need(C.Link(from, scale), sinkCode);
      from = scale;
    }
    void* outCaps = MakeCaps(C, S.OutputCaps, scale != nullptr);
    capsMade.push_back(outCaps);
    need(C.LinkFiltered(from, Sink, outCaps), sinkCode);
  } catch (const Failure& f) {
    ErrorCode = f.Code;
  }
  for (void* caps : capsMade)
    if (caps) C.ReleaseCaps(caps);
  if (ErrorCode == 0) return true;
  if (Report) Report(ErrorCode, GstErrorText(ErrorCode));
  return false;
}
