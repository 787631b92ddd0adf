// What the size-changer child process writes, shared with the test that checks the file.
#pragma once

#include <string>

inline constexpr int kChangerRounds = 80;

// The frame size (width and height alike) instance `instance` sets in round `round`: different
// for every instance and round, so a stored size tells who set it and whether it is a pair.
inline int SizeOf(int instance, int round) {
    return 16 + 2 * (instance * kChangerRounds + round);
}

inline std::string RecentNameOf(int instance, int round) {
    return "/videos/instance " + std::to_string(instance) + "/round " + std::to_string(round) +
           ".yuv";
}
