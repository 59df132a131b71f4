/*
 * Finds a GStreamer installation at run time, settles on a series and fills a table of function
 * pointers that the rest of the program calls through. Load picks the folder, probes which
 * versions open, and hands over to LoadLibraries, which checks each library against its list of
 * names before binding starts. Init then runs the framework's own initialisation, or Free closes
 * whatever had been opened. The free functions at the end forward to one shared binding, whose
 * flags decide whether a later query loads again, so the order in which flags and handles change
 * matters.
 */
#include "media/gstreamer/vs_gst_binding.h"

#include <cctype>
#include <cstdlib>
#include <vector>

#include "media/core/vs_runtime.h"
#include "platform/base/sysutils.h"

namespace {

// Selects a list in Entries. It travels through LoadOne as a plain int because the header declares
// that parameter without seeing this enum.
enum { kCore, kGObject, kGLib, kInterfaces, kApp, kVideo };
// Which series must export a name: Both is checked for either, the other two only when Is010
// agrees.
enum Series { Both, Only10, Only010 };

struct Entry {
  const char* Name;
  Series Of;
};

// Every entry each library must export, by series.
const std::vector<Entry>& Entries(int Which) {
  // Being listed makes a name a condition for accepting the library, not something callable:
  // gst_init is checked here but has no slot in TVsGstApi. Adding a name therefore narrows the
  // installations that load, and a new slot needs its own Bind line in LoadLibraries as well.
  static const std::vector<Entry> core = {
      {"gst_init", Both}, {"gst_init_check", Both}, {"gst_is_initialized", Both}, {"gst_deinit", Both},
      {"gst_version", Both}, {"gst_version_string", Both}, {"gst_bin_get_by_name", Both}, {"gst_bin_new", Both},
      {"gst_bin_add", Both}, {"gst_bin_add_many", Both}, {"gst_bus_add_watch", Both}, {"gst_bus_peek", Both},
      {"gst_bus_pop", Both}, {"gst_element_get_state", Both}, {"gst_element_get_static_pad", Both},
      {"gst_element_factory_make", Both}, {"gst_element_link_pads", Both}, {"gst_element_link", Both},
      {"gst_element_link_many", Both}, {"gst_element_link_filtered", Both}, {"gst_element_seek", Both},
      {"gst_element_seek_simple", Both}, {"gst_element_query_position", Both}, {"gst_element_set_state", Both},
      {"gst_object_unref", Both}, {"gst_pipeline_get_bus", Both}, {"gst_pipeline_new", Both},
      {"gst_pad_can_link", Both}, {"gst_pad_link", Both}, {"gst_pad_link_full", Both}, {"gst_pad_unlink", Both},
      {"gst_pad_is_linked", Both}, {"gst_pad_get_allowed_caps", Both}, {"gst_pad_is_active", Both},
      {"gst_message_parse_error", Both}, {"gst_message_parse_warning", Both}, {"gst_message_parse_info", Both},
      {"gst_message_parse_state_changed", Both}, {"gst_message_get_structure", Both},
      {"gst_util_uint64_scale_int", Both}, {"gst_util_uint64_scale_int_round", Both},
      {"gst_util_uint64_scale_int_ceil", Both}, {"gst_util_greatest_common_divisor", Both},
      {"gst_buffer_new", Both}, {"gst_mini_object_ref", Both}, {"gst_mini_object_unref", Both},
      {"gst_caps_get_size", Both}, {"gst_caps_get_structure", Both}, {"gst_fraction_get_type", Both},
      {"gst_element_get_bus", Both}, {"gst_caps_set_value", Both}, {"gst_caps_new_empty", Both},
      {"gst_caps_new_simple", Both}, {"gst_element_state_get_name", Both}, {"gst_message_type_get_name", Both},
      {"gst_structure_get_name", Both}, {"gst_structure_n_fields", Both}, {"gst_structure_nth_field_name", Both},
      {"gst_structure_get_field_type", Both}, {"gst_structure_get_int", Both}, {"gst_structure_get_string", Both},
      {"gst_structure_get_value", Both}, {"gst_caps_set_simple", Both}, {"gst_structure_set", Both},
      {"gst_resource_error_quark", Both},
      {"gst_pad_query_caps", Only10}, {"gst_sample_get_buffer", Only10}, {"gst_buffer_get_size", Only10},
      {"gst_sample_get_caps", Only10}, {"gst_buffer_map", Only10}, {"gst_buffer_unmap", Only10},
      {"gst_parse_launch", Only10}, {"gst_buffer_new_allocate", Only10},
      {"gst_element_get_pad", Only010}, {"gst_pad_get_caps", Only010}, {"gst_pad_set_caps", Only010},
      {"gst_buffer_list_iterate", Only010}, {"gst_buffer_list_iterator_next_group", Only010},
      {"gst_buffer_list_iterator_next", Only010}, {"gst_buffer_list_iterator_free", Only010},
      {"gst_buffer_new_and_alloc", Only010}, {"gst_buffer_get_caps", Only010}, {"gst_buffer_set_caps", Only010},
      {"gst_caps_unref", Only010}};
  static const std::vector<Entry> gobject = {{"g_signal_emit_by_name", Both}, {"g_object_set", Both},
                                             {"g_object_get", Both},          {"g_signal_connect_data", Both},
                                             {"g_signal_connect_object", Both}, {"g_type_name", Both}};
  static const std::vector<Entry> glib = {{"g_free", Both},          {"g_error_free", Both},
                                          {"g_source_remove", Both}, {"g_main_loop_new", Both},
                                          {"g_main_loop_unref", Both}, {"g_main_loop_run", Both},
                                          {"g_main_loop_quit", Both}, {"g_get_application_name", Both},
                                          {"g_set_application_name", Both}};
  // Consulted for the 0.10 series only, since LoadLibraries skips this library otherwise.
  static const std::vector<Entry> interfaces = {{"gst_x_overlay_set_window_handle", Both},
                                                {"gst_x_overlay_set_xwindow_id", Both}};
  // The pull entries differ by series and must stay in step with the choice LoadLibraries makes
  // when it binds them: buffer for 0.10, sample for 1.0.
  static const std::vector<Entry> app = {
      {"gst_app_sink_get_type", Both}, {"gst_app_sink_set_caps", Both}, {"gst_app_sink_get_caps", Both},
      {"gst_app_sink_is_eos", Both}, {"gst_app_sink_set_emit_signals", Both},
      {"gst_app_sink_get_emit_signals", Both}, {"gst_app_sink_set_max_buffers", Both},
      {"gst_app_sink_get_max_buffers", Both}, {"gst_app_sink_set_drop", Both}, {"gst_app_sink_get_drop", Both},
      {"gst_app_sink_pull_preroll", Both}, {"gst_app_sink_set_callbacks", Both}, {"gst_app_src_set_caps", Both},
      {"gst_app_src_set_callbacks", Both}, {"gst_app_src_get_caps", Both}, {"gst_app_src_get_latency", Both},
      {"gst_app_src_set_latency", Both}, {"gst_app_src_set_size", Both}, {"gst_app_src_get_size", Both},
      {"gst_app_src_set_stream_type", Both}, {"gst_app_src_get_stream_type", Both},
      {"gst_app_src_set_max_bytes", Both}, {"gst_app_src_get_max_bytes", Both},
      {"gst_app_src_end_of_stream", Both}, {"gst_app_src_get_emit_signals", Both},
      {"gst_app_src_set_emit_signals", Both}, {"gst_app_src_push_buffer", Both},
      {"gst_app_sink_pull_buffer", Only010}, {"gst_app_sink_pull_buffer_list", Only010},
      {"gst_app_sink_pull_sample", Only10}, {"gst_app_src_get_current_level_bytes", Only10}};
  // None of these names has a slot in TVsGstApi; the library is checked and held open, but nothing
  // is bound from it.
  static const std::vector<Entry> video = {
      {"gst_video_format_from_fourcc", Both}, {"gst_video_format_to_fourcc", Both},
      {"gst_video_overlay_set_window_handle", Only10}, {"gst_video_overlay_set_render_rectangle", Only10},
      {"gst_video_format_get_info", Only10}, {"gst_video_format_from_masks", Only10},
      {"gst_video_format_from_string", Only10}, {"gst_video_format_to_string", Only10}};
  // The lists are function-local statics, built on the first call and alive until program end, so
  // returning a reference is valid.
  switch (Which) {
    case kCore: return core;
    case kGObject: return gobject;
    case kGLib: return glib;
    case kInterfaces: return interfaces;
    case kApp: return app;
    default: return video;
  }
}

// F is deduced from the slot, so the address is cast to exactly the signature declared in
// TVsGstApi. The compiler cannot compare that signature with the library's, so a mistake in the
// header shows up only when the entry is called.
template <class F>
void Bind(TDllHandle Lib, F& Slot, const char* Name) {
  Slot = reinterpret_cast<F>(GetDllProc(Lib, Name));
}

bool EndsWithBinFolder(const std::string& Folder) {
  // Without this check the subtraction below would wrap around for a short string and substr would
  // throw.
  if (Folder.size() < 4) return false;
  return LowerCase(Folder.substr(Folder.size() - 4)) == "bin/";
}

}  // namespace

// An explicit Root wins over the environment. For example "/opt/gst" becomes "/opt/gst/bin/",
// while "/opt/gst/BIN" only gains its slash and keeps its capitals.
std::string GStreamerRootFolder(const std::string& Root, const std::function<std::string(const char*)>& GetEnv) {
  std::string folder = Root;
  if (!folder.empty()) {
    // The slash has to be added before the ending is tested, because the test compares against
    // "bin/" including the slash.
    if (folder.back() != '/') folder += '/';
    if (!EndsWithBinFolder(folder)) folder += "bin/";
    return folder;
  }
  // The first variable with a non-empty value decides; the second is read only when the first
  // gives nothing.
  for (const char* name : {"GSTREAMER_1_0_ROOT_X86", "GSTREAMER_SDK_ROOT_X86"}) {
    // An empty std::function would throw when called, so a missing lookup counts as an unset
    // variable.
    std::string value = GetEnv ? GetEnv(name) : std::string();
    if (!value.empty()) return value + "bin/";
  }
  return {};
}

TVsGstBinding::TVsGstBinding() {
  GetEnv = [](const char* Name) {
    const char* v = std::getenv(Name);
    // getenv answers null for an unset variable, and a std::string must not be built from null.
    return v ? std::string(v) : std::string();
  };
}

// With RootFolder "/opt/gst/bin/", base "libgstreamer-" and version "1.0" this gives
// "/opt/gst/bin/libgstreamer-1.0.so.0". An empty RootFolder leaves a bare file name, which the
// system's library search resolves.
std::string TVsGstBinding::LibraryName(const std::string& Base, const std::string& Version) const {
  return RootFolder + Base + Version + Suffix;
}

// GStreamerLoaded, not the initialised flag, decides on a retry. If the core libraries loaded but
// a later step failed, this keeps answering false without loading again until Load is called
// directly.
bool TVsGstBinding::Available() {
  if (!GStreamerLoaded) Load(std::string());
  return GStreamerInitialised;
}

void TVsGstBinding::Load(const std::string& Root) {
  // Must come first: Free clears the Api table only while this flag is false, so pointers from an
  // earlier load would otherwise survive into the new one.
  GStreamerInitialised = false;
  // Handles still set belong to an earlier load: free them before they are forgotten.
  if (!GStreamerLoaded) Free();
  RootFolder = GStreamerRootFolder(Root, GetEnv);
  if (!RootFolder.empty()) AddFolderToPath(RootFolder);
  // Opens each candidate just to see whether it exists, closes it at once and returns the first
  // version that opened, or an empty string.
  auto probe = [this](const std::string& Base, const char* First, const char* Second) -> std::string {
    for (const char* version : {First, Second})
      if (TDllHandle h = LoadDll(LibraryName(Base, version))) {
        FreeDll(h);
        return version;
      }
    return {};
  };
  // The order is a preference: with both series installed, 0.10 is chosen. The result has to be
  // known before LoadLibraries, because Is010 reads it to decide which names are required.
  GStreamerVersion = probe("libgstreamer-", "0.10", "1.0");
  GLibVersion = probe("libglib-", "1.0", "2.0");
  // On failure some libraries may already be open, so Free closes them and leaves an empty Api
  // table.
  if (LoadLibraries())
    Init();
  else
    Free();
}

// Opens one library and accepts it only if the names required for the current series all resolve.
// Handle is written at the very end, so a failure leaves it null. A handle that is already set is
// taken as good without a new check.
bool TVsGstBinding::LoadOne(TDllHandle& Handle, const std::string& Base, const std::string& Version, int Which) {
  if (Handle) return true;
  if (Version.empty()) return false;
  TDllHandle lib = LoadDll(LibraryName(Base, Version));
  if (!lib) return false;
  for (const Entry& e : Entries(Which)) {
    // Skips names of the other series: at 1.0 gst_pad_get_caps is passed over while
    // gst_pad_query_caps must be present.
    if ((e.Of == Only10 && Is010()) || (e.Of == Only010 && !Is010())) continue;
    if (!GetDllProc(lib, e.Name)) {
      // The library is still held only by the local variable here, so it has to be closed before
      // returning.
      FreeDll(lib);
      return false;
    }
  }
  Handle = lib;
  return true;
}

bool TVsGstBinding::LoadLibraries() {
  // Old handles must be null before the calls below, because LoadOne returns early for a set
  // handle and would keep the previous library.
  if (GStreamerLoaded) {
    Free();
    GStreamerLoaded = false;
  }
  if (!LoadOne(LibGStreamer, "libgstreamer-", GStreamerVersion, kCore)) return false;
  if (!LoadOne(LibGObject, "libgobject-", GLibVersion, kGObject)) return false;
  if (!LoadOne(LibGLib, "libglib-", GLibVersion, kGLib)) return false;
  // At 1.0 the condition stops at Is010, so LibGstInterfaces stays null; the binding further down
  // tests for that.
  if (Is010() && !LoadOne(LibGstInterfaces, "libgstinterfaces-", GStreamerVersion, kInterfaces)) return false;
  // Set before the app and video libraries are tried, so a failure in those still counts as loaded
  // and Available does not repeat the search.
  GStreamerLoaded = true;
  if (!LoadOne(LibGstApp, "libgstapp-", GStreamerVersion, kApp)) return false;
  if (!LoadOne(LibGstVideo, "libgstvideo-", GStreamerVersion, kVideo)) return false;

  // Binding begins only after the libraries have passed their checks, so a return of false never
  // leaves a partly filled table.
  TVsGstApi& a = Api;
  TDllHandle c = LibGStreamer;
  Bind(c, a.gst_init_check, "gst_init_check");
  Bind(c, a.gst_deinit, "gst_deinit");
  Bind(c, a.gst_version_string, "gst_version_string");
  Bind(c, a.gst_fraction_get_type, "gst_fraction_get_type");
  // Listed as required for 1.0 only, so at 0.10 nothing has checked beforehand that this name
  // resolves.
  Bind(c, a.gst_parse_launch, "gst_parse_launch");
  Bind(c, a.gst_bin_get_by_name, "gst_bin_get_by_name");
  Bind(c, a.gst_bin_add, "gst_bin_add");
  Bind(c, a.gst_pipeline_new, "gst_pipeline_new");
  Bind(c, a.gst_pipeline_get_bus, "gst_pipeline_get_bus");
  Bind(c, a.gst_element_factory_make, "gst_element_factory_make");
  Bind(c, a.gst_element_link, "gst_element_link");
  Bind(c, a.gst_element_link_filtered, "gst_element_link_filtered");
  Bind(c, a.gst_element_get_static_pad, "gst_element_get_static_pad");
  Bind(c, a.gst_element_set_state, "gst_element_set_state");
  Bind(c, a.gst_element_state_get_name, "gst_element_state_get_name");
  Bind(c, a.gst_pad_link, "gst_pad_link");
  Bind(c, a.gst_pad_is_linked, "gst_pad_is_linked");
  Bind(c, a.gst_object_unref, "gst_object_unref");
  Bind(c, a.gst_bus_pop, "gst_bus_pop");
  Bind(c, a.gst_mini_object_unref, "gst_mini_object_unref");
  // The slot name is the binding's own, not an export: callers release caps through it without
  // asking which series is loaded.
  Bind(c, a.gst_caps_release, Is010() ? "gst_caps_unref" : "gst_mini_object_unref");
  Bind(c, a.gst_message_parse_error, "gst_message_parse_error");
  Bind(c, a.gst_message_parse_state_changed, "gst_message_parse_state_changed");
  Bind(c, a.gst_message_get_structure, "gst_message_get_structure");
  Bind(c, a.gst_message_type_get_name, "gst_message_type_get_name");
  Bind(c, a.gst_structure_get_name, "gst_structure_get_name");
  Bind(c, a.gst_structure_n_fields, "gst_structure_n_fields");
  Bind(c, a.gst_structure_nth_field_name, "gst_structure_nth_field_name");
  Bind(c, a.gst_structure_get_field_type, "gst_structure_get_field_type");
  Bind(c, a.gst_structure_get_int, "gst_structure_get_int");
  Bind(c, a.gst_structure_get_string, "gst_structure_get_string");
  Bind(c, a.gst_caps_get_size, "gst_caps_get_size");
  Bind(c, a.gst_caps_get_structure, "gst_caps_get_structure");
  Bind(c, a.gst_caps_new_simple, "gst_caps_new_simple");
  Bind(c, a.gst_caps_set_simple, "gst_caps_set_simple");
  Bind(c, a.gst_resource_error_quark, "gst_resource_error_quark");
  Bind(c, a.gst_util_uint64_scale_int, "gst_util_uint64_scale_int");
  // The slots of the series not chosen stay null, since Load has the table reset before it is
  // filled. Callers must branch on Is010 before using either group.
  if (Is010()) {
    Bind(c, a.gst_buffer_new_and_alloc, "gst_buffer_new_and_alloc");
    Bind(c, a.gst_buffer_get_caps, "gst_buffer_get_caps");
  } else {
    Bind(c, a.gst_sample_get_buffer, "gst_sample_get_buffer");
    Bind(c, a.gst_sample_get_caps, "gst_sample_get_caps");
    Bind(c, a.gst_buffer_map, "gst_buffer_map");
    Bind(c, a.gst_buffer_unmap, "gst_buffer_unmap");
    Bind(c, a.gst_buffer_new_allocate, "gst_buffer_new_allocate");
  }
  Bind(LibGObject, a.g_object_set, "g_object_set");
  Bind(LibGObject, a.g_signal_emit_by_name, "g_signal_emit_by_name");
  Bind(LibGObject, a.g_signal_connect_data, "g_signal_connect_data");
  Bind(LibGObject, a.g_type_name, "g_type_name");
  Bind(LibGLib, a.g_free, "g_free");
  Bind(LibGLib, a.g_error_free, "g_error_free");
  Bind(LibGLib, a.g_source_remove, "g_source_remove");
  Bind(LibGLib, a.g_set_application_name, "g_set_application_name");
  if (LibGstInterfaces) Bind(LibGstInterfaces, a.gst_x_overlay_set_window_handle, "gst_x_overlay_set_window_handle");
  Bind(LibGstApp, a.gst_app_sink_set_callbacks, "gst_app_sink_set_callbacks");
  Bind(LibGstApp, a.gst_app_sink_pull_preroll, "gst_app_sink_pull_preroll");
  Bind(LibGstApp, a.gst_app_src_set_callbacks, "gst_app_src_set_callbacks");
  if (Is010())
    Bind(LibGstApp, a.gst_app_sink_pull_buffer, "gst_app_sink_pull_buffer");
  else
    Bind(LibGstApp, a.gst_app_sink_pull_sample, "gst_app_sink_pull_sample");
  return true;
}

void TVsGstBinding::Init() {
  VersionText.clear();
  if (Api.gst_version_string) {
    // GStreamer allocates this string for the caller, so it is copied and then released with
    // g_free.
    if (char* text = Api.gst_version_string()) {
      VersionText = text;
      if (Api.g_free) Api.g_free(text);
    }
  }
  FractionType = Api.gst_fraction_get_type ? Api.gst_fraction_get_type() : 0;
  TVsGError* error = nullptr;
  // Null arguments mean no command line is parsed. gst_init_check reports failure through its
  // result and error, where gst_init would end the process.
  GStreamerInitialised = Api.gst_init_check && Api.gst_init_check(nullptr, nullptr, &error) != 0;
  // The error belongs to the caller once set; it stays null on success.
  if (error && Api.g_error_free) Api.g_error_free(error);
}

// Closes the libraries but leaves GStreamerLoaded alone; LoadLibraries and Deinit reset that flag
// themselves.
void TVsGstBinding::Free() {
  // Iterates over addresses so that the members themselves are set to null, not copies of them.
  for (TDllHandle* h : {&LibGStreamer, &LibGObject, &LibGLib, &LibGstInterfaces, &LibGstApp, &LibGstVideo}) {
    FreeDll(*h);
    *h = nullptr;
  }
  if (!GStreamerInitialised) Api = TVsGstApi{};
}

// The order matters: gst_deinit lives in the core library and must run before Free closes it, and
// the initialised flag must be down before Free so that the table is cleared too.
void TVsGstBinding::Deinit() {
  if (GStreamerInitialised) {
    if (Api.gst_deinit) Api.gst_deinit();
    GStreamerInitialised = false;
  }
  if (GStreamerLoaded) {
    Free();
    GStreamerLoaded = false;
  }
  // Repeated outside the condition so the table is empty even when nothing was loaded.
  Api = TVsGstApi{};
  GStreamerVersion.clear();
  GLibVersion.clear();
  VersionText.clear();
  RootFolder.clear();
}

// Constructed on first use. The class has no destructor of its own, so the libraries stay open at
// program end unless Deinit is called.
TVsGstBinding& GStreamerBinding() {
  static TVsGstBinding binding;
  return binding;
}
bool GStreamerAvailable() { return GStreamerBinding().Available(); }
void LoadGStreamer(const std::string& Root) { GStreamerBinding().Load(Root); }
void FreeGStreamer() { GStreamerBinding().Free(); }
void DeinitGStreamer() { GStreamerBinding().Deinit(); }
