// What the size-changer child process writes, shared with the test that checks the file.
#pragma once

#include <string>

inline constexpr int kChangerRounds = 80;

// The frame size (width and height alike) instance `instance` sets in round `round`: different
// for every instance and round, so a stored size tells who set it and whether it is a pair.
inline int SizeOf(int instance, int round) {
    return 16 + 2 * (instance * kChangerRounds + round);
}

// The value of its own that instance `instance` writes: the round, which no other instance writes
// over, so a save that drops another's newer value shows as an older round at the end.
inline std::string OwnSectionOf(int instance) {
    return "instance " + std::to_string(instance);
}

inline std::string RecentNameOf(int instance, int round) {
    return "/videos/instance " + std::to_string(instance) + "/round " + std::to_string(round) +
           ".yuv";
}
