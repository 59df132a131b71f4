// The whole JSON receive path: datagrams in, each message accumulated, unwrapped, accepted or
// rejected and applied key by key through a handler that reads every value the way the
// display handlers do (typed getters that raise on a value of the wrong kind).
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/json_link.h"
#include "chunks.h"

namespace {

// Walks a value as the key handlers do: members by name, list entries by index, typed reads.
void Touch(TQJSONbase* value, int depth) {
  if (!value || depth > 64) return;
  if (auto* list = dynamic_cast<TQJSONcustomlist*>(value)) {
    for (int i = 0; i < list->ChildCount(); ++i) {
      std::string name;
      Touch(list->GetChildWithName(i, name), depth + 1);
      (void)list->StringAt(i);
    }
    if (auto* object = dynamic_cast<TQJSONobject*>(value)) {
      (void)object->FieldByName(std::string_view("Header"));
      (void)object->FieldByName(std::string_view("Lines"));
    }
    return;
  }
  (void)value->GetVariant();
}

class RecordingHandler : public TJsonKeyHandler {
public:
  void KeyTIMESTR(TQJSONbase& v, TJsonMessage&) override { Touch(&v, 0); }
  void KeyTL(TQJSONbase& v, TJsonMessage&) override { Touch(&v, 0); }
  void KeyFBALL(TQJSONbase& v, TJsonMessage&) override { Touch(&v, 0); }
  void KeyAFBALL(TQJSONbase& v, TJsonMessage&) override { Touch(&v, 0); }
  void KeyJPICT(TQJSONbase& v, TJsonMessage&) override { Touch(&v, 0); }
  void KeyVIDEO(TQJSONbase& v, TJsonMessage&) override { Touch(&v, 0); }
  void KeySCR(TQJSONbase& v, TJsonMessage&) override { (void)v.GetVariant().AsWideString(); }
  void KeyCLS(TQJSONbase& v, TJsonMessage&) override { Touch(&v, 0); }
  void KeyCLK(TQJSONbase& v, TJsonMessage&) override { Touch(&v, 0); }
  void KeyQPANEL(TQJSONbase& v, TJsonMessage& m) override {
    const double panel = v.GetVariant().AsDouble();
    m.Panel = panel >= 0 && panel <= 5 ? static_cast<int>(panel) : 0;
  }
  void KeyNEXTATHLETE(TQJSONbase& v, TJsonMessage&) override { Touch(&v, 0); }
  void KeyMEASURED(TQJSONbase& v, TJsonMessage&) override { Touch(&v, 0); }
  void PanelSwitch(TJsonMessage& m) override { applied += m.Panel >= 0; }
  int applied = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  RecordingHandler handler;
  TJsonLink link;
  link.KeyHandler = &handler;
  link.GetPrefix = [] { return std::string(" tbq "); };
  link.OnLog = [](const std::string&) {};
  link.OnSend = [](std::string_view datagram) { return static_cast<int>(datagram.size()); };
  for (std::string_view datagram : SplitDatagrams(data, size)) {
    link.Receive(datagram);
    if (link.Accumulation().size() > TJsonLink::MaxAccumulation) __builtin_trap();
  }
  link.TimerRxTimeoutTimer();
  if (!link.Accumulation().empty()) __builtin_trap();
  return 0;
}
