// The pictures the viewer must show, computed from the same bytes by the engine itself.
#pragma once

#include "tests/e2e/E2eSupport.h"

#include <cstdint>
#include <vector>

// A 4:2:0 clip of `frames` frames whose pictures differ from frame to frame and from clip to clip
// (`seed`), with detail in every plane so that a shifted, mirrored or wrong frame shows.
std::vector<uint8_t> MakeClip(int width, int height, int frames, int seed);

struct PictureRequest {
    int width = 0, height = 0;
    const std::vector<uint8_t>* primary = nullptr; // null: the start-up picture
    const std::vector<uint8_t>* dual = nullptr;
    int frame = 1; // numbered from 1, of both clips
    bool showY = true, showUV = true, delta = false;
    int deltaScale = 1;
};

// The display bitmap the engine composes for the request, top row first.
Image EnginePicture(const PictureRequest& request);
