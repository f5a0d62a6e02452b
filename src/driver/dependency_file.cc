#include "driver/dependency_file.h"

namespace epromasm {

std::string EscapeForMake(std::string_view name) {
  std::string escaped;
  escaped.reserve(name.size());
  for (const char c : name) {
    switch (c) {
      case '$':
        escaped += "$$";
        break;
      case '#':
        escaped += "\\#";
        break;
      case ' ':
        escaped += "\\ ";
        break;
      default:
        escaped += c;
        break;
    }
  }
  return escaped;
}

std::string DependencyRule(const std::vector<std::string>& targets,
                           const std::vector<std::string>& files) {
  std::string rule;
  for (size_t i = 0; i < targets.size(); ++i) {
    if (i > 0) {
      rule.push_back(' ');
    }
    rule.append(EscapeForMake(targets[i]));
  }
  rule.push_back(':');
  for (const std::string& file : files) {
    rule.push_back(' ');
    rule.append(EscapeForMake(file));
  }
  rule.push_back('\n');
  for (size_t i = 1; i < files.size(); ++i) {
    rule.push_back('\n');
    rule.append(EscapeForMake(files[i])).append(":\n");
  }
  return rule;
}

}  // namespace epromasm
