/*
 * Sets up the stub error in its constructor: first the title, then the system's text for a
 * non-zero code, last the message from both.
 */
#include "net/system/exceptions.h"

#include "platform/base/winsock_errors.h"

ENetWinsockStubError::ENetWinsockStubError(std::uint32_t code, std::string_view titleTemplate,
                                           std::initializer_list<TNetFormatArg> args)
    : lastErrorCode_(code), title_(FormatEnglish(titleTemplate, args)) {
  if (code != 0) {
    systemErrorText_ = SystemErrorMessage(static_cast<int>(code));
    SetMessage(title_ + ": " + systemErrorText_);
  } else {
    SetMessage(title_);
  }
}
