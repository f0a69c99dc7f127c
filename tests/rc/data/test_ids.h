// Ids of the test resource script; read by the script and by the test.
#pragma once

#define IDD_ALL 300
#define IDD_PLAIN 246
#define IDC_RIGHT 1001
#define IDC_CENTRE 1002
#define IDC_EDIT 1003
#define IDC_COMBO 1004
#define IDC_LIST 1005
#define IDC_GROUP 1006
#define IDC_CHECK 1007
#define IDC_AUTOCHECK 1008
#define IDC_STATE3 1009
#define IDC_AUTO3STATE 1010
#define IDC_RADIO 1011
#define IDC_AUTORADIO 1012
#define IDC_SCROLL 1013
#define IDC_ICON 1014
#define IDC_SLIDER 1015
#define IDC_SPIN 1016
#define IDC_PICTURE 1017
#define IDC_OWNERDRAW 1018
#define IDC_BASE 1100
// 1106, as the product comes first; strict left-to-right evaluation would give 3306. The
// parentheses keep the sum whole inside a larger expression.
#define IDC_COMPUTED (IDC_BASE + 2 * 3)
#define IDI_APP 128
#define IDB_PICTURE 380
#define IDR_ACCEL 365
#define IDR_TABLE 500
#define ID_FILE_OPEN 57601
#define ID_FILE_CLOSE 57602
// Compiled string tables hold 16 ids a block, id / 16 + 1: 5017 to 5022 share block 314, 5100 to
// 5102 are in 319 and 5200 in 326.
#define IDS_DISK_FULL 5017
#define IDS_ESCAPES 5018
#define IDS_NUMERIC 5019
#define IDS_WIDE 5020
#define IDS_SOURCE_BYTES 5021
#define IDS_JOINED 5022
#define IDS_FEATURE 5100
#define IDS_UNDEFINED 5101
#define IDS_EXPRESSION 5102
#define IDS_GREETING 5200
