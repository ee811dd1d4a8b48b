// Reading a PDF back with poppler's command-line tools, as a reader would see it.
#pragma once

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace kinexa::test {

// The tool's path, or empty when it is not installed.
inline std::string popplerTool(const std::string& name) {
  std::string path;
  FILE* pipe = popen(("command -v " + name + " 2>/dev/null").c_str(), "r");
  if (pipe == nullptr) return path;
  std::array<char, 512> buffer{};
  while (std::fgets(buffer.data(), buffer.size(), pipe) != nullptr) path += buffer.data();
  pclose(pipe);
  while (!path.empty() && (path.back() == '\n' || path.back() == '\r')) path.pop_back();
  return path;
}

inline bool havePoppler() {
  return !popplerTool("pdfinfo").empty() && !popplerTool("pdftotext").empty();
}
#define KINEXA_NEEDS_POPPLER()                                                          \
  if (!::kinexa::test::havePoppler())                                                   \
  GTEST_SKIP() << "poppler's pdfinfo and pdftotext are not installed (apt-get install " \
                  "poppler-utils)"

struct ToolRun {
  int status = -1;
  std::string out;  // stdout and stderr together
};

// Runs `command` through the shell, its arguments already quoted.
inline ToolRun runTool(const std::string& command) {
  ToolRun run;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return run;
  std::array<char, 4096> buffer{};
  std::size_t n = 0;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
    run.out.append(buffer.data(), n);
  run.status = pclose(pipe);
  return run;
}

// `command` and the path quoted for the shell.
inline std::string withPath(const char* command, const std::string& path) {
  std::string out = command;
  out += " '";
  for (char c : path) {
    if (c == '\'')
      out += "'\\''";
    else
      out += c;
  }
  out += '\'';
  return out;
}

// pdfinfo's report; `status` 0 for a file it could read.
inline ToolRun pdfInfo(const std::string& path) {
  return runTool(withPath("pdfinfo", path));
}

// A field of pdfinfo's report ("Title", "Pages"), without the spaces that align it; empty
// when it names none.
inline std::string infoField(const std::string& info, const std::string& name) {
  const std::size_t at = ("\n" + info).find("\n" + name + ":");
  if (at == std::string::npos) return {};
  std::size_t start = at + name.size() + 1;
  while (start < info.size() && info[start] == ' ') ++start;
  const std::size_t end = info.find('\n', start);
  return info.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// The page count pdfinfo names, 0 for none.
inline int pdfPages(const std::string& info) {
  return std::atoi(infoField(info, "Pages").c_str());
}

// The text of the pages `first` to `last` (all for 0) in their layout, UTF-8, with every run
// of white space (line ends too) as one space: a table's row reads as its cells in order.
inline std::string pdfText(const std::string& path, int first = 0, int last = 0) {
  std::string command = "pdftotext -layout -enc UTF-8";
  if (first > 0) command += " -f " + std::to_string(first) + " -l " + std::to_string(last);
  command += withPath("", path);
  command += " -";
  const ToolRun run = runTool(command);
  std::string out;
  for (char c : run.out) {
    const bool space = c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f';
    if (!space)
      out += c;
    else if (!out.empty() && out.back() != ' ')
      out += ' ';
  }
  return out;
}

// A text as pdfText gives it: white space runs as one space, none at the ends.
inline std::string collapsed(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c != ' ')
      out += c;
    else if (!out.empty() && out.back() != ' ')
      out += ' ';
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

}  // namespace kinexa::test
