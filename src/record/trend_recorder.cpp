#include "record/trend_recorder.h"

namespace kinexa {

void recordSample(Kinexa&, std::int32_t, std::int32_t, std::int32_t, std::int32_t) {}

void drawDiagram(Kinexa&) {}

}  // namespace kinexa
