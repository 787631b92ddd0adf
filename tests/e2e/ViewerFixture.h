// A fixture for the tests that run the viewer: an X server and a working folder of its own, and
// clips written into that folder.
#pragma once

#include "tests/e2e/E2eSupport.h"
#include "tests/e2e/EnginePictures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

inline constexpr int kClipWidth = 176, kClipHeight = 144;

class ViewerWindow : public ::testing::Test {
protected:
    // A 176x144 clip of `frames` frames in the working folder; returns its bytes.
    std::vector<uint8_t> WriteClip(const std::string& name, int frames, int seed) {
        std::vector<uint8_t> clip = MakeClip(kClipWidth, kClipHeight, frames, seed);
        m_dir.Write(name, clip);
        return clip;
    }
    static Image Picture(const std::vector<uint8_t>& clip, int frame) {
        PictureRequest r{kClipWidth, kClipHeight};
        r.primary = &clip;
        r.frame = frame;
        return EnginePicture(r);
    }
    static bool FrameIs(const ViewerState& s, const std::string& number) {
        return s.Pane(1) == number;
    }

    XServer m_server;
    TempDir m_dir;
};
