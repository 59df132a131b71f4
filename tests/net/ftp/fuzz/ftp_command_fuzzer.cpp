// libFuzzer target: arbitrary bytes on the control connection of the FTP server.
#include "ftp_fuzz_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ftptest::RunFtpCommandSession(data, size);
  return 0;
}
