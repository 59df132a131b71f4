// TGenSerials: message ids of the JSON link. An id is the sender prefix, the day number
// (days since 3 September 1999) and the two-second count of the day (0..43199), each as at
// least four upper-case hexadecimal digits, and a suffix. Ids made within the same two
// seconds are equal.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "platform/base/component.h"

class TGenSerials : public TComponent {
public:
  explicit TGenSerials(TComponent* AOwner = nullptr) : TComponent(AOwner) {}

  using TTimeStamp = std::chrono::local_time<std::chrono::milliseconds>;

  // The id for the given local date and time. A day number beyond FFFF takes more digits;
  // a date before 3 September 1999 gives the sixteen digits of the negative number.
  static std::string MakeSerialFromStamp(TTimeStamp stamp, std::string_view prefix,
                                         std::string_view suffix);
  // The id for the current local date and time.
  static std::string MakeSerial(std::string_view prefix, std::string_view suffix);
};
