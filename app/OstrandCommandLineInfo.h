// The viewer's command line: a width and a height, then optionally a frame rate, a primary and a
// dual file name; or a single file name alone. Switches are not counted: --format=NAME sets the
// pixel layout, the others are skipped.
#pragma once

#include "formats/PixelLayout.h"
#include "platform/CCommandLineInfo.h"

#include <optional>

#include <string>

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

    std::optional<PixelLayout> m_paramLayout; // from --format=NAME
    // Why the command line cannot be used, for standard error; empty when it can.
    std::string m_strError;

private:
    void ParseSwitch(std::string_view text);
};
