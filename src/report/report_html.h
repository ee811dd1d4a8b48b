// The service report as one self-contained HTML document: styles inline, the diagram as
// inline SVG, no outside resources.
#pragma once

#include <string>

#include "report/service_report.h"

namespace kinexa {

// The document, UTF-8, for browsers and printing: the diagram as inline SVG.
std::string reportHtml(const ServiceReport& report);
// UTF-8 text with & < > " ' written as entities and control bytes shown escaped ("\x1b").
std::string escapeHtml(const std::string& utf8);

}  // namespace kinexa
