// What a technician can do about a serial port, in the terms of the system the tool runs on:
// on Linux the kernel's log, the device nodes and the tools that name a port's holder; on
// Windows the Device Manager's COM number, the adapter's driver and the program holding the
// port. kinexa-cli ports shows them in English, the window's port tooltip in the operator's
// language.
#pragma once

#include <string>

namespace kinexa {

enum class PortAdvice {
  NoPortFound,     // no serial port at all: where to look for the adapter
  Missing,         // the port's device is not there
  HeldUnseen,      // the port is held by a program the tool cannot name: what is known
  FindHolder,      // and what to do about that program
  UnknownLatency,  // the port's latency, when the system tells nothing of its driver
  NotOffered,      // a port beyond COM 9: how to bring it within reach; empty where the
                   // system has no way but --com
};

// The advice for a port named `device` (as the listing shows it; unused where the advice
// names no port), in `languageIndex` (0 German, 1 English), Windows-1252. Lines are ended by
// "\n" and a text of several lines ends with one.
std::string portAdvice(PortAdvice which, const std::string& device, int languageIndex);

}  // namespace kinexa
