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
