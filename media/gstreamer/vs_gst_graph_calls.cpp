// TVsGstCalls over the loaded binding's entries.
#include <cstring>

#include "media/gstreamer/vs_gst_graph.h"

namespace {

// GLib numbers its fundamental types in steps of four: int is 6 << 2 = 24 and string 16 << 2 = 64.
// These values are fixed, so they need no call into the library.
constexpr std::size_t kTypeInt = 6 << 2;
constexpr std::size_t kTypeString = 16 << 2;

// Data of one "pad-added" connection, which owns it and frees it through FreeTarget. Api and To
// are plain pointers and must outlive that connection.
struct PadTarget {
  TVsGstApi* Api;
  char* (*GetName)(void*);
  void* To;
  std::string ToPad;
  std::string OnlyPad;
};

void PadAdded(void* /*Element*/, void* Pad, void* Data) {
  auto* t = static_cast<PadTarget*>(Data);
  if (!t->OnlyPad.empty()) {
    // Without the name function no pad can be compared, so a connection limited to one name links
    // nothing.
    if (!t->GetName) return;
    char* name = t->GetName(Pad);
    const bool match = name && t->OnlyPad == name;
    // gst_object_get_name returns a copy, which has to be freed whether or not it matched.
    if (name) t->Api->g_free(name);
    if (!match) return;
  }
  void* sink = t->Api->gst_element_get_static_pad(t->To, t->ToPad.c_str());
  if (!sink) return;
  // The first suitable pad wins. When a source adds a video and then an audio pad, the second
  // finds the target already linked and is left alone.
  if (!t->Api->gst_pad_is_linked(sink)) t->Api->gst_pad_link(Pad, sink);
  t->Api->gst_object_unref(sink);
}

void FreeTarget(void* Data, void* /*Closure*/) { delete static_cast<PadTarget*>(Data); }

class BindingCalls : public TVsGstCalls {
public:
  explicit BindingCalls(TVsGstBinding& Binding) : b_(Binding), a_(Binding.Api) {}

  void SetApplicationName(const std::string& Name) override { a_.g_set_application_name(Name.c_str()); }
  void* NewPipeline(const char* Name) override { return a_.gst_pipeline_new(Name); }
  void* Make(const char* Factory, const char* Name) override { return a_.gst_element_factory_make(Factory, Name); }
  void SetString(void* O, const char* P, const std::string& V) override {
    // g_object_set reads names and values until a null pointer, so each call here must end with
    // one of pointer size. The value's C type must match the property, which is why there is a
    // method for each type.
    a_.g_object_set(O, P, V.c_str(), static_cast<void*>(nullptr));
  }
  void SetInt(void* O, const char* P, int V) override { a_.g_object_set(O, P, V, static_cast<void*>(nullptr)); }
  void SetBool(void* O, const char* P, bool V) override {
    a_.g_object_set(O, P, V ? 1 : 0, static_cast<void*>(nullptr));
  }
  void SetDouble(void* O, const char* P, double V) override {
    a_.g_object_set(O, P, V, static_cast<void*>(nullptr));
  }
  void SetCaps(void* O, const char* P, void* Caps) override { a_.g_object_set(O, P, Caps, static_cast<void*>(nullptr)); }
  void* NewCaps(const char* MediaType) override {
    return a_.gst_caps_new_simple(MediaType, static_cast<const char*>(nullptr));
  }
  void CapsSetInt(void* Caps, const char* F, int V) override {
    a_.gst_caps_set_simple(Caps, F, kTypeInt, V, static_cast<void*>(nullptr));
  }
  void CapsSetString(void* Caps, const char* F, const std::string& V) override {
    a_.gst_caps_set_simple(Caps, F, kTypeString, V.c_str(), static_cast<void*>(nullptr));
  }
  void CapsSetFraction(void* Caps, const char* F, int N, int D) override {
    // The fraction type is registered while GStreamer runs and has no fixed number, so it comes
    // from the binding. It takes two values, numerator and denominator.
    a_.gst_caps_set_simple(Caps, F, b_.FractionType, N, D, static_cast<void*>(nullptr));
  }
  void ReleaseCaps(void* Caps) override { a_.gst_caps_release(Caps); }
  void Add(void* Bin, void* Element) override { a_.gst_bin_add(Bin, Element); }
  // A null element counts as a failed link, which the graph then reports under that link's number.
  bool Link(void* From, void* To) override { return From && To && a_.gst_element_link(From, To) != 0; }
  bool LinkFiltered(void* From, void* To, void* Caps) override {
    return From && To && a_.gst_element_link_filtered(From, To, Caps) != 0;
  }
  bool LinkPads(void* From, const char* FromPad, void* To, const char* ToPad) override {
    if (!From || !To) return false;
    void* src = a_.gst_element_get_static_pad(From, FromPad);
    void* sink = a_.gst_element_get_static_pad(To, ToPad);
    // gst_pad_link returns 0 for success, the reverse of gst_element_link. Both pad references are
    // given back below, on failure too.
    const bool ok = src && sink && a_.gst_pad_link(src, sink) == 0;
    if (src) a_.gst_object_unref(src);
    if (sink) a_.gst_object_unref(sink);
    return ok;
  }
  void LinkAddedPads(void* From, const char* OnlyPad, void* To, const char* ToPad) override {
    // The name function is looked up here and may be null, which PadAdded checks. From this call
    // on, the connection owns the target, so nothing here may delete it.
    auto* t = new PadTarget{&a_, reinterpret_cast<char* (*)(void*)>(GetDllProc(b_.LibGStreamer, "gst_object_get_name")),
                            To, ToPad, OnlyPad ? OnlyPad : ""};
    a_.g_signal_connect_data(From, "pad-added", reinterpret_cast<void (*)()>(&PadAdded), t,
                             reinterpret_cast<void*>(&FreeTarget), 0);
  }
  void SetWindowHandle(void* Sink, std::uintptr_t Handle) override {
    if (a_.gst_x_overlay_set_window_handle) a_.gst_x_overlay_set_window_handle(Sink, Handle);
  }

private:
  TVsGstBinding& b_;
  TVsGstApi& a_;
};

}  // namespace

std::unique_ptr<TVsGstCalls> MakeBindingCalls(TVsGstBinding& Binding) {
  return std::make_unique<BindingCalls>(Binding);
}
