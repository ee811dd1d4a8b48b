// The modal dialogs the tool asks of its front end. The Qt front end shows real ones;
// kinexa-cli and the tests answer them from a script.
#pragma once

#include <string>

namespace kinexa {

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // The printer set-up dialog; true when the operator confirmed it.
  virtual bool printerSetup() = 0;
  // Prints an image of the whole window on the printer chosen last, scaled to the page.
  virtual void printWindow() = 0;
};

// Answers every dialog with Cancel: for front ends without a screen.
class NoDialogs final : public Dialogs {
 public:
  bool printerSetup() override { return false; }
  void printWindow() override {}
};

}  // namespace kinexa
