#pragma once
// `housecat profile ...`: look at and change the player profile, for players and support.
#include <iosfwd>
#include <string>
#include <vector>

namespace hc {

// `args` are the words after "profile":
//   [--profile PATH] dump | get KEY | set KEY int|float|string VALUE | reset [--yes]
// dump prints a JSON object KEY -> {"type", "value"}; reset asks "y/N" on `in` unless --yes.
// Returns 0 on success, 1 when the profile cannot be read or saved, 2 for bad arguments.
int runProfileCommand(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                      std::ostream& err);

}  // namespace hc
