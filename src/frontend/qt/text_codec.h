// Windows-1252 byte strings (the core's texts) to and from Qt strings.
#pragma once

#include <QString>
#include <string>

namespace kinexa::gui {

QString fromCp1252(const std::string& bytes);
// Characters that Windows-1252 cannot hold become '?'.
std::string toCp1252(const QString& text);

}  // namespace kinexa::gui
