// The FFmpeg libraries, found and bound at run time. The camera library does not link them: the
// first FFmpegAvailable probes their sonames (highest known major first, then the
// "<name>-ffmpeg" variants), loads them, resolves a fixed table of entry points and decides which
// generation of the interface it talks to (FFmpegApiLevel). Everything else that uses FFmpeg calls
// it through FFmpegProcs() only, after FFmpegAvailable said yes. A missing library or required
// entry is not reported: FFmpegAvailable answers false and the callers take their other road.
//
// Levels 0-3 are the interface generations up to avformat 58; their value tables live in
// vs_ffmpeg_access.h. This build drives level 4, the generation of the headers it is compiled
// against (avformat 59 / avcodec 59 / avutil 57 / swscale 6); libraries of other majors are
// not driven.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libavutil/samplefmt.h>
#include <libavutil/time.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

enum TVsFFmpegLib { vsflAvformat, vsflAvcodec, vsflAvutil, vsflSwscale, vsflSwresample };
constexpr int VsFFmpegLibCount = 5;

// The interface generation this build is compiled for.
constexpr int FFmpegHeaderApiLevel = 4;

// The entry points. Entries this build never calls, or that the driven generation no longer has,
// are kept as untyped addresses.
// Some entries are marked deprecated by the headers; the table still names them.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
struct TFFmpegProcs {
#define QV_FFPROC(name) decltype(&::name) name = nullptr;
  // avcodec: registration and decoder
  void* avcodec_register_all = nullptr;
  QV_FFPROC(avcodec_find_decoder)
  void* avcodec_open = nullptr;
  QV_FFPROC(avcodec_open2)
  void* avcodec_encode_video = nullptr;
  void* avcodec_encode_video2 = nullptr;
  // frame allocation
  void* frame_allocator = nullptr;  // avcodec_alloc_frame, or av_frame_alloc
  QV_FFPROC(av_frame_free)
  QV_FFPROC(av_frame_is_writable)
  QV_FFPROC(av_frame_make_writable)
  QV_FFPROC(av_frame_get_buffer)
  QV_FFPROC(av_dict_copy)
  QV_FFPROC(av_dict_free)
  void* frame_release = nullptr;  // avcodec_free_frame, or av_frame_free
  // avcodec: audio and packets
  void* avcodec_encode_audio = nullptr;
  void* avcodec_encode_audio2 = nullptr;
  void* avcodec_decode_audio3 = nullptr;
  void* avcodec_decode_audio4 = nullptr;
  void* av_free_packet = nullptr;
  QV_FFPROC(avcodec_close)
  QV_FFPROC(avcodec_parameters_from_context)
  QV_FFPROC(avcodec_parameters_to_context)
  QV_FFPROC(av_init_packet)
  QV_FFPROC(av_packet_unref)
  // samples
  QV_FFPROC(av_samples_alloc)
  QV_FFPROC(av_sample_fmt_is_planar)
  QV_FFPROC(av_get_bytes_per_sample)
  QV_FFPROC(av_get_channel_layout_nb_channels)
  void* av_frame_get_channels = nullptr;
  void* av_frame_get_sample_rate = nullptr;
  QV_FFPROC(av_samples_get_buffer_size)
  // avcodec: encoder side
  void* avcodec_default_release_buffer = nullptr;
  void* avcodec_default_get_buffer = nullptr;
  QV_FFPROC(avcodec_find_encoder)
  void* check_sample_fmt = nullptr;
  QV_FFPROC(avcodec_alloc_context3)
  QV_FFPROC(avcodec_free_context)
  void* avcodec_alloc_context = nullptr;
  void* avpicture_fill = nullptr;
  QV_FFPROC(avcodec_get_type)
  QV_FFPROC(avcodec_get_name)
  QV_FFPROC(avcodec_is_open)
  QV_FFPROC(av_codec_is_encoder)
  QV_FFPROC(av_codec_is_decoder)
  QV_FFPROC(av_image_alloc)
  // avcodec: decoding
  void* avpicture_get_size = nullptr;
  QV_FFPROC(avcodec_flush_buffers)
  void* avcodec_decode_video2 = nullptr;
  QV_FFPROC(avcodec_fill_audio_frame)
  void* av_dup_packet = nullptr;
  QV_FFPROC(av_packet_rescale_ts)
  void* av_audio_convert_alloc = nullptr;
  void* av_audio_convert_free = nullptr;
  void* av_audio_convert = nullptr;
  void* av_lockmgr_register = nullptr;
  // the send/receive generation
  QV_FFPROC(avcodec_send_packet)
  QV_FFPROC(avcodec_receive_frame)
  QV_FFPROC(avcodec_send_frame)
  QV_FFPROC(avcodec_receive_packet)
  QV_FFPROC(av_packet_alloc)
  QV_FFPROC(av_packet_free)
  QV_FFPROC(av_image_fill_arrays)
  QV_FFPROC(av_image_get_buffer_size)
  // avformat
  void* av_register_all = nullptr;
  QV_FFPROC(avformat_network_init)
  QV_FFPROC(avformat_network_deinit)
  QV_FFPROC(avformat_open_input)
  void* av_open_input_file = nullptr;
  QV_FFPROC(avformat_find_stream_info)
  void* av_find_stream_info = nullptr;
  QV_FFPROC(avformat_close_input)
  QV_FFPROC(av_find_best_stream)
  QV_FFPROC(avio_open)
  QV_FFPROC(avio_open2)
  QV_FFPROC(av_dump_format)
  QV_FFPROC(av_guess_format)
  QV_FFPROC(avformat_new_stream)
  QV_FFPROC(avformat_write_header)
  QV_FFPROC(av_write_frame)
  QV_FFPROC(av_interleaved_write_frame)
  QV_FFPROC(av_write_uncoded_frame)
  QV_FFPROC(av_interleaved_write_uncoded_frame)
  QV_FFPROC(av_write_uncoded_frame_query)
  QV_FFPROC(av_write_trailer)
  QV_FFPROC(avio_close)
  QV_FFPROC(avformat_free_context)
  QV_FFPROC(av_guess_codec)
  QV_FFPROC(av_get_output_timestamp)
  QV_FFPROC(avformat_alloc_context)
  QV_FFPROC(avformat_alloc_output_context2)
  QV_FFPROC(av_read_frame)
  QV_FFPROC(av_seek_frame)
  QV_FFPROC(av_gettime)
  // avutil
  QV_FFPROC(av_log_set_callback)
  QV_FFPROC(av_strerror)
  QV_FFPROC(av_dict_set)
  QV_FFPROC(av_opt_set)
  QV_FFPROC(av_opt_set_int)
  QV_FFPROC(av_opt_set_sample_fmt)
  QV_FFPROC(av_opt_set_channel_layout)
  QV_FFPROC(av_opt_set_video_rate)
  QV_FFPROC(av_opt_get_int)
  QV_FFPROC(av_frame_alloc)
  QV_FFPROC(av_freep)
  QV_FFPROC(av_rescale_q)
  QV_FFPROC(av_rescale_rnd)
  QV_FFPROC(av_compare_ts)
  QV_FFPROC(av_malloc)
  QV_FFPROC(av_realloc)
  QV_FFPROC(av_free)
  // swscale
  QV_FFPROC(sws_getContext)
  QV_FFPROC(sws_getCachedContext)
  QV_FFPROC(sws_freeContext)
  QV_FFPROC(sws_scale)
  // swresample (only when its library loaded)
  QV_FFPROC(swr_alloc)
  QV_FFPROC(swr_init)
  QV_FFPROC(swr_is_initialized)
  QV_FFPROC(swr_alloc_set_opts)
  QV_FFPROC(swr_free)
  QV_FFPROC(swr_close)
  QV_FFPROC(swr_convert)
  QV_FFPROC(swr_get_out_samples)
  QV_FFPROC(swr_inject_silence)
  QV_FFPROC(swr_drop_output)
  QV_FFPROC(swr_get_delay)
  QV_FFPROC(swresample_version)
  QV_FFPROC(swresample_configuration)
  QV_FFPROC(swresample_license)
#undef QV_FFPROC
};
#pragma GCC diagnostic pop

// The table, valid while FFmpegAvailable() is true.
const TFFmpegProcs& FFmpegProcs();

// Loads on the first call (from FFmpegFolder()), initialises once, and answers whether FFmpeg is
// usable. A failed load is not tried again (only LoadFFmpeg reloads).
bool FFmpegAvailable();
// (Re)loads from Folder (empty: the loader's normal search; otherwise only that folder).
void LoadFFmpeg(const std::string& Folder);
void FreeFFmpeg();
void InitFFmpeg();
// Undoes InitFFmpeg and frees the libraries (runs by itself at program end).
void DeinitFFmpeg();

bool FFmpegLoaded();
bool FFmpegLoadTried();
int FFmpegApiLevel();
const std::string& FFmpegFolder();
// The file name a library was found under (empty when it was not).
const std::string& FFmpegLibName(TVsFFmpegLib Lib);
int FFmpegAvformatMajor();

// The interface generation of libraries of the Part-0..3 kind: level 3 or 2 when the frame
// allocator is avutil's (3 from avformat 58 on), otherwise 1 when avformat_find_stream_info exists,
// else 0. Level 4 stands for the majors this build's headers describe.
int FFmpegApiLevelOf(bool HasAvcodecAllocFrame, bool HasFindStreamInfo, int AvformatMajor);

// Probes Base + ".so." + N for N from Max down to 0; the first that loads gives N (the library is
// freed again at once) and its name; -1 when none loads.
int ProbeDllVersion(const std::string& Base, int Max, std::string& FoundName);
// ProbeDllVersion of Folder/Prefix, then of Folder/Prefix + "-ffmpeg".
int ProbeFFmpegDll(const std::string& Folder, const std::string& Prefix, int Max, std::string& FoundName);

// Resolves the entry table of the driven generation through Lookup (library, name) -> address;
// false when a required entry is missing (entries resolved so far stay set). The swresample group
// is resolved only when WithSwresample.
bool ResolveFFmpegEntries(TFFmpegProcs& Procs, const std::function<void*(TVsFFmpegLib, const char*)>& Lookup,
                          bool WithSwresample);

// The lock callback of the generations that asked for one: op 0 creates, 1 obtains, 2 releases,
// 3 destroys the lock in *Mutex; -1 for a null Mutex, 1 for obtain/release of an empty slot.
int FFmpegLockManager(void** Mutex, int Op);

// av_strerror's text of an FFmpeg result (64 bytes at most).
std::string FFmpegErrorText(int Code);
inline double RationalValue(AVRational Q) { return static_cast<double>(Q.num) / Q.den; }
