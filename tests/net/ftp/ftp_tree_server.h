// Events that make an FTP server serve a real directory tree: "/" of the clients is the root
// directory given, and no resolved path reaches outside it.
#pragma once

#include "net/ftp/ftp_server.h"

#include <string>

namespace ftptest {

// Assigns the file, directory, listing, time, checksum and space events (and downloads and
// uploads) of the server over the directory (with a trailing "/").
void ServeDirectoryTree(TNetFTPServer& server, const std::string& root);

// The local file of a server path below the root; raises for a path that would leave it.
std::string LocalPathOf(const std::string& root, const std::u16string& serverPath);

}  // namespace ftptest
