// The one entry point for reading a palette in any format tintpack takes. The
// format is told by the file's first bytes, never by its name, except for an
// Adobe Color Table, which has no signature: palette_reader.cpp holds the one
// table that knows the formats and the order in which they are tried.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "palette/input_reader.h"
#include "palette/mega_drive_words.h"

enum class PaletteFormat { none, gimp, png, jasc, riff, adobe, hex };

// Where a palette is invalid and why: the line (from 1) of a text format, or
// 0 for a binary one.
struct PaletteFault {
    std::int64_t line = 0;
    std::string reason;
};

enum class ReadOutcome {
    read,       // every colour is in the words
    invalid,    // not a valid palette: see the fault
    tooLarge,   // more colours than a signed 32-bit count or memory holds
    unreadable, // a read failed
};

// The format of the palette in `input`, whose path is `path`. A file of no
// format gives `invalid`, the format `none` and the fault that says so.
ReadOutcome recognisePalette(InputReader& input, std::string_view path, PaletteFormat& format,
                             PaletteFault& fault);

// Reads the palette in `input`, of a format that recognisePalette gave, into
// colour words.
ReadOutcome readPaletteWords(InputReader& input, PaletteFormat format, WordBuffer& words,
                             PaletteFault& fault);

// What tintpack's messages call a file of the format: "GIMP Palette file",
// "PNG image palette", ... for the reading line; "GIMP Palette" (also for a
// file of no format) or "palette" for the invalid-palette line.
const char* nameOfPaletteFile(PaletteFormat format);
const char* nameOfInvalidPalette(PaletteFormat format);
