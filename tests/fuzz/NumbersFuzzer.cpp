// The C-locale number scanning against the C library's strtol and strtod, run in the C locale on
// the same text, while the process itself runs in another locale where one is installed. Then
// the formatting: a double written with 17 significant digits and an integer written in decimal
// read back to the same value.
#include "FuzzCheck.h"

#include "platform/CNumbers.h"

#include <algorithm>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <memory>
#include <optional>

namespace {

// What the C library reads from `text` in the C locale.
struct Reference {
    std::optional<long> integer;
    std::optional<double> real;
};

Reference ReadInCLocale(const char* text) {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    const locale_t previous = uselocale(c);
    Reference r;
    char* end = nullptr;
    const long integer = std::strtol(text, &end, 10);
    if (end != text) r.integer = integer;
    const double real = std::strtod(text, &end);
    if (end != text) r.real = real;
    uselocale(previous);
    return r;
}

int LimitToInt(long value) {
    return static_cast<int>(std::clamp<long>(value, INT_MIN, INT_MAX));
}

bool SameDouble(double a, double b) {
    return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0;
}

void CheckScanning(const char* text) {
    const Reference r = ReadInCLocale(text);

    const std::optional<int> scannedInt = ScanInt(text);
    FUZZ_CHECK(scannedInt.has_value() == r.integer.has_value());
    if (r.integer) FUZZ_CHECK(*scannedInt == LimitToInt(*r.integer));
    FUZZ_CHECK(CAtoi(text) == (r.integer ? LimitToInt(*r.integer) : 0));

    const std::optional<double> scannedDouble = ScanDouble(text);
    FUZZ_CHECK(scannedDouble.has_value() == r.real.has_value());
    if (r.real) FUZZ_CHECK(SameDouble(*scannedDouble, *r.real));
    FUZZ_CHECK(SameDouble(CAtof(text), r.real.value_or(0.0)));
}

void CheckRoundTrips(const uint8_t* data, size_t size) {
    if (size < sizeof(double)) return;
    double real;
    std::memcpy(&real, data, sizeof real);
    const std::optional<double> back = ScanDouble(FormatDouble("%.17g", real).c_str());
    FUZZ_CHECK(back.has_value() && SameDouble(*back, real));
    // Every double, the largest too, is written whole.
    const int length = std::snprintf(nullptr, 0, "%lf", real);
    FUZZ_CHECK(FormatDouble("%lf", real).size() == static_cast<size_t>(length));

    int32_t integer;
    std::memcpy(&integer, data, sizeof integer);
    FUZZ_CHECK(ScanInt(FormatInt("%d", integer).c_str()) == integer);
    FUZZ_CHECK(CAtoi(FormatInt("%04d", integer).c_str()) == integer);
}

} // namespace

// A locale that writes a decimal comma, if the machine has one, so that any dependence on the
// user's locale shows as a difference from the C library in the C locale.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8", "ru_RU.UTF-8", "C.UTF-8"})
        if (std::setlocale(LC_ALL, name)) break;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The text ends at the first NUL byte, as a C string does; its allocation is exact.
    auto text = std::make_unique<char[]>(size + 1);
    std::memcpy(text.get(), data, size);
    CheckScanning(text.get());
    CheckRoundTrips(data, size);
    return 0;
}
