#include "diag/failure_memory.h"

#include <cstring>

#include "profile/drive_profile.h"
#include "state/kinexa.h"

namespace kinexa {

// The display arrives with the diagnosis page; the rows are kept meanwhile.
void showFailureCodes(Kinexa&) {}
void showFailureLetters(Kinexa&) {}

bool letterFailureForm(const Kinexa& k) {
  const DriveProfile& profile = driveProfile(k.link.modelCode);
  switch (profile.failureForm) {
    case FailureForm::Letters:
      return true;
    case FailureForm::CodesBehindTavonBus:
      // Only a drive behind a "TAVON" bus keeps codes.
      return std::strncmp(k.link.identityBuffer[profile.busTypeRow].data(), "TAVONTZ5", 5) != 0;
    case FailureForm::Codes:
    case FailureForm::None:
      return false;
  }
  return false;
}

}  // namespace kinexa
