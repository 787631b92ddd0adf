// The viewer's command line: a width and a height, then optionally a frame rate, a primary and a
// dual file name; or a single file name alone. Every word starting with "-" is a switch, skipped
// by the positions: --format=NAME sets the pixel layout, --colour=NAME the colour conversion,
// --help (-h) and --version are the viewer's own, any other is remembered so that start-up can say
// it was skipped.
#pragma once

#include "colour/ColourChoice.h"
#include "formats/PixelLayout.h"
#include "platform/CCommandLineInfo.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class COstrandCommandLineInfo : public CCommandLineInfo {
public:
    ~COstrandCommandLineInfo() override = default;
    void ParseParam(const char* param, BOOL isFlag, BOOL isLast) override;

    int32_t m_nParamCount = 0; // positional words seen, including those beyond the fifth
    int32_t m_nParamWidth = 0;
    int32_t m_nParamHeight = 0;
    double m_dParamFrameRate = 0.0; // meaningful only when m_nParamCount is 3 or more
    std::string m_strParamFile1;
    std::string m_strParamFile2;

    // The first five positional words as given, and whether the first was the last argument:
    // what start-up needs to tell the described forms from the ones typed by mistake
    // (app/CommandLineForms.h).
    std::vector<std::string> m_positionalWords;
    bool m_bFirstWordLast = false;

    std::optional<PixelLayout> m_paramLayout;  // from --format=NAME
    std::optional<ColourChoice> m_paramColour; // from --colour=NAME, for this run
    // Why the command line cannot be used (an unknown format or colour), for standard error;
    // empty when it can.
    std::string m_strError;
    bool m_bShowHelp = false;    // --help or -h: print the usage and end
    bool m_bShowVersion = false; // --version: print the version and end
    // Switches nobody knows, as they were typed ("-x", "--fast"), in order.
    std::vector<std::string> m_unknownSwitches;

private:
    // `word` is the switch without its first "-": "-help" for --help.
    void ParseSwitch(std::string_view word);
    void ParseColour(std::string_view name);
    void ParseFormat(std::string_view name);
};
