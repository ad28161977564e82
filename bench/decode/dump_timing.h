// Times decoding a list of dump files, each on its own: what each
// dumps_*.cpp program shares (the list, the repeats, the summary line).
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace bench {

// Decodes the dump at `path` once, as the library under test does it;
// false when the library cannot read it.
using DecodeOnce = std::function<bool(const std::string &path)>;

// Decodes every dump `repeats` times and prints a line per dump: the
// median of its times, "NANOSECONDS<TAB>PATH", or "failed<TAB>PATH" when the
// library could not read it. Returns 0, or 1 when no dump was read.
int time_dumps(const std::vector<std::string> &paths, int repeats, const DecodeOnce &decode);

// Whether decoding the dump once, in a child process, ends without a
// signal; a caller leaves out the dumps that do not, and prints them
// "killed<TAB>PATH".
bool survives(const std::string &path, const DecodeOnce &decode);

// The list's paths, and a file's bytes.
std::vector<std::string> read_list(const std::string &list);
std::string read_bytes(const std::string &path);

}  // namespace bench
