// tintunpack: converts a Mega Drive/Genesis palette file (colour words, high
// byte first) into a GIMP palette (.gpl text) with the given columns and name.
//
// Exit statuses: 0 written; 1 wrong number of arguments; 2 the input is too
// large; 3 a file could not be read or written. Prints nothing on success.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "palette/command_line.h"
#include "palette/gimp_palette_text.h"
#include "palette/mega_drive_words.h"
#include "palette/palette_files.h"

int main(int argc, char* argv[])
{
    if (isOnlyArgument(argc, argv, "--help", "-h")) {
        std::printf("Usage: %s infile.bin outfile.gpl cols name\n\n"
                    "Converts a Mega Drive/Genesis palette file into a GIMP palette (.gpl)\n"
                    "with the column text cols and the palette name name; every colour is\n"
                    "named Untitled. Prints nothing on success.\n"
                    "Exit status: 0 written; 1 wrong arguments; 2 the input is too large;\n"
                    "3 a file could not be read or written.\n"
                    "See tintunpack(1).\n",
                    argv[0]);
        return 0;
    }
    if (isOnlyArgument(argc, argv, "--version", "-V")) {
        std::printf("tintunpack %s\n%s\n", TINT_VERSION, licenceLine);
        return 0;
    }
    if (argc != 5) {
        std::printf("Usage: %s infile.bin outfile.gpl cols name\n\n", argv[0]);
        return 1;
    }

    // The length is the file's, so the input must be a regular file: a FIFO
    // or a device would block or have no length.
    InputFile mdpal;
    if (!openInputFile(argv[1], mdpal)) {
        std::printf("%s: ERROR!!! Cannot open %s for reading!\n", argv[0], argv[1]);
        return 3;
    }
    if (areSameExistingFile(argv[1], argv[2])) {
        std::printf("%s: ERROR!!! %s and %s are the same file!\n", argv[0], argv[1], argv[2]);
        return 3;
    }

    // Decided before the output is opened, so a refused input leaves it alone.
    const std::int64_t length = mdpal.length;
    if (length / 2 > std::numeric_limits<std::int32_t>::max()) {
        std::printf("%s: ERROR!!! %s is too large!\n", argv[0], argv[1]);
        return 2;
    }
    const auto size = static_cast<std::int32_t>(length / 2);
    const ByteSource words = byteSourceOf(mdpal);

    // A regular file is written to a temporary and renamed over the output
    // once complete, so that a failed or killed run never leaves it partial.
    // A device or FIFO, or a file in a folder that refuses a new one, can only
    // be written in place: there a failed write can leave it short.
    OutputFile gpal;
    if (!openOutput(argv[2], "tintunpack", gpal)) {
        std::printf("%s: ERROR!!! Cannot open %s for writing!\n", argv[0], argv[2]);
        return 3;
    }
    std::string header;
    appendGimpPaletteHeader(header, argv[4], argv[3]);
    useTextLineEnds(header);
    // No colour line is longer than "224 224 224\tUntitled" and its line end.
    expectOutputSize(gpal, static_cast<std::int64_t>(header.size()) + std::int64_t{size} * 22);
    // Read and written in large blocks: a byte or a line at a time costs
    // several times the work itself.
    std::string block(std::size_t{1} << 14, '\0');
    // There are only 512 colour lines: each is formatted once, into a slot of
    // fixed size, and copied from there whole, a slot at a time.
    struct FormattedLine {
        std::array<char, 24> text{};
        std::size_t length = 0; // 0: not formatted yet
    };
    std::array<FormattedLine, 512> colourLines{};
    std::string text(header.size() + block.size() / 2 * sizeof(FormattedLine::text), '\0');
    char* out = std::copy(header.begin(), header.end(), text.data());
    bool written = true;
    for (std::int64_t pos = 0; written && pos < std::int64_t{size} * 2;) {
        const auto want = static_cast<std::size_t>(std::min<std::int64_t>(
            std::int64_t{size} * 2 - pos, static_cast<std::int64_t>(block.size())));
        std::size_t got = 0;
        while (got < want) {
            const std::int64_t read =
                words.readAt(words.context, pos + static_cast<std::int64_t>(got),
                             block.data() + got, want - got);
            if (read <= 0) {
                discardOutput(gpal);
                std::printf("%s: ERROR!!! Cannot open %s for reading!\n", argv[0], argv[1]);
                return 3;
            }
            got += static_cast<std::size_t>(read);
        }
        for (std::size_t at = 0; at < want; at += 2) {
            const auto h = static_cast<unsigned char>(block[at]);
            const auto l = static_cast<unsigned char>(block[at + 1]);
            const auto [red, green, blue] = rgbFromMegaDriveBytes(h, l);
            // red / 32 + (green / 32) * 8 + (blue / 32) * 64: each of 0 to 7.
            const int index = red / 32 + green / 4 + blue * 2;
            FormattedLine& line = colourLines[static_cast<std::size_t>(index)];
            if (line.length == 0) {
                std::string formatted;
                appendGimpPaletteColourLine(formatted, red, green, blue);
                useTextLineEnds(formatted);
                line.length = std::min(formatted.size(), line.text.size());
                std::copy_n(formatted.begin(), line.length, line.text.begin());
            }
            std::memcpy(out, line.text.data(), line.text.size());
            out += line.length;
        }
        written = writeOutput(gpal, text.data(), static_cast<std::size_t>(out - text.data()));
        out = text.data();
        pos += static_cast<std::int64_t>(want);
    }
    // An empty palette: the header alone.
    written = written && (size > 0 || writeOutput(gpal, header.data(), header.size()));
    if (!written) {
        discardOutput(gpal);
    }
    if (!written || !finishOutput(gpal)) {
        std::printf("%s: ERROR!!! Could not write %s!\n", argv[0], argv[2]);
        return 3;
    }
    closeInputFile(mdpal);
    return 0;
}
