// Real FTP clients against the server: Python's ftplib and curl, run as subprocesses against
// 127.0.0.1, log in, upload in passive and extended-passive mode, and quit.
#include "ftp_test_support.h"

#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>

namespace ftptest {
namespace {

struct RunResult {
  int exitCode = -1;
  std::string output;
};

RunResult RunProgram(const std::string& commandLine) {
  RunResult r;
  FILE* pipe = ::popen((commandLine + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return r;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) r.output.append(buffer, n);
  const int status = ::pclose(pipe);
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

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

TEST_F(FtpClients, PythonFtplibUploadsInBothPassiveModes) {
  if (!HaveProgram("python3")) GTEST_SKIP() << "python3 is missing";
  const std::string script = dir_ + "client.py";
  WriteFile(script, kFtplibScript);
  const std::string source = dir_ + "source.bin";
  const std::string bytes = TestBytes(5 * 1024 * 1024 + 3, 7);
  WriteFile(source, bytes);
  const RunResult r = RunProgram("python3 " + script + " " + std::to_string(port_) + " " + kUser + " " + kPassword + " " +
                          source);
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(r.output.find("220 Quorvel FTP-Server bereit."), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("230 User logged in, proceed."), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("226 Closing data connection."), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("221 Goodbye."), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("refused: 530 Not logged in."), std::string::npos) << r.output;
  EXPECT_EQ(ReadFile(dir_ + "upload_pasv.bin"), bytes);
  EXPECT_EQ(ReadFile(dir_ + "upload_epsv.bin"), bytes);
  EXPECT_TRUE(WaitForDisconnects(3));
}

TEST_F(FtpClients, CurlUploadsInBothPassiveModes) {
  if (!HaveProgram("curl")) GTEST_SKIP() << "curl is missing";
  const std::string source = dir_ + "source.bin";
  const std::string bytes = TestBytes(2 * 1024 * 1024 + 11, 5);
  WriteFile(source, bytes);
  const std::string url = "ftp://127.0.0.1:" + std::to_string(port_) + "/";
  const std::string common = std::string("curl -sS --max-time 30 -u ") + kUser + ":" + kPassword + " -T " + source;
  RunResult r = RunProgram(common + " " + url + "epsv.bin");
  ASSERT_EQ(r.exitCode, 0) << r.output;
  // One connection at a time: the next client comes once the first has ended.
  ASSERT_TRUE(WaitForDisconnects(1));
  r = RunProgram(common + " --disable-epsv " + url + "pasv.bin");
  ASSERT_EQ(r.exitCode, 0) << r.output;
  ASSERT_TRUE(WaitForDisconnects(2));
  EXPECT_EQ(ReadFile(dir_ + "upload_epsv.bin"), bytes);
  EXPECT_EQ(ReadFile(dir_ + "upload_pasv.bin"), bytes);
  // A wrong password: curl reports the refused login (exit code 67).
  r = RunProgram(std::string("curl -sS --max-time 30 -u ") + kUser + ":wrong -T " + source + " " + url + "no.bin");
  EXPECT_EQ(r.exitCode, 67) << r.output;
  EXPECT_FALSE(FileExists(dir_ + "upload_no.bin"));
}

}  // namespace
}  // namespace ftptest
