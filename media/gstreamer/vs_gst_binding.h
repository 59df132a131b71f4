// The run-time binding of the streaming framework: finds the installation, decides between the
// 0.10 and the 1.0 series, loads its libraries by name with dlopen, resolves the entry points the
// player uses (every listed entry is required) and initialises the framework once. Nothing is
// linked at build time; a missing library or entry only makes GStreamerAvailable answer false.
//
// The binding state is process-wide and unlocked: the camera asks GStreamerAvailable on the GUI
// thread before it makes a player.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/os/dynlib.h"

// Layouts the binding reads or hands over (checked against the installed headers by the tests).
struct TVsGError {
  std::uint32_t Domain;
  int Code;
  char* Message;
};
struct TVsGstMiniObject {
  std::size_t Type;
  int RefCount;
  int LockState;
  unsigned Flags;
  void* Copy;
  void* Dispose;
  void* Free;
  unsigned PrivUint;
  void* PrivPointer;
};
struct TVsGstMessageHead {
  TVsGstMiniObject MiniObject;
  int Type;
};
struct TVsGstBufferHead {
  TVsGstMiniObject MiniObject;
  void* Pool;
  std::uint64_t Pts;
  std::uint64_t Dts;
  std::uint64_t Duration;
  std::uint64_t Offset;
  std::uint64_t OffsetEnd;
};
struct TVsGstMapInfo {
  void* Memory;
  int Flags;
  std::uint8_t* Data;
  std::size_t Size;
  std::size_t MaxSize;
  void* UserData[4];
  void* Reserved[4];
};
// The app sink's callback record: end of stream, new preroll, new sample (new buffer at 0.10),
// then new event (new buffer list at 0.10) and the reserved slots, all zero.
struct TVsGstAppSinkCallbacks {
  void (*Eos)(void* Sink, void* UserData);
  int (*NewPreroll)(void* Sink, void* UserData);
  int (*NewSample)(void* Sink, void* UserData);
  void* NewEvent;
  void* Reserved[3];
};
// The app source's record (need data, enough data, seek data, reserved).
struct TVsGstAppSrcCallbacks {
  void* NeedData;
  void* EnoughData;
  void* SeekData;
  void* Reserved[4];
};

// Entry points the player and the graphs call. Variadic entries are bound once and called with
// the argument list of each use.
struct TVsGstApi {
  int (*gst_init_check)(int*, char***, TVsGError**) = nullptr;
  void (*gst_deinit)() = nullptr;
  char* (*gst_version_string)() = nullptr;
  std::size_t (*gst_fraction_get_type)() = nullptr;
  void* (*gst_parse_launch)(const char*, TVsGError**) = nullptr;
  void* (*gst_bin_get_by_name)(void*, const char*) = nullptr;
  int (*gst_bin_add)(void*, void*) = nullptr;
  void* (*gst_pipeline_new)(const char*) = nullptr;
  void* (*gst_pipeline_get_bus)(void*) = nullptr;
  void* (*gst_element_factory_make)(const char*, const char*) = nullptr;
  int (*gst_element_link)(void*, void*) = nullptr;
  int (*gst_element_link_filtered)(void*, void*, void*) = nullptr;
  void* (*gst_element_get_static_pad)(void*, const char*) = nullptr;
  int (*gst_element_set_state)(void*, int) = nullptr;
  const char* (*gst_element_state_get_name)(int) = nullptr;
  int (*gst_pad_link)(void*, void*) = nullptr;
  int (*gst_pad_is_linked)(void*) = nullptr;
  void (*gst_object_unref)(void*) = nullptr;
  void* (*gst_bus_pop)(void*) = nullptr;
  void (*gst_mini_object_unref)(void*) = nullptr;
  void (*gst_caps_release)(void*) = nullptr;  // gst_mini_object_unref at 1.0, gst_caps_unref at 0.10
  void (*gst_message_parse_error)(void*, TVsGError**, char**) = nullptr;
  void (*gst_message_parse_state_changed)(void*, int*, int*, int*) = nullptr;
  void* (*gst_message_get_structure)(void*) = nullptr;
  const char* (*gst_message_type_get_name)(int) = nullptr;
  const char* (*gst_structure_get_name)(void*) = nullptr;
  int (*gst_structure_n_fields)(void*) = nullptr;
  const char* (*gst_structure_nth_field_name)(void*, unsigned) = nullptr;
  std::size_t (*gst_structure_get_field_type)(void*, const char*) = nullptr;
  int (*gst_structure_get_int)(void*, const char*, int*) = nullptr;
  const char* (*gst_structure_get_string)(void*, const char*) = nullptr;
  unsigned (*gst_caps_get_size)(void*) = nullptr;
  void* (*gst_caps_get_structure)(void*, unsigned) = nullptr;
  void* (*gst_caps_new_simple)(const char*, const char*, ...) = nullptr;
  void (*gst_caps_set_simple)(void*, const char*, ...) = nullptr;
  std::uint32_t (*gst_resource_error_quark)() = nullptr;
  std::uint64_t (*gst_util_uint64_scale_int)(std::uint64_t, int, int) = nullptr;
  // 1.0
  void* (*gst_sample_get_buffer)(void*) = nullptr;
  void* (*gst_sample_get_caps)(void*) = nullptr;
  int (*gst_buffer_map)(void*, TVsGstMapInfo*, int) = nullptr;
  void (*gst_buffer_unmap)(void*, TVsGstMapInfo*) = nullptr;
  void* (*gst_buffer_new_allocate)(void*, std::size_t, void*) = nullptr;
  // 0.10
  void* (*gst_buffer_new_and_alloc)(unsigned) = nullptr;
  void* (*gst_buffer_get_caps)(void*) = nullptr;
  // libgobject
  void (*g_object_set)(void*, const char*, ...) = nullptr;
  void (*g_signal_emit_by_name)(void*, const char*, ...) = nullptr;
  unsigned long (*g_signal_connect_data)(void*, const char*, void (*)(), void*, void*, int) = nullptr;
  const char* (*g_type_name)(std::size_t) = nullptr;
  // libglib
  void (*g_free)(void*) = nullptr;
  void (*g_error_free)(TVsGError*) = nullptr;
  int (*g_source_remove)(unsigned) = nullptr;
  void (*g_set_application_name)(const char*) = nullptr;
  // libgstinterfaces (0.10)
  void (*gst_x_overlay_set_window_handle)(void*, std::uintptr_t) = nullptr;
  // libgstapp
  void (*gst_app_sink_set_callbacks)(void*, TVsGstAppSinkCallbacks*, void*, void (*)(void*)) = nullptr;
  void* (*gst_app_sink_pull_preroll)(void*) = nullptr;
  void* (*gst_app_sink_pull_sample)(void*) = nullptr;   // 1.0
  void* (*gst_app_sink_pull_buffer)(void*) = nullptr;   // 0.10
  void (*gst_app_src_set_callbacks)(void*, TVsGstAppSrcCallbacks*, void*, void (*)(void*)) = nullptr;
};

// The binding's state and entry points (the one process-wide copy is GStreamerBinding()).
class TVsGstBinding {
public:
  // Library file names: RootFolder + base + version + Suffix ("libgstreamer-1.0.so.0").
  std::string Suffix = ".so.0";
  // The environment lookup (getenv unless replaced).
  std::function<std::string(const char* Name)> GetEnv;

  std::string RootFolder;
  std::string GStreamerVersion;  // "0.10", "1.0" or empty
  std::string GLibVersion;       // "1.0", "2.0" or empty
  bool GStreamerLoaded = false;
  bool GStreamerInitialised = false;
  std::string VersionText;
  std::size_t FractionType = 0;
  TDllHandle LibGStreamer = nullptr, LibGObject = nullptr, LibGLib = nullptr, LibGstInterfaces = nullptr,
             LibGstApp = nullptr, LibGstVideo = nullptr;
  TVsGstApi Api;

  TVsGstBinding();
  bool Is010() const { return GStreamerVersion == "0.10"; }
  // Loads with the normal search (or the root variables) the first time, and again while the
  // core libraries are missing; answers whether the framework is initialised.
  bool Available();
  void Load(const std::string& Root);
  void Free();
  // Program end.
  void Deinit();
  std::string LibraryName(const std::string& Base, const std::string& Version) const;

private:
  bool LoadLibraries();
  bool LoadOne(TDllHandle& Handle, const std::string& Base, const std::string& Version, int Which);
  void Init();
};

// The folder the libraries are looked for in: Root with a "/" and "bin/" appended as needed
// ("bin/" is kept when Root ends with it in any case); without a Root, the value of
// GSTREAMER_1_0_ROOT_X86, else GSTREAMER_SDK_ROOT_X86, with "bin/" appended as it stands; else
// empty (normal library search).
std::string GStreamerRootFolder(const std::string& Root, const std::function<std::string(const char*)>& GetEnv);

TVsGstBinding& GStreamerBinding();
bool GStreamerAvailable();
void LoadGStreamer(const std::string& Root);
void FreeGStreamer();
void DeinitGStreamer();
