// The four YUV-to-RGB contribution tables: index a chroma sample, get its integer contribution.
#pragma once

#include <cstdint>

inline constexpr double kVtoR = 1.1398;
inline constexpr double kUtoG = -0.3983;
inline constexpr double kVtoG = -0.5805;
inline constexpr double kUtoB = 2.0279;

// table[i] = (i - 128) * coefficient, truncated toward zero.
void FillContributionTable(int32_t table[256], double coefficient);
