// The trend recorder and its diagram: the poll hands each sample of a moving drive over
// here. Not recording yet: the recorder arrives with the diagram page.
#pragma once

#include <cstdint>

namespace kinexa {

struct Kinexa;

// Takes one sample of position, speed, current and voltage.
void recordSample(Kinexa& k, std::int32_t position, std::int32_t speed, std::int32_t current,
                  std::int32_t voltage);
// Redraws the diagram from the recorded samples.
void drawDiagram(Kinexa& k);

}  // namespace kinexa
