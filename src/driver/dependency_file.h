// The rule for make and ninja that --depfile writes: which files a run
// made, and every file it read to make them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace epromasm {

// A name as make reads it in a rule: '$' as "$$", '#' as "\#", a blank as
// "\ ".
std::string EscapeForMake(std::string_view name);

// "TARGET ...: FILE ...", and then, for every file after the first (the
// source), a blank line and "FILE:", so that a file removed since the run
// does not stop make; every line ends in a newline.
std::string DependencyRule(const std::vector<std::string>& targets,
                           const std::vector<std::string>& files);

// Whether `name` is a regular file (not a link) whose bytes are `bytes`:
// such a file need not be written again.
bool FileHolds(const std::string& name, std::string_view bytes);

}  // namespace epromasm
