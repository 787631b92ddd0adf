// Command and string identifiers that belong to the application framework.
#pragma once

#include "platform/Types.h"

inline constexpr UINT ID_SEPARATOR = 0;

inline constexpr UINT ID_FILE_NEW = 57600;
inline constexpr UINT ID_FILE_OPEN = 57601;
inline constexpr UINT ID_FILE_MRU_FILE1 = 57616;
inline constexpr UINT ID_FILE_MRU_LAST = 57631; // 16 entries at most
inline constexpr UINT ID_APP_ABOUT = 57664;
inline constexpr UINT ID_APP_EXIT = 57665;
inline constexpr UINT ID_VIEW_TOOLBAR = 59392;    // the same as AFX_IDW_TOOLBAR
inline constexpr UINT ID_VIEW_STATUS_BAR = 59393; // the same as AFX_IDW_STATUS_BAR

inline constexpr UINT AFX_IDS_APP_TITLE = 57344;
inline constexpr UINT AFX_IDS_IDLEMESSAGE = 57345;
