// Brand patterns: how a naming row says which brand strings it is for.
//
// A pattern is one or more alternatives separated by '|'; the brand matches
// when some alternative occurs in it, where in an alternative '#' stands for
// one digit, '*' for any run of characters (none included), and a leading
// '^' ties the alternative to the brand's start. Case counts:
// the vendors spell their brands one way ("Xeon(R)", "Ryzen"), except where
// they do not, and the tables then list both.
//   "Xeon*51##"         Xeon 5110 ... 5160
//   " T####| P####"     Core 2 Duo T7200, P8400
//   "^AMD Sempron"      a desktop Sempron, not "Mobile AMD Sempron"
#pragma once

#include <string_view>

namespace cpuprobe::decode::names {

bool brand_matches(std::string_view pattern, std::string_view brand);

}  // namespace cpuprobe::decode::names
