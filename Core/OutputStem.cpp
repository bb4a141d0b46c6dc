/*
 * stemCut finds the cutting dot once, and each public function decides what to return when there
 * is none: the whole path, the fallback, or the stem with a suffix appended.
 */
#include "Core/OutputStem.h"

namespace Teskel {

namespace {

// Position of the cutting "." or npos.
std::string::size_type stemCut(const std::string& path) {
  std::string::size_type name = path.find_last_of('/');
  // The search starts after the last '/', or at 0. Leading dots are skipped, so ".x.m" starts its
  // search at index 1, cuts at index 2 and gives ".x".
  name = (name == std::string::npos) ? 0 : name + 1;
  while (name < path.size() && path[name] == '.') ++name;
  return path.find('.', name);
}

}  // namespace

std::string outputStem(const std::string& path) {
  const auto cut = stemCut(path);
  return cut == std::string::npos ? path : path.substr(0, cut);
}

std::string outputStem(const std::string& path, const std::string& fallback) {
  const auto cut = stemCut(path);
  return cut == std::string::npos ? fallback : path.substr(0, cut);
}

std::string outputName(const std::string& path, const std::string& suffix) {
  return outputStem(path) + suffix;
}

}  // namespace Teskel
