// The file, directory, listing, time, checksum and space commands against a server that serves
// a real directory tree through its events: exact replies on a raw control connection.
#include "ftp_test_support.h"
#include "ftp_tree_server.h"

#include "net/ftp/hashes.h"

#include <algorithm>
#include <filesystem>
#include <sys/stat.h>

namespace ftptest {
namespace {

namespace fs = std::filesystem;

// Runs each test against a server whose events read and change a small tree on disk, so replies
// can be checked together with their effect on the files.
class FtpTree : public FtpServerTest {
protected:
  // The tests depend on these exact contents: a.txt holds 36 bytes and inner.txt 5, which the
  // SIZE, XCRC and DSIZ replies repeat, and another entry in the root would change the expected
  // NLST data.
  void Configure() override {
    root_ = dir_ + "tree/";
    fs::create_directories(root_ + "sub");
    WriteFile(root_ + "a.txt", "0123456789abcdefghijklmnopqrstuvwxyz");
    WriteFile(root_ + "sub/inner.txt", "inner");
    WriteFile(root_ + "part1", "first-");
    WriteFile(root_ + "part2", "second");
    ServeDirectoryTree(server_, root_);
  }

  // A listing command over a fresh PASV channel: the preliminary reply, the data and the final
  // reply.
  struct Listing {
    Lines first, last;
    std::string data;
  };
  // The order matters: the data connection is opened before the command is sent, the data is read
  // to its end, and only then is the final reply taken. Use it for listings that are expected to
  // succeed, since a refusal has neither data nor a second reply. If PASV fails or the connection
  // cannot be made, the result stays empty and the caller's comparisons fail.
  Listing List(ControlClient& c, const std::string& command) {
    Listing r;
    const Lines pasv = c.Command("PASV");
    RawConnection data;
    if (pasv.size() != 1 || !data.Connect("127.0.0.1", PortOf227(pasv[0]))) return r;
    r.first = c.Command(command);
    r.data = data.ReadAll();
    r.last = c.Reply();
    return r;
  }

  // Ends in "/", so relative names are appended to it directly.
  std::string root_;
};

TEST_F(FtpTree, DirectoriesStayInsideTheServedTree) {
  ControlClient c;
  Connect(c);
  c.Login();
  struct Step {
    const char* command;
    Lines reply;
  };
  // The steps share one connection and build on each other. From "/sub", "CWD ../../.." stops at
  // "/" instead of failing, and a backslash counts as a separator. The second MKD of "made" fails
  // because the directory exists by then, and the second RMD because it is gone.
  const Step steps[] = {
      {"PWD", {"257 \"/\" is working directory."}},
      {"CWD sub/", {"250 CWD Command successful."}},
      {"PWD", {"257 \"/sub\" is working directory."}},
      {"CWD ../../..", {"250 CWD Command successful."}},
      {"XPWD", {"257 \"/\" is working directory."}},
      {"XCWD \\sub", {"250 XCWD Command successful."}},
      {"CDUP", {"250 \"/\" is working directory."}},
      {"CWD /missing", {"550 /missing: No such directory."}},
      {"CWD .", {"250 CWD Command successful."}},
      {"MKD made/", {"257 Requested file action okay, completed."}},
      {"XMKD made", {"551 /made: cannot make directory."}},
      {"CWD made", {"250 CWD Command successful."}},
      {"CWD ..", {"250 CWD Command successful."}},
      {"PWD", {"257 \"/\" is working directory."}},
      {"RMD made", {"250 Requested file action okay, completed."}},
      {"RMD made", {"550 /made: cannot remove directory."}},
      {"MKD tree", {"257 Requested file action okay, completed."}},
      {"RMDA tree", {"250 Requested file action okay, completed."}},
  };
  for (const Step& s : steps) EXPECT_EQ(c.Command(s.command), s.reply) << s.command;
  // This is "/tree" as the client sees it, created by MKD and removed by RMDA, not the served
  // root, whose own path also ends in "tree/".
  EXPECT_FALSE(fs::exists(root_ + "tree"));
  EXPECT_TRUE(fs::is_directory(root_ + "sub"));
}

TEST_F(FtpTree, FileCommandsAndPathsThatTryToClimbOut) {
  ControlClient c;
  Connect(c);
  // Sent before the login, so it must be refused; the SIZE steps below would fail if the file had
  // been deleted here.
  EXPECT_EQ(c.Command("DELE a.txt"), Lines{"550 Requested file action not taken."});
  c.Login();
  struct Step {
    const char* command;
    Lines reply;
  };
  // Order matters here too. Surplus ".." parts are dropped at the root, so "../a.txt" is still
  // "/a.txt", while "../../../../etc/passwd" becomes "/etc/passwd" inside the tree, where no such
  // file exists. MDTM sets the time when given one and reads it back otherwise. The second RNTO
  // names "/a.txt" in its error: the source of the earlier rename is still remembered, but that
  // file has already become b.txt.
  const Step steps[] = {
      {"SIZE a.txt", {"213 36"}},
      {"SIZE ../a.txt", {"213 36"}},
      {"SIZE ../../../../etc/passwd", {"550 Requested action aborted: local error in processing."}},
      {"SIZE \\sub\\inner.txt", {"213 5"}},
      {"SIZE /sub/inner.txt", {"213 5"}},
      {"SIZE sub", {"550 Requested action aborted: local error in processing."}},
      {"MDTM 20200304050607 a.txt", {"253 Date/time changed okay."}},
      {"MDTM a.txt", {"213 20200304050607"}},
      {"MFMT 20210102030405 sub/inner.txt", {"213 Modify=20210102030405 /sub/inner.txt"}},
      {"MDTM sub/inner.txt", {"213 20210102030405"}},
      {"MFF Modify=20220102030405; a.txt", {"213 Modify=20220102030405; /a.txt"}},
      {"MFF Unknown=1; a.txt", {"504 Error in parameters to MFF"}},
      {"RNFR a.txt", {"350 Requested file action pending further information."}},
      {"RNTO b.txt", {"250 Ok"}},
      {"SIZE b.txt", {"213 36"}},
      {"RNTO c.txt", {"550 /a.txt: cannot rename."}},
      {"DELE ../b.txt", {"250 Requested file action okay, completed."}},
      {"DELE b.txt", {"550 /b.txt: cannot delete."}},
      {"MLST sub/inner.txt", {"250-Begin", " size=5;type=file;modify=20210102030405; /sub/inner.txt", "250 End"}},
  };
  for (const Step& s : steps) EXPECT_EQ(c.Command(s.command), s.reply) << s.command;
  // Renamed to b.txt and then deleted under that name, so neither may be left.
  EXPECT_FALSE(fs::exists(root_ + "a.txt"));
  EXPECT_FALSE(fs::exists(root_ + "b.txt"));
}

TEST_F(FtpTree, ChecksumsOfFilesAndRanges) {
  // Same bytes as a.txt, so both share one digest; the blank forces the name to be quoted in
  // commands and in the MMD5 reply.
  WriteFile(root_ + "with blank.txt", "0123456789abcdefghijklmnopqrstuvwxyz");
  ControlClient c;
  Connect(c);
  c.Login();
  TMemoryStream whole, range, head;
  head.WriteBuffer("0123456789", 10);
  const std::string text = "0123456789abcdefghijklmnopqrstuvwxyz";
  whole.WriteBuffer(text.data(), static_cast<std::int64_t>(text.size()));
  // The end position of a range is exclusive: "10 20" covers the ten bytes at 10 to 19, which are
  // "abcdefghij".
  range.WriteBuffer(text.data() + 10, 10);
  // Takes a temporary hash object and digests the whole stream from position 0, giving the
  // expected value independently of the server.
  const auto hex = [](TNetHash&& h, TMemoryStream& s) { return h.HashStreamAsHex(s, 0, s.Size()); };
  const std::string md5 = hex(TNetHashMessageDigest5(), whole);
  struct Step {
    std::string command;
    Lines reply;
  };
  // The range limits are tried against the 36 bytes of a.txt. A start of 36 is allowed and leaves
  // nothing to hash, hence CRC 00000000, while a start of 37, an end of 40 or an end before the
  // start is an error. An empty quoted name counts as a missing argument. One missing file makes
  // the whole MMD5 fail rather than return a partial list.
  const Step steps[] = {
      {"XCRC \"with blank.txt\"", {"250 " + hex(TNetHashCRC32(), whole)}},
      {"XCRC \"with blank.txt\" 10 20", {"250 " + hex(TNetHashCRC32(), range)}},
      {"XMD5 a.txt 10 20", {"250 " + hex(TNetHashMessageDigest5(), range)}},
      {"XSHA1 a.txt", {"250 " + hex(TNetHashSHA1(), whole)}},
      // Without a provider of the SHA-2 hashes these commands are not offered.
      {"XSHA256 a.txt", {TNetHashSHA256::ClassCanHash() ? "250 " + hex(TNetHashSHA256(), whole)
                                                        : "500 'XSHA256 a.txt': command not understood."}},
      {"XSHA512 a.txt 0 10", {TNetHashSHA512::ClassCanHash() ? "250 " + hex(TNetHashSHA512(), head)
                                                             : "500 'XSHA512 a.txt 0 10': command not understood."}},
      {"XCRC a.txt 36", {"250 00000000"}},
      {"XCRC a.txt 30 40", {"501 Error in parameters to XCRC"}},
      {"XCRC a.txt 37", {"501 Error in parameters to XCRC"}},
      {"XCRC a.txt 20 10", {"501 Error in parameters to XCRC"}},
      {"XCRC a.txt -1", {"501 Error in parameters to XCRC"}},
      {"XCRC a.txt x", {"501 Error in parameters to XCRC"}},
      {"XCRC \"\"", {"501 Invalid number of arguments XCRC"}},
      {"XCRC missing.txt", {"550 Requested action aborted: local error in processing."}},
      {"MD5 a.txt", {"251 " + md5}},
      {"MMD5 a.txt,\"with blank.txt\"", {"252 a.txt " + md5 + ",\"with blank.txt\" " + md5}},
      {"MMD5 a.txt,missing.txt", {"504 Requested action aborted: local error in processing."}},
  };
  for (const Step& s : steps) EXPECT_EQ(c.Command(s.command), s.reply) << s.command;
}

TEST_F(FtpTree, CombineAndSpace) {
  ControlClient c;
  Connect(c);
  EXPECT_EQ(c.Command("AVBL"), Lines{"550 Requested file action not taken."});
  c.Login();
  EXPECT_EQ(c.Command("COMB \"whole\" \"part1\" \"part2\""), Lines{"250 File Operation Successful"});
  EXPECT_EQ(ReadFile(root_ + "whole"), "first-second");
  EXPECT_EQ(c.Command("COMB \"broken\" \"part1\" \"nothing\""), Lines{"550 /nothing: No such file."});
  // The parts are checked first, so the valid part1 must not leave a target behind.
  EXPECT_FALSE(fs::exists(root_ + "broken"));
  EXPECT_EQ(c.Command("COMB"), Lines{"501 Invalid number of arguments COMB"});
  // A target with a single part is refused; at least two parts are needed.
  EXPECT_EQ(c.Command("COMB whole part1"), Lines{"501 Error in parameters to COMB"});
  EXPECT_EQ(c.Command("AVBL a.txt"), Lines{"550 /a.txt: Is a file."});
  const Lines avbl = c.Command("AVBL");
  ASSERT_EQ(avbl.size(), 1u);
  // The free space differs between machines, so only the reply code is compared.
  EXPECT_EQ(avbl[0].substr(0, 4), "213 ");
  // The only file under sub is inner.txt with its 5 bytes.
  EXPECT_EQ(c.Command("DSIZ sub"), Lines{"213 5"});
}

TEST_F(FtpTree, ListingsOverTheDataChannelAndOnTheControlConnection) {
  ::chmod((root_ + "sub").c_str(), 0755);
  ::chmod((root_ + "sub/inner.txt").c_str(), 0640);
  // A fixed time in a past year makes the listing text predictable: LIST then prints "Jan 02
  // 2021", with the year.
  const std::string innerTime = "20210102030405";
  ControlClient c;
  Connect(c);
  c.Login();
  ASSERT_EQ(c.Command("MFMT " + innerTime + " sub/inner.txt").size(), 1u);

  Listing nlst = List(c, "NLST");
  EXPECT_EQ(nlst.first, Lines{"125 Opening ASCII mode data connection for file list."});
  // The event adds entries in the order readdir returns them, which is not defined, so this also
  // checks that the names are sorted before they are sent.
  EXPECT_EQ(nlst.data, "a.txt\r\npart1\r\npart2\r\nsub\r\n");
  EXPECT_EQ(nlst.last, Lines{"226 Closing data connection."});

  Listing list = List(c, "LIST -l sub");
  EXPECT_EQ(list.first, Lines{"125 Opening ASCII mode data connection for /bin/ls."});
  EXPECT_EQ(list.data.substr(0, 6), "total ") << list.data;
  // Mode 0640, set above, gives "rw-" for the owner, "r--" for the group and "---" for others.
  EXPECT_NE(list.data.find("-rw-r-----   1 "), std::string::npos) << list.data;
  EXPECT_NE(list.data.find("        5 Jan 02  2021 inner.txt\r\n"), std::string::npos) << list.data;

  Listing mlsd = List(c, "MLSD sub");
  EXPECT_EQ(mlsd.first, Lines{"125 File status okay; about to open data connection."});
  // MLSD gives the bare name, whereas MLST answers with the full server path.
  EXPECT_EQ(mlsd.data, "size=5;type=file;modify=" + innerTime + "; inner.txt\r\n");

  const Lines stat = c.Command("STAT sub");
  // An opening line, at least one entry and a closing line, all on the control connection without
  // a PASV.
  ASSERT_GE(stat.size(), 3u);
  EXPECT_EQ(stat.front(), "213-File status okay; about to open data connection.");
  EXPECT_EQ(stat.back(), "213 End of Status");

  // A refused listing keeps the prepared channel for the next transfer.
  const Lines pasv = c.Command("PASV");
  // Opened by hand because List() would ask for a new channel, while here two commands must share
  // one.
  RawConnection data;
  ASSERT_TRUE(data.Connect("127.0.0.1", PortOf227(pasv.at(0))));
  EXPECT_EQ(c.Command("LIST /missing"), Lines{"450 /missing/: No such file or directory."});
  EXPECT_EQ(c.Command("NLST -1 sub"), Lines{"125 Opening ASCII mode data connection for /bin/ls."});
  EXPECT_EQ(data.ReadAll(), "inner.txt\r\n");
  EXPECT_EQ(c.Reply(), Lines{"226 Closing data connection."});
}

TEST_F(FtpTree, FeatAndHelpOfferTheCommandsThatHaveEvents) {
  ControlClient c;
  Connect(c);
  // Asked before the login, so the feature list must not depend on it.
  const Lines feat = c.Command("FEAT");
  const auto has = [&feat](const std::string& line) {
    return std::find(feat.begin(), feat.end(), line) != feat.end();
  };
  // Lines are compared whole, including the leading blank that marks a feature line.
  for (const char* line : {" AVBL", " COMB target;source_list", " DSIZ", " LIST -laT", " MDTM",
                           " MDTM YYYYMMDDHHMMSS filename", " MFF Modify;", " MFMT", " MLSD",
                           " MLST size*;Type*;Modify*", " OPTS MLST;UTF8", " RMDA directoryname", " SIZE",
                           " STAT -laT", " XCRC \"filename\" SP EP", " XSHA1 \"filename\" SP EP"})
    EXPECT_TRUE(has(line)) << line;
  c.Login();
  // The reply names only the facts that were accepted; UNIX.mode is dropped without an error.
  EXPECT_EQ(c.Command("OPTS MLST size;UNIX.mode;"), Lines{"200 MLST OPTS size;"});
  EXPECT_EQ(c.Command("HELP SIZE"), Lines{"214 Syntax: SIZE <sp> path-name"});
  EXPECT_EQ(c.Command("HELP CWD"), Lines{"214 Syntax: CWD [ <sp> directory-name ]"});
}

// A linked file system takes every file operation, downloads and uploads included, before any
// event: the fixture's own upload event (kept assigned) sees nothing.
class FtpTreeFileSystem : public FtpServerTest {
protected:
  void Configure() override {
    root_ = dir_ + "fstree/";
    fs::create_directories(root_ + "sub");
    WriteFile(root_ + "a.txt", "0123456789abcdefghijklmnopqrstuvwxyz");
    // The server is given a plain pointer, so this fixture keeps ownership and the object must
    // outlive its use there.
    fileSystem_ = std::make_unique<TreeFileSystem>(root_);
    server_.SetFTPFileSystem(fileSystem_.get());
  }
  // The base tear-down runs first, while the file system is still linked. The link is then cleared
  // because fileSystem_ is destroyed before the base class's server_, which would otherwise hold a
  // dangling pointer.
  void TearDown() override {
    FtpServerTest::TearDown();
    server_.SetFTPFileSystem(nullptr);
  }

  // A transfer command over a fresh PASV channel: the data sent (or received) and both replies.
  Lines Transfer(ControlClient& c, const std::string& command, const std::string& upload, std::string& download) {
    const Lines pasv = c.Command("PASV");
    RawConnection data;
    if (pasv.size() != 1 || !data.Connect("127.0.0.1", PortOf227(pasv[0]))) return {};
    Lines replies = c.Command(command);
    // Anything but a 150 means that no data follows and no second reply comes, so waiting for
    // either would block.
    if (replies.empty() || replies[0].rfind("150", 0) != 0) return replies;
    // An empty upload text selects the download direction, so this helper cannot send an empty
    // file. Closing the connection is what tells the server that the upload is complete.
    if (!upload.empty()) {
      data.Send(upload);
      data.Close();
    } else {
      download = data.ReadAll();
    }
    const Lines last = c.Reply();
    replies.insert(replies.end(), last.begin(), last.end());
    return replies;
  }

  std::string root_;
  std::unique_ptr<TreeFileSystem> fileSystem_;
};

TEST_F(FtpTreeFileSystem, DownloadsUploadsAndFileCommandsGoToTheFileSystem) {
  ControlClient c;
  Connect(c);
  c.Login();
  const Lines done = {"150 File status okay; about to open data connection.", "226 Closing data connection."};
  std::string got;
  EXPECT_EQ(Transfer(c, "RETR a.txt", "", got), done);
  EXPECT_EQ(got, "0123456789abcdefghijklmnopqrstuvwxyz");
  // The restart position applies to the next transfer: 36 bytes less 30 leaves the last six,
  // "uvwxyz".
  EXPECT_EQ(c.Command("REST 30"), Lines{"350 Requested file action pending further information."});
  EXPECT_EQ(Transfer(c, "RETR /a.txt", "", got), done);
  EXPECT_EQ(got, "uvwxyz");
  EXPECT_EQ(Transfer(c, "RETR ../missing", "", got), Lines{"550 /missing: No such file."});

  EXPECT_EQ(Transfer(c, "STOR sub/up.bin", TestBytes(100000), got), done);
  EXPECT_EQ(ReadFile(root_ + "sub/up.bin"), TestBytes(100000));
  EXPECT_EQ(Transfer(c, "APPE sub/up.bin", "tail", got), done);
  EXPECT_EQ(ReadFile(root_ + "sub/up.bin"), TestBytes(100000) + "tail");
  EXPECT_TRUE(StoredNames().empty());  // the upload event was passed over

  struct Step {
    const char* command;
    Lines reply;
  };
  // The size is the 100000 bytes stored plus the 4 of "tail". After "CWD sub" the relative names
  // resolve below "/sub".
  const Step steps[] = {
      {"SIZE sub/up.bin", {"213 100004"}},
      {"CWD sub", {"250 CWD Command successful."}},
      {"RNFR up.bin", {"350 Requested file action pending further information."}},
      {"RNTO moved.bin", {"250 Ok"}},
      {"DELE moved.bin", {"250 Requested file action okay, completed."}},
      {"MKD new", {"257 Requested file action okay, completed."}},
      {"RMD new", {"250 Requested file action okay, completed."}},
      {"CWD /missing", {"550 /missing: No such directory."}},
  };
  for (const Step& s : steps) EXPECT_EQ(c.Command(s.command), s.reply) << s.command;
  EXPECT_FALSE(fs::exists(root_ + "sub/moved.bin"));
  // One call each for three RETR, STOR, APPE, SIZE, two CWD, RNTO, DELE, MKD and RMD makes 12.
  // Failed operations count as well, since the counter rises before the event runs. The server may
  // make further calls, so this is a lower bound.
  EXPECT_GE(fileSystem_->calls.load(), 12);
}

}  // namespace
}  // namespace ftptest
