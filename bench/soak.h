// kinexa-bench soak: an hour (or --minutes N) of the cyclic poll against a simulated drive on
// the virtual clock, with its faults switched on and off at random.
#pragma once

namespace kinexa::bench {

// argv[0] is "soak"; returns the exit status.
int soakMain(int argc, char** argv);

}  // namespace kinexa::bench
