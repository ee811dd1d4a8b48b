// The cycle program: moves the drive between the stored positions with their dwell times.
// The poll calls one step of it per tick while a cycle runs in positioning mode. Not
// moving the drive yet: the program arrives with the cycle page.
#pragma once

namespace kinexa {

struct Kinexa;

void stepCycle(Kinexa& k);

}  // namespace kinexa
