/*
 * Scans and prints numbers in a C locale that is created once, so the user's decimal separator has
 * no effect. The scanners pass that locale to the conversion call; snprintf takes none, so the
 * formatters make it current on their thread until they return.
 */
#include "platform/CNumbers.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <locale.h>

namespace {

locale_t CLocale() {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

// Makes the C locale current on this thread for the lifetime of the object.
class ScopedCLocale {
public:
    ScopedCLocale() : m_previous(uselocale(CLocale())) {}
    ~ScopedCLocale() { uselocale(m_previous); }
    ScopedCLocale(const ScopedCLocale&) = delete;
    ScopedCLocale& operator=(const ScopedCLocale&) = delete;

private:
    locale_t m_previous;
};

int LimitToInt(long value) {
    // A 64-bit long holds values an int cannot: "3000000000" becomes 2147483647.
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

} // namespace

std::optional<int> ScanInt(const char* text) {
    if (!text) return std::nullopt;
    char* end = nullptr;
    const long value = strtol_l(text, &end, 10, CLocale());
    // An end still at the start means no number was read, which tells "abc" from "0".
    if (end == text) return std::nullopt;
    return LimitToInt(value);
}

std::optional<double> ScanDouble(const char* text) {
    if (!text) return std::nullopt;
    char* end = nullptr;
    const double value = strtod_l(text, &end, CLocale());
    if (end == text) return std::nullopt;
    return value;
}

int CAtoi(const char* text) {
    return ScanInt(text).value_or(0);
}

double CAtof(const char* text) {
    return ScanDouble(text).value_or(0.0);
}

std::string FormatDouble(const char* format, double value) {
    ScopedCLocale c;
    char buffer[512];
    const int n = std::snprintf(buffer, sizeof buffer, format, value);
    if (n < 0) return {};
    if (static_cast<size_t>(n) < sizeof buffer) return std::string(buffer, static_cast<size_t>(n));
    std::string big(static_cast<size_t>(n), '\0');
    // The size counts the terminator, which lands on the string's own closing null.
    std::snprintf(big.data(), big.size() + 1, format, value);
    return big;
}

std::string FormatInt(const char* format, int value) {
    ScopedCLocale c;
    char buffer[64];
    const int n = std::snprintf(buffer, sizeof buffer, format, value);
    // snprintf returns the length the full text needs, so it is limited to the 63 characters the
    // buffer holds before the terminator.
    return n < 0 ? std::string() : std::string(buffer, static_cast<size_t>(std::min(n, 63)));
}
