// What kinexa-cli is given at its start: the ports file in the configuration folder, the
// addresses of --com, and a port that another program holds or this user may not open. Each
// is said at once with its reason, never after a search until the time-out.
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "e2e/process.h"

namespace kinexa::test {
namespace {

namespace fs = std::filesystem;

// A configuration folder of the test's own, so that no ports file of the machine counts.
struct ConfigFolder {
  explicit ConfigFolder(const std::string& name) : path(temporaryPath(name)) {
    fs::remove_all(path);
    fs::create_directories(path + "/kinexa");
    // Another user runs the program in some cases: it must reach the folder.
    fs::permissions(path, fs::perms(0755));
    fs::permissions(path + "/kinexa", fs::perms(0755));
  }
  ~ConfigFolder() {
    std::error_code ignored;
    fs::permissions(path + "/kinexa", fs::perms(0755), ignored);
    fs::remove_all(path, ignored);
  }
  void writePorts(const std::string& text) const {
    std::ofstream(portsFile(), std::ios::binary) << text;
  }
  std::string portsFile() const { return path + "/kinexa/ports"; }
  // kinexa-cli with this folder as the configuration folder; as the user `uid` unless -1.
  std::vector<std::string> cli(std::vector<std::string> args, int uid = -1) const {
    std::vector<std::string> argv = {"/usr/bin/env", "XDG_CONFIG_HOME=" + path};
    if (uid >= 0) {
      const std::string id = std::to_string(uid);
      argv.insert(argv.begin(),
                  {"/usr/bin/setpriv", "--reuid", id, "--regid", id, "--clear-groups", "--"});
    }
    argv.push_back(KINEXA_CLI_PATH);
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
  }
  std::string path;
};

// An unprivileged user to run as, where the tests run as root (root opens and reads
// everything); -1 when the tests run as a plain user already, -2 when there is no way.
int plainUser() {
  if (::geteuid() != 0) return -1;
  return ::access("/usr/bin/setpriv", X_OK) == 0 ? 65534 : -2;
}

TEST(CliGivenFiles, APortsFileOrAddressThatCannotBeUsedStopsTheStartWithItsReason) {
  const std::string big = std::string(65540 - 19, '\n') + "COM1 = /dev/ttyS10\n";
  const struct {
    const char* name;
    std::string portsFile;  // empty: no ports file
    std::vector<std::string> args;
    const char* said;   // part of stderr
    bool namesTheFile;  // the ports file is named, once
  } cases[] = {
      {"too large",
       big,
       {"identify", "--timeout", "30"},
       ": larger than 65536 bytes, too large for a ports file",
       true},
      {"unknown scheme in --com",
       "",
       {"--com", "1=telnet://127.0.0.1:23", "identify"},
       "--com 1=telnet://127.0.0.1:23: unknown address scheme \"telnet\"",
       false},
      {"unknown scheme in the file",
       "COM 1 = telnet://127.0.0.1:23\n",
       {"scan"},
       ", line 1: unknown address scheme \"telnet\"",
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ConfigFolder config("given-files");
    if (!c.portsFile.empty()) config.writePorts(c.portsFile);
    const ProcessResult r = runProcess(config.cli(c.args), 20);
    EXPECT_EQ(r.exitCode, 2) << r.err;
    EXPECT_LT(r.seconds, 5) << "refused at the start, not searched";
    EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
    EXPECT_EQ(countOf(r.err, config.portsFile()), c.namesTheFile ? 1 : 0) << r.err;
    EXPECT_EQ(r.err.find("/dev/tty\n"), std::string::npos) << "no line is cut";
  }
}

TEST(CliGivenFiles, AConfigurationFolderThatCannotBeLookedIntoDoesNotStopTheStart) {
  const int user = plainUser();
  if (user == -2) GTEST_SKIP() << "runs as root without setpriv";
  const ConfigFolder config("closed-config");
  fs::permissions(config.path + "/kinexa", fs::perms::none);
  const ProcessResult r =
      runProcess(config.cli({"--com", "1=/dev/kinexa-not-plugged-in", "ports"}, user), 20);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.err.find(config.path + "/kinexa: this user may not look into the folder"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.out.find("/dev/kinexa-not-plugged-in"), std::string::npos) << r.out;
}

// A pty as a port, its slave held by this process as the tool holds a port it uses.
struct HeldPort {
  HeldPort() {
    char name[128] = {};
    if (openpty(&master, &slave, name, nullptr, nullptr) == 0) path = name;
  }
  ~HeldPort() {
    if (master >= 0) ::close(master);
    if (slave >= 0) ::close(slave);
  }
  int master = -1;
  int slave = -1;
  std::string path;
};

TEST(CliGivenFiles, ABusyPortOrOneThisUserMayNotOpenEndsTheCommandAtOnceWithTheFix) {
  HeldPort busy;
  ASSERT_FALSE(busy.path.empty());
  ASSERT_EQ(::flock(busy.slave, LOCK_EX | LOCK_NB), 0);
  const ConfigFolder config("port-access");
  {
    SCOPED_TRACE("busy");
    const ProcessResult r =
        runProcess(config.cli({"--com", "1=" + busy.path, "identify", "--timeout", "30"}), 40);
    EXPECT_EQ(r.exitCode, 3) << r.err;
    EXPECT_LT(r.seconds, 5) << "not after the time-out";
    EXPECT_NE(r.err.find("kinexa-cli: cannot open COM1 (" + busy.path + "): busy: held by "),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("(pid " + std::to_string(::getpid()) + "); end that program"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.err.find("no drive answered"), std::string::npos) << r.err;
  }
  const int user = plainUser();
  if (user == -2) GTEST_SKIP() << "runs as root without setpriv";
  HeldPort closed;
  ASSERT_FALSE(closed.path.empty());
  // A pty of root's is not for another user; one of this user's is closed to itself.
  if (user == -1) {
    ASSERT_EQ(::fchmod(closed.slave, 0), 0);
  }
  {
    SCOPED_TRACE("no permission");
    const ProcessResult r = runProcess(
        config.cli({"--com", "1=" + closed.path, "identify", "--timeout", "30"}, user), 40);
    EXPECT_EQ(r.exitCode, 3) << r.err;
    EXPECT_LT(r.seconds, 5) << "not after the time-out";
    EXPECT_NE(r.err.find("kinexa-cli: cannot open COM1 (" + closed.path + "): no permission"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("usermod -aG"), std::string::npos) << "the fix: " << r.err;
  }
}

}  // namespace
}  // namespace kinexa::test
