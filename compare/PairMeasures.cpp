/*
 * Turns two frames of the same shape into error sums per plane, the first differing sample and the
 * status text. MeasureFrames reads rows through a RowReading, which decides between the row
 * kernels and a loop over single samples, and lets one RowDifference collect a whole plane. The
 * PSNR values are worked out later from these integer sums, when Psnr, WeightedPsnr or
 * FormatPsnrText asks for them. FirstDifference takes the shorter way and stops at the first
 * sample that differs.
 */
#include "compare/PairMeasures.h"

#include "compare/SampleKernels.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

uint32_t PairMeasures::LargestAbs() const {
    uint32_t largest = 0;
    for (int32_t p = 0; p < planeCount; ++p)
        largest = std::max(largest, planes[p].largestAbs);
    return largest;
}

std::optional<double> PsnrOf(double meanSquaredError, double peak) {
    // Written as a negated test so that NaN is turned away along with 0 and negative errors. A
    // mean of 1 against a peak of 255 gives 10 * log10(65025), about 48.13 dB.
    if (!(meanSquaredError > 0.0)) return std::nullopt;
    return 10.0 * std::log10(peak * peak / meanSquaredError);
}

std::optional<double> PairMeasures::Psnr(int32_t plane) const {
    const PlaneMeasure& m = planes[plane];
    // A plane without samples has no mean, so it leaves before the division.
    if (m.Identical() || m.samples == 0) return std::nullopt;
    return PsnrOf(static_cast<double>(m.squaredSum) / static_cast<double>(m.samples), Peak());
}

std::optional<double> WeightedAverage(const std::array<std::optional<double>, 3>& psnr,
                                      int32_t planeCount) {
    constexpr double kWeights[3] = {6.0, 1.0, 1.0};
    double sum = 0.0, weight = 0.0;
    for (int32_t p = 0; p < planeCount; ++p) {
        // A skipped plane takes its weight out of the divisor too: 40, 44 and 48 dB give 332 / 8 =
        // 41.5, and with the 44 missing 288 / 7, about 41.14.
        if (!psnr[p]) continue;
        sum += kWeights[p] * *psnr[p];
        weight += kWeights[p];
    }
    if (weight == 0.0) return std::nullopt;
    return sum / weight;
}

std::optional<double> PairMeasures::WeightedPsnr() const {
    return WeightedAverage({Psnr(0), Psnr(1), Psnr(2)}, planeCount);
}

namespace {

const uint8_t* RowOf(const PlaneView& plane, int32_t y) {
    // Widened before the multiplication, as row times stride can pass 32 bits in a large plane.
    return plane.data + static_cast<ptrdiff_t>(y) * plane.stride;
}

// How the samples of a plane's rows are read: their size, their distance and their coding.
struct RowReading {
    int32_t bytesPerSample;
    // A view with no positive step has its samples packed without gaps.
    int32_t step;
    bool plain; // the stored bytes are the values
    bool bigEndian;
    int32_t lowBits;

    RowReading(const FrameView& frame, const PlaneView& plane)
        : bytesPerSample(frame.BytesPerSample()),
          step(plane.step > 0 ? plane.step : bytesPerSample), plain(frame.PlainSamples()),
          bigEndian(frame.bigEndian), lowBits(frame.lowBits) {}

    // The samples of a row follow each other, as the vector loops take them.
    bool Contiguous() const { return step == bytesPerSample; }
    int32_t SampleAt(const uint8_t* row, int32_t i) const {
        const uint8_t* s = row + static_cast<ptrdiff_t>(i) * step;
        if (bytesPerSample == 1) return *s;
        uint16_t v;
        std::memcpy(&v, s, 2);
        return DecodeWord(v, bigEndian, lowBits);
    }
};

// Samples apart from each other (interleaved and packed layouts), one at a time.
void AccumulateSpacedRow(const uint8_t* a, const uint8_t* b, int32_t n, const RowReading& r,
                         RowDifference& acc) {
    for (int32_t i = 0; i < n; ++i) {
        // 64 bits, since the square of a 16-bit difference reaches 65535 * 65535, beyond a signed
        // 32-bit integer.
        const int64_t d = r.SampleAt(a, i) - r.SampleAt(b, i);
        acc.squaredSum += static_cast<uint64_t>(d * d);
        acc.largestAbs = std::max<uint32_t>(acc.largestAbs, static_cast<uint32_t>(d < 0 ? -d : d));
    }
}

int32_t FirstDifferingValue(const uint8_t* a, const uint8_t* b, int32_t n, const RowReading& r) {
    for (int32_t i = 0; i < n; ++i)
        if (r.SampleAt(a, i) != r.SampleAt(b, i)) return i;
    return -1;
}

void AccumulateRow(const uint8_t* a, const uint8_t* b, int32_t n, const RowReading& r,
                   RowDifference& acc) {
    // Spacing is tested first: the kernels below walk the row by sample size alone and would take
    // the bytes between the samples for samples.
    if (!r.Contiguous()) {
        AccumulateSpacedRow(a, b, n, r, acc);
    } else if (r.bytesPerSample == 1) {
        AccumulateRow8(a, b, n, acc);
    } else if (r.plain) {
        AccumulateRow16(a, b, n, acc);
    } else {
        AccumulateRow16Coded(a, b, n, r.bigEndian, r.lowBits, acc);
    }
}

// The first differing sample of a plane, starting the search at row `fromRow`. Where the stored
// bytes are the values, the first differing byte names it; else the values are compared one by
// one (the bits below p010le's values may differ where the values do not).
std::optional<SamplePosition> FirstDifferenceInPlane(const FrameView& fa, const FrameView& fb,
                                                     int32_t plane, int32_t fromRow) {
    const PlaneView& a = fa.planes[plane];
    const PlaneView& b = fb.planes[plane];
    // Taken from `fa` alone and used for both frames, which is why their step, sample size and
    // coding must agree.
    const RowReading r(fa, a);
    const bool bytewise = r.Contiguous() && r.plain;
    for (int32_t y = fromRow; y < a.height; ++y) {
        const int32_t x =
            bytewise ? FirstDifferingSample(RowOf(a, y), RowOf(b, y), a.width, r.bytesPerSample)
                     : FirstDifferingValue(RowOf(a, y), RowOf(b, y), a.width, r);
        if (x >= 0) return SamplePosition{plane, x, y};
    }
    return std::nullopt;
}

} // namespace

PairMeasures MeasureFrames(const FrameView& a, const FrameView& b) {
    PairMeasures m;
    m.planeCount = a.planeCount;
    m.depth = a.depth;
    for (int32_t p = 0; p < a.planeCount; ++p) {
        const PlaneView& pa = a.planes[p];
        const PlaneView& pb = b.planes[p];
        const RowReading reading(a, pa);
        RowDifference acc;
        int32_t firstRow = -1;
        for (int32_t y = 0; y < pa.height; ++y) {
            AccumulateRow(RowOf(pa, y), RowOf(pb, y), pa.width, reading, acc);
            // `acc` runs on over the whole plane, so its largest difference turns nonzero in the
            // first differing row and stays so; later rows cannot move firstRow.
            if (firstRow < 0 && acc.largestAbs != 0) firstRow = y;
        }
        m.planes[p] = {acc.squaredSum, uint64_t(pa.width) * uint64_t(pa.height), acc.largestAbs};
        // Planes go in order, so the first plane with a difference wins. The search starts at the
        // row just found, and the equal rows above it are not read again.
        if (!m.firstDifference && firstRow >= 0)
            m.firstDifference = FirstDifferenceInPlane(a, b, p, firstRow);
    }
    return m;
}

std::optional<SamplePosition> FirstDifference(const FrameView& a, const FrameView& b) {
    for (int32_t p = 0; p < a.planeCount; ++p)
        if (auto at = FirstDifferenceInPlane(a, b, p, 0)) return at;
    return std::nullopt;
}

namespace {

// Appends to a fixed buffer, never past its end; numbers in the C locale whatever the user's.
class TextBuffer {
public:
    // One byte is held back for the terminator, so `size` must be at least 1; FormatPsnrText
    // returns early on 0.
    TextBuffer(char* out, size_t size) : m_out(out), m_end(out + size - 1), m_at(out) {}
    void Append(std::string_view text) {
        // Text that does not fit is cut at the end of the buffer.
        const size_t n = std::min(text.size(), static_cast<size_t>(m_end - m_at));
        std::memcpy(m_at, text.data(), n);
        m_at += n;
    }
    void AppendFixed2(double value) {
        char number[32];
        const auto result =
            std::to_chars(number, number + sizeof number, value, std::chars_format::fixed, 2);
        if (result.ec == std::errc()) Append(std::string_view(number, result.ptr));
    }
    size_t Finish() {
        *m_at = '\0';
        return static_cast<size_t>(m_at - m_out);
    }

private:
    char* m_out;
    char* m_end;
    char* m_at;
};

} // namespace

size_t FormatPsnrText(const PairMeasures& m, char* out, size_t size) {
    if (size == 0) return 0;
    TextBuffer text(out, size);
    if (m.Identical()) {
        text.Append("identical");
        return text.Finish();
    }
    text.Append("PSNR ");
    for (int32_t p = 0; p < m.planeCount; ++p) {
        if (p > 0) text.Append(" / ");
        if (auto psnr = m.Psnr(p)) {
            text.AppendFixed2(*psnr);
        } else {
            text.Append("identical");
        }
    }
    text.Append(" dB");
    if (m.planeCount > 1) {
        // Planes of 40 dB, identical and 48 dB give "PSNR 40.00 / identical / 48.00 dB (41.14)". A
        // frame of one plane gets no bracket, as its average would repeat the one value.
        if (auto average = m.WeightedPsnr()) {
            text.Append(" (");
            text.AppendFixed2(*average);
            text.Append(")");
        }
    }
    return text.Finish();
}

std::string PsnrText(const PairMeasures& m) {
    // Three values, their separators and the average need about 50 characters, so nothing is cut.
    char text[96];
    const size_t n = FormatPsnrText(m, text, sizeof text);
    return std::string(text, n);
}
