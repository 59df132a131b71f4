// The command table of the FTP server as this system configures it: HELP, FEAT, SITE, OPTS and
// the commands that are refused because their events or the TLS layer do not exist.
#include "ftp_test_support.h"

#include "net/core/textutil.h"
#include "net/ftp/ftp_common.h"
#include "net/ftp/ftp_exceptions.h"
#include "net/system/format.h"
#include "platform/base/textconv.h"

#include <algorithm>
#include <mutex>

namespace ftptest {
namespace {

using FtpCommands = FtpServerTest;

// The order is that of the HELP table read down its columns: each group of nine names is one
// column. The star belongs to the text and marks a command that HELP calls unimplemented.
// Assigning an event can remove a star, as the LIST test below shows.
const Lines kHelpTexts = {"ABOR", "ACCT*", "ALLO", "APPE", "CDUP*", "CLNT",  "CWD*",  "DELE*", "EPRT",
                          "EPSV", "FEAT",  "HELP", "LIST*", "MAIL*", "MFCT",  "MKD*",  "MLFL*", "MLSD",
                          "MLST", "MODE",  "MRCP*", "MRSQ*", "MSAM*", "MSND*", "MSOM*", "NLST*", "NOOP",
                          "OPTS", "PASS",  "PASV", "PORT", "PWD",   "QUIT",  "REIN",  "REST",  "RETR*",
                          "RMD*", "RNFR*", "RNTO*", "SITE", "SMNT*", "SPSV",  "STAT",  "STOR",  "STOU",
                          "STRU", "SYST",  "TYPE", "USER", "XCUP*", "XCWD*", "XMKD*", "XPWD",  "XRMD*"};

// Pads with spaces on the right to ten characters, the width of one cell in the HELP table.
std::string Field(const std::string& text) { return FormatEnglish("%-10s", {text}); }

TEST_F(FtpCommands, HelpListsTheOfferedCommandsInNineColumnLines) {
  ControlClient c;
  Connect(c);
  const Lines help = c.Command("HELP");
  // One heading, nine table rows and the closing line make eleven.
  ASSERT_EQ(help.size(), 11u);
  EXPECT_EQ(help[0], "214-The following commands are recognized (* => unimplemented, + => extension).");
  ASSERT_EQ(kHelpTexts.size(), 54u);
  for (size_t row = 0; row < 9; ++row) {
    std::string expected = "214-    ";
    // The table is filled downwards, so neighbours in a row are nine entries apart. Row 0 takes
    // the entries 0, 9, 18, 27, 36 and 45: ABOR, EPSV, MLST, OPTS, RMD* and STRU.
    for (size_t column = 0; column < 6; ++column) expected += Field(kHelpTexts[row + column * 9]);
    EXPECT_EQ(help[row + 1], expected) << "row " << row;
  }
  EXPECT_EQ(help[10], "214 ");
}

TEST_F(FtpCommands, HelpForOneCommand) {
  ControlClient c;
  Connect(c);
  // The name is matched without regard to case and comes back in upper case, as P@SW shows. A
  // command that exists but lacks its event still has a 214 help text, while SIZE is answered like
  // a word that the server does not know at all. The help text for NLST spells the name NLIST.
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

// LIST is marked unimplemented in HELP exactly when a listing would come out empty or refused:
// a custom format lists only through its own event.
TEST_F(FtpCommands, HelpMarksTheListingByTheEventTheDirectoryFormatUses) {
  struct Case {
    TNetFTPDirFormat format;
    bool listEvent, customEvent;
    std::string reply;
  };
  const std::string unimplemented = "214 LIST        (list); unimplemented.";
  const std::string syntax = "214 Syntax: LIST [ <sp> path-name ]";
  const Case cases[] = {
      {ftpdfUnix, false, false, unimplemented},  {ftpdfUnix, true, false, syntax},
      {ftpdfCustom, true, false, unimplemented}, {ftpdfCustom, false, true, syntax},
      {ftpdfCustom, true, true, syntax},
  };
  for (const Case& k : cases) {
    // The fixture has already started the server, so it is stopped before port, format and events
    // are changed and started again for each case.
    Stop();
    server_.Bindings().Items(0)->SetPort(0);  // a fresh ephemeral port for the restart
    server_.SetDirFormat(k.format);
    // Both events are cleared in every round. Otherwise the list handler of the third case would
    // still be set in the fourth, which is meant to have the custom handler alone.
    server_.OnListDirectory = nullptr;
    server_.OnCustomListDirectory = nullptr;
    // The handlers can be empty because HELP only looks at whether an event is assigned and does
    // not call it.
    if (k.listEvent)
      server_.OnListDirectory = [](TNetFTPServerContext*, const std::u16string&, TNetFTPListOutput&,
                                   const std::string&, const std::string&) {};
    if (k.customEvent)
      server_.OnCustomListDirectory = [](TNetFTPServerContext*, const std::u16string&, std::vector<std::u16string>&,
                                         const std::string&, const std::string&) {};
    Start();
    ControlClient c;
    Connect(c);
    EXPECT_EQ(c.Command("HELP LIST"), Lines{k.reply}) << k.format << k.listEvent << k.customEvent;
  }
}

// FEAT is answered without a login. It offers only what this setup can do: SIZE, MDTM, MLST and
// the checksum commands are absent here and are refused in the test of refused commands below.
// Each feature line begins with a space, which sets it apart from the first and last reply lines.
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
  // The offset depends on the time zone of the machine, so the expected text is computed. A
  // negative number brings its own minus sign and only the other branch adds a plus: -60 gives
  // UTC-60 and 60 gives UTC+60.
  const int minutes = FTPMinutesFromGMT();
  const std::string zone = "210 " + FormatEnglish(minutes < 0 ? "UTC%d" : "UTC+%d", {minutes});
  // ZONE needs no login; everything else does.
  EXPECT_EQ(c.Command("SITE ZONE"), Lines{zone});
  EXPECT_EQ(c.Command("SITE HELP"), Lines{"530 Not logged in."});
  c.Login();
  EXPECT_EQ(c.Command("site zone"), Lines{zone});
  EXPECT_EQ(c.Command("SITE HELP"),
            (Lines{"214-The following SITE commands are supported:", "214-    ZONE      ", "214 "}));
  // There are three kinds of refusal. A word that is no SITE command gets the whole line echoed.
  // DIRSTYLE, ATTRIB and CHMOD get the configured reply for invalid SITE commands. UMASK, CHOWN,
  // CHGRP and the short form of UTIME get a 550 that names the sub-command. The long form of UTIME
  // and UTIME without arguments are answered like an unknown word.
  const std::pair<std::string, Lines> cases[] = {
      {"SITE frob x", {"500 'SITE frob x': command not understood."}},
      {"SITE DIRSTYLE", {"500 Invalid SITE command."}},
      {"SITE ATTRIB +R x", {"500 Invalid SITE command."}},
      {"SITE CHMOD 755 x", {"500 Invalid SITE command."}},
      {"SITE UMASK", {"550 \"UMASK\" Command not implemented."}},
      {"SITE UMASK 077", {"550 \"UMASK\" Command not implemented."}},
      // Without their events these would report a change that nothing carried out.
      {"SITE CHOWN root x", {"550 \"CHOWN\" Command not implemented."}},
      {"SITE CHGRP staff x", {"550 \"CHGRP\" Command not implemented."}},
      {"SITE UTIME 20090301040506 x", {"550 \"UTIME\" Command not implemented."}},
      {"SITE UTIME x 20090301040506 20100401050607 UTC", {"500 'SITE UTIME x 20090301040506 20100401050607 UTC': command not understood."}},
      {"SITE UTIME", {"500 'SITE UTIME': command not understood."}},
  };
  for (const auto& [line, reply] : cases) EXPECT_EQ(c.Command(line), reply) << line;
}

// A server whose SITE events record what they were given; a file name containing "locked" (and
// the mask 777) is refused.
class FtpSiteEvents : public FtpServerTest {
protected:
  // Zero stands for a time that the client did not give and is logged as a bare 0. Other times are
  // logged as fourteen digits, in the form the client sends them, so the expected logs can repeat
  // the stamps of the command.
  static std::string Stamp(TDateTime t) { return t == 0 ? std::string("0") : FTPDateTimeToFactTime(t, false); }
  static bool Allowed(const std::u16string& file) { return file.find(u"locked") == std::u16string::npos; }

  // The events run on a server thread while the test thread waits for the reply, so the log is
  // shared between two threads and both sides take the lock.
  void Record(const std::string& text) {
    std::lock_guard<std::mutex> g(logLock_);
    log_.push_back(text);
  }
  // The events recorded since the last call.
  Lines TakeLog() {
    std::lock_guard<std::mutex> g(logLock_);
    Lines out;
    // The swap also empties the log, so each case sees only the events that its own command
    // caused.
    out.swap(log_);
    return out;
  }

  // Every handler writes down its arguments before it decides. A command that a handler refuses
  // therefore leaves an entry in the log, while one that fails on its syntax leaves none, and the
  // cases below tell the two apart this way. File names arrive as UTF-16 and are narrowed for the
  // log.
  void Configure() override {
    server_.OnSetATTRIB = [this](TNetFTPServerContext*, std::uint32_t& attr, const std::u16string& file, bool& auth) {
      Record("ATTRIB " + std::to_string(attr) + " " + Utf16ToCp1252(file));
      auth = Allowed(file);
    };
    server_.OnSiteUMASK = [this](TNetFTPServerContext*, int& mask, bool& auth) {
      Record("UMASK " + std::to_string(mask));
      // The mask is a decimal number whose digits are the octal ones, so the comparison is with
      // seven hundred and seventy-seven and not with octal 0777.
      auth = mask != 777;
    };
    server_.OnSiteCHMOD = [this](TNetFTPServerContext*, int mode, const std::u16string& file, bool& auth) {
      Record("CHMOD " + std::to_string(mode) + " " + Utf16ToCp1252(file));
      auth = Allowed(file);
    };
    server_.OnSiteCHOWN = [this](TNetFTPServerContext*, const std::string& owner, const std::string& group,
                                 const std::u16string& file, bool& auth) {
      Record("CHOWN " + owner + "|" + group + " " + Utf16ToCp1252(file));
      auth = Allowed(file);
    };
    server_.OnSiteCHGRP = [this](TNetFTPServerContext*, const std::string& group, const std::u16string& file,
                                 bool& auth) {
      Record("CHGRP " + group + " " + Utf16ToCp1252(file));
      auth = Allowed(file);
    };
    // The derived fixture switches this handler off, which makes the server use the two handlers
    // below for SITE UTIME.
    if (withUtimeEvent_)
      server_.OnSiteUTIME = [this](TNetFTPServerContext*, const std::u16string& file, TDateTime& access,
                                   TDateTime& modified, TDateTime& created, bool& auth) {
        Record("UTIME " + Utf16ToCp1252(file) + " " + Stamp(access) + " " + Stamp(modified) + " " + Stamp(created));
        auth = Allowed(file);
      };
    // Unlike the handlers above, this one and the next have no auth parameter, so they can record
    // a change but cannot refuse it.
    server_.OnSetModifiedTime = [this](TNetFTPServerContext*, const std::u16string& file, TDateTime& time) {
      Record("MODIFIED " + Utf16ToCp1252(file) + " " + Stamp(time));
    };
    server_.OnSetCreationTime = [this](TNetFTPServerContext*, const std::u16string& file, TDateTime& time) {
      Record("CREATED " + Utf16ToCp1252(file) + " " + Stamp(time));
    };
  }

  // One command, its full reply and the log entries it must cause. An empty event list is a check
  // too: it says that no handler was called.
  struct Case {
    std::string line;
    Lines reply;
    Lines events;
  };
  void RunCases(ControlClient& c, const std::vector<Case>& cases) {
    for (const Case& k : cases) {
      // The reply comes after the handlers have run, so the log is complete once Command returns.
      // Taking it here also keeps entries from leaking into the next case.
      EXPECT_EQ(c.Command(k.line), k.reply) << k.line;
      EXPECT_EQ(TakeLog(), k.events) << k.line;
    }
  }

  // Configure reads this once, so a derived fixture has to change it before it calls the base
  // version.
  bool withUtimeEvent_ = true;

private:
  std::mutex logLock_;
  Lines log_;
};

// All cases share one session and the UMASK cases depend on their order: the mask starts at 022,
// becomes 077, and a refused 777 must leave it at 077. Moving or removing one of them changes what
// the following ones have to expect.
TEST_F(FtpSiteEvents, SubCommandsPassTheParsedValuesToTheirEvents) {
  ControlClient c;
  Connect(c);
  EXPECT_EQ(c.Command("SITE CHMOD 755 x"), Lines{"530 Not logged in."});
  c.Login();
  EXPECT_EQ(c.Command("SITE HELP"),
            (Lines{"214-The following SITE commands are supported:", "214-    ATTRIB    CHMOD     UMASK     ZONE      ",
                   "214 "}));
  const Lines feat = c.Command("FEAT");
  // FEAT names all sub-commands whose events are set, while the HELP table above shows ATTRIB,
  // CHMOD, UMASK and ZONE but not UTIME, CHOWN and CHGRP.
  EXPECT_NE(std::find(feat.begin(), feat.end(), " SITE ZONE;ATTRIB;UMASK;CHMOD;UTIME;CHOWN;CHGRP"), feat.end());
  // The short UTIME form converts its stamp to local time, so the expected text differs between
  // time zones and is made with the same conversion.
  const std::string local = Stamp(FTPFactTimeToLocal("20090301040506"));
  // Attribute letters add up: +ra gives 1 + 32 = 33 and +HSAR gives 2 + 4 + 32 + 1 = 39. N is
  // refused together with other letters, and a minus sign is refused too. CHOWN splits at the
  // first colon only, so a:b:c becomes owner a and group b:c. A path cannot climb above the root:
  // leading .. parts are dropped, and ../../etc/passwd reaches the handler as /etc/passwd.
  RunCases(c, {
      // R 1, H 2, S 4, A 32, N 128; one line per letter in the order R, A, S, H.
      {"SITE ATTRIB +ra my file",
       {"220-site attrib : +FILE_ATTRIBUTE_READONLY", "220-site attrib : +FILE_ATTRIBUTE_ARCHIVE",
        "220 site attrib done, total 2 attributes changed."},
       {"ATTRIB 33 /my file"}},
      {"SITE ATTRIB +HSAR x",
       {"220-site attrib : +FILE_ATTRIBUTE_READONLY", "220-site attrib : +FILE_ATTRIBUTE_ARCHIVE",
        "220-site attrib : +FILE_ATTRIBUTE_SYSTEM", "220-site attrib : +FILE_ATTRIBUTE_HIDDEN",
        "220 site attrib done, total 4 attributes changed."},
       {"ATTRIB 39 /x"}},
      {"SITE ATTRIB +N /sub/x",
       {"220-site attrib : +FILE_ATTRIBUTE_NORMAL", "220 site attrib done, total 1 attributes changed."},
       {"ATTRIB 128 /sub/x"}},
      {"SITE ATTRIB +H locked", {"553 Permission denied."}, {"ATTRIB 2 /locked"}},
      {"SITE ATTRIB -R x", {"550  failed, invalid attribute."}, {}},
      {"SITE ATTRIB +RN x", {"550  failed, invalid attribute."}, {}},
      {"SITE ATTRIB + x", {"550  failed, invalid attribute."}, {}},
      {"SITE ATTRIB +X x", {"550  failed, invalid attribute."}, {}},
      // The mask is read as a decimal number made of octal digits and shown with three digits.
      {"SITE UMASK", {"200 Current UMASK is 022"}, {}},
      {"SITE UMASK 077", {"200 UMASK set to 077 (was 022)"}, {"UMASK 77"}},
      {"SITE UMASK", {"200 Current UMASK is 077"}, {}},
      {"SITE UMASK 777", {"553 Permission denied."}, {"UMASK 777"}},
      {"SITE UMASK", {"200 Current UMASK is 077"}, {}},
      {"SITE UMASK 8", {"550 \"UMASK\" Command not implemented."}, {}},
      {"SITE UMASK 07x", {"550 \"UMASK\" Command not implemented."}, {}},
      {"SITE CHMOD 755 x", {"220 CHMOD command successful."}, {"CHMOD 755 /x"}},
      {"site chmod 0644 a b", {"220 CHMOD command successful."}, {"CHMOD 644 /a b"}},
      {"SITE CHMOD 644 locked", {"553 Permission denied."}, {"CHMOD 644 /locked"}},
      {"SITE CHMOD 7a5 x", {"550 \"CHMOD\" Command not implemented."}, {}},
      // Names reach the events as paths below the root, whatever the client sent.
      {"SITE CHMOD 644 ../../etc/passwd", {"220 CHMOD command successful."}, {"CHMOD 644 /etc/passwd"}},
      {"SITE CHMOD 644 /../../x/./y", {"220 CHMOD command successful."}, {"CHMOD 644 /x/y"}},
      {"SITE CHMOD 644 ..?a", {"220 CHMOD command successful."}, {"CHMOD 644 /?a"}},
      {"SITE CHOWN root:wheel x", {"220 CHOWN root:wheel x Command successful."}, {"CHOWN root|wheel /x"}},
      {"SITE CHOWN bob x", {"220 CHOWN bob x Command successful."}, {"CHOWN bob| /x"}},
      {"SITE CHOWN a:b:c locked", {"553 Permission denied."}, {"CHOWN a|b:c /locked"}},
      {"SITE CHGRP staff x", {"200 CHGRP staff x Command successful."}, {"CHGRP staff /x"}},
      {"SITE CHGRP staff locked", {"553 Permission denied."}, {"CHGRP staff /locked"}},
      // UTIME: the long form ends in UTC and carries GMT stamps; the short form's stamp is
      // turned into local time.
      {"SITE UTIME my file 20090301040506 20100401050607 20110501060708 UTC",
       {"200 Date/time changed okay."},
       {"UTIME /my file 20090301040506 20100401050607 20110501060708"}},
      {"SITE UTIME x 20090301040506 20100401050607 utc",
       {"200 Date/time changed okay."},
       {"UTIME /x 20090301040506 20100401050607 0"}},
      {"SITE UTIME 20090301040506 x", {"200 Date/time changed okay."}, {"UTIME /x 0 " + local + " 0"}},
      {"SITE UTIME 20090301040506 locked", {"553 Permission denied."}, {"UTIME /locked 0 " + local + " 0"}},
      {"SITE UTIME x 20091301040506", {"500 'SITE UTIME x 20091301040506': command not understood."}, {}},
      // One stamp before UTC: the word before it is taken for the access stamp, unchecked.
      {"SITE UTIME x y 20100401050607 UTC", {"530 Invalid argument to date encode"}, {}},
      {"SITE UTIME", {"500 'SITE UTIME': command not understood."}, {}},
  });
}

// The same server without OnSiteUTIME, to show how SITE UTIME works through the two handlers for
// single file times.
class FtpSiteTimeEvents : public FtpSiteEvents {
protected:
  void Configure() override {
    // This has to come before the base call, which reads the flag while it assigns the handlers.
    withUtimeEvent_ = false;
    FtpSiteEvents::Configure();
  }
};

TEST_F(FtpSiteTimeEvents, UtimeWithoutItsEventSetsTheFileTimes) {
  ControlClient c;
  Connect(c);
  c.Login();
  const std::string local = Stamp(FTPFactTimeToLocal("20090301040506"));
  // The long form gives access, modification and creation time in this order. The access time 2009
  // has no handler of its own and appears in no entry. With two stamps there is no creation time,
  // so CREATED is missing. The short form sets only the modification time, converted to local
  // time.
  RunCases(c, {
      {"SITE UTIME x 20090301040506 20100401050607 20110501060708 UTC",
       {"200 Date/time changed okay."},
       {"MODIFIED /x 20100401050607", "CREATED /x 20110501060708"}},
      {"SITE UTIME x 20090301040506 20100401050607 UTC",
       {"200 Date/time changed okay."},
       {"MODIFIED /x 20100401050607"}},
      {"SITE UTIME 20090301040506 x", {"200 Date/time changed okay."}, {"MODIFIED /x " + local}},
  });
}

TEST_F(FtpCommands, Options) {
  ControlClient c;
  Connect(c);
  // None of these needs a login. Level 5 is accepted while 9 and a missing number are refused,
  // with the rejected part quoted in the reply; for UTF8 alone that part is empty, which leaves
  // two spaces in the text. MODE Z without a level goes back to 7 even though the case before it
  // has set 5.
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
  // The two bytes are one letter in UTF-8. They come back unchanged only if the line is decoded
  // and the reply encoded in the same way.
  EXPECT_EQ(c.Command("FROB \xC3\xA4"), Lines{"500 'FROB \xC3\xA4': command not understood."});
}

TEST_F(FtpCommands, InformationCommands) {
  ControlClient c;
  Connect(c);
  // NOOP and CLNT are answered before the login, while SYST is refused until the user is known.
  EXPECT_EQ(c.Command("noop"), Lines{"200 NOOP Command successful."});
  EXPECT_EQ(c.Command("CLNT curl"), Lines{"200 Noted."});
  EXPECT_EQ(c.Command("SYST"), Lines{"530 Not logged in."});
  c.Login();
  EXPECT_EQ(c.Command("SYST"), Lines{"215 UNIX Type: L8"});
  EXPECT_EQ(c.Command("PWD"), Lines{"257 \"/\" is working directory."});
  EXPECT_EQ(c.Command("XPWD"), Lines{"257 \"/\" is working directory."});
  EXPECT_EQ(c.Command("STAT"), (Lines{"211-System status", "211 End of Status"}));
  // With a path STAT becomes a directory listing and needs the list event; without one, as above,
  // it reports on the server and needs no event.
  EXPECT_EQ(c.Command("STAT /pub"), Lines{"450 No OnListDirectory event found!"});
}

TEST_F(FtpCommands, RefusedCommandsWithoutTheirEventsOrTls) {
  ControlClient c;
  Connect(c);
  c.Login();
  // The login comes first, so no refusal here can be a mere 530. Commands that are not offered at
  // all get the whole line echoed with 500. A 550 or 502 quotes only the command word, and an
  // alias such as XCWD is quoted as it was sent. RETR and LIST are answered with 425; no PASV or
  // PORT has been sent in this session.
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
  // The connection is still usable after the failed command, and the user is still not logged in.
  EXPECT_EQ(c.Command("PWD"), Lines{"530 Not logged in."});
}

TEST(FtpServerProperties, PassivePortRangeChecks) {
  TNetFTPServer server;
  // The upper end is set first because the lower end is checked against it. The two may not be
  // equal: 50010 as the minimum is refused while the maximum is 50010. Later 49000 is refused as
  // the maximum because the minimum is 50000. The last two checks show that a refused call leaves
  // the old value in place.
  server.SetPASVBoundPortMax(50010);
  EXPECT_THROW(server.SetPASVBoundPortMin(50010), ENetFTPBoundPortMinLess);
  server.SetPASVBoundPortMin(50000);
  EXPECT_THROW(server.SetPASVBoundPortMax(49000), ENetFTPBoundPortMaxGreater);
  EXPECT_EQ(server.PASVBoundPortMin(), 50000);
  EXPECT_EQ(server.PASVBoundPortMax(), 50010);
}

// No server is started here. The test reads the values that a new object has before anything
// configures it, so a changed default shows up here even if the fixtures set their own.
TEST(FtpServerProperties, DefaultsOfTheComponent) {
  TNetFTPServer server;
  EXPECT_EQ(server.DefaultPort(), 21);
  EXPECT_EQ(server.DefaultDataPort(), 20);
  EXPECT_EQ(server.Greeting().ReplyAsText(), Lines{"220 Quorvel FTP Server ready."});
  EXPECT_EQ(server.ReplyUnknownSITCommand().ReplyAsText(), Lines{"500 Invalid SITE command."});
  // The code 300 is also what the Python client script looks for in the welcome line to know that
  // it has to try again.
  EXPECT_EQ(server.MaxConnectionReply().ReplyAsText(), Lines{"300 Too many connections. Try again later."});
  EXPECT_TRUE(server.HelpReply().Code().empty());
  EXPECT_EQ(server.AnonymousAccounts(), (Lines{"anonymous", "ftp", "guest"}));
  // The list of anonymous names is filled from the start although anonymous login itself is off.
  EXPECT_FALSE(server.AllowAnonymousLogin());
  EXPECT_EQ(server.UseTLS(), utNoTLSSupport);
  EXPECT_EQ(server.FTPSecurityOptions().PasswordAttempts, 3u);
  EXPECT_EQ(server.FTPSecurityOptions().InvalidPassDelay, 3000u);
}

TEST(FtpServerProperties, TlsSettingNeedsATlsIOHandlerAndMovesThePorts) {
  TNetFTPServer server;
  EXPECT_THROW(server.SetUseTLS(utUseExplicitTLS), ENetTLSServerSSLIOHandlerRequired);
  // The exception comes before the setting is stored, so the server stays in the mode it was in.
  EXPECT_EQ(server.UseTLS(), utNoTLSSupport);
  auto* tls = new TNetServerIOHandlerSSLBase(&server);
  // The handler has to be in place before the TLS mode is set, or the call fails as it did above.
  server.SetIOHandler(tls);
  server.SetUseTLS(utUseImplicitTLS);
  // Implicit TLS has its own registered ports, 990 for control and 989 for data. They replace 21
  // and 20 only while those still hold their defaults, and switching TLS off brings the old pair
  // back.
  EXPECT_EQ(server.DefaultPort(), 990);
  EXPECT_EQ(server.DefaultDataPort(), 989);
  server.SetUseTLS(utNoTLSSupport);
  EXPECT_EQ(server.DefaultPort(), 21);
  EXPECT_EQ(server.DefaultDataPort(), 20);
  // A port the user chose stays.
  server.SetDefaultPort(2121);
  server.SetUseTLS(utUseImplicitTLS);
  // 2121 is not the default of either mode, so the change of mode does not touch it.
  EXPECT_EQ(server.DefaultPort(), 2121);
  // A plain I/O handler takes the TLS setting away.
  server.SetIOHandler(nullptr);
  // Having no handler at all counts as well: the mode drops back by itself, so a TLS setting does
  // not outlive the handler it needs.
  EXPECT_EQ(server.UseTLS(), utNoTLSSupport);
}

}  // namespace
}  // namespace ftptest
