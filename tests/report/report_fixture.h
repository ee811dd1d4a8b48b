// A simulated drive visited as a technician does before writing the service report.
#pragma once

#include <string>
#include <vector>

#include "diag/diag_fixture.h"
#include "diag/diagnosis_reads.h"
#include "files/files_fixture.h"
#include "report/service_report.h"

namespace kinexa::test {

inline bool has(const std::string& text, const std::string& piece) {
  return text.find(piece) != std::string::npos;
}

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
  ScriptedDialogs dialogs;
};

}  // namespace kinexa::test
