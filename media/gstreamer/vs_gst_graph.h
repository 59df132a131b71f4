// The 0.10 element graphs: the source element of the player's kind, the decoder chain of its
// input caps, the optional scaler and the output of its output mode, created and linked one by
// one through TVsGstCalls (the binding's entries, or a recording stand-in). A missing element
// or a failed link stops the build with its number (4097-4145) and text.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "media/gstreamer/vs_gst_binding.h"
#include "media/gstreamer/vs_gst_launch.h"

// The element calls a graph makes.
class TVsGstCalls {
public:
  virtual ~TVsGstCalls() = default;
  virtual void SetApplicationName(const std::string& Name) = 0;
  virtual void* NewPipeline(const char* Name) = 0;
  // Null when the factory is unknown.
  virtual void* Make(const char* Factory, const char* Name) = 0;
  virtual void SetString(void* Object, const char* Property, const std::string& Value) = 0;
  virtual void SetInt(void* Object, const char* Property, int Value) = 0;
  virtual void SetBool(void* Object, const char* Property, bool Value) = 0;
  virtual void SetDouble(void* Object, const char* Property, double Value) = 0;
  virtual void SetCaps(void* Object, const char* Property, void* Caps) = 0;
  virtual void* NewCaps(const char* MediaType) = 0;
  virtual void CapsSetInt(void* Caps, const char* Field, int Value) = 0;
  virtual void CapsSetString(void* Caps, const char* Field, const std::string& Value) = 0;
  virtual void CapsSetFraction(void* Caps, const char* Field, int Num, int Den) = 0;
  virtual void ReleaseCaps(void* Caps) = 0;
  virtual void Add(void* Bin, void* Element) = 0;
  virtual bool Link(void* From, void* To) = 0;
  virtual bool LinkFiltered(void* From, void* To, void* Caps) = 0;
  // The static pad FromPad of From to the static pad ToPad of To.
  virtual bool LinkPads(void* From, const char* FromPad, void* To, const char* ToPad) = 0;
  // Each pad From adds later (only the one named OnlyPad when given) is linked to ToPad of To.
  virtual void LinkAddedPads(void* From, const char* OnlyPad, void* To, const char* ToPad) = 0;
  virtual void SetWindowHandle(void* Sink, std::uintptr_t Handle) = 0;
};

// TVsGstCalls over the loaded binding.
std::unique_ptr<TVsGstCalls> MakeBindingCalls(TVsGstBinding& Binding);

// The text of an error number of the player ("" for the numbers without one).
std::string GstErrorText(int Code);

class TVsGstGraph {
public:
  void* Pipeline = nullptr;
  void* Source = nullptr;
  void* Sink = nullptr;
  int ErrorCode = 0;

  // Builds the graph of Settings; false with ErrorCode set (and Report called) on failure. The
  // elements made so far stay in the pipeline.
  bool Build(TVsGstCalls& Calls, const TVsGstSettings& Settings, bool Initialised,
             const std::function<void(int Code, const std::string& Text)>& Report);

private:
  // The building steps: the source, the decoding chain, the tail and its links.
  struct Steps;
  void* MakeCaps(TVsGstCalls& Calls, const TVsGstCapsRecord& Record, bool WithSize);
};
