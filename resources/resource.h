// Ids of the program's resources, shared by orvapro.rc and the code.
#pragma once

// String table.
#define IDS_DETFILE_MAGIC 5004  // magic of a detection file
#define IDS_CANT_READ_HEADER 5086
#define IDS_CANT_OPEN_FILE 5165
#define IDS_ERROR_CLOSING_FILE 5166
#define IDS_ERROR_READING_FILE 5167
#define IDS_ERROR_WRITING_FILE 5168
#define IDS_APP_CAPTION 5288
#define IDS_FILE_TOO_LARGE 5371

// ---- UI framework: window classes, copies, progress dialogs, skins and control bitmaps
// Window-class names.
#define IDS_CLASS_SLIDERBAR 3
#define IDS_CLASS_DRAWAREA 4
#define IDS_CLASS_SLIDERBARH 6
#define IDS_CLASS_OVERVIEWLITE 7
#define IDS_CLASS_BITMAPBOX 8
#define IDS_CLASS_MINIWAVE 5341
// Copies and progress.
#define IDS_DISK_FULL 5017
#define IDS_COPYING_FILE 5087
#define IDS_NO_SPACE_FOR_TEMP 5088
#define IDS_WRITE_DISK_FULL 5090
#define IDS_PROGRESS_CAPTION 5432
#define IDS_PROGRESS_FINISHED 5433
// Progress dialog templates and their items.
#define IDD_PROGRESS 246
#define IDD_TIMED_PROGRESS 152
#define IDD_MESSAGE 198
#define IDC_PROGRESS_BAR 101
#define IDC_SCREEN_SAVER 1029
// Bitmaps: animation sprites 171..181, slider parts, skin canvas, curve handle, image buttons.
#define IDB_SPRITE_FIRST 171
#define IDB_SPRITE_LAST 181
#define IDB_SLIDER_VTRACK 221
#define IDB_SLIDER_VEND 222
#define IDB_SLIDER_VTHUMB 223
#define IDB_SLIDER_HTRACK 226
#define IDB_SLIDER_HEND 227
#define IDB_SLIDER_HTHUMB 228
#define IDB_SLIDER_HTRACK_TICKS 229
#define IDB_SLIDER_HEND_TICKS 230
#define IDB_SLIDER_TICK 231
#define IDB_SKIN_CANVAS 259
#define IDB_CURVE_HANDLE 357
#define IDB_CURVE_HANDLE_MASK 358
#define IDB_PLAY_OFF 370
#define IDB_PLAY_ON 371
#define IDB_LAMP_OFF 380
#define IDB_LAMP_ON 381
#define IDB_LOOP_ON 384
#define IDB_LOOP_OFF 385
// ---- end of the UI framework block

// Wave and chart windows.
#define IDS_PLAYING 5
#define IDS_ALREADY_AT_END 5022
#define IDS_ALREADY_AT_BEGINNING 5023
#define IDS_NO_PLAY_DEVICE 5195
#define IDS_TITLE_RIGHT 5160
#define IDS_TITLE_LEFT 5161
#define IDS_TITLE_SOURCE 5162
#define IDS_TITLE_DESTINATION 5163
#define IDS_TITLE_PLAIN 5164
#define IDS_OUT_OF_MEMORY 5281
#define IDS_WAVE_FORMAT_NOT_SHOWN 5990

// ---- Chart and wave windows: info bars, context menu and playback resources
#define IDD_INFOBAR_MONO 11001
#define IDD_INFOBAR_BINARY 11002
#define IDD_INFOBAR_STEREO 11003
#define IDC_INFOBAR_FRAME_SHORT 1069
#define IDC_INFOBAR_FRAME_FULL 1070
#define ID_CHART_INFO 1205
#define ID_CHART_RES_1 1111
#define ID_CHART_RES_10 1112
#define ID_CHART_RES_100 1113
#define ID_CHART_RES_1000 1114
#define ID_CHART_FIT_TO_SIZE 40094
#define IDB_PLAY_INDICATOR 269
#define IDS_MIX_NOT_COMPATIBLE 5286
// ---- end of the chart and wave windows block
