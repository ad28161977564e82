// The microarchitectures the tables name, each spelled once. The granularity
// is that of the vendors' optimization manuals; docs/names.md says where a
// line was drawn and why.
#pragma once

namespace cpuprobe::decode::names {

// Intel, big cores
inline constexpr char kI486[] = "i486";
inline constexpr char kP5[] = "P5";
inline constexpr char kQuark[] = "Quark";
inline constexpr char kP6[] = "P6";
inline constexpr char kPentiumM[] = "Pentium M";
inline constexpr char kNetBurst[] = "NetBurst";
inline constexpr char kCore[] = "Core";
inline constexpr char kNehalem[] = "Nehalem";
inline constexpr char kWestmere[] = "Westmere";
inline constexpr char kSandyBridge[] = "Sandy Bridge";
inline constexpr char kIvyBridge[] = "Ivy Bridge";
inline constexpr char kHaswell[] = "Haswell";
inline constexpr char kBroadwell[] = "Broadwell";
inline constexpr char kSkylake[] = "Skylake";
inline constexpr char kPalmCove[] = "Palm Cove";
inline constexpr char kSunnyCove[] = "Sunny Cove";
inline constexpr char kWillowCove[] = "Willow Cove";
inline constexpr char kCypressCove[] = "Cypress Cove";
inline constexpr char kGoldenCove[] = "Golden Cove";
inline constexpr char kRaptorCove[] = "Raptor Cove";
inline constexpr char kRedwoodCove[] = "Redwood Cove";
inline constexpr char kLionCove[] = "Lion Cove";
inline constexpr char kCougarCove[] = "Cougar Cove";
inline constexpr char kPantherCove[] = "Panther Cove";
inline constexpr char kCoyoteCove[] = "Coyote Cove";
// Intel, small cores
inline constexpr char kBonnell[] = "Bonnell";
inline constexpr char kSaltwell[] = "Saltwell";
inline constexpr char kSilvermont[] = "Silvermont";
inline constexpr char kAirmont[] = "Airmont";
inline constexpr char kGoldmont[] = "Goldmont";
inline constexpr char kGoldmontPlus[] = "Goldmont Plus";
inline constexpr char kTremont[] = "Tremont";
inline constexpr char kGracemont[] = "Gracemont";
inline constexpr char kCrestmont[] = "Crestmont";
inline constexpr char kSkymont[] = "Skymont";
inline constexpr char kDarkmont[] = "Darkmont";
inline constexpr char kArcticWolf[] = "Arctic Wolf";
inline constexpr char kKnightsCorner[] = "Knights Corner";
inline constexpr char kKnightsLanding[] = "Knights Landing";

// AMD and Hygon
inline constexpr char kAm486[] = "Am486";
inline constexpr char kK5[] = "K5";
inline constexpr char kK6[] = "K6";
inline constexpr char kK7[] = "K7";
inline constexpr char kK8[] = "K8";
inline constexpr char kK10[] = "K10";
inline constexpr char kBobcat[] = "Bobcat";
inline constexpr char kJaguar[] = "Jaguar";
inline constexpr char kPuma[] = "Puma";
inline constexpr char kBulldozer[] = "Bulldozer";
inline constexpr char kPiledriver[] = "Piledriver";
inline constexpr char kSteamroller[] = "Steamroller";
inline constexpr char kExcavator[] = "Excavator";
inline constexpr char kZen[] = "Zen";
inline constexpr char kZenPlus[] = "Zen+";
inline constexpr char kZen2[] = "Zen 2";
inline constexpr char kZen3[] = "Zen 3";
inline constexpr char kZen3Plus[] = "Zen 3+";
inline constexpr char kZen4[] = "Zen 4";
inline constexpr char kZen4c[] = "Zen 4c";
inline constexpr char kZen5[] = "Zen 5";
inline constexpr char kZen5c[] = "Zen 5c";
inline constexpr char kZen6[] = "Zen 6";
inline constexpr char kGeodeGx[] = "Geode GX";

// Centaur, VIA and Zhaoxin
inline constexpr char kWinChipC6[] = "WinChip C6";
inline constexpr char kWinChip2[] = "WinChip 2";
inline constexpr char kSamuel[] = "Samuel";
inline constexpr char kNehemiah[] = "Nehemiah";
inline constexpr char kEsther[] = "Esther";
inline constexpr char kIsaiah[] = "Isaiah";
inline constexpr char kCns[] = "CNS";
inline constexpr char kZhangJiang[] = "ZhangJiang";
inline constexpr char kWuDaoKou[] = "WuDaoKou";
inline constexpr char kLuJiaZui[] = "LuJiaZui";
inline constexpr char kYongfeng[] = "Yongfeng";
inline constexpr char kShijidadao[] = "Shijidadao";

// The other makers
inline constexpr char kCyrix5x86[] = "5x86";
inline constexpr char kCyrix6x86[] = "6x86";
inline constexpr char kCyrix6x86Mx[] = "6x86MX";
inline constexpr char kMediaGx[] = "MediaGX";
inline constexpr char kNx586[] = "Nx586";
inline constexpr char kMp6[] = "mP6";
inline constexpr char kCrusoe[] = "Crusoe";
inline constexpr char kEfficeon[] = "Efficeon";
inline constexpr char kVortex86[] = "Vortex86";
inline constexpr char kU5[] = "U5";

}  // namespace cpuprobe::decode::names
