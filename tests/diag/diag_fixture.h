// Helpers of the diagnosis tests: a tool and a simulated drive through the read-out, the page
// " Diagnose / Fehler " shown, and the dialogs scripted.
#pragma once

#include <string>
#include <vector>

#include "diag/diagnosis_reads.h"
#include "link/link_fixture.h"
#include "ui/dialogs.h"

namespace kinexa::test {

// Save dialogs answered with `path` (empty: cancelled), each request kept.
class ScriptedDialogs final : public Dialogs {
 public:
  bool printerSetup() override { return false; }
  void printWindow() override {}
  std::string saveFileName(const FileDialogSpec& spec) override {
    asked.push_back(spec);
    return path;
  }
  std::string openFileName(const FileDialogSpec&) override { return {}; }
  bool confirmWarning(const std::string&) override { return false; }

  std::string path;
  std::vector<FileDialogSpec> asked;
};

struct DiagFixture : LinkFixture {
  explicit DiagFixture(int modelCode) : LinkFixture(modelCode) { k.dialogs = &dialogs; }

  // Read out, the start panel closed and the diagnosis page shown, nothing read there yet.
  bool onDiagnosisPage() {
    if (!settle()) return false;
    window.click(ControlId::Button53);
    window.choose(ControlId::PageControl1, kDiagnosisPageIndex);
    return true;
  }

  // Runs ticks until the failure memory has been read once more; the commands sent meanwhile.
  std::vector<std::string> readFailureMemoryOnce(int maxTicks = 400) {
    drive.clearLog();
    bool failureRead = false;
    tickUntil(
        [&] {
          const LinkPhase phase = k.link.linkPhase;
          if (phase == LinkPhase::ReadFailureCodes || phase == LinkPhase::ReadFailureLetters)
            failureRead = true;
          return failureRead && phase == LinkPhase::Poll;
        },
        maxTicks);
    return drive.commandTexts();
  }

  const std::string& caption(ControlId id) const { return window.state(id).caption; }

  ScriptedDialogs dialogs;
};

inline bool contains(const std::vector<std::string>& texts, const std::string& text) {
  for (const std::string& t : texts)
    if (t == text) return true;
  return false;
}

}  // namespace kinexa::test
