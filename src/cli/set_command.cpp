// Changing one parameter from the command line, through the window's own write handler.
#include <cstdio>
#include <cstdlib>

#include "app/window_design.h"
#include "cli/commands.h"
#include "cli/runner.h"
#include "cli/text.h"
#include "link/drive_link.h"
#include "params/catalogue.h"
#include "params/write_handlers.h"
#include "profile/drive_profile.h"

namespace kinexa::cli {

namespace {

// "e3", "g25", "g025": the family and number; false for anything else.
bool parseParameterName(const std::string& name, Family& family, int& number) {
  if (name.size() < 2 || name.size() > 4 || (name[0] != 'e' && name[0] != 'g')) return false;
  if (name.find_first_not_of("0123456789", 1) != std::string::npos) return false;
  family = name[0] == 'e' ? Family::E : Family::G;
  number = std::atoi(name.c_str() + 1);
  return number < (family == Family::E ? kERows : kGRows);
}

bool parseInteger(const std::string& text, long& value) {
  char* end = nullptr;
  value = std::strtol(text.c_str(), &end, 10);
  return !text.empty() && *end == '\0';
}

// Makes the operator's change in the window; false when the value does not fit the control.
bool change(Kinexa& k, const ParameterControl& control, const std::string& value) {
  WindowModel& w = k.window;
  long number = 0;
  switch (control.kind) {
    case ParameterControl::Kind::SetButton:
      // The window would take a typo as 0; a script gets told instead.
      if (!parseInteger(value, number)) return false;
      w.typeText(control.entry, value);
      w.click(control.control);
      return true;
    case ParameterControl::Kind::List:
      if (!parseInteger(value, number) || number < 0 ||
          number >= static_cast<long>(w.state(control.control).items.size()))
        return false;
      w.choose(control.control, static_cast<int>(number));
      return true;
    case ParameterControl::Kind::BitField:
      if (!parseInteger(value, number) || number < 0 || number >> control.lists.size() != 0)
        return false;
      // Each list sends the whole field; the last one, with every bit in place, is sent.
      for (std::size_t bit = 0; bit < control.lists.size(); ++bit)
        w.choose(control.lists[bit], static_cast<int>((number >> bit) & 1));
      return true;
  }
  return false;
}

}  // namespace

int runSet(Kinexa& k, const std::vector<std::string>& arguments) {
  double timeoutSeconds = 60;
  std::vector<std::string> rest;
  if (!takeTimeout(arguments, timeoutSeconds, rest)) return kExitUsage;
  Family family = Family::E;
  int number = 0;
  if (rest.size() != 2 || !parseParameterName(rest[0], family, number))
    return usageError("set wants NAME VALUE, e.g. set e3 1234 or set g25 2");

  createMainWindow(k);
  Runner runner(k);
  if (!runner.readOut(timeoutSeconds)) {
    closeMainWindow(k);
    return runner.failureStatus(timeoutSeconds);
  }
  k.window.click(ControlId::Button53);
  const int model = k.link.modelCode;
  ParameterControl control{};
  if (!findParameterControl(k, family, number, control)) {
    closeMainWindow(k);
    if (k.live.controlsLocked != 0) {
      std::fprintf(stderr, "kinexa-cli: the drive moves; parameters can be changed at rest\n");
      return kExitFailed;
    }
    std::fprintf(stderr, "kinexa-cli: %s has no control for %s; it cannot be changed here\n",
                 modelName(model), rest[0].c_str());
    return kExitUsage;
  }
  if (!change(k, control, rest[1])) {
    closeMainWindow(k);
    return usageError(
        rest[0] + " is a list: VALUE is an item number, here 0 to " +
        std::to_string(control.kind == ParameterControl::Kind::BitField
                           ? (1 << control.lists.size()) - 1
                           : static_cast<int>(k.window.state(control.control).items.size()) - 1));
  }
  const LinkPhase request = k.link.pendingRequest;
  bool reread = false;
  const bool done = runner.tickUntil(
      [&] {
        if (k.link.linkPhase == request) reread = true;
        return reread && k.link.linkPhase == LinkPhase::Poll && k.link.pendingRequest == kNoRequest;
      },
      timeoutSeconds);
  closeMainWindow(k);
  if (!done || k.link.modelCode == 0) {
    std::fprintf(stderr, "kinexa-cli: the drive did not confirm the change of %s\n",
                 rest[0].c_str());
    return interrupted != 0 ? kExitInterrupted : kExitFailed;
  }
  std::printf("%-5s %-9s %s\n",
              parameterCommand(model, family == Family::E ? 'e' : 'g', number).c_str(),
              toTerminal(rowText(k.params, family, number)).c_str(),
              toTerminal(parameterLabel(family, number, model, 0)).c_str());
  return kExitOk;
}

}  // namespace kinexa::cli
