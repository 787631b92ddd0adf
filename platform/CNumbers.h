// Number conversion in the C locale, whatever locale the user runs: "29.97" is always 29.97.
#pragma once

#include <optional>
#include <string>

// Like atoi: leading blanks skipped, an optional sign and digits, the rest ignored, 0 when no
// number starts the text. Values beyond the 32-bit range are limited to it.
int CAtoi(const char* text);
// Like atof: a decimal (or hexadecimal, inf, nan) number at the start, 0.0 when there is none.
double CAtof(const char* text);

// Like sscanf with "%d" and "%lf": leading blanks skipped, a number must follow, anything after it
// is ignored. Empty when no number can be read.
std::optional<int> ScanInt(const char* text);
std::optional<double> ScanDouble(const char* text);

// printf-style formatting in the C locale.
std::string FormatDouble(const char* format, double value); // for example "%lf", "%06.2f"
std::string FormatInt(const char* format, int value);       // for example "%04d"
