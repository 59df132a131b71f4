/*
 * Finds the FFmpeg shared libraries, binds their functions into one table of pointers and keeps
 * the result in a single process-wide state object. LoadFFmpeg drives the path: probing records a
 * major and file name per library, matching majors are loaded, and ResolveFFmpegEntries fills the
 * table by name. The loaded flag is set only after every required step succeeded, while loadTried
 * also records failures so that FFmpegAvailable does not probe again. Handles from a load that
 * stopped halfway stay in the state until FreeFFmpeg releases them. The state takes no lock of its
 * own.
 */
#include "media/ffmpeg/vs_ffmpeg_binding.h"

#include <array>
#include <cstring>

#include "media/core/vs_runtime.h"
#include "media/core/vs_threads.h"

namespace {

struct TBindingState {
  std::array<TDllHandle, VsFFmpegLibCount> handles{};
  std::array<std::string, VsFFmpegLibCount> names;
  // -1 means not found; 0 would be a valid major, since probing counts down to it.
  std::array<int, VsFFmpegLibCount> majors{-1, -1, -1, -1, -1};
  std::string folder;
  int apiLevel = 0;
  bool loaded = false;
  bool loadTried = false;
  bool initialised = false;
  TFFmpegProcs procs;
};

// Never destroyed: the program-end finalizer below still reads it.
TBindingState& State() {
  static TBindingState* state = new TBindingState;
  return *state;
}

// The libraries in probing order, with the highest major this build knows of each.
struct TLibInfo {
  const char* prefix;
  int maxMajor;
};
// Indexed by TVsFFmpegLib, as are handles, names and majors, so the rows must stay in the order of
// that enum.
constexpr std::array<TLibInfo, VsFFmpegLibCount> Libs{{
    {"libavformat", LIBAVFORMAT_VERSION_MAJOR},
    {"libavcodec", LIBAVCODEC_VERSION_MAJOR},
    {"libavutil", LIBAVUTIL_VERSION_MAJOR},
    {"libswscale", LIBSWSCALE_VERSION_MAJOR},
    {"libswresample", LIBSWRESAMPLE_VERSION_MAJOR},
}};

// One entry of the table: looked up in Lib (under Name), then in Alt (under AltName, or Name).
struct TEntry {
  TVsFFmpegLib lib;
  int alt;  // -1: none
  const char* name;
  const char* altName;
  bool required;
  // Returns the address of the table member to fill, seen as void**, so that one loop can store
  // into members of different function pointer types.
  void** (*slot)(TFFmpegProcs&);
};

// A lambda without captures converts to the plain function pointer that TEntry::slot holds.
#define QV_SLOT(member) [](TFFmpegProcs& p) { return reinterpret_cast<void**>(&p.member); }
// The one name serves as both the exported symbol and the table member, so an entry whose member
// is called differently (frame_allocator, frame_release) has to be written out as a TEntry.
#define QV_E(lib, name, req) TEntry{lib, -1, #name, nullptr, req, QV_SLOT(name)}
#define QV_E2(lib, alt, name, req) TEntry{lib, alt, #name, nullptr, req, QV_SLOT(name)}

constexpr bool R = true, O = false;
constexpr auto C = vsflAvcodec, F = vsflAvformat, U = vsflAvutil, S = vsflSwscale, W = vsflSwresample;

// The entries of the driven generation in resolving order; those the generation dropped are
// optional, the send/receive and parameter entries required.
const TEntry MainEntries[] = {
    QV_E(C, avcodec_register_all, O), QV_E(C, avcodec_find_decoder, R), QV_E(C, avcodec_open, O),
    QV_E(C, avcodec_open2, R), QV_E(C, avcodec_encode_video, O), QV_E(C, avcodec_encode_video2, O),
    TEntry{C, U, "avcodec_alloc_frame", "av_frame_alloc", R, QV_SLOT(frame_allocator)},
    QV_E2(C, U, av_frame_free, R), QV_E2(C, U, av_frame_is_writable, R), QV_E2(C, U, av_frame_make_writable, R),
    QV_E2(C, U, av_frame_get_buffer, R), QV_E2(C, U, av_dict_copy, R), QV_E2(C, U, av_dict_free, R),
    TEntry{C, U, "avcodec_free_frame", "av_frame_free", R, QV_SLOT(frame_release)},
    QV_E(C, avcodec_encode_audio, O), QV_E(C, avcodec_encode_audio2, O), QV_E(C, avcodec_decode_audio3, O),
    QV_E(C, avcodec_decode_audio4, O), QV_E(C, av_free_packet, O), QV_E(C, avcodec_close, R),
    QV_E(C, avcodec_parameters_from_context, R), QV_E(C, avcodec_parameters_to_context, R),
    QV_E(C, av_init_packet, R), QV_E(C, av_packet_unref, R),
    QV_E2(C, U, av_samples_alloc, R), QV_E2(C, U, av_sample_fmt_is_planar, R), QV_E2(C, U, av_get_bytes_per_sample, R),
    QV_E2(C, U, av_get_channel_layout_nb_channels, R), QV_E2(C, U, av_frame_get_channels, O),
    QV_E2(C, U, av_frame_get_sample_rate, O), QV_E2(C, U, av_samples_get_buffer_size, R),
    QV_E(C, avcodec_default_release_buffer, O), QV_E(C, avcodec_default_get_buffer, O),
    QV_E(C, avcodec_find_encoder, R), QV_E(C, check_sample_fmt, O), QV_E(C, avcodec_alloc_context3, R),
    QV_E(C, avcodec_free_context, R), QV_E(C, avcodec_alloc_context, O), QV_E(C, avpicture_fill, O),
    QV_E(C, avcodec_get_type, R), QV_E(C, avcodec_get_name, R), QV_E(C, avcodec_is_open, R),
    QV_E(C, av_codec_is_encoder, R), QV_E(C, av_codec_is_decoder, R),
    QV_E(U, av_image_alloc, O),
    QV_E(C, avpicture_get_size, O), QV_E(C, avcodec_flush_buffers, R), QV_E(C, avcodec_decode_video2, O),
    QV_E(C, avcodec_fill_audio_frame, O), QV_E(C, av_dup_packet, O), QV_E(C, av_packet_rescale_ts, R),
    QV_E(C, av_audio_convert_alloc, O), QV_E(C, av_audio_convert_free, O), QV_E(C, av_audio_convert, O),
    QV_E(C, av_lockmgr_register, O),
    QV_E(C, avcodec_send_packet, R), QV_E(C, avcodec_receive_frame, R), QV_E(C, avcodec_send_frame, R),
    QV_E(C, avcodec_receive_packet, R), QV_E(C, av_packet_alloc, R), QV_E(C, av_packet_free, R),
    QV_E(U, av_image_fill_arrays, R), QV_E(U, av_image_get_buffer_size, R),
    QV_E(F, av_register_all, O), QV_E(F, avformat_network_init, O), QV_E(F, avformat_network_deinit, O),
    QV_E(F, avformat_open_input, R), QV_E(F, av_open_input_file, O), QV_E(F, avformat_find_stream_info, R),
    QV_E(F, av_find_stream_info, O), QV_E(F, avformat_close_input, R), QV_E(F, av_find_best_stream, O),
    QV_E(F, avio_open, R), QV_E(F, avio_open2, O), QV_E(F, av_dump_format, O), QV_E(F, av_guess_format, R),
    QV_E(F, avformat_new_stream, R), QV_E(F, avformat_write_header, R), QV_E(F, av_write_frame, R),
    QV_E(F, av_interleaved_write_frame, R), QV_E(F, av_write_uncoded_frame, R),
    QV_E(F, av_interleaved_write_uncoded_frame, R), QV_E(F, av_write_uncoded_frame_query, R),
    QV_E(F, av_write_trailer, R), QV_E(F, avio_close, R), QV_E(F, avformat_free_context, R),
    QV_E(F, av_guess_codec, R), QV_E(F, av_get_output_timestamp, R), QV_E(F, avformat_alloc_context, R),
    QV_E(F, avformat_alloc_output_context2, R), QV_E(F, av_read_frame, R), QV_E(F, av_seek_frame, R),
    QV_E2(F, U, av_gettime, R),
    QV_E(U, av_log_set_callback, R), QV_E(U, av_strerror, R), QV_E(U, av_dict_set, R), QV_E(U, av_opt_set, R),
    QV_E(U, av_opt_set_int, R), QV_E(U, av_opt_set_sample_fmt, R), QV_E(U, av_opt_set_channel_layout, R),
    QV_E(U, av_opt_set_video_rate, R), QV_E(U, av_opt_get_int, O), QV_E(U, av_frame_alloc, O),
    QV_E(U, av_freep, R), QV_E(U, av_rescale_q, R), QV_E(U, av_rescale_rnd, R), QV_E(U, av_compare_ts, R),
    QV_E(U, av_malloc, R), QV_E(U, av_realloc, R), QV_E(U, av_free, R),
    QV_E(S, sws_getContext, R), QV_E(S, sws_getCachedContext, R), QV_E(S, sws_freeContext, R), QV_E(S, sws_scale, R),
};

// Required here means required once swresample itself was loaded; without that library the list is
// not walked and its members stay null.
const TEntry SwrEntries[] = {
    QV_E(W, swr_alloc, R), QV_E(W, swr_init, R), QV_E(W, swr_is_initialized, R), QV_E(W, swr_alloc_set_opts, R),
    QV_E(W, swr_free, R), QV_E(W, swr_close, R), QV_E(W, swr_convert, R), QV_E(W, swr_get_out_samples, O),
    QV_E(W, swr_inject_silence, R), QV_E(W, swr_drop_output, R), QV_E(W, swr_get_delay, R),
    QV_E(W, swresample_version, R), QV_E(W, swresample_configuration, R), QV_E(W, swresample_license, R),
};

#undef QV_E
#undef QV_E2
#undef QV_SLOT

// Walks the entries in order and stops at the first required one that neither lookup finds.
// Entries after that point are not touched, so a false result leaves the table partly filled.
bool ResolveList(TFFmpegProcs& Procs, const TEntry* Begin, const TEntry* End,
                 const std::function<void*(TVsFFmpegLib, const char*)>& Lookup) {
  for (const TEntry* e = Begin; e != End; ++e) {
    void* address = Lookup(e->lib, e->name);
    // For example, avcodec_alloc_frame is looked up in avcodec first; when it is absent,
    // av_frame_alloc is looked up in avutil and its address lands in the same frame_allocator
    // slot. An entry without altName repeats its own name in the second library.
    if (address == nullptr && e->alt >= 0)
      address = Lookup(static_cast<TVsFFmpegLib>(e->alt), e->altName ? e->altName : e->name);
    *e->slot(Procs) = address;
    // The null has already been stored, so an absent optional entry reads as null and has to be
    // tested before it is called.
    if (address == nullptr && e->required) return false;
  }
  return true;
}

// Each early return leaves loaded false and keeps the handles opened so far; the next LoadFFmpeg
// or DeinitFFmpeg releases them through FreeFFmpeg.
void LoadFFmpegDlls(const std::string& Folder) {
  TBindingState& s = State();
  if (s.loaded) return;
  // No entry of an earlier load stays behind (it may point into a library freed since).
  s.procs = TFFmpegProcs{};
  // All five libraries are probed before any is kept open, so names and majors describe what was
  // found even when the load is then refused.
  for (int i = 0; i < VsFFmpegLibCount; ++i) {
    s.majors[i] = ProbeFFmpegDll(Folder, Libs[i].prefix, Libs[i].maxMajor, s.names[i]);
    // A failed probe does not write the name, so one left from an earlier load has to be cleared
    // here.
    if (s.majors[i] < 0) s.names[i].clear();
  }
  // vsflSwresample is the last enum value, so this bound covers the four mandatory libraries and
  // leaves swresample optional.
  for (int i = 0; i < vsflSwresample; ++i)
    if (s.majors[i] < 0) return;
  // Only the generation of this build's headers is driven: its structure layouts are the only
  // ones known here.
  for (int i = 0; i < vsflSwresample; ++i)
    if (s.majors[i] != Libs[i].maxMajor) return;
  // Probing closed each library again, so it is opened a second time here by the name found, and
  // this time the handle is kept.
  for (int i = 0; i < vsflSwresample; ++i) {
    s.handles[i] = LoadDll(s.names[i]);
    if (s.handles[i] == nullptr) return;
  }
  // A swresample of another major is left unbound, with a null handle, and does not stop the other
  // four from being used.
  if (s.majors[vsflSwresample] == Libs[vsflSwresample].maxMajor)
    s.handles[vsflSwresample] = LoadDll(s.names[vsflSwresample]);
  auto lookup = [&s](TVsFFmpegLib Lib, const char* Name) { return GetDllProc(s.handles[Lib], Name); };
  if (!ResolveFFmpegEntries(s.procs, lookup, s.handles[vsflSwresample] != nullptr)) return;
  s.loaded = true;
}

// Frees the libraries at program end.
struct TFinalizer {
  ~TFinalizer() { DeinitFFmpeg(); }
} finalizer;

}  // namespace

const TFFmpegProcs& FFmpegProcs() { return State().procs; }

// With a Max of 57 it tries ".so.57", ".so.56" and so on down to ".so.0"; a higher major that is
// installed is not looked for. FoundName is written only on success.
int ProbeDllVersion(const std::string& Base, int Max, std::string& FoundName) {
  for (int n = Max; n >= 0; --n) {
    const std::string name = Base + ".so." + std::to_string(n);
    if (TDllHandle h = LoadDll(name)) {
      FreeDll(h);
      FoundName = name;
      return n;
    }
  }
  return -1;
}

int ProbeFFmpegDll(const std::string& Folder, const std::string& Prefix, int Max, std::string& FoundName) {
  // A slash is added only when Folder lacks one, so "libs" and "libs/" both give "libs/libavutil".
  // An empty Folder leaves the bare name.
  std::string base = Folder.empty() ? Prefix : Folder + (Folder.back() == '/' ? "" : "/") + Prefix;
  // Any plain name that loads wins, even if a "-ffmpeg" variant with a higher major exists.
  const int n = ProbeDllVersion(base, Max, FoundName);
  if (n >= 0) return n;
  return ProbeDllVersion(base + "-ffmpeg", Max, FoundName);
}

// Does not clear Procs first; LoadFFmpegDlls passes a fresh table so that skipped members are
// null.
bool ResolveFFmpegEntries(TFFmpegProcs& Procs, const std::function<void*(TVsFFmpegLib, const char*)>& Lookup,
                          bool WithSwresample) {
  if (!ResolveList(Procs, std::begin(MainEntries), std::end(MainEntries), Lookup)) return false;
  if (WithSwresample && !ResolveList(Procs, std::begin(SwrEntries), std::end(SwrEntries), Lookup)) return false;
  return true;
}

// When avcodec_alloc_frame is absent only the avformat major counts: 58 gives 3 and 57 gives 2,
// whatever HasFindStreamInfo says.
int FFmpegApiLevelOf(bool HasAvcodecAllocFrame, bool HasFindStreamInfo, int AvformatMajor) {
  if (!HasAvcodecAllocFrame) return AvformatMajor >= 58 ? 3 : 2;
  return HasFindStreamInfo ? 1 : 0;
}

void LoadFFmpeg(const std::string& Folder) {
  TBindingState& s = State();
  // LoadFFmpegDlls returns at once while loaded is set, so a reload needs the old libraries freed
  // first. This also drops handles of an attempt that failed halfway.
  if (s.loadTried) FreeFFmpeg();
  LoadFFmpegDlls(Folder);
  if (s.loaded) {
    // Set only on success, so a failed attempt keeps the earlier folder. FFmpegAvailable passes
    // this very string, which makes the assignment a harmless self-assignment.
    s.folder = Folder;
    s.apiLevel = FFmpegHeaderApiLevel;
  }
  s.loadTried = true;
}

// Pointers in procs are not cleared and dangle from here until the next load resets them.
// loadTried stays set, so FFmpegAvailable answers false until LoadFFmpeg is called.
void FreeFFmpeg() {
  TBindingState& s = State();
  for (TVsFFmpegLib lib : {vsflAvcodec, vsflAvformat, vsflAvutil, vsflSwscale, vsflSwresample}) {
    FreeDll(s.handles[lib]);
    s.handles[lib] = nullptr;
  }
  s.loaded = false;
}

void InitFFmpeg() {
  TBindingState& s = State();
  // FFmpegAvailable calls this each time it finds the libraries loaded; the flag limits the
  // network setup to one call until DeinitFFmpeg resets it.
  if (s.initialised) return;
  // The driven generation needs neither registration nor a lock manager.
  if (s.procs.avformat_network_init) s.procs.avformat_network_init();
  s.initialised = true;
}

void DeinitFFmpeg() {
  TBindingState& s = State();
  if (s.initialised) {
    // Has to run before FreeFFmpeg, as the function lives in the library being freed. The loaded
    // test is needed as well as the pointer test, because the pointer survives an earlier
    // FreeFFmpeg.
    if (s.loaded && s.procs.avformat_network_deinit) s.procs.avformat_network_deinit();
    s.initialised = false;
  }
  if (s.loadTried) FreeFFmpeg();
  s.folder.clear();
  for (std::string& n : s.names) n.clear();
}

bool FFmpegAvailable() {
  TBindingState& s = State();
  // The folder is empty until a load has succeeded, so a first call here uses the loader's normal
  // search.
  if (!s.loadTried) LoadFFmpeg(s.folder);
  if (s.loaded) InitFFmpeg();
  return s.loaded;
}

bool FFmpegLoaded() { return State().loaded; }
bool FFmpegLoadTried() { return State().loadTried; }
int FFmpegApiLevel() { return State().apiLevel; }
const std::string& FFmpegFolder() { return State().folder; }
const std::string& FFmpegLibName(TVsFFmpegLib Lib) { return State().names[Lib]; }
// This is the probed major, so it can name a library that was found but refused for its
// generation; it is -1 before any probe or when none was found.
int FFmpegAvformatMajor() { return State().majors[vsflAvformat]; }

// The lock is kept in the caller's slot: op 0 stores a new one there, which the caller owns until
// op 3 deletes it.
int FFmpegLockManager(void** Mutex, int Op) {
  if (Mutex == nullptr) return -1;
  switch (Op) {
    case 0:
      *Mutex = new TVsCriticalSection();
      return 0;
    case 1:
      if (*Mutex == nullptr) return 1;
      static_cast<TVsCriticalSection*>(*Mutex)->Lock();
      return 0;
    case 2:
      if (*Mutex == nullptr) return 1;
      static_cast<TVsCriticalSection*>(*Mutex)->Release();
      return 0;
    case 3:
      // Deleting an empty slot does nothing, and the null stored afterwards makes a later obtain
      // or release return 1 instead of using a deleted lock.
      delete static_cast<TVsCriticalSection*>(*Mutex);
      *Mutex = nullptr;
      return 0;
    default:
      return 0;
  }
}

std::string FFmpegErrorText(int Code) {
  char buffer[64] = {};
  // Without the entry the buffer stays all zero and the result is an empty string.
  if (State().procs.av_strerror) State().procs.av_strerror(Code, buffer, sizeof buffer);
  // Guarantees an end for the conversion to std::string, leaving at most 63 characters of text.
  buffer[sizeof buffer - 1] = '\0';
  return buffer;
}
