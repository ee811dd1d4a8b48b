// A simulated drive visited as a technician does before writing the service report.
#pragma once

#include <string>
#include <vector>

#include "diag/diagnosis_reads.h"
#include "files/files_fixture.h"
#include "report/service_report.h"
#include "ui/dialogs.h"

namespace kinexa::test {

inline bool has(const std::string& text, const std::string& piece) {
  return text.find(piece) != std::string::npos;
}

// Save dialogs answered with `path`.
struct ReportDialogs final : Dialogs {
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

// A drive read out in the language asked for, one diagnosis round with its failure memory
// read, and the dialogs scripted.
struct ReportFixture : LinkFixture {
  ReportFixture(int model, int language) : LinkFixture(model), folder(freshFolder("report")) {
    k.dialogs = &dialogs;
    window.choose(ControlId::ComboBox1, language);
  }
  bool visited() {
    if (!settle()) return false;
    window.click(ControlId::Button53);
    window.choose(ControlId::PageControl1, kDiagnosisPageIndex);
    bool failureRead = false;
    return tickUntil(
        [&] {
          const LinkPhase phase = k.link.linkPhase;
          if (phase == LinkPhase::ReadFailureCodes || phase == LinkPhase::ReadFailureLetters)
            failureRead = true;
          return failureRead && phase == LinkPhase::Poll;
        },
        600);
  }
  ServiceReport report(const std::string& compare = {}) {
    return buildServiceReport(k, {"2026-12-15 19:40", compare});
  }

  std::string folder;
  ReportDialogs dialogs;
};

}  // namespace kinexa::test
