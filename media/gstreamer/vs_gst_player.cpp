/*
 * Plays one camera through a framework pipeline, whose life runs on the player's own thread: Run
 * waits for the wake event, BuildAndPlay builds and then stays in its bus loop while the pipeline
 * plays, and Teardown releases it. Other threads set atomic request flags and signal the event.
 * Pictures come in on a streaming thread through OnNewBuffer and leave through DeliverBits, either
 * directly or by way of the hand-over. Errors and the end of the stream come back as bus messages,
 * which set the status and ask for a stop. A refused login makes Run go round again and rebuild.
 */
#include "media/gstreamer/vs_gst_player.h"

#include <algorithm>

#include "media/camera/vs_grab_http.h"
#include "media/core/vs_runtime.h"
#include "media/gstreamer/vs_gst_graph.h"

namespace {

constexpr int kMessageEos = 1;
constexpr int kMessageError = 2;
constexpr int kMessageStateChanged = 64;
// The framework's state numbers. pipelineState_ uses the same scale, written as plain 1 and 4.
constexpr int kStateNull = 1;
constexpr int kStatePaused = 3;
constexpr int kStatePlaying = 4;
// This code has its meaning in the resource error domain alone, so HandleBusMessage compares the
// domain as well.
constexpr int kNotAuthorized = 15;

// The 0.10 buffer's head (data and size follow the mini object).
struct Gst010Buffer {
  // The framework's buffer pointer is cast to this record and read in place, so the order and
  // sizes of the fields matter; the player never creates one itself.
  void* TypeInstance;
  int RefCount;
  unsigned Flags;
  std::uint8_t* Data;
  unsigned Size;
  std::uint64_t Timestamp;
  std::uint64_t Duration;
};

// The plain functions the framework can call. Player is the pointer given when the callbacks were
// set, so the player must outlive them; Teardown replaces the sink's callbacks with empty ones
// first.
int NewSampleThunk(void*, void* Player) { return static_cast<TVsMGstreamer*>(Player)->OnNewBuffer(); }
int PrerollThunk(void*, void* Player) { return static_cast<TVsMGstreamer*>(Player)->OnPreroll(); }
void NeedDataThunk(void* Source, unsigned, void* Player) { static_cast<TVsMGstreamer*>(Player)->OnNeedDataSignal(Source); }

// A missing field reads as 0, which PictureBpp takes as "not given".
int FieldInt(TVsGstApi& A, void* Structure, const char* Name) {
  int value = 0;
  if (!A.gst_structure_get_int(Structure, Name, &value)) return 0;
  return value;
}

}  // namespace

TVsMGstreamer::TVsMGstreamer(bool CreateSuspended, TObject* Camera, TVsGstBinding* Binding)
    : TVsBaseThread(CreateSuspended), camera_(Camera), binding_(Binding ? Binding : &GStreamerBinding()) {
  CreateWakeEvent();
}

TVsMGstreamer::~TVsMGstreamer() {
  // The thread leaves its bus loop and tears the pipeline down itself; it must end while this
  // object's members still live.
  stopRequested_ = true;
  Terminate();
  WakeEvent()->SetEvent();
  // A thread that is still suspended cannot end, and WaitFor would then never return.
  ResumeIfSuspended(this);
  WaitFor();
  if (IsActive()) Teardown();
}

void TVsMGstreamer::RequestStart() {
  startRequested_ = true;
  WakeEvent()->SetEvent();
}

// The flag ends the bus loop and Run then calls Teardown, which makes IsActive false. Never wait
// on the player's own thread or in a streaming callback: the first would wait for itself, the
// second would hold up the teardown it waits for. Those callers pass false.
bool TVsMGstreamer::RequestStop(bool Wait) {
  const bool was = IsActive();
  stopRequested_ = true;
  WakeEvent()->SetEvent();
  if (Wait)
    while (IsActive()) SleepWithSync(50);
  return was;
}

// Applies a change while no pipeline is using the settings. An idle player takes the change and
// stays idle; a running one is stopped, changed and asked to start again.
void TVsMGstreamer::Restart(const std::function<void()>& Change) {
  // The pipeline is rebuilt on the player's thread: the bus loop must not run on the caller's.
  const bool was = IsActive() && RequestStop(true);
  Change();
  if (was) RequestStart();
}

void TVsMGstreamer::SetSourceType(std::uint8_t Kind) {
  if (Kind == settings_.SourceKind) return;
  Restart([&] { settings_.SourceKind = Kind; });
}

void TVsMGstreamer::SetPort(std::uint16_t Port) {
  Restart([&] { settings_.Port = Port; });
}

void TVsMGstreamer::SetLocation(const std::string& Location) {
  // Kinds 1 to 4 restart a running pipeline at the new address. For other kinds the address is
  // just stored and the pipeline goes on.
  if (settings_.SourceKind >= 1 && settings_.SourceKind <= 4)
    Restart([&] { settings_.Location = Location; });
  else
    settings_.Location = Location;
}

// Sets the output size without a restart, so a running pipeline is not rebuilt. A value without a
// case is remembered, but the width and height stay as they were.
void TVsMGstreamer::SetVideoResolution(TVsVideoResolution Value) {
  videoResolution_ = Value;
  int w = 0, h = 0;
  switch (Value) {
    case vs160_120: w = 160, h = 120; break;
    case vs320_240: w = 320, h = 240; break;
    case vs640_480: w = 640, h = 480; break;
    case vs1024_768: w = 1024, h = 768; break;
    case vs1280_720: w = 1280, h = 720; break;
    case vs1900_1280: w = 1900, h = 1280; break;
    default: return;
  }
  settings_.OutputCaps.Width = w;
  settings_.OutputCaps.Height = h;
}

// True means deliver. A threshold of 100 or less, or an unknown last duration, switches dropping
// off. With a duration of 40000000 ns and a threshold of 150 the limit is 60000000: a gap of
// 40000000 is delivered, one of 80000000 is dropped. The subtraction is unsigned, so a time stamp
// before the last one wraps to a huge gap.
bool TVsMGstreamer::ShouldDeliver(std::uint64_t LastPts, std::uint64_t LastDuration, int ThresholdPercent,
                                  std::uint64_t Pts) {
  if (LastDuration == 0 || ThresholdPercent <= 100) return true;
  const std::uint64_t limit = static_cast<std::uint64_t>(static_cast<std::uint32_t>(LastDuration)) *
                              static_cast<std::uint64_t>(ThresholdPercent) / 100;
  return Pts - LastPts < limit;
}

int TVsMGstreamer::PictureBpp(int Width, int Height, int Depth, int Bpp, int RedMask, int GreenMask, int BlueMask,
                              const std::string& Format) {
  if (Width <= 0 || Height <= 0) return 0;
  // One zero among these five sends the decision to the format name. Caps holding just a size and
  // "BGR" give 24, while "I420" gives 0 and the picture is not delivered.
  if (Depth && Bpp && RedMask && GreenMask && BlueMask) return Bpp;
  if (Format == "BGR") return 24;
  if (Format == "BGRx" || Format == "BGRA") return 32;
  return 0;
}

// Runs the handler on the calling thread, which is the player's for bus messages and a streaming
// thread for the preroll lines.
void TVsMGstreamer::Log(const std::string& Text) {
  if (OnLog) OnLog(this, Text);
}

void TVsMGstreamer::Error(int Code, const std::string& Text) {
  if (OnError) OnError(this, Code, Text);
}

void TVsMGstreamer::Run() {
  NameThreadForDebugging();
  for (;;) {
    if (WakeEvent()->WaitFor(INFINITE) != TWaitResult::wrSignaled || Terminated()) break;
    do {
      // Reset before the flags are read: a request made after this signals the event again and is
      // not missed.
      WakeEvent()->ResetEvent();
      if (authError_) startRequested_ = true;
      if (startRequested_ && !Terminated()) BuildAndPlay();
      // Reached once BuildAndPlay has left its bus loop. After a refused login the old pipeline
      // must be gone before the next round builds another.
      if (stopRequested_) Teardown();
    } while (authError_ && !Terminated());
  }
  if (IsActive()) Teardown();
}

// Builds and plays, and returns only when the pipeline is to stop; releasing a pipeline that
// played is left to Run. Clearing status_ lets the new run report states that the last one already
// reported.
bool TVsMGstreamer::BuildAndPlay() {
  startRequested_ = false;
  stopRequested_ = false;
  pipelineState_ = 1;
  status_ = 0;
  if (IsActive()) return false;
  if (!authError_) {
    loginAttempts_ = 0;
  } else {
    authError_ = false;
    ++loginAttempts_;
    const int limit = std::max(LoginAttemptCount.load(), 1);
    // With a limit of 3 the first and second refusals ask OnLogin and the third calls
    // OnLoginFailed. With a limit of 1, or without an OnLogin handler, the first refusal already
    // fails. authError_ is cleared by now, so Run does not try again.
    if (loginAttempts_ >= limit || !OnLogin) {
      if (OnLoginFailed) {
        const std::string url = settings_.Location;
        Synchronize([&] { OnLoginFailed(camera_, url); });
      }
      return false;
    }
    bool proceed = false;
    // The handler edits copies, so a declined question leaves the stored credentials as they were.
    std::string user = settings_.UserName, password = settings_.Password;
    Synchronize([&] {
      if (OnLogin) OnLogin(camera_, settings_.Location, user, password, proceed);
    });
    if (!proceed) return false;
    settings_.UserName = user;
    settings_.Password = password;
  }
  pipeline_ = sink_ = source_ = bus_ = nullptr;
  lastPts_ = lastDuration_ = sourceTime_ = 0;
  const bool built = binding_->Is010() ? Build010() : Build10();
  if (!built) {
    // A failed build leaves nothing pending: the next start tries again.
    Teardown();
    return false;
  }
  TVsGstApi& a = Api();
  // Only the 0.10 build sets source_, so this is skipped at 1.0. A connect result of 0 means
  // failure and is tried again every 300 ms until it works or a stop is asked for.
  if (source_ && settings_.SourceKind == 7) {
    a.g_object_set(source_, "stream-type", 0, static_cast<void*>(nullptr));
    a.g_object_set(source_, "format", 3, static_cast<void*>(nullptr));
    while (a.g_signal_connect_data(source_, "need-data", reinterpret_cast<void (*)()>(&NeedDataThunk), this,
                                   nullptr, 0) == 0 &&
           !stopRequested_)
      SleepWithSync(300);
  }
  bus_ = a.gst_pipeline_get_bus(pipeline_);
  a.gst_element_set_state(pipeline_, kStatePlaying);
  pipelineState_ = 4;
  const bool result = IsActive();
  // The bus is read here alone: a watch would hand its messages to whichever GLib loop runs.
  while (!stopRequested_ && pipelineState_ != 1) {
    while (void* message = bus_ ? a.gst_bus_pop(bus_) : nullptr) {
      HandleBusMessage(message);
      // Released before the stop check, so the message that caused the stop is freed too.
      a.gst_mini_object_unref(message);
      if (stopRequested_) break;
    }
    if (stopRequested_) break;
    SleepWithSync(100);
  }
  return result;
}

bool TVsMGstreamer::Build10() {
  TVsGstApi& a = Api();
  TVsGstDeferred deferred;
  const std::string text = ToUtf8(GstLaunchText(settings_, &deferred));
  Log(text);
  TVsGError* error = nullptr;
  // Kept in the member even when parsing reports an error, so that Teardown can release a partial
  // pipeline.
  pipeline_ = a.gst_parse_launch(text.c_str(), &error);
  if (error) {
    // A text with an unknown element or property gives only part of the pipeline: not played.
    if (error->Message) Log(std::string("Error: ") + error->Message);
    a.g_error_free(error);
    return false;
  }
  if (!pipeline_) return false;
  // Done before the pipeline is set playing, so the source has its credentials when it connects.
  // The lookup by name gives a reference of its own, released below.
  if (!deferred.empty()) {
    void* source = a.gst_bin_get_by_name(pipeline_, kGstSourceName);
    if (!source) return false;
    for (const auto& [property, value] : deferred)
      a.g_object_set(source, property.c_str(), ToUtf8(value).c_str(), static_cast<void*>(nullptr));
    a.gst_object_unref(source);
  }
  sink_ = a.gst_bin_get_by_name(pipeline_, "mysink");
  if (!sink_) return false;
  sinkCallbacks_ = TVsGstAppSinkCallbacks{};
  sinkCallbacks_.NewPreroll = &PrerollThunk;
  sinkCallbacks_.NewSample = &NewSampleThunk;
  a.gst_app_sink_set_callbacks(sink_, &sinkCallbacks_, this, nullptr);
  a.g_object_set(sink_, "drop", 0, static_cast<void*>(nullptr));
  // A live camera is shown as its pictures arrive, not held back to their time stamps.
  a.g_object_set(sink_, "sync", 0, static_cast<void*>(nullptr));
  if (!handover_)
    handover_ = std::make_unique<TVsGstHandover>(
        [this](const TVsGstPicture& P) {
          TVsGstApi& api = Api();
          void* buffer = api.gst_sample_get_buffer(P.Sample);
          TVsGstMapInfo map{};
          if (buffer && api.gst_buffer_map(buffer, &map, 1)) {
            DeliverBits(map.Data, map.Size, P.Bpp, P.Width, P.Height);
            api.gst_buffer_unmap(buffer, &map);
          }
        },
        [this](const TVsGstPicture& P) { Api().gst_mini_object_unref(P.Sample); });
  return true;
}

bool TVsMGstreamer::Build010() {
  // Keeps IsActive true from the start of the build until Teardown, so a waiting RequestStop also
  // covers a build in progress.
  startPending_ = true;
  graph_ = std::make_unique<TVsGstGraph>();
  auto calls = MakeBindingCalls(*binding_);
  const bool ok = graph_->Build(*calls, settings_, binding_->GStreamerInitialised, [this](int Code, const std::string& Text) {
    Error(Code, Text);
    Log(Text);
  });
  // Copied before the result is checked: after a failed build Teardown still needs these pointers.
  pipeline_ = graph_->Pipeline;
  source_ = graph_->Source;
  sink_ = graph_->Sink;
  if (!ok) return false;
  if (settings_.OutputMode == 1 || settings_.OutputMode == 5) {
    sinkCallbacks_ = TVsGstAppSinkCallbacks{};
    sinkCallbacks_.NewPreroll = &PrerollThunk;
    sinkCallbacks_.NewSample = &NewSampleThunk;
    Api().gst_app_sink_set_callbacks(sink_, &sinkCallbacks_, this, nullptr);
  }
  return true;
}

// Also works on a partly built or idle player, since each pointer is checked first. Answers
// whether the player was active.
bool TVsMGstreamer::Teardown() {
  const bool was = IsActive();
  TVsGstApi& a = Api();
  if ((settings_.OutputMode == 1 || settings_.OutputMode == 5) && sink_ && a.gst_app_sink_set_callbacks) {
    TVsGstAppSinkCallbacks none{};
    a.gst_app_sink_set_callbacks(sink_, &none, nullptr, nullptr);
  }
  if (settings_.SourceKind == 7 && source_ && a.gst_app_src_set_callbacks) {
    TVsGstAppSrcCallbacks none{};
    a.gst_app_src_set_callbacks(source_, &none, nullptr, nullptr);
  }
  // Going to the null state waits for the streaming threads, so the hand-over is told to stop
  // before it and drained after it.
  if (handover_) handover_->BeginStop();
  if (pipeline_) a.gst_element_set_state(pipeline_, kStateNull);
  // No picture of this pipeline is delivered after it stopped.
  if (handover_) handover_->Drain();
  if (bus_) a.gst_object_unref(bus_);
  // At 1.0 the sink came with a reference of its own (by name).
  if (sink_ && !binding_->Is010()) a.gst_object_unref(sink_);
  if (pipeline_) a.gst_object_unref(pipeline_);
  // With this and startPending_ cleared, a waiting RequestStop returns. A start requested right
  // then is kept, because startRequested_ is not touched here.
  pipelineState_ = 1;
  startPending_ = false;
  pipeline_ = sink_ = source_ = bus_ = nullptr;
  graph_.reset();
  stopRequested_ = false;
  return was;
}

// Lists field names with their types, not their values, as in "video/x-raw width gint, height
// gint".
std::string TVsMGstreamer::StructureText(void* Structure) {
  TVsGstApi& a = Api();
  std::string text = a.gst_structure_get_name(Structure);
  const int n = a.gst_structure_n_fields(Structure);
  for (int i = 0; i < n; ++i) {
    const char* name = a.gst_structure_nth_field_name(Structure, static_cast<unsigned>(i));
    if (i > 0) text += ",";
    text += std::string(" ") + (name ? name : "") + " " +
            (name ? a.g_type_name(a.gst_structure_get_field_type(Structure, name)) : "");
  }
  return text;
}

void TVsMGstreamer::HandleBusMessage(void* Message) {
  TVsGstApi& a = Api();
  const int type = static_cast<TVsGstMessageHead*>(Message)->Type;
  switch (type) {
    case kMessageEos:
      // Every picture before the end is out before the end is reported.
      if (handover_) handover_->Flush();
      Log("loop quit");
      SetStatus(2);
      RequestStop(false);
      break;
    case kMessageError: {
      TVsGError* error = nullptr;
      char* debug = nullptr;
      a.gst_message_parse_error(Message, &error, &debug);
      int code = -1;
      if (error) {
        const std::string text = std::string("Error: ") + (error->Message ? error->Message : "");
        // Makes Run build again after the teardown, this time by way of the login question.
        authError_ = error->Domain == a.gst_resource_error_quark() && error->Code == kNotAuthorized;
        Log(text);
        Error(error->Code, text);
        code = error->Code;
        a.g_error_free(error);
      }
      SetStatus(4, code);
      if (debug) a.g_free(debug);
      RequestStop(false);
      break;
    }
    case kMessageStateChanged: {
      int oldState = 0, newState = 0, pending = 0;
      a.gst_message_parse_state_changed(Message, &oldState, &newState, &pending);
      Log(std::string("State: ") + a.gst_element_state_get_name(oldState) + " - " +
          a.gst_element_state_get_name(newState));
      if (newState == kStatePaused) SetStatus(3);
      if (newState == kStatePlaying) SetStatus(1);
      break;
    }
    default: {
      const std::string name = a.gst_message_type_get_name(type);
      void* structure = a.gst_message_get_structure(Message);
      Log(structure ? name + " - " + StructureText(structure) : name);
      break;
    }
  }
}

// A repeated status is ignored, so several elements reporting the same state raise one event.
// OnStatus runs on the calling thread, the stream events through Synchronize.
void TVsMGstreamer::SetStatus(std::uint8_t Status, int Code) {
  if (Status == status_) return;
  status_ = Status;
  if (OnStatus) OnStatus(this, Status);
  if (Status == 1 && OnStartVideoStream) Synchronize([&] { OnStartVideoStream(camera_); });
  if (Status == 2 && OnEndVideoStream) Synchronize([&] { OnEndVideoStream(camera_, 0); });
  if (Status == 4 && OnEndVideoStream) Synchronize([&] { OnEndVideoStream(camera_, Code); });
}

void TVsMGstreamer::DeliverBits(const void* Bits, std::size_t Length, int Bpp, int Width, int Height) {
  if (settings_.UseVsCameraBuffer) {
    if (OnRawFrame) OnRawFrame(this, Bits, Length, Bpp, Width, Height);
    return;
  }
  if (!OnFrame) return;
  // bitmap_ is reused for each picture and the lock is held through OnFrame, so a handler that
  // needs the picture later must copy it.
  std::lock_guard<std::mutex> lock(frameLock_);
  if (!bitmap_.LoadFromBits(Bpp, Width, Height, Bits, Length, false, false)) return;
  if (SyncFrames)
    Synchronize([&] { OnFrame(this, bitmap_); });
  else
    OnFrame(this, bitmap_);
}

int TVsMGstreamer::OnNewBuffer() {
  TVsGstApi& a = Api();
  VsSwallow("TVsMGstreamer.OnNewBuffer", [&] {
    if (binding_->Is010()) {
      void* buffer = a.gst_app_sink_pull_buffer(sink_);
      if (!buffer) return;
      auto* b = static_cast<Gst010Buffer*>(buffer);
      if (void* caps = a.gst_buffer_get_caps(buffer)) {
        void* s = a.gst_caps_get_structure(caps, 0);
        const int w = FieldInt(a, s, "width"), h = FieldInt(a, s, "height");
        const int bpp = PictureBpp(w, h, FieldInt(a, s, "depth"), FieldInt(a, s, "bpp"), FieldInt(a, s, "red_mask"),
                                   FieldInt(a, s, "green_mask"), FieldInt(a, s, "blue_mask"), std::string());
        a.gst_caps_release(caps);
        // Raised even when the pixel format cannot be read; in output mode 5 it is the only way
        // the data goes out.
        if (OnBufferInfo) OnBufferInfo(this, b->Data, b->Size, w, h);
        if (settings_.OutputMode != 5 && bpp) DeliverBits(b->Data, b->Size, bpp, w, h);
      }
      a.gst_mini_object_unref(buffer);
      return;
    }
    void* sample = a.gst_app_sink_pull_sample(sink_);
    if (!sample) return;
    void* buffer = a.gst_sample_get_buffer(sample);
    if (buffer) {
      const auto* head = static_cast<const TVsGstBufferHead*>(buffer);
      const bool deliver = ShouldDeliver(lastPts_, lastDuration_, settings_.DropFrameDelayThreshold, head->Pts);
      // Updated for dropped pictures too, so the next gap is measured from the picture just before
      // it.
      lastPts_ = head->Pts;
      lastDuration_ = head->Duration;
      void* caps = deliver ? a.gst_sample_get_caps(sample) : nullptr;
      void* s = caps ? a.gst_caps_get_structure(caps, 0) : nullptr;
      if (s) {
        const int w = FieldInt(a, s, "width"), h = FieldInt(a, s, "height");
        const int depth = FieldInt(a, s, "depth"), bits = FieldInt(a, s, "bpp");
        int red = 0, green = 0, blue = 0;
        // With 8 bits the masks stay 0, so PictureBpp can judge the picture by its format name
        // alone.
        if (bits != 8) {
          red = FieldInt(a, s, "red_mask");
          green = FieldInt(a, s, "green_mask");
          blue = FieldInt(a, s, "blue_mask");
        }
        const char* format = a.gst_structure_get_string(s, "format");
        const int bpp = PictureBpp(w, h, depth, bits, red, green, blue, format ? format : "");
        if (bpp && handover_ && !settings_.UseVsCameraBuffer && !SyncFrames && OnFrame) {
          // Converted and delivered on the hand-over thread, which releases the sample.
          handover_->Offer({sample, bpp, w, h});
          // The hand-over owns the sample now; null keeps the release below from freeing it a
          // second time.
          sample = nullptr;
        } else if (bpp && (settings_.UseVsCameraBuffer ? bool(OnRawFrame) : bool(OnFrame))) {
          TVsGstMapInfo map{};
          if (a.gst_buffer_map(buffer, &map, 1)) {
            DeliverBits(map.Data, map.Size, bpp, w, h);
            a.gst_buffer_unmap(buffer, &map);
          }
        }
      }
    }
    if (sample) a.gst_mini_object_unref(sample);
  });
  return 0;
}

// The preroll picture is pulled and released without being delivered; at 0.10 its caps are logged.
int TVsMGstreamer::OnPreroll() {
  TVsGstApi& a = Api();
  void* preroll = a.gst_app_sink_pull_preroll(sink_);
  if (!preroll) return 0;
  if (binding_->Is010()) {
    if (void* caps = a.gst_buffer_get_caps(preroll)) {
      const unsigned n = a.gst_caps_get_size(caps);
      for (unsigned i = 0; i < n; ++i) Log("preroll: " + StructureText(a.gst_caps_get_structure(caps, i)));
      a.gst_caps_release(caps);
    }
  }
  a.gst_mini_object_unref(preroll);
  return 0;
}

void TVsMGstreamer::OnNeedDataSignal(void* Source) {
  if (!OnNeedData || !binding_->Is010()) return;
  TVsGstApi& a = Api();
  // The handler is called twice: with null to learn the size, then with the buffer to fill. A size
  // of 0 pushes nothing and lets the pipeline go on, while a fill result of 0 stops it.
  const std::uint32_t size = OnNeedData(this, nullptr);
  if (size == 0) return;
  void* buffer = a.gst_buffer_new_and_alloc(size);
  if (!buffer) return;
  auto* b = static_cast<Gst010Buffer*>(buffer);
  const std::uint32_t filled = OnNeedData(this, b->Data);
  int result = 0;
  if (filled) {
    const TVsGstCapsRecord& in = settings_.InputCaps;
    if (in.RateNum > 0 && in.RateDen > 0) {
      b->Timestamp = sourceTime_;
      // One frame's length in nanoseconds: 25/1 gives 40000000, so the time stamps run 0,
      // 40000000, 80000000. Without a valid rate no times are written.
      b->Duration = a.gst_util_uint64_scale_int(static_cast<std::uint64_t>(in.RateDen), 1000000000, in.RateNum);
      sourceTime_ += b->Duration;
    }
    a.g_signal_emit_by_name(Source, "push-buffer", buffer, &result);
  }
  // The "push-buffer" signal does not take over the caller's reference, so it is released here
  // whether or not the buffer was pushed.
  a.gst_mini_object_unref(buffer);
  if (!filled || result != 0) RequestStop(false);
}
