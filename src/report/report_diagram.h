// The service report's trend diagram: position, speed, current and voltage over time, each in
// a strip of its own with its scale, over one time axis.
#pragma once

#include <string>

#include "ui/dialogs.h"
#include "report/service_report.h"

namespace kinexa {

// The diagram of the report's recording; an empty picture (width 0) when nothing was recorded.
DiagramPicture reportDiagram(const ServiceReport& report);
// The picture as an inline SVG element (UTF-8, every text escaped).
std::string pictureSvg(const DiagramPicture& picture);

}  // namespace kinexa
