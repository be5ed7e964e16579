#pragma once
// Free helpers on ph::string: line counts, case-blind comparison, hexadecimal
// text, path pieces, splitting and printf-style formatting. Paths use '/' only.
#include "foundation/String.h"

#include <vector>

namespace ph
{

// A process-wide empty string, returned by the path helpers when there is no result.
const ph::string& EmptyString();

ph::string IntToString(int value);
// 1 + the number of line feeds; an empty text has one line.
int CountLines(const ph::string& text);
void ReverseString(ph::string& text);
// ASCII letters compared without case; other bytes must match exactly.
bool EqualsIgnoreCase(const ph::string& a, const ph::string& b);
// Byte-wise ASCII lower case (bytes of 0x80 and above are left alone).
char ToLowerAscii(char c);

// The value of a hexadecimal text; 0 when nothing can be read.
unsigned int ParseHex(const ph::string& text);
// Exactly eight upper-case digits: FormatHex(255) is "000000FF".
ph::string FormatHex(unsigned int value);

// The text after the last '.' of the file name (the last path component), or "".
ph::string GetFileExtension(const ph::string& path);
// "data/ball.png" gives "ball", "data/a.b.c" gives "a.b", "data/tex/" gives "tex".
ph::string GetFileBaseName(const ph::string& path);
// "data/tex/ball.png" gives "data/tex", "ball.png" gives "", "data/tex/" gives "data".
ph::string GetDirectoryName(const ph::string& path);
void ToForwardSlashes(ph::string& path);

// Pieces between occurrences of the separator, empty pieces kept. An empty text
// gives one empty piece; an empty separator gives the whole text as one piece.
std::vector<ph::string> SplitString(const ph::string& text, const ph::string& separator);

// printf-style formatting into a new string, of any length.
ph::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace ph
