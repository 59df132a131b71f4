// Helpers shared by the source files of the FTP server; not part of its interface.
#pragma once

#include "net/core/cmdserver.h"
#include "net/ftp/ftp_context.h"

#include <cstdint>
#include <string>

namespace ftpserver {

// Milliseconds of a steady clock.
std::int64_t SteadyMs();
TNetFTPServerContext* FTPContext(TNetCommand* command);
// The keyword between double quotes, followed by " Command not implemented.".
std::string NotImplementedText(const std::string& keyword);
// The first blank-separated word of the text, upper-cased.
std::string FirstWordOf(const std::string& text);
// Sets the code and keeps the text (a changed code would empty it).
void SetCodeKeepingText(TNetReply& reply, int code);

}  // namespace ftpserver
