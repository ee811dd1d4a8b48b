// The commands of kinexa-cli. Each returns the program's exit status.
#pragma once

#include <string>
#include <vector>

namespace kinexa {
struct Kinexa;
}

namespace kinexa::cli {

int runIdentify(Kinexa& k, const std::vector<std::string>& arguments);
int runParams(Kinexa& k, const std::vector<std::string>& arguments);
int runSet(Kinexa& k, const std::vector<std::string>& arguments);
int runMonitor(Kinexa& k, const std::vector<std::string>& arguments);
int runDo(Kinexa& k, const std::vector<std::string>& arguments);

}  // namespace kinexa::cli
