// A tool on a simulated drive whose file dialogs and message boxes answer from a script,
// with a fresh folder for the parameter files.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "app/app_fixture.h"
#include "files/parameter_file.h"
#include "files/parameter_load.h"
#include "link/parameter_load_phases.h"
#include "params/params_fixture.h"
#include "ui/dialogs.h"

namespace kinexa::test {

struct ScriptedFileDialogs final : Dialogs {
  bool printerSetup() override { return false; }
  void printWindow() override {}
  std::string saveFileName(const FileDialogSpec& spec) override {
    saveSpecs.push_back(spec);
    return savePath;
  }
  std::string openFileName(const FileDialogSpec& spec) override {
    openSpecs.push_back(spec);
    return openPath;
  }
  // Each box takes the next scripted answer; Cancel when the script has run out.
  bool confirmWarning(const std::string& text) override {
    questions.push_back(text);
    if (answers.empty()) return false;
    const bool answer = answers.front();
    answers.pop_front();
    return answer;
  }

  std::string savePath;  // empty: the operator cancels
  std::string openPath;
  std::deque<bool> answers;
  std::vector<FileDialogSpec> saveSpecs;
  std::vector<FileDialogSpec> openSpecs;
  std::vector<std::string> questions;
};

struct FilesFixture : LinkFixture {
  explicit FilesFixture(int modelCode, const std::string& name = "files")
      : LinkFixture(modelCode), folder(freshFolder(name)) {
    k.dialogs = &dialogs;
  }

  // Saves through Button41 into `file` of the folder; the path written.
  std::string save(const std::string& file) {
    dialogs.savePath = folder + "/" + file;
    window.click(ControlId::Button41);
    return dialogs.savePath;
  }
  // Loads through Button42, answering the boxes with `answers`, and runs the ticks until the
  // link's load phases have ended.
  void load(const std::string& path, std::deque<bool> answers = {true, false}) {
    startLoad(path, std::move(answers));
    tickUntil([&] { return !parameterLoadRunning(k); }, 1000);
  }
  // Only the click: the ticks send the writes.
  void startLoad(const std::string& path, std::deque<bool> answers = {true, false}) {
    dialogs.openPath = path;
    dialogs.answers = std::move(answers);
    window.click(ControlId::Button42);
  }
  std::string message() const { return window.panelText(ControlId::StatusBar1, 1); }

  std::string folder;
  ScriptedFileDialogs dialogs;
};

// The file image of `model`'s layout with the header "KX**" + `modelTag`, every other byte
// zero, and the given mode text.
inline std::vector<std::uint8_t> blankFile(FileLayout layout, const std::string& modelTag,
                                           const std::string& modeText = "00") {
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(fileSize(layout)), 0);
  const std::string header = std::string(kFileTag) + modelTag;
  std::copy(header.begin(), header.end(), bytes.begin());
  std::copy(modeText.begin(), modeText.end(), bytes.end() - 3);
  return bytes;
}

// Puts a value text over the start of parameter row `number` of a file image.
inline void putValue(std::vector<std::uint8_t>& bytes, FileLayout layout, Family family, int number,
                     const std::string& text) {
  const FileBlocks b = fileBlocks(layout);
  const std::size_t start = family == Family::E ? 4 + b.identity + b.diagnostics
                                                : 4 + b.identity + b.diagnostics + b.eRows;
  const std::size_t at =
      start + static_cast<std::size_t>(number) * (family == Family::E ? kERowSize : kGRowSize);
  std::copy(text.begin(), text.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
}

}  // namespace kinexa::test
