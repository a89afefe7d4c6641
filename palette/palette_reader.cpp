#include "palette/palette_reader.h"

#include <array>
#include <string>
#include <utility>

#include "palette/adobe_colour_table.h"
#include "palette/aseprite_file.h"
#include "palette/bmp_image.h"
#include "palette/gif_image.h"
#include "palette/gimp_palette_text.h"
#include "palette/hex_palette.h"
#include "palette/jasc_palette.h"
#include "palette/other_files.h"
#include "palette/photoshop_swatches.h"
#include "palette/png_palette.h"
#include "palette/riff_palette.h"
#include "palette/swatch_exchange.h"

namespace {

// What the table's tests are given: a copy of the start of the file, so that
// a test that reads further (hex) cannot change what a later one sees, the
// input itself, rewound, and the path (for the format without a signature).
struct FileStart {
    std::string bytes;
    InputReader& input;
    std::string_view path;
};

struct PaletteFormatEntry {
    PaletteFormat format;
    const char* fileName;    // in the reading line
    const char* invalidName; // in the invalid-palette line
    const char* listedName;  // in the list of formats read, for a file of none
    bool (*recognises)(const FileStart& start);
    ReadOutcome (*read)(InputReader& input, WordBuffer& words, PaletteFault& fault);
};

// The formats in the order they are tried: the first that recognises a file
// reads it. The GIMP palette comes first, so that a .gpl reads as it always
// has; the formats told by their names come after every signature, and the
// hex list comes last, as the loosest test.
const std::array<PaletteFormatEntry, 11> formats = {{
    {PaletteFormat::gimp, "GIMP Palette file", "GIMP Palette", "GIMP Palette",
     [](const FileStart& start) { return isGimpPaletteFirstLine(start.bytes); },
     readGimpPaletteWords},
    {PaletteFormat::png, "PNG image palette", "palette", "indexed PNG",
     [](const FileStart& start) { return isPngStart(start.bytes); }, readPngPaletteWords},
    {PaletteFormat::jasc, "JASC-PAL palette file", "palette", "JASC-PAL",
     [](const FileStart& start) { return isJascPaletteStart(start.bytes); }, readJascPaletteWords},
    {PaletteFormat::riff, "RIFF palette file", "palette", "RIFF PAL",
     [](const FileStart& start) { return isRiffPaletteStart(start.bytes); }, readRiffPaletteWords},
    {PaletteFormat::bmp, "BMP image palette", "palette", "indexed BMP",
     [](const FileStart& start) { return isBmpStart(start.bytes); }, readBmpPaletteWords},
    {PaletteFormat::gif, "GIF image palette", "palette", "GIF",
     [](const FileStart& start) { return isGifStart(start.bytes); }, readGifPaletteWords},
    {PaletteFormat::aseprite, "Aseprite palette", "palette", "Aseprite",
     [](const FileStart& start) { return isAsepriteStart(start.bytes); }, readAsepritePaletteWords},
    {PaletteFormat::swatchExchange, "Adobe Swatch Exchange file", "palette",
     "Adobe Swatch Exchange",
     [](const FileStart& start) { return isSwatchExchangeStart(start.bytes); },
     readSwatchExchangeWords},
    {PaletteFormat::adobe, "Adobe Color Table file", "palette", "Adobe Color Table (.act)",
     [](const FileStart& start) {
         return isAdobeColourTable(start.path, start.input.source.length);
     },
     readAdobeColourTableWords},
    {PaletteFormat::photoshop, "Photoshop swatches file", "palette", "Photoshop swatches (.aco)",
     [](const FileStart& start) {
         return hasPhotoshopSwatchesName(start.path) &&
                faultOfPhotoshopSwatches(start.input).empty();
     },
     readPhotoshopSwatchesWords},
    {PaletteFormat::hex, "hex palette file", "palette", "hex colours",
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

// "tintpack reads A, B, ... or Z": every format of the table.
std::string formatsRead()
{
    std::string list = "tintpack reads ";
    for (std::size_t i = 0; i < formats.size(); ++i) {
        list += i == 0 ? "" : i + 1 == formats.size() ? " or " : ", ";
        list += formats[i].listedName;
    }
    return list;
}

// Why a file of no format is not a palette: what it is, where its first bytes
// tell, and what tintpack reads. A line number only for text.
PaletteFault faultOfNoFormat(InputReader& input, std::string_view path)
{
    // The formats told by their names: say what such a file must be, rather
    // than list signatures it never has.
    if (hasAdobeColourTableName(path)) {
        return {0, "not a palette: an Adobe Color Table has 768 or 772 bytes, this file has " +
                       std::to_string(input.source.length)};
    }
    if (hasPhotoshopSwatchesName(path)) {
        std::string reason = faultOfPhotoshopSwatches(input);
        if (!reason.empty()) {
            return {0, std::move(reason)};
        }
    }
    // Without a name (standard input), the formats told by their names
    // cannot be told at all.
    const std::string read =
        formatsRead() + (path.empty() ? "; an Adobe Color Table or Photoshop swatches file is "
                                        "told by its name, so give it as a file"
                                      : "");
    const std::string_view start = startOfInput(input);
    if (const char* const kind = kindOfOtherFile(start)) {
        return {0, std::string("not a palette: ") + kind + "; " + read};
    }
    if (looksLikeText(start)) {
        return {1, "not a palette: no \"GIMP Palette\" line or other format; " + read};
    }
    return {0, "not a palette: its first bytes match no format; " + read};
}

} // namespace

std::optional<PaletteFormat> recognisePalette(InputReader& input, std::string_view path)
{
    FileStart start{std::string(startOfInput(input)), input, path};
    for (const PaletteFormatEntry& entry : formats) {
        rewindInput(input);
        const bool recognised = entry.recognises(start);
        if (input.failed) {
            return std::nullopt;
        }
        if (recognised) {
            return entry.format;
        }
    }
    return PaletteFormat::none;
}

ReadOutcome readPaletteWords(InputReader& input, std::string_view path, PaletteFormat format,
                             WordBuffer& words, PaletteFault& fault)
{
    const PaletteFormatEntry* const entry = entryOf(format);
    if (entry == nullptr) {
        fault = faultOfNoFormat(input, path);
        return input.failed ? ReadOutcome::unreadable : ReadOutcome::invalid;
    }
    rewindInput(input);
    const ReadOutcome outcome = entry->read(input, words, fault);
    // Whatever a reader made of what it could read, a failed read is the
    // outcome.
    return input.failed ? ReadOutcome::unreadable : outcome;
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
