// Ids of the program's resources, shared by orvapro.rc and the code.
#pragma once

// String table.
#define IDS_DETFILE_MAGIC 5004  // magic of a detection file
#define IDS_CANT_READ_HEADER 5086
#define IDS_CANT_OPEN_FILE 5165
#define IDS_ERROR_CLOSING_FILE 5166
#define IDS_ERROR_READING_FILE 5167
#define IDS_ERROR_WRITING_FILE 5168
#define IDS_FILE_CHANGED_ON_DISK 0x7D01  // no id of its own in the original table
#define IDS_APP_CAPTION 5288
#define IDS_FILE_TOO_LARGE 5371

// ---- application shell: start-up, splash screen, main frame
#define IDS_AUTOGROUP_FILE 1100
#define IDS_SELECT_WAVE_WINDOW 5000
#define IDS_SELECT_BINARY_WINDOW 5001
#define IDS_NONAME_GROUP 5019
#define IDS_FILE_ALREADY_OPEN 5073
#define IDS_OPEN_CAPTION 5074
#define IDS_FILE_NOT_FOUND 5991
#define IDS_NO_SPIN_LIBRARY 5169
#define IDS_FRAME_CAPTION 5252
#define IDS_NOISEPRINT_NONE 5273
#define IDS_VERSION 5373
#define IDD_SPLASH 135
#define IDC_SPLASH_LOGO 1022
#define IDC_SPLASH_INFO 109
#define IDC_SPLASH_HELP 113
#define IDC_SPLASH_F1 114
#define IDC_SPLASH_HELP2 115
#define IDC_SPLASH_INFO2 116
#define IDC_SPLASH_VERSION 1319
#define IDR_MAIN_ACCEL 365
#define IDI_MAIN 31233
// Commands of the main frame's menus.
#define ID_FILE_NEW 101
#define ID_FILE_OPEN 102
#define ID_FILE_SAVE_AS 104
#define ID_FILE_CREATE_UNDO 105
#define ID_FILE_OPEN_UNDO 106
#define ID_FILE_INFO 130
#define ID_FILE_DELETE 140
#define ID_FILE_EXIT 199
#define ID_FILE_OPEN_AUDIO_TREE 40011
#define ID_FILE_WAV_TO_RAW 40032
#define ID_FILE_RAW_TO_WAV 40033
#define ID_FILE_RENAME 40058
#define ID_FILE_CLOSE 57602
#define ID_FILE_MRU_FIRST 31000
#define ID_FILE_MRU_LAST 31004
#define ID_GROUP_NEW 601
#define ID_GROUP_OPEN 602
#define ID_GROUP_SAVE 603
#define ID_GROUP_SAVE_AS 604
#define ID_SYNC_FIRST 501
#define ID_SYNC_DIALOG 509
#define ID_OPTIONS_HARDWARE 702
#define ID_OPTIONS_PREFERENCES 703
#define ID_OPTIONS_COLORS 40080
#define ID_WINDOW_TILE_ROWS 806
#define ID_WINDOW_CASCADE_ALL 807
#define ID_WINDOW_STRIP 808
#define ID_WINDOW_ARRANGE_ICONS 57649
#define ID_WINDOW_ORVA_EYE 40068
#define ID_HELP_INDEX 901
#define ID_HELP_KEYBOARD 902
#define ID_HELP_RESTORING 903
#define ID_HELP_USING 905
#define ID_HELP_START 910
#define ID_HELP_AUTHORS 999
#define ID_HELP_ABOUT 40027
#define ID_HELP_TOUR 40090
#define ID_RECORD 1004
#define ID_RECORD_CD_WRITER 40039
// Toolbox commands of the edit tools and the spectrum.
#define ID_TOOLBOX_CROSSFADE 40041
#define ID_TOOLBOX_SPECTRUM 40042
#define ID_TOOLBOX_SPECTRAL_VIEW 40070
#define ID_TOOLBOX_FIND_PATTERN 40071
#define ID_TOOLBOX_SMART_MUTE 40091
#define ID_TOOLBOX_SMART_CUT 40103
#define ID_TOOLBOX_CROSSFADE_CUT 40104
// ---- end of the application shell block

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
#define IDS_EDIT_DID_NOT_FINISH 5992
#define IDS_ACCESS_DENIED 5993
#define IDS_WAVE_NO_SOUND_DATA 5994
#define IDS_WAVE_UNCOUNTED_DATA 5995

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
#define IDS_MIX_NEEDS_MARKS 5276
// Button bar controls a playing wave window looks at.
#define IDC_BUTTONBAR_PLAY 107
#define IDC_BUTTONBAR_LED 115
// ---- end of the chart and wave windows block

// ---- hints, help window, About boxes, ORVA-Eye, preset-name dialog
#define IDD_TOWN_TEXT 130
#define IDD_HINT 214
#define IDC_HINT_TEXT 1056
#define IDD_PROGRAMMER 219
#define IDD_CREDITS 240
#define IDC_CREDITS_PICTURE 1058
#define IDD_TOWN_PICTURES 241
#define IDC_TOWN_INFO 1012
#define IDD_ADD_PRESET 252
#define IDD_RENAME_PRESET 11062
#define IDC_PRESET_NAME 1091
#define IDD_ORVA_EYE 274
#define IDC_ORVA_EYE_TEXT 1118
#define IDD_AUTHORS 2999
#define IDC_AUTHORS_VERSION 1318
#define IDC_AUTHORS_TOWN 102
#define IDC_AUTHORS_CREDITS 101
#define IDS_GUIDED_TOUR_MISSING 0x7F40
#define IDS_HELP_WINDOW_CAPTION 0x7F41
#define IDS_EYE_NO_SAMPLES 0x7F42
// ---- end of the hints and help block
