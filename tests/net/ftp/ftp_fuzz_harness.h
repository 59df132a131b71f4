// One FTP command session without a network: the bytes are what a client sends on the control
// connection, the result is what the server answered. The data-channel set-up commands are
// switched off so that no socket is opened. Used by the fuzz target and by its smoke test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace ftptest {

std::string RunFtpCommandSession(const std::uint8_t* data, std::size_t size);

}  // namespace ftptest
