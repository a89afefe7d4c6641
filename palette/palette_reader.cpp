#include "palette/palette_reader.h"

#include <array>
#include <string>

#include "palette/adobe_colour_table.h"
#include "palette/gimp_palette_text.h"
#include "palette/hex_palette.h"
#include "palette/jasc_palette.h"
#include "palette/png_palette.h"
#include "palette/riff_palette.h"

namespace {

// What the table's tests are given: the start of the file, the input itself
// (for a test that reads further) and the path (for the one format without
// a signature).
struct FileStart {
    std::string_view bytes;
    InputReader& input;
    std::string_view path;
};

struct PaletteFormatEntry {
    PaletteFormat format;
    const char* fileName;    // in the reading line
    const char* invalidName; // in the invalid-palette line
    bool (*recognises)(const FileStart& start);
    ReadOutcome (*read)(InputReader& input, WordBuffer& words, PaletteFault& fault);
};

// The formats in the order they are tried: the first that recognises a file
// reads it. The GIMP palette comes first, so that a .gpl reads as it always
// has; the hex list comes last, as the loosest test.
const std::array<PaletteFormatEntry, 6> formats = {{
    {PaletteFormat::gimp, "GIMP Palette file", "GIMP Palette",
     [](const FileStart& start) { return isGimpPaletteFirstLine(start.bytes); },
     readGimpPaletteWords},
    {PaletteFormat::png, "PNG image palette", "palette",
     [](const FileStart& start) { return isPngStart(start.bytes); }, readPngPaletteWords},
    {PaletteFormat::jasc, "JASC-PAL palette file", "palette",
     [](const FileStart& start) { return isJascPaletteStart(start.bytes); }, readJascPaletteWords},
    {PaletteFormat::riff, "RIFF palette file", "palette",
     [](const FileStart& start) { return isRiffPaletteStart(start.bytes); }, readRiffPaletteWords},
    {PaletteFormat::adobe, "Adobe Color Table file", "palette",
     [](const FileStart& start) {
         return isAdobeColourTable(start.path, start.input.source.length);
     },
     readAdobeColourTableWords},
    {PaletteFormat::hex, "hex palette file", "palette",
     [](const FileStart& start) { return isHexPaletteStart(start.input); }, readHexPaletteWords},
}};

const PaletteFormatEntry* entryOf(PaletteFormat format)
{
    for (const PaletteFormatEntry& entry : formats) {
        if (entry.format == format) {
            return &entry;
        }
    }
    return nullptr;
}

bool endsInAct(std::string_view path)
{
    return isAdobeColourTable(path, 768);
}

} // namespace

ReadOutcome recognisePalette(InputReader& input, std::string_view path, PaletteFormat& format,
                             PaletteFault& fault)
{
    const FileStart start{startOfInput(input), input, path};
    for (const PaletteFormatEntry& entry : formats) {
        if (input.failed) {
            break;
        }
        if (entry.recognises(start)) {
            format = entry.format;
            return input.failed ? ReadOutcome::unreadable : ReadOutcome::read;
        }
    }
    if (input.failed) {
        return ReadOutcome::unreadable;
    }
    format = PaletteFormat::none;
    // A table named .act is told by its size alone: say so, rather than list
    // signatures it never has.
    if (endsInAct(path)) {
        fault = {0, "not a palette: an Adobe Color Table has 768 or 772 bytes, this file has " +
                        std::to_string(input.source.length)};
    } else {
        fault = {1, "not a palette: no \"GIMP Palette\" line, PNG signature, \"JASC-PAL\" line "
                    "or hex colour"};
    }
    return ReadOutcome::invalid;
}

ReadOutcome readPaletteWords(InputReader& input, PaletteFormat format, WordBuffer& words,
                             PaletteFault& fault)
{
    const PaletteFormatEntry* const entry = entryOf(format);
    if (entry == nullptr) {
        fault = {1, "not a palette"};
        return ReadOutcome::invalid;
    }
    return entry->read(input, words, fault);
}

const char* nameOfPaletteFile(PaletteFormat format)
{
    const PaletteFormatEntry* const entry = entryOf(format);
    return entry != nullptr ? entry->fileName : "palette file";
}

const char* nameOfInvalidPalette(PaletteFormat format)
{
    const PaletteFormatEntry* const entry = entryOf(format);
    return entry != nullptr ? entry->invalidName : "GIMP Palette";
}
