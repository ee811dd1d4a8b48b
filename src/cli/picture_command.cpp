// screenshot: a picture of the window as the headless front end paints it, of any of its
// pages, without a display. The window runs as on a desktop past its start panel (or with the
// panel, for "--page start"): it finds the drive, reads it out and polls it, reading only, and
// after a few ticks, so that the values show, the page is chosen as the operator chooses it
// and the window written as PNG.
#include <CLI/CLI.hpp>
#include <cctype>
#include <cstdio>
#include <vector>

#include "app/texts.h"
#include "cli/commands.h"
#include "cli/runner.h"
#include "frontend/headless/headless_window.h"
#include "platform/files.h"
#include "platform/shown_text.h"
#include "protocol/serial_port.h"
#include "ui/picture_png.h"

namespace kinexa::cli {

namespace {

// How long the window runs once the drive is polled, so that the poll's values, the diagram's
// first seconds and a page's own reads show.
constexpr int kSettleMs = 5000;
constexpr int kStepMs = 50;
constexpr const char* kStartPanel = "start";

// A tab's caption as a name to match: letters and digits, lower case.
std::string nameKey(const std::string& text) {
  std::string key;
  for (const char c : text)
    if (std::isalnum(static_cast<unsigned char>(c)) != 0)
      key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return key;
}

// Every tab sheet of the window, in design order.
std::vector<ControlId> tabSheets(const WindowModel& w) {
  std::vector<ControlId> sheets;
  for (std::size_t i = 0; i < w.controlCount(); ++i) {
    const auto id = static_cast<ControlId>(i);
    if (w.spec(id).kind == ControlKind::TabSheet) sheets.push_back(id);
  }
  return sheets;
}

std::string pageList(const WindowModel& w) {
  std::string list;
  for (ControlId sheet : tabSheets(w))
    list +=
        "\n  " + escapeControls(trimmed(w.state(sheet).caption)) + " (" + w.spec(sheet).name + ")";
  return list;
}

// The tab sheet NAME stands for: its design name, the tab whose caption it is, or the one tab
// whose caption starts with it (letters and digits alone, in any case). False when none or
// several do.
bool findPage(const WindowModel& w, const std::string& name, ControlId& found) {
  const std::string key = nameKey(name);
  if (key.empty()) return false;
  for (ControlId sheet : tabSheets(w)) {
    if (name == w.spec(sheet).name || nameKey(w.state(sheet).caption) == key) {
      found = sheet;
      return true;
    }
  }
  int matches = 0;
  for (ControlId sheet : tabSheets(w)) {
    if (!nameKey(w.state(sheet).caption).starts_with(key)) continue;
    found = sheet;
    ++matches;
  }
  return matches == 1;
}

// Chooses the sheet as the operator does, its own page control's page and those it lies in
// from the outside in; false when one of its tabs does not show on this drive.
bool choosePage(headless::HeadlessWindow& window, ControlId sheet) {
  const WindowModel& w = window.kinexa().window;
  std::vector<ControlId> path;
  for (ControlId at = sheet; w.spec(at).kind != ControlKind::Form; at = w.spec(at).parent)
    if (w.spec(at).kind == ControlKind::TabSheet) path.insert(path.begin(), at);
  for (ControlId page : path) {
    const int index = w.pageIndexOf(page);
    if (index < 0) return false;
    window.input().choose(w.spec(page).parent, index);
    if (w.state(w.spec(page).parent).itemIndex != index) return false;
  }
  return true;
}

// Runs the window until the drive is polled; false when that did not happen in time.
bool runUntilPolled(headless::HeadlessWindow& window, double timeoutSeconds) {
  Kinexa& k = window.kinexa();
  const std::int64_t end = k.clock.nowMs() + static_cast<std::int64_t>(timeoutSeconds * 1000);
  while (k.link.linkPhase != LinkPhase::Poll) {
    if (interrupted != 0 || k.clock.nowMs() >= end) return false;
    window.runFor(kStepMs);
  }
  return true;
}

}  // namespace

void describePictureCommand(CLI::App& app, PictureOptions& options) {
  CLI::App* command = app.add_subcommand(
      "screenshot",
      "write a picture of the window (any page) as PNG, without a display: the window finds "
      "the drive and polls it, reading only");
  command->add_option("FILE", options.path, "the PNG file to write")->required()->expected(1);
  command
      ->add_option("--page", options.page,
                   "the page to show: the start of its tab's caption or its name (TabSheet3), "
                   "a sub-page with its page; \"start\" for the start panel")
      ->type_name("NAME");
  command->add_option("--lang", options.language, "language of the window")
      ->check(CLI::IsMember({"de", "en"}));
}

int runPicture(Kinexa& k, double timeoutSeconds, const PictureOptions& options) {
  // Refused before the drive is asked: the picture would never be written.
  if (Status check = checkRegularOrAbsent(options.path); check.code == StatusCode::Failed)
    return usageError(check.text);
  const bool startPanel = options.page == kStartPanel;
  k.link.readOnly = true;
  headless::HeadlessWindow window(k);
  // As on a desktop: the start panel over the window, dismissed by its "OK" as the operator
  // dismisses it, unless the picture is of the panel.
  window.start(HostStart{});
  if (!startPanel) window.input().click(k.window.coverDefault());
  // Only reads go out: the mode groups show the drive's mode without sending it back.
  k.link.readOnly = true;
  k.settings.languageIndex = options.language == "en" ? 1 : 0;
  applyLanguage(k);
  window.copyRevisions();

  ControlId sheet{};
  if (!options.page.empty() && !startPanel && !findPage(k.window, options.page, sheet)) {
    window.close();
    return usageError("--page " + escapeControls(options.page) +
                      ": no page or several of that name; the pages are:" + pageList(k.window) +
                      "\n  start (the start panel)");
  }
  const bool polled = runUntilPolled(window, timeoutSeconds);
  if (interrupted != 0) {
    window.close();
    return kExitInterrupted;
  }
  if (!options.page.empty() && !startPanel && !choosePage(window, sheet)) {
    window.close();
    std::fprintf(stderr, "kinexa-cli: the page %s does not show on this drive\n",
                 escapeControls(trimmed(k.window.state(sheet).caption)).c_str());
    return kExitFailed;
  }
  if (polled) window.runFor(kSettleMs);

  const Picture picture = window.picture();
  window.close();
  const Status written = writePicturePng(picture, options.path);
  if (!written.ok()) {
    std::fprintf(stderr, "kinexa-cli: the picture was not written: %s\n",
                 pathFailure(options.path, written.text).c_str());
    return kExitFailed;
  }
  const int port = k.settings.comPortIndex;
  std::printf("picture of the window (%d x %d) written to %s\n", picture.width, picture.height,
              escapeControls(options.path).c_str());
  if (!polled) {
    std::fprintf(stderr,
                 "kinexa-cli: no drive answered on %s (%s) within %g s: the picture shows the "
                 "window searching\n",
                 comPortName(port).c_str(), escapeControls(k.port.comDevices[port]).c_str(),
                 timeoutSeconds);
    return kExitNoDrive;
  }
  return kExitOk;
}

}  // namespace kinexa::cli
