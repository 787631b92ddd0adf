#include "playback/PlaybackThread.h"
