// The command table of the FTP server as this system configures it: HELP, FEAT, SITE, OPTS and
// the commands that are refused because their events or the TLS layer do not exist.
#include "ftp_test_support.h"

#include "net/core/textutil.h"
#include "net/ftp/ftp_common.h"
#include "net/ftp/ftp_exceptions.h"
#include "net/system/format.h"

namespace ftptest {
namespace {

using FtpCommands = FtpServerTest;

const Lines kHelpTexts = {"ABOR", "ACCT*", "ALLO", "APPE", "CDUP*", "CLNT",  "CWD*",  "DELE*", "EPRT",
                          "EPSV", "FEAT",  "HELP", "LIST*", "MAIL*", "MFCT",  "MKD*",  "MLFL*", "MLSD",
                          "MLST", "MODE",  "MRCP*", "MRSQ*", "MSAM*", "MSND*", "MSOM*", "NLST*", "NOOP",
                          "OPTS", "PASS",  "PASV", "PORT", "PWD",   "QUIT",  "REIN",  "REST",  "RETR*",
                          "RMD*", "RNFR*", "RNTO*", "SITE", "SMNT*", "SPSV",  "STAT",  "STOR",  "STOU",
                          "STRU", "SYST",  "TYPE", "USER", "XCUP*", "XCWD*", "XMKD*", "XPWD",  "XRMD*"};

std::string Field(const std::string& text) { return FormatEnglish("%-10s", {text}); }

TEST_F(FtpCommands, HelpListsTheOfferedCommandsInNineColumnLines) {
  ControlClient c;
  Connect(c);
  const Lines help = c.Command("HELP");
  ASSERT_EQ(help.size(), 11u);
  EXPECT_EQ(help[0], "214-The following commands are recognized (* => unimplemented, + => extension).");
  ASSERT_EQ(kHelpTexts.size(), 54u);
  for (size_t row = 0; row < 9; ++row) {
    std::string expected = "214-    ";
    for (size_t column = 0; column < 6; ++column) expected += Field(kHelpTexts[row + column * 9]);
    EXPECT_EQ(help[row + 1], expected) << "row " << row;
  }
  EXPECT_EQ(help[10], "214 ");
}

TEST_F(FtpCommands, HelpForOneCommand) {
  ControlClient c;
  Connect(c);
  const std::pair<std::string, Lines> cases[] = {
      {"HELP RETR", {"214 RETR        (retrieve); unimplemented."}},
      {"HELP user", {"214 Syntax: USER <sp> username"}},
      {"HELP STOR", {"214 Syntax: STOR <sp> file-name"}},
      {"HELP ACCT", {"214 ACCT        (specify account); unimplemented."}},
      {"HELP NLST", {"214 NLIST       (name-list); unimplemented."}},
      {"HELP SIZE", {"502 Unknown command SIZE."}},
      {"HELP p@sw", {"502 Unknown command P@SW."}},
      {"HELP BLAH", {"502 Unknown command BLAH."}},
  };
  for (const auto& [line, reply] : cases) EXPECT_EQ(c.Command(line), reply) << line;
}

TEST_F(FtpCommands, FeatureList) {
  ControlClient c;
  Connect(c);
  EXPECT_EQ(c.Command("FEAT"), (Lines{"211-Extensions supported:", " EPRT", " EPSV", " OPTS UTF8", " REST STREAM",
                                      " SITE ZONE", " SPSV", " TVFS", " UTF8", " RFC 959 2389 3659",
                                      "211 End of extentions."}));
}

TEST_F(FtpCommands, SiteSubCommands) {
  ControlClient c;
  Connect(c);
  const int minutes = FTPMinutesFromGMT();
  const std::string zone = "210 " + FormatEnglish(minutes < 0 ? "UTC%d" : "UTC+%d", {minutes});
  // ZONE needs no login; everything else does.
  EXPECT_EQ(c.Command("SITE ZONE"), Lines{zone});
  EXPECT_EQ(c.Command("SITE HELP"), Lines{"530 Not logged in."});
  c.Login();
  EXPECT_EQ(c.Command("site zone"), Lines{zone});
  EXPECT_EQ(c.Command("SITE HELP"),
            (Lines{"214-The following SITE commands are supported:", "214-    ZONE      ", "214 "}));
  const std::pair<std::string, Lines> cases[] = {
      {"SITE frob x", {"500 'SITE frob x': command not understood."}},
      {"SITE DIRSTYLE", {"500 Invalid SITE command."}},
      {"SITE ATTRIB +R x", {"500 Invalid SITE command."}},
      {"SITE CHMOD 755 x", {"500 Invalid SITE command."}},
      {"SITE UMASK", {"550 \"UMASK\" Command not implemented."}},
      {"SITE CHOWN root x", {"550 \"CHOWN\" Command not implemented."}},
      {"SITE UTIME 20090301040506 x", {"550 \"UTIME\" Command not implemented."}},
      {"SITE UTIME", {"500 'SITE UTIME': command not understood."}},
  };
  for (const auto& [line, reply] : cases) EXPECT_EQ(c.Command(line), reply) << line;
}

TEST_F(FtpCommands, Options) {
  ControlClient c;
  Connect(c);
  const std::pair<std::string, Lines> cases[] = {
      {"OPTS MLST size;type", {"501 Option not recognized."}},
      {"OPTS FROB", {"501 Option not recognized."}},
      {"OPTS UTF8", {"501 Invalid  options"}},
      {"OPTS MODE Z LEVEL 9", {"501 Invalid Z LEVEL 9 options"}},
      {"OPTS MODE Z LEVEL", {"501 Invalid Z LEVEL options"}},
      {"OPTS MODE Z LEVEL 5",
       {"200-MODE Z ENGINE set to ZLIB.", "200-MODE Z LEVEL set to 5.", "200 MODE Z METHOD set to 8."}},
      {"OPTS MODE Z",
       {"200-MODE Z ENGINE set to ZLIB.", "200-MODE Z LEVEL set to 7.", "200 MODE Z METHOD set to 8."}},
      {"OPTS UTF-8 NLST", {"200 Ok"}},
      {"OPTS UTF8 OFF", {"200 Ok"}},
  };
  for (const auto& [line, reply] : cases) EXPECT_EQ(c.Command(line), reply) << line;
  // After UTF8 ON command lines are read as UTF-8 (and echoed in it).
  EXPECT_EQ(c.Command("OPTS UTF8 ON"), Lines{"200 Ok"});
  EXPECT_EQ(c.Command("FROB \xC3\xA4"), Lines{"500 'FROB \xC3\xA4': command not understood."});
}

TEST_F(FtpCommands, InformationCommands) {
  ControlClient c;
  Connect(c);
  EXPECT_EQ(c.Command("noop"), Lines{"200 NOOP Command successful."});
  EXPECT_EQ(c.Command("CLNT curl"), Lines{"200 Noted."});
  EXPECT_EQ(c.Command("SYST"), Lines{"530 Not logged in."});
  c.Login();
  EXPECT_EQ(c.Command("SYST"), Lines{"215 UNIX Type: L8"});
  EXPECT_EQ(c.Command("PWD"), Lines{"257 \"/\" is working directory."});
  EXPECT_EQ(c.Command("XPWD"), Lines{"257 \"/\" is working directory."});
  EXPECT_EQ(c.Command("STAT"), (Lines{"211-System status", "211 End of Status"}));
  EXPECT_EQ(c.Command("STAT /pub"), Lines{"450 No OnListDirectory event found!"});
}

TEST_F(FtpCommands, RefusedCommandsWithoutTheirEventsOrTls) {
  ControlClient c;
  Connect(c);
  c.Login();
  const std::pair<std::string, std::string> cases[] = {
      // no TLS layer
      {"AUTH TLS", "500 'AUTH TLS': command not understood."},
      {"PBSZ 0", "500 'PBSZ 0': command not understood."},
      {"CCC", "500 'CCC': command not understood."},
      {"MIC x", "500 'MIC x': command not understood."},
      {"CONF x", "500 'CONF x': command not understood."},
      {"ENC x", "500 'ENC x': command not understood."},
      {"CPSV", "500 'CPSV': command not understood."},
      {"PROT P", "550 \"PROT\" Command not implemented."},
      {"SSCN ON", "550 \"SSCN\" Command not implemented."},
      // no file, directory, time or checksum events
      {"CWD /pub", "550 \"CWD\" Command not implemented."},
      {"XCWD /pub", "550 \"XCWD\" Command not implemented."},
      {"CDUP", "550 \"CDUP\" Command not implemented."},
      {"MKD new", "550 \"MKD\" Command not implemented."},
      {"RMD old", "550 \"RMD\" Command not implemented."},
      {"DELE x", "550 \"DELE\" Command not implemented."},
      {"RNFR x", "550 \"RNFR\" Command not implemented."},
      {"RNTO y", "550 \"RNTO\" Command not implemented."},
      {"COMB \"a\" \"b\"", "550 \"COMB\" Command not implemented."},
      {"AVBL", "550 \"AVBL\" Command not implemented."},
      {"SIZE x", "500 'SIZE x': command not understood."},
      {"MDTM x", "500 'MDTM x': command not understood."},
      {"MLSD", "500 'MLSD': command not understood."},
      {"MLST x", "500 'MLST x': command not understood."},
      {"MFMT 20090301040506 x", "500 'MFMT 20090301040506 x': command not understood."},
      {"MD5 x", "500 'MD5 x': command not understood."},
      {"XCRC \"x\"", "500 'XCRC \"x\"': command not understood."},
      {"XSHA256 x", "500 'XSHA256 x': command not understood."},
      {"HOST example.org", "500 'HOST example.org': command not understood."},
      {"ACCT x", "502 \"ACCT\" Command not implemented."},
      {"SMNT /", "502 \"SMNT\" Command not implemented."},
      {"MAIL x", "502 \"MAIL\" Command not implemented."},
      {"MRCP x", "502 \"MRCP\" Command not implemented."},
      {"RETR x.jpg", "425 Can't open data connection."},
      {"LIST", "425 Can't open data connection."},
  };
  for (const auto& [line, reply] : cases) EXPECT_EQ(c.Command(line), Lines{reply}) << line;
}

TEST_F(FtpCommands, XautIsNotOfferedButStillUnscramblesALogin) {
  ControlClient c;
  Connect(c);
  // A malformed payload is answered with the exception reply.
  EXPECT_EQ(c.Command("XAUT 2 !!"), Lines{"500 Range check error"});
  EXPECT_EQ(c.Command("PWD"), Lines{"530 Not logged in."});
}

TEST(FtpServerProperties, PassivePortRangeChecks) {
  TNetFTPServer server;
  server.SetPASVBoundPortMax(50010);
  EXPECT_THROW(server.SetPASVBoundPortMin(50010), ENetFTPBoundPortMinLess);
  server.SetPASVBoundPortMin(50000);
  EXPECT_THROW(server.SetPASVBoundPortMax(49000), ENetFTPBoundPortMaxGreater);
  EXPECT_EQ(server.PASVBoundPortMin(), 50000);
  EXPECT_EQ(server.PASVBoundPortMax(), 50010);
}

TEST(FtpServerProperties, DefaultsOfTheComponent) {
  TNetFTPServer server;
  EXPECT_EQ(server.DefaultPort(), 21);
  EXPECT_EQ(server.DefaultDataPort(), 20);
  EXPECT_EQ(server.Greeting().ReplyAsText(), Lines{"220 Quorvel FTP Server ready."});
  EXPECT_EQ(server.ReplyUnknownSITCommand().ReplyAsText(), Lines{"500 Invalid SITE command."});
  EXPECT_EQ(server.MaxConnectionReply().ReplyAsText(), Lines{"300 Too many connections. Try again later."});
  EXPECT_TRUE(server.HelpReply().Code().empty());
  EXPECT_EQ(server.AnonymousAccounts(), (Lines{"anonymous", "ftp", "guest"}));
  EXPECT_FALSE(server.AllowAnonymousLogin());
  EXPECT_EQ(server.UseTLS(), utNoTLSSupport);
  EXPECT_EQ(server.FTPSecurityOptions().PasswordAttempts, 3u);
  EXPECT_EQ(server.FTPSecurityOptions().InvalidPassDelay, 3000u);
}

TEST(FtpServerProperties, TlsSettingNeedsATlsIOHandlerAndMovesThePorts) {
  TNetFTPServer server;
  EXPECT_THROW(server.SetUseTLS(utUseExplicitTLS), ENetTLSServerSSLIOHandlerRequired);
  EXPECT_EQ(server.UseTLS(), utNoTLSSupport);
  auto* tls = new TNetServerIOHandlerSSLBase(&server);
  server.SetIOHandler(tls);
  server.SetUseTLS(utUseImplicitTLS);
  EXPECT_EQ(server.DefaultPort(), 990);
  EXPECT_EQ(server.DefaultDataPort(), 989);
  server.SetUseTLS(utNoTLSSupport);
  EXPECT_EQ(server.DefaultPort(), 21);
  EXPECT_EQ(server.DefaultDataPort(), 20);
  // A port the user chose stays.
  server.SetDefaultPort(2121);
  server.SetUseTLS(utUseImplicitTLS);
  EXPECT_EQ(server.DefaultPort(), 2121);
  // A plain I/O handler takes the TLS setting away.
  server.SetIOHandler(nullptr);
  EXPECT_EQ(server.UseTLS(), utNoTLSSupport);
}

}  // namespace
}  // namespace ftptest
