// Identifiers of the viewer's commands, status-bar indicators and resources.
#pragma once

#include "platform/AfxIds.h"

inline constexpr UINT IDR_MAINFRAME = 128; // menu, accelerators, toolbar, icon, document string

inline constexpr UINT ID_INDICATOR_FRAME = 101;
inline constexpr UINT ID_INDICATOR_FRAMELABEL = 102;
inline constexpr UINT ID_INDICATOR_FPSLABEL = 103;
inline constexpr UINT ID_INDICATOR_FPS = 104;
inline constexpr UINT ID_INDICATOR_LENGTH = 105; // the sequence's length and format

// Where am I: ten-frame steps and the position slider.
inline constexpr UINT ID_SEQ_STEPBACK10 = 33250;
inline constexpr UINT ID_SEQ_STEPFWD10 = 33251;
inline constexpr UINT ID_SEQ_POSITION = 33252;

inline constexpr UINT ID_SEQ_PLAY = 32771;
inline constexpr UINT ID_SEQ_STOP = 32773;
inline constexpr UINT ID_SEQ_REWIND = 32775;
inline constexpr UINT ID_SEQ_STEPFWD = 32777;
inline constexpr UINT ID_SEQ_STEPBACK = 32778;
inline constexpr UINT ID_SEQ_FRAMERATE = 32781;
inline constexpr UINT ID_SEQ_ZOOM = 32784;
inline constexpr UINT ID_SIZE_QCIF = 32793;
inline constexpr UINT ID_SIZE_CIF = 32794;
inline constexpr UINT ID_SEQ_LOOP = 32797;
inline constexpr UINT ID_FILE_DUALOPEN = 32798;
inline constexpr UINT ID_SIZE_SIF = 32799;
inline constexpr UINT ID_VIEW_DUALSCROLL = 32800;
inline constexpr UINT ID_VIEW_UV = 32803;
inline constexpr UINT ID_VIEW_Y = 32804;
inline constexpr UINT ID_VIEW_DELTA = 32805;
inline constexpr UINT ID_SEQ_DELTASCALE = 32810;
inline constexpr UINT ID_SEQ_END = 32816;
inline constexpr UINT ID_SEQ_GOTO = 32818;
inline constexpr UINT ID_SIZE_4CIF = 32823;
inline constexpr UINT ID_SIZE_CUSTOM = 32824;
inline constexpr UINT ID_SEQ_ENABLE444 = 32831;
inline constexpr UINT ID_SIZE_1280X720 = 32836;
inline constexpr UINT ID_SIZE_1920X1080 = 32838;
inline constexpr UINT ID_SIZE_2560X1600 = 32839;

// Commands added beside the described ones take identifiers from this range, one part per issue.
inline constexpr UINT kFirstAddedCommand = 33000;
inline constexpr UINT kLastAddedCommand = 33349;
constexpr bool IsAddedCommand(UINT nID) {
    return nID >= kFirstAddedCommand && nID <= kLastAddedCommand;
}

// Comparing a pair, the viewer's side: the pixel pane, zoom steps, one plane, saving the picture.
inline constexpr UINT ID_INDICATOR_PIXEL = 106;
inline constexpr UINT ID_VIEW_ZOOMIN = 33050;
inline constexpr UINT ID_VIEW_ZOOMOUT = 33051;
inline constexpr UINT ID_VIEW_ZOOMACTUAL = 33052;
inline constexpr UINT ID_VIEW_ZOOMFIT = 33053;
inline constexpr UINT ID_VIEW_PLANE_ALL = 33054;
inline constexpr UINT ID_VIEW_PLANE_Y = 33055;
inline constexpr UINT ID_VIEW_PLANE_U = 33056;
inline constexpr UINT ID_VIEW_PLANE_V = 33057;
inline constexpr UINT ID_FILE_SAVEPICTURE = 33058;
inline constexpr UINT ID_EDIT_COPYPICTURE = 33059;

// Pixel layouts and sizes from file names: 33000 to 33049.
// "Format" submenu: one command per layout preset, in the presets' order.
inline constexpr UINT ID_FORMAT_FIRST = 33000;
inline constexpr UINT ID_FORMAT_LAST = 33031; // room for more presets
inline constexpr UINT ID_SEQ_SIZEFROMNAME = 33040;

// Comparing a pair, the measures: the PSNR pane, the next and previous difference, the PSNR plot.
inline constexpr UINT ID_INDICATOR_PSNR = 107;
inline constexpr UINT ID_SEQ_NEXTDIFF = 33100;
inline constexpr UINT ID_SEQ_PREVDIFF = 33101;
inline constexpr UINT ID_VIEW_PSNRPLOT = 33102;

// Colour conversions: the items of the View menu's Colour submenu, in the order of ColourChoices().
inline constexpr UINT ID_VIEW_COLOUR_BUILTIN = 33150;
inline constexpr UINT ID_VIEW_COLOUR_BT601 = 33151;
inline constexpr UINT ID_VIEW_COLOUR_BT601FULL = 33152;
inline constexpr UINT ID_VIEW_COLOUR_BT709 = 33153;
inline constexpr UINT ID_VIEW_COLOUR_BT709FULL = 33154;
inline constexpr UINT ID_VIEW_COLOUR_BT2020 = 33155;
inline constexpr UINT ID_VIEW_COLOUR_BT2020FULL = 33156;
