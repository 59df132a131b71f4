// Real FTP clients against the server: Python's ftplib and curl, run as subprocesses against
// 127.0.0.1, log in, upload in passive and extended-passive mode, and quit; against a server
// that serves a directory tree they list, change, make, remove, rename, download and hash.
#include "ftp_test_support.h"
#include "ftp_tree_server.h"

#include <filesystem>

#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>

namespace ftptest {
namespace {

// The exit code stays -1 when the program could not be started or was ended by a signal. A normal
// exit gives 0 to 255, so the two cannot be confused.
struct RunResult {
  int exitCode = -1;
  std::string output;
};

// The line goes through the shell, so quotes and built-in commands work, but paths put into it
// unquoted must not contain spaces. Error output is merged into the normal output, so a failed
// expectation can print what the client complained about.
RunResult RunProgram(const std::string& commandLine) {
  RunResult r;
  FILE* pipe = ::popen((commandLine + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return r;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) r.output.append(buffer, n);
  // pclose waits for the program and returns a wait status, not the exit code. The code can be
  // taken out of it only if the program ended normally.
  const int status = ::pclose(pipe);
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// The shell looks the name up without starting the program. Tests use this to skip themselves, not
// fail, on a machine that lacks the client.
bool HaveProgram(const std::string& name) { return RunProgram("command -v " + name).exitCode == 0; }

// Uploads the file with PASV (as ftplib does on IPv4) and again with EPSV, then quits; prints
// the replies the client saw.
const char* const kFtplibScript = R"PY(
import ftplib, sys, time

class ExtendedPassive(ftplib.FTP):
    def makepasv(self):
        host, port = ftplib.parse229(self.sendcmd('EPSV'), self.sock.getpeername())
        return host, port

def connect(cls):
    # The server takes one connection at a time; the one that just quit may still be ending.
    for attempt in range(50):
        ftp = cls()
        welcome = ftp.connect('127.0.0.1', port, timeout=20)
        if not welcome.startswith('300'):
            print(welcome)
            return ftp
        ftp.close()
        time.sleep(0.1)
    raise RuntimeError('no free connection')

port, user, password, source = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]
for cls, target in ((ftplib.FTP, 'pasv.bin'), (ExtendedPassive, 'epsv.bin')):
    ftp = connect(cls)
    print(ftp.login(user, password))
    with open(source, 'rb') as f:
        print(ftp.storbinary('STOR ' + target, f))
    print(ftp.quit())
try:
    ftp = connect(ftplib.FTP)
    ftp.login(user, 'not-the-password')
    print('LOGIN ACCEPTED')
except ftplib.error_perm as e:
    print('refused:', e)
)PY";

using FtpClients = FtpServerTest;

// The script opens three sessions: an upload with PASV, one with EPSV and a login with a wrong
// password. The last one sends no QUIT; its connection ends with the script at the latest. The
// final wait for three disconnects covers all of them.
TEST_F(FtpClients, PythonFtplibUploadsInBothPassiveModes) {
  if (!HaveProgram("python3")) GTEST_SKIP() << "python3 is missing";
  const std::string script = dir_ + "client.py";
  WriteFile(script, kFtplibScript);
  const std::string source = dir_ + "source.bin";
  // The size is 5242883 bytes. Being odd, it leaves a partial last block for any even buffer size,
  // so a lost tail would show in the comparison.
  const std::string bytes = TestBytes(5 * 1024 * 1024 + 3, 7);
  WriteFile(source, bytes);
  // The script reads its arguments by position: port, user, password, source file.
  const RunResult r = RunProgram("python3 " + script + " " + std::to_string(port_) + " " + kUser + " " + kPassword + " " +
                          source);
  // An exception that the script does not catch gives a non-zero exit code, and the output then
  // holds the Python traceback. Nothing below would mean much in that case, so the test stops
  // here.
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(r.output.find("220 Quorvel FTP-Server bereit."), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("230 User logged in, proceed."), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("226 Closing data connection."), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("221 Goodbye."), std::string::npos) << r.output;
  // The script catches the refusal itself and still exits with 0, so only this text proves it. An
  // accepted login would print LOGIN ACCEPTED instead and fail here.
  EXPECT_NE(r.output.find("refused: 530 Not logged in."), std::string::npos) << r.output;
  // Uploads arrive under the sent name with upload_ in front, in the same directory as the source
  // file.
  EXPECT_EQ(ReadFile(dir_ + "upload_pasv.bin"), bytes);
  EXPECT_EQ(ReadFile(dir_ + "upload_epsv.bin"), bytes);
  EXPECT_TRUE(WaitForDisconnects(3));
}

// curl tries EPSV first by default, so the plain run covers that mode and --disable-epsv makes the
// second run use PASV.
TEST_F(FtpClients, CurlUploadsInBothPassiveModes) {
  if (!HaveProgram("curl")) GTEST_SKIP() << "curl is missing";
  const std::string source = dir_ + "source.bin";
  const std::string bytes = TestBytes(2 * 1024 * 1024 + 11, 5);
  WriteFile(source, bytes);
  const std::string url = "ftp://127.0.0.1:" + std::to_string(port_) + "/";
  // -sS hides the progress display but keeps error messages, -T names the file to upload, and the
  // time limit turns a hang into an ordinary failure.
  const std::string common = std::string("curl -sS --max-time 30 -u ") + kUser + ":" + kPassword + " -T " + source;
  RunResult r = RunProgram(common + " " + url + "epsv.bin");
  ASSERT_EQ(r.exitCode, 0) << r.output;
  // One connection at a time: the next client comes once the first has ended.
  ASSERT_TRUE(WaitForDisconnects(1));
  r = RunProgram(common + " --disable-epsv " + url + "pasv.bin");
  ASSERT_EQ(r.exitCode, 0) << r.output;
  // The number is the total since the server started, not the disconnects since the last wait, so
  // it grows from 1 to 2.
  ASSERT_TRUE(WaitForDisconnects(2));
  EXPECT_EQ(ReadFile(dir_ + "upload_epsv.bin"), bytes);
  EXPECT_EQ(ReadFile(dir_ + "upload_pasv.bin"), bytes);
  // A wrong password: curl reports the refused login (exit code 67).
  r = RunProgram(std::string("curl -sS --max-time 30 -u ") + kUser + ":wrong -T " + source + " " + url + "no.bin");
  EXPECT_EQ(r.exitCode, 67) << r.output;
  // The login is refused before the upload command is sent, so not even an empty file may appear.
  EXPECT_FALSE(FileExists(dir_ + "upload_no.bin"));
}

// Every command group against the served tree; prints what the client saw.
const char* const kFtplibTreeScript = R"PY(
import ftplib, sys, hashlib
port, user, password, root = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]
ftp = ftplib.FTP()
ftp.connect('127.0.0.1', port, timeout=20)
ftp.login(user, password)
print(ftp.sendcmd('OPTS UTF8 ON'))
print('PWD', ftp.pwd())
print(ftp.sendcmd('MKD neu'))
print(ftp.cwd('neu'))
print('PWD', ftp.pwd())
print(ftp.sendcmd('CDUP'))
print(ftp.rmd('neu'))
print('NLST', sorted(ftp.nlst()))
lines = []
ftp.retrlines('LIST', lines.append)
for l in lines:
    print('LIST', l)
print('MLSD', sorted((n, f['type'], f.get('size')) for n, f in ftp.mlsd()))
print(ftp.sendcmd('STAT sub'))
print('SIZE', ftp.size('big.bin'))
print(ftp.sendcmd('MFMT 20200101020304 big.bin'))
print(ftp.sendcmd('MDTM big.bin'))
ftp.voidcmd('TYPE I')
whole = open(root + 'big.bin', 'rb').read()
for rest in (None, 1000001):
    data = bytearray()
    ftp.retrbinary('RETR big.bin', data.extend, rest=rest)
    print('RETR', rest, 'exact' if bytes(data) == whole[rest or 0:] else 'DIFFERENT', len(data))
def same(reply, digest):
    return 'same' if reply.split()[-1] == digest.hexdigest().upper() else reply
print('XMD5', same(ftp.sendcmd('XMD5 big.bin'), hashlib.md5(whole)))
print('MD5', same(ftp.sendcmd('MD5 big.bin'), hashlib.md5(whole)))
print('XSHA1', same(ftp.sendcmd('XSHA1 "gr\u00fc\u00dfe.txt"'), hashlib.sha1(b'umlaut')))
import zlib
print('XCRC', ftp.sendcmd('XCRC big.bin 0 100').split()[-1] == '%08X' % zlib.crc32(whole[:100]))
print(ftp.sendcmd('COMB "joined" "big.bin" "gr\u00fc\u00dfe.txt"'))
print(ftp.rename('gr\u00fc\u00dfe.txt', 'renamed.txt'))
print(ftp.delete('renamed.txt'))
print(ftp.sendcmd('DSIZ sub'))
print(ftp.sendcmd('AVBL'))
try:
    ftp.cwd('../../../etc')
except ftplib.error_perm as e:
    print('refused:', e)
print(ftp.quit())
)PY";

// Puts a small real directory tree on disk and lets the server serve it. The tests compare what
// clients report with the files below root_, and big_ keeps the large file's bytes for checking
// downloads.
class FtpTreeClients : public FtpServerTest {
protected:
  void Configure() override {
    root_ = dir_ + "tree/";
    std::filesystem::create_directories(root_ + "sub");
    WriteFile(root_ + "sub/inner.txt", "inner");
    // The literal is split because a hex escape swallows all hex digits that follow: without the
    // break, the e of the file name would become part of the last escape.
    WriteFile(root_ + "gr\xC3\xBC\xC3\x9F" "e.txt", "umlaut");
    // 3 * 1048576 + 17 = 3145745 bytes, the number that the expected SIZE and MLSD output repeats.
    // A change here has to be carried over to those texts.
    big_ = TestBytes(3 * 1024 * 1024 + 17, 3);
    WriteFile(root_ + "big.bin", big_);
    ServeDirectoryTree(server_, root_);
  }
  std::string root_, big_;
};

bool Has(const std::string& output, const std::string& part) { return output.find(part) != std::string::npos; }

// All commands run in one session and build on each other. The directory neu is made, entered,
// left and removed before the listings, so they must not show it. The file with the umlaut is
// joined into another one before it is renamed and deleted.
TEST_F(FtpTreeClients, PythonFtplibUsesEveryCommandGroup) {
  if (!HaveProgram("python3")) GTEST_SKIP() << "python3 is missing";
  const std::string script = dir_ + "tree.py";
  WriteFile(script, kFtplibTreeScript);
  const RunResult r = RunProgram("python3 " + script + " " + std::to_string(port_) + " " + kUser + " " + kPassword +
                                 " " + root_);
  ASSERT_EQ(r.exitCode, 0) << r.output;
  // These are searched for as parts of the whole output, so their order is not checked. A restart
  // at 1000001 leaves 3145745 - 1000001 = 2145744 bytes. The 5 in the DSIZ answer is the length of
  // inner.txt, the only file in sub. Climbing with ../../../etc stops at the served root, so the
  // refusal names /etc inside the tree.
  const char* const expected[] = {
      "PWD /",
      "257 Requested file action okay, completed.",
      "250 CWD Command successful.",
      "PWD /neu",
      "250 \"/\" is working directory.",
      "250 Requested file action okay, completed.",
      "NLST ['big.bin', 'gr\xC3\xBC\xC3\x9F" "e.txt', 'sub']",
      " gr\xC3\xBC\xC3\x9F" "e.txt\n",
      "MLSD [('big.bin', 'file', '3145745'), ('gr\xC3\xBC\xC3\x9F" "e.txt', 'file', '6'), ('sub', 'dir', '4096')]",
      "213 End of Status",
      "SIZE 3145745",
      "213 Modify=20200101020304 /big.bin",
      "213 20200101020304",
      "RETR None exact 3145745",
      "RETR 1000001 exact 2145744",
      "XMD5 same",
      "MD5 same",
      "XSHA1 same",
      "XCRC True",
      "250 File Operation Successful",
      "250 Ok",
      "250 Requested file action okay, completed.",
      "213 5",
      "refused: 550 /etc: No such directory.",
      "221 Goodbye.",
  };
  for (const char* e : expected) EXPECT_TRUE(Has(r.output, e)) << e << "\n" << r.output;
  // COMB takes the target first and appends the sources in the order given. The result must
  // survive the later deletion of one source.
  EXPECT_EQ(ReadFile(root_ + "joined"), big_ + "umlaut");
}

TEST_F(FtpTreeClients, CurlListsDownloadsResumesAndSendsQuotedCommands) {
  if (!HaveProgram("curl")) GTEST_SKIP() << "curl is missing";
  const std::string url = "ftp://127.0.0.1:" + std::to_string(port_) + "/";
  const std::string curl = std::string("curl -sS --max-time 30 -u ") + kUser + ":" + kPassword + " ";
  int runs = 0;
  // Each curl run is one connection, so the count of runs is also the total of disconnects to wait
  // for. The check inside is an EXPECT because an ASSERT cannot be used in a function that returns
  // a value.
  const auto run = [&](const std::string& args) {
    const RunResult r = RunProgram(curl + args);
    // One connection at a time: the next client comes once this one has ended.
    EXPECT_TRUE(WaitForDisconnects(++runs));
    return r;
  };
  RunResult r = run(url + "sub/");
  ASSERT_EQ(r.exitCode, 0) << r.output;
  // This is the size column: inner.txt holds five bytes.
  EXPECT_TRUE(Has(r.output, "        5 ")) << r.output;
  EXPECT_TRUE(Has(r.output, " inner.txt\n")) << r.output;
  // Without OPTS UTF8 names travel as 7-bit ASCII.
  r = run("--list-only " + url);
  // The two letters outside ASCII become one question mark each, so it is characters that are
  // replaced and not the four UTF-8 bytes.
  EXPECT_EQ(r.output, "big.bin\ngr??e.txt\nsub\n");
  r = run("-o " + dir_ + "whole.bin " + url + "big.bin");
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(ReadFile(dir_ + "whole.bin"), big_);
  // The first 123457 bytes are already in place. With -C - curl takes the offset from the size of
  // the local file and asks only for the rest, so a wrong restart position would show as a
  // different file.
  WriteFile(dir_ + "resumed.bin", big_.substr(0, 123457));
  r = run("-C - -o " + dir_ + "resumed.bin " + url + "big.bin");
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(ReadFile(dir_ + "resumed.bin"), big_);
  // curl sends the -Q commands in order before it changes into sub/, so their paths count from the
  // root. RNFR has to come right before its RNTO. The listing is made afterwards and must already
  // show the moved file.
  r = run("-Q \"MKD made\" -Q \"RNFR big.bin\" -Q \"RNTO sub/moved.bin\" --list-only " + url + "sub/");
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(r.output, "inner.txt\nmoved.bin\n");
  EXPECT_TRUE(std::filesystem::is_directory(root_ + "made"));
  r = run("-Q \"DELE nothing\" " + url);
  // A refused -Q command makes curl give up, so the listing is not fetched and the exit code tells
  // of the failure.
  EXPECT_NE(r.exitCode, 0);
  EXPECT_TRUE(Has(r.output, "550")) << r.output;
}

}  // namespace
}  // namespace ftptest
