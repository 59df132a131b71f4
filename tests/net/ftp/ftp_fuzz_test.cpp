// The offline command session that the fuzz target drives: a scripted session answers as the
// server does on the network, and mixed garbage ends without a crash.
#include "ftp_fuzz_harness.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace ftptest {
namespace {

// The length goes along with the pointer, so a zero byte inside the input reaches the session
// instead of ending it.
std::string Session(const std::string& bytes) {
  return RunFtpCommandSession(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

TEST(FtpOfflineSession, AnswersAScriptedSession) {
  // PASV is answered as an unknown command because the data-channel set-up commands are off, which
  // leaves STOR without a connection and gives the 425. The NOOP after QUIT has no line in the
  // expected output: the session ends with the 221.
  const std::string out = Session("USER KELMOR\r\nPASS secret\r\nPWD\r\nFROB x\r\nPASV\r\nSTOR a.jpg\r\nQUIT\r\nNOOP\r\n");
  EXPECT_EQ(out,
            "220 Quorvel FTP-Server bereit.\r\n"
            "331 User name okay, need password.\r\n"
            "230 User logged in, proceed.\r\n"
            "257 \"/\" is working directory.\r\n"
            "500 'FROB x': command not understood.\r\n"
            "500 'PASV': command not understood.\r\n"
            "425 Can't open data connection.\r\n"
            "221 Goodbye.\r\n");
  // A line without its end is never run.
  EXPECT_EQ(Session("NOOP"), "220 Quorvel FTP-Server bereit.\r\n");
}

TEST(FtpOfflineSession, GarbageNeverCrashes) {
  const std::vector<std::string> words = {"USER KELMOR", "PASS secret", "SITE", "OPTS", "HELP", "FEAT",  "STAT",
                                          "REST",        "ALLO R",      "MODE Z", "TYPE", "XAUT 2", "HOST", "REIN",
                                          "OPTS MODE Z LEVEL", "OPTS UTF8 ON", "\xFF\xFB", "\xFF\xF4", "\xFF\xFA",
                                          "\r",  "\n", "\r\n", "\xFF", " ", "%s%d%n", "\0",
                                          "CWD ..", "CDUP", "MKD x", "RMD x", "RMDA sub", "DELE a.txt", "RNFR a.txt",
                                          "RNTO ../../b", "SIZE a.txt", "MDTM", "MFMT", "MFF", "MLST", "STAT -R",
                                          "XCRC \"a.txt\"", "XMD5 a.txt", "MD5", "MMD5 \"", "COMB \"t\" \"",
                                          "AVBL", "DSIZ", "LIST", "MLSD", "SITE ATTRIB +RASH", "SITE ATTRIB -N",
                                          "SITE UMASK 077", "SITE UMASK", "SITE CHMOD 0755", "SITE CHOWN a:b",
                                          "SITE CHGRP g", "SITE UTIME 20090301040506", "SITE UTIME a 20090301040506",
                                          "20100401050607 UTC", "../../etc/passwd", "SITE HELP"};
  // The fixed seed gives the same 300 inputs on each run, so the round number printed by a failure
  // is enough to rebuild its input.
  std::mt19937 random(1234);
  for (int round = 0; round < 300; ++round) {
    std::string input;
    const int pieces = static_cast<int>(random() % 30);
    for (int i = 0; i < pieces; ++i) {
      // About one piece in three is a single raw byte without a line end, so it sticks to the
      // front of whatever follows and damages that command. The other pieces are whole lines, half
      // of them with a number, such as "REST 4711".
      if (random() % 3 == 0) {
        input += static_cast<char>(random() % 256);
      } else {
        input += words[random() % words.size()];
        if (random() % 2 == 0) input += " " + std::to_string(random() % 100000);
        input += "\r\n";
      }
    }
    const std::string out = Session(input);
    // Searching backwards from position 0 can match only at the start. The greeting is due even
    // when no pieces were drawn and the input is empty.
    EXPECT_EQ(out.rfind("220 ", 0), 0u) << round;
  }
}

}  // namespace
}  // namespace ftptest
