// Resources compiled into the program: looked up by type and name, as FindResource does.
// A type or name is a string or an integer id made with MAKEINTRESOURCE. The data are the bytes that
// the Windows resource compiler would have produced for that resource (dialog and menu templates,
// string blocks of 16 counted UTF-16 strings, accelerator entries, DIBs without their file header...).
#pragma once

#include "platform/base/WinTypes.h"

#define MAKEINTRESOURCEA(i) ((LPSTR)((ULONG_PTR)((WORD)(i))))
#define MAKEINTRESOURCE(i) MAKEINTRESOURCEA(i)
#define IS_INTRESOURCE(p) ((((ULONG_PTR)(p)) >> 16) == 0)

#define RT_CURSOR MAKEINTRESOURCE(1)
#define RT_BITMAP MAKEINTRESOURCE(2)
#define RT_ICON MAKEINTRESOURCE(3)
#define RT_MENU MAKEINTRESOURCE(4)
#define RT_DIALOG MAKEINTRESOURCE(5)
#define RT_STRING MAKEINTRESOURCE(6)
#define RT_FONTDIR MAKEINTRESOURCE(7)
#define RT_FONT MAKEINTRESOURCE(8)
#define RT_ACCELERATOR MAKEINTRESOURCE(9)
#define RT_RCDATA MAKEINTRESOURCE(10)
#define RT_GROUP_CURSOR MAKEINTRESOURCE(12)
#define RT_GROUP_ICON MAKEINTRESOURCE(14)

// Adds one resource; the data must live as long as the program (compiled-in tables do).
// A later entry with the same type, name and language replaces the earlier one; the first form
// registers in the program's own language, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US).
void OrvaRegisterResource(LPCSTR lpType, LPCSTR lpName, const void* pData, DWORD dwSize);
void OrvaRegisterResourceLanguage(LPCSTR lpType, LPCSTR lpName, WORD wLanguage, const void* pData,
                                  DWORD dwSize);

// The instance handle of the program; resources are all in it.
HINSTANCE OrvaGetInstanceHandle();

// A resource in several languages is found in the neutral language, else in the program's own,
// else in the one registered first.
HRSRC FindResourceA(HMODULE hModule, LPCSTR lpName, LPCSTR lpType);
// Exactly the language asked for; NULL when the resource has no version in it.
HRSRC FindResourceExA(HMODULE hModule, LPCSTR lpType, LPCSTR lpName, WORD wLanguage);
HGLOBAL LoadResource(HMODULE hModule, HRSRC hResInfo);
LPVOID LockResource(HGLOBAL hResData);
DWORD SizeofResource(HMODULE hModule, HRSRC hResInfo);
BOOL FreeResource(HGLOBAL hResData);
#define FindResource FindResourceA
#define FindResourceEx FindResourceExA

// Copies string uID of the string table as Windows-1252 bytes; returns its length, 0 when absent.
int LoadStringA(HINSTANCE hInstance, UINT uID, LPSTR lpBuffer, int cchBufferMax);
#define LoadString LoadStringA
