// The root of the framework's object classes: what the original framework's common base object
// gave every component, thread and form, here only a virtual destructor so that a sender can be
// passed as TObject* and inspected with dynamic_cast. Also the plain notification event type.
#pragma once

#include <functional>

class TObject {
public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject() = default;
};

// An event with nothing but its sender.
using TNotifyEvent = std::function<void(TObject* Sender)>;
