/*
 * Sorts the words of the command line, handed over one at a time, into positions and switches. A
 * positional word fills the field its place asks for, and the first five are also kept as typed.
 * Switches leave the count alone, so they may stand between positions.
 */
#include "app/OstrandCommandLineInfo.h"

#include "colour/ColourChoice.h"
#include "platform/CNumbers.h"

namespace {

constexpr int32_t kRememberedWords = 5; // width, height, rate and two files
} // namespace

void COstrandCommandLineInfo::ParseParam(const char* param, BOOL isFlag, BOOL isLast) {
    if (isFlag) {
        ParseSwitch(param);
        return;
    }
    const int32_t n = m_nParamCount;
    // n is this word's index from 0; the count stops at INT32_MAX instead of overflowing.
    if (m_nParamCount < INT32_MAX) ++m_nParamCount;
    if (n < kRememberedWords) m_positionalWords.emplace_back(param);
    if (n == 0) m_bFirstWordLast = isLast != FALSE;
    switch (n) {
    case 0:
        // With a switch after it, even a lone word is not last and is read as a width.
        if (isLast)
            m_strParamFile1 = param;
        else
            m_nParamWidth = CAtoi(param);
        break;
    case 1:
        m_nParamHeight = CAtoi(param);
        break;
    case 2:
        m_dParamFrameRate = CAtof(param);
        break;
    case 3:
        m_strParamFile1 = param;
        break;
    case 4:
        m_strParamFile2 = param;
        break;
    default:
        break; // counted, not stored
    }
}

// One "-" is already gone: "--help" arrives as "-help" and "-h" as "h", so "-help" arrives as
// "help" and counts as unknown.
void COstrandCommandLineInfo::ParseSwitch(std::string_view word) {
    constexpr std::string_view kFormat = "-format=";
    constexpr std::string_view kColourSwitch = "-colour=";
    if (word == "-help" || word == "h")
        m_bShowHelp = true;
    else if (word == "-version")
        m_bShowVersion = true;
    else if (word.starts_with(kFormat))
        ParseFormat(word.substr(kFormat.size()));
    else if (word.starts_with(kColourSwitch))
        ParseColour(word.substr(kColourSwitch.size()));
    else
        m_unknownSwitches.push_back("-" + std::string(word));
}

void COstrandCommandLineInfo::ParseFormat(std::string_view name) {
    if (const auto layout = LayoutFromName(name)) {
        m_paramLayout = layout;
        return;
    }
    // A later good name does not clear this; of two bad names, the last one's message stays.
    m_strError = "ostrand: unknown format '" + std::string(name) +
                 "'. Known formats: " + KnownLayoutNames() + ".";
}

void COstrandCommandLineInfo::ParseColour(std::string_view name) {
    if (const auto choice = ColourChoiceNamed(name)) {
        m_paramColour = choice;
        return;
    }
    m_strError = "ostrand: unknown colour '" + std::string(name) +
                 "'. Known colours: " + ColourChoiceNames() + ".";
}
