// Arbitrary bytes on the control connection of the FTP server, in an offline session (see
// tests/net/ftp/ftp_fuzz_harness.h): Telnet handling, line reading and every command handler.
#include "ftp_fuzz_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ftptest::RunFtpCommandSession(data, size);
  return 0;
}
