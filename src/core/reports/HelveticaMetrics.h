#pragma once
#include <wx/string.h>

#include <string>

// The PDF reports write text in WinAnsiEncoding with the base fonts Helvetica and Helvetica-Bold
// (text beyond it in an embedded face), and lay it out with the fonts' own advance widths, so a
// report looks the same on every machine and needs no display to measure.

/// The WinAnsiEncoding byte of a character; '?' for a character the encoding lacks
/// (control characters included).
unsigned char ToWinAnsiCode(wxUniChar ch);

/// Advance width of a WinAnsi code, in thousandths of the font size (the fonts' AFM widths).
int HelveticaAdvance(unsigned char code, bool bBold);
