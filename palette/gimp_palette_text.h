// GIMP palette text: a first line that says "GIMP Palette", up to three more
// header lines ("Name: ...", "Columns: ...", "#"), then one line per colour:
// red, green, blue as decimal integers, then the colour's name. Blank lines
// and lines that start with '#' after the header are neither colours nor
// faults.
//
// The colour-line rules here (the first three integers of a line, each 0 to
// 255, anything after them ignored) are also those of the other text formats.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "palette/input_reader.h"
#include "palette/mega_drive_words.h"
#include "palette/palette_reader.h"

// The signed 32-bit integers of one line, in order. Each whitespace-delimited
// token yields the integer it starts with (an optional sign, then decimal
// digits, whatever follows ignored), or nothing when it does not start with
// one or the number does not fit. Whitespace is space, tab, newline, vertical
// tab, form feed and carriage return.
std::vector<int> getNumberFromString(std::string s);

// The reading of one token, carried from one piece of a line to the next.
struct TokenScan {
    enum class State : unsigned char { between, sign, digits, skipping };
    State state = State::between;
    bool negative = false;
    std::uint64_t magnitude = 0; // stops growing once past the 32-bit limits
};

// What a line has shown of itself so far, read piece by piece: where it
// stands in a palette and its first three integers. Reading stops once they
// are found, so a line of any length costs no memory.
struct LineScan {
    TokenScan token;
    bool hasText = false;          // a character other than a blank was seen
    char first = 0;                // the first such character
    bool firstTokenKnown = false;  // the first token's yield is known
    bool firstTokenYields = false; // the line's first word is an integer
    int found = 0;                 // how many of the first three integers
    std::array<int, 3> rgb{};
};

// Reads the next piece of a line into `scan`; call finishLine after the last.
void scanLineText(LineScan& scan, std::string_view piece);
void finishLine(LineScan& scan);

// The whole of a line, scanned.
LineScan scanOfLine(std::string_view line);

// Reads the next line of `input` whole, piece by piece, into `scan`. False at
// the end of the text, or on a read error (then `input.failed`).
bool scanNextLine(InputReader& input, LineScan& scan);

// Whether a colour line is a colour: at least three integers, the first three
// each within 0-255.
bool isColour(const LineScan& scan);

// Why a colour line is not a colour ("fewer than three numbers", "green 300
// is outside 0 to 255"), or "" when it is one.
std::string faultOfColourLine(const LineScan& scan);

// The colour of a whole line in `rgb`, as isColour judges it, with a fast path
// for the usual "R G B name" line.
bool colourFromLine(std::string_view line, std::array<int, 3>& rgb);

// Whether the first line says "GIMP Palette", after an optional UTF-8
// byte-order mark; whatever follows on the line is ignored.
bool isGimpPaletteFirstLine(std::string_view line);

// Where a line of palette text stands. The header is line 1 and up to three
// more lines, and ends early at the first line whose first word yields an
// integer.
enum class PaletteLine { header, skipped, colour };

// What the line numbered `number` (from 1), scanned whole, is. `inHeader`
// carries the state from line to line: start it true, and pass every line in
// order.
PaletteLine kindOfPaletteLine(const LineScan& scan, std::int64_t number, bool& inHeader);

// The number of colour lines of the palette text in `input`, from its start,
// or -1 when its first line is not a GIMP palette's; 64-bit, so that no input
// can overflow it. Judges no colour line, so it can tell a too large palette
// before any line is read.
std::int64_t countGimpPaletteColours(InputReader& input);

// Reads the palette text in `input` from its start into colour words.
ReadOutcome readGimpPaletteWords(InputReader& input, WordBuffer& words, PaletteFault& fault);

// Adds the four header lines, the name and column texts written verbatim.
void appendGimpPaletteHeader(std::string& out, const std::string& name, const std::string& columns);

// Adds one colour line, "R G B\tUntitled\n", to the text in `out`.
void appendGimpPaletteColourLine(std::string& out, int red, int green, int blue);
