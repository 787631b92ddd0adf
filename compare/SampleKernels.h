// The inner loops of the measures: squared and largest absolute differences of two rows of
// samples, and the first sample at which two rows differ. The vector forms are chosen for the
// processor at load time; the plain forms are the reference the tests hold them to.
#pragma once

#include <cstdint>

struct RowDifference {
    uint64_t squaredSum = 0; // sum of (a - b)^2
    uint32_t largestAbs = 0; // largest |a - b|
};

// Adds the differences of n samples of each row to `acc`.
void AccumulateRow8(const uint8_t* a, const uint8_t* b, int32_t n, RowDifference& acc);
// 16-bit samples are native words, read from wherever the row starts (any alignment).
void AccumulateRow16(const uint8_t* a, const uint8_t* b, int32_t n, RowDifference& acc);
// Words that hold their values otherwise: byte-swapped (big-endian files) and `lowBits` above the
// bottom (p010le), decoded before they are compared.
void AccumulateRow16Coded(const uint8_t* a, const uint8_t* b, int32_t n, bool bigEndian,
                          int32_t lowBits, RowDifference& acc);

// The scalar reference of the two above.
void AccumulateRow8Reference(const uint8_t* a, const uint8_t* b, int32_t n, RowDifference& acc);
void AccumulateRow16Reference(const uint16_t* a, const uint16_t* b, int32_t n, RowDifference& acc);
// The value a coded word holds.
uint16_t DecodeWord(uint16_t word, bool bigEndian, int32_t lowBits);

// The index of the first sample at which the rows differ, or -1 when they are equal.
int32_t FirstDifferingSample(const uint8_t* a, const uint8_t* b, int32_t n, int32_t bytesPerSample);
