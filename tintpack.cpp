// tintpack: converts a palette (GIMP .gpl text, an indexed PNG's palette,
// JASC-PAL, RIFF .pal, a hex list or an Adobe Color Table) into a Mega
// Drive/Genesis palette file (one colour word per colour, high byte first).
//
// Exit statuses: 0 written; 1 wrong number of arguments; 2 the input is not a
// valid palette, or too large; 3 a file could not be read or written.

#include <cstdint>
#include <cstdio>
#include <string>

#include "palette/command_line.h"
#include "palette/input_reader.h"
#include "palette/mega_drive_words.h"
#include "palette/palette_files.h"
#include "palette/palette_reader.h"

int main(int argc, char* argv[])
{
    if (isOnlyArgument(argc, argv, "--help", "-h")) {
        std::printf("Usage: %s infile.gpl outfile.bin\n\n"
                    "Converts a palette into a Mega Drive/Genesis palette file: one 16-bit\n"
                    "colour word per colour, high byte first.\n"
                    "Reads GIMP palettes (.gpl), indexed PNG images (.png), JASC-PAL and RIFF\n"
                    "palettes (.pal), hex lists (.hex, .txt) and Adobe Color Tables (.act),\n"
                    "told apart by their content.\n"
                    "Exit status: 0 written; 1 wrong arguments; 2 not a valid palette, or too\n"
                    "large; 3 a file could not be read or written.\n"
                    "See tintpack(1).\n",
                    argv[0]);
        return 0;
    }
    if (isOnlyArgument(argc, argv, "--version", "-V")) {
        std::printf("tintpack %s\n%s\n", TINT_VERSION, licenceLine);
        return 0;
    }
    if (argc != 3) {
        std::printf("Usage: %s infile.gpl outfile.bin\n\n", argv[0]);
        return 1;
    }

    // Only a regular file: a FIFO would block, a device might never end. Read
    // as bytes, as GIMP reads a palette: in text mode Windows ends a file at
    // its first byte 1A. A CR before an LF is a blank to the reading rules.
    InputFile infile;
    if (!openInputFile(argv[1], infile)) {
        std::printf("%s: ERROR!!! Cannot open %s for reading!\n", argv[0], argv[1]);
        return 3;
    }
    if (areSameExistingFile(argv[1], argv[2])) {
        std::printf("%s: ERROR!!! %s and %s are the same file!\n", argv[0], argv[1], argv[2]);
        return 3;
    }

    // The format is told by the file's content (palette/palette_reader.cpp),
    // and named as soon as it is known.
    InputReader input{byteSourceOf(infile)};
    PaletteFormat format = PaletteFormat::none;
    PaletteFault fault;
    WordBuffer outbuff;
    ReadOutcome outcome = recognisePalette(input, argv[1], format, fault);
    if (outcome == ReadOutcome::read) {
        std::printf("Reading %s (%s)...\n", nameOfPaletteFile(format), argv[1]);
        outcome = readPaletteWords(input, format, outbuff, fault);
    }
    closeInputFile(infile);
    if (outcome == ReadOutcome::invalid) {
        std::printf("%s: ERROR!!! %s is not a valid %s!\n", argv[0], argv[1],
                    nameOfInvalidPalette(format));
        // Where the fault is: a line of a text, or the file as a whole.
        if (fault.line > 0) {
            std::printf("%s:%lld: %s\n", argv[1], static_cast<long long>(fault.line),
                        fault.reason.c_str());
        } else {
            std::printf("%s: %s\n", argv[1], fault.reason.c_str());
        }
        return 2;
    }
    if (outcome == ReadOutcome::tooLarge) {
        std::printf("%s: ERROR!!! %s is too large!\n", argv[0], argv[1]);
        return 2;
    }
    if (outcome == ReadOutcome::unreadable) {
        std::printf("%s: ERROR!!! Cannot open %s for reading!\n", argv[0], argv[1]);
        return 3;
    }
    const auto size = static_cast<std::int32_t>(outbuff.size);

    if (size > 64) {
        std::printf("WARNING!!! %s has %d color entries.\nExpected: 64 colors or less.\n"
                    "Might still work with palette cycles.\n",
                    argv[1], static_cast<int>(size));
    }

    // A regular file is written to a temporary and renamed over the output
    // once complete, so that a failed or killed run never leaves it partial.
    // A device or FIFO, or a file in a folder that refuses a new one, can only
    // be written in place: there a failed write can leave it short.
    OutputFile outfile;
    if (!openOutput(argv[2], "tintpack", outfile)) {
        std::printf("%s: ERROR!!! Cannot open %s for writing!\n", argv[0], argv[2]);
        return 3;
    }
    std::printf("Writing Megadrive/Genesis Palette file (%s)...\n", argv[2]);
    expectOutputSize(outfile, std::int64_t{size} * 2);
    const bool written = writeOutput(outfile, reinterpret_cast<const char*>(outbuff.words.get()),
                                     static_cast<std::size_t>(size) * 2);
    if (!written) {
        discardOutput(outfile);
    }
    if (!written || !finishOutput(outfile)) {
        std::printf("%s: ERROR!!! Could not write %s!\n", argv[0], argv[2]);
        return 3;
    }
    return 0;
}
