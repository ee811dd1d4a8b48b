// The service report's trend diagram: position, speed, current and voltage over time, each in
// a strip of its own with its scale, over one time axis.
#pragma once

#include <string>

#include "report/service_report.h"
#include "ui/picture.h"

namespace kinexa {

// The diagram of the report's recording; an empty picture (width 0) when nothing was recorded.
Picture reportDiagram(const ServiceReport& report);
// The same into `out`, keeping its capacity: drawn again, it allocates next to nothing.
void drawReportDiagram(const ServiceReport& report, Picture& out);
// A picture as an inline SVG element (UTF-8, every text escaped).
std::string pictureSvg(const Picture& picture);

}  // namespace kinexa
