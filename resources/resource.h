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
