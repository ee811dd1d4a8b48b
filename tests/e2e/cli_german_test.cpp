// kinexa-cli in German: with --lang de, or a German system language when --lang is not given,
// the tool's own messages are German (as UTF-8 on the terminal), the drive's labels too.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "e2e/process.h"

namespace kinexa::test {
namespace {

// Runs kinexa-cli under a chosen system language and looks for German or English pieces in its
// output. SystemLocale changes the environment of the test process itself, which the programs
// started from it take over, so it must be created before a run and stay in scope until the run
// ends. Two tests fix the system to LC_ALL=C, so that German can come from --lang alone; the last
// varies both.
const std::string kCli = KINEXA_CLI_PATH;

// The system language as the environment gives it, for this test's programs only.
struct SystemLocale {
  SystemLocale(const char* lcAll, const char* lang) {
    set("LC_ALL", lcAll);
    // LC_MESSAGES ranks between LC_ALL and LANG, so a value left from the machine would hide the
    // LANG under test.
    unsetenv("LC_MESSAGES");
    set("LANG", lang);
  }
  ~SystemLocale() {
    set("LC_ALL", savedAll.empty() ? nullptr : savedAll.c_str());
    set("LANG", savedLang.empty() ? nullptr : savedLang.c_str());
  }
  static void set(const char* name, const char* value) {
    if (value == nullptr) {
      unsetenv(name);
    } else {
      setenv(name, value, 1);
    }
  }
  // An unset variable comes back as an empty string, which the destructor turns into unset again.
  static std::string saved(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
  }
  // Member initializers run before the constructor's body, so the old values are taken before
  // `set` overwrites them.
  std::string savedAll = saved("LC_ALL");
  std::string savedLang = saved("LANG");
};

TEST(CliGerman, ADriveRunSpeaksGermanOnStdoutAndStderr) {
  SystemLocale english("C", nullptr);
  LoggedDrive drive({"QM11@9600"});
  ASSERT_FALSE(drive.path.empty());
  // --lang stands before the command, after it, and after a bad option value, because the language
  // must be known before the first error is worded.
  const struct {
    std::vector<std::string> args;
    int exitCode;
    const char* out;  // a piece of stdout
    const char* err;  // a piece of stderr
  } cases[] = {
      {{"--lang", "de", "do", "target", "2500"}, 0, "best\xC3\xA4tigt: target 2500\n", ""},
      {{"do", "stop", "--lang", "de"}, 0, "best\xC3\xA4tigt: stop\n", ""},
      {{"do", "dance", "--lang", "de"}, 2, "", "kinexa-cli: do will eine dieser Aktionen"},
      {{"set", "x3", "5", "--lang", "de"}, 2, "", "NAME wie der Antrieb ihn z\xC3\xA4hlt"},
      {{"set", "e3", "fast", "--lang", "de"}, 2, "", "WERT muss eine Zahl sein"},
      {{"diag", "--lang", "de"}, 0, "Endstufentemperatur", ""},
      // The parse's own checks already know the language, wherever --lang stands.
      {{"identify", "--timeout", "soon", "--lang", "de"},
       2,
       "",
       "eine Zahl von Sekunden \xC3\xBC"
       "ber 0 (bis 1000000) erwartet, nicht \"soon\""},
      {{"--lang=de", "--com", "0=/dev/null", "identify"}, 2, "", "N=PFAD mit N von 1 bis 9"},
      {{"do", "stop", "--lang", "en"}, 0, "acknowledged: stop\n", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    const ProcessResult r = runProcess(drive.cliArgs(c.args), 90);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.out << r.err;
    EXPECT_TRUE(has(r.out, c.out)) << r.out;
    EXPECT_TRUE(has(r.err, c.err)) << r.err;
    // Exit 2 stands for a wrong command line, and there the usage text has to be German as well.
    if (c.exitCode == 2) {
      EXPECT_TRUE(has(r.err, "\nAufruf: kinexa-cli [OPTIONEN] BEFEHL")) << r.err;
    }
  }
}

TEST(CliGerman, NoDriveIsSaidInGerman) {
  SystemLocale english("C", nullptr);
  const ProcessResult r = runProcess(
      {kCli, "--com", "1=/dev/kinexa-no-such-port", "--lang", "de", "identify", "--timeout", "1"},
      60);
  EXPECT_EQ(r.exitCode, 3);
  EXPECT_TRUE(has(r.err,
                  "kinexa-cli: an COM1 (/dev/kinexa-no-such-port) hat in 1 s kein Antrieb "
                  "geantwortet\n"))
      << r.err;
  // The literal is split after \xB6 because a hex escape takes in every hex digit that follows:
  // the f of "ffnet" would become part of it.
  EXPECT_TRUE(has(r.err,
                  "kann nicht ge\xC3\xB6"
                  "ffnet werden; die Suche geht weiter"))
      << r.err;
}

// Without --lang the system's language decides, in the order the C library reads it.
TEST(CliGerman, TheSystemLanguageChoosesWhenLangIsNotGiven) {
  // A null pointer leaves the variable unset. LC_ALL=C beats a German LANG, and "dev" begins with
  // "de" without being German, so comparing two letters is not enough.
  const struct {
    const char* lcAll;
    const char* lang;
    std::vector<std::string> extra;
    bool german;
  } cases[] = {
      {nullptr, "de_DE.UTF-8", {}, true},
      {nullptr, "de_AT", {}, true},
      {"de_CH.UTF-8", "en_US.UTF-8", {}, true},
      {"C", "de_DE.UTF-8", {}, false},
      {nullptr, "en_GB.UTF-8", {}, false},
      {nullptr, "dev", {}, false},
      {nullptr, nullptr, {}, false},
      {nullptr, "de_DE.UTF-8", {"--lang", "en"}, false},
      {nullptr, "en_US.UTF-8", {"--lang", "de"}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.lcAll ? c.lcAll : "-") + " " + (c.lang ? c.lang : "-"));
    // Lives for one round: the old values are back before the next case saves them again.
    SystemLocale locale(c.lcAll, c.lang);
    // x3 is refused while the command line is read, so no drive is needed and the usage text shows
    // the language.
    std::vector<std::string> argv = {kCli, "set", "x3", "5"};
    argv.insert(argv.end(), c.extra.begin(), c.extra.end());
    const ProcessResult r = runProcess(argv);
    EXPECT_EQ(r.exitCode, 2) << r.err;
    // The two checks are opposites, so exactly one usage line may appear; for LC_ALL=C with
    // LANG=de_DE.UTF-8 it is the English one.
    EXPECT_EQ(has(r.err, "\nAufruf: kinexa-cli"), c.german) << r.err;
    EXPECT_EQ(has(r.err, "\nusage: kinexa-cli"), !c.german) << r.err;
  }
}

}  // namespace
}  // namespace kinexa::test
