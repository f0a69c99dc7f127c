// Ids of the menu test script; read by the script and by the tests.
#pragma once

#define IDR_MAIN 128
#define IDR_CHILD 129
#define IDD_OPEN_EXTRA 130
#define IDD_BUTTON_BAR 131
#define ID_FILE_NEW 101
#define ID_FILE_OPEN 102
#define ID_FILE_EXIT 103
#define ID_EDIT_CUT 201
#define ID_EDIT_COPY 202
#define ID_EDIT_PASTE 203
#define ID_EDIT_NOHANDLER 204
#define ID_VIEW_ZOOM_IN 301
#define ID_VIEW_ZOOM_OUT 302
#define ID_WAVE_PLAY 401
#define ID_WINDOW_TILE 806
#define ID_WINDOW_CASCADE_ALL 807
#define ID_HELP_ABOUT 901
#define ID_HELP_AUTHORS 902
