// Reads arbitrary bytes as an indexed PNG's palette, a RIFF palette and an
// Adobe Color Table, and holds each reading against an independent one
// written here from the format descriptions: every byte taken with a bounds
// check, the CRC worked bit by bit. Both must agree on whether the bytes are
// a palette and on its colours. Each reading runs with the usual block and
// with a block of a few bytes, so that reads past the block are taken too.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "palette/adobe_colour_table.h"
#include "palette/mega_drive_words.h"
#include "palette/png_palette.h"
#include "palette/riff_palette.h"

namespace {

void check(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

using Colours = std::vector<std::uint8_t>; // red, green, blue, red, ...

// The bytes, each taken with a bounds check: nothing here reads outside them.
struct Bytes {
    std::string_view data;
    std::optional<std::uint32_t> big(std::size_t at, std::size_t count) const
    {
        if (at > data.size() || data.size() - at < count) {
            return std::nullopt;
        }
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < count; ++i) {
            value = (value << 8U) | static_cast<std::uint8_t>(data.at(at + i));
        }
        return value;
    }
    std::optional<std::uint32_t> little(std::size_t at, std::size_t count) const
    {
        if (at > data.size() || data.size() - at < count) {
            return std::nullopt;
        }
        std::uint32_t value = 0;
        for (std::size_t i = count; i-- > 0;) {
            value = (value << 8U) | static_cast<std::uint8_t>(data.at(at + i));
        }
        return value;
    }
};

std::uint32_t bitwiseCrc(std::string_view bytes)
{
    std::uint32_t crc = 0xFFFFFFFFU;
    for (const char byte : bytes) {
        crc ^= static_cast<std::uint8_t>(byte);
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc >> 1U) ^ ((crc & 1U) != 0 ? 0xEDB88320U : 0U);
        }
    }
    return ~crc;
}

std::optional<Colours> referencePng(const Bytes& file)
{
    std::size_t at = 8;
    bool first = true;
    for (;;) {
        if (!first && at == file.data.size()) {
            return std::nullopt;
        }
        const auto length = file.big(at, 4);
        if (!length || *length > 0x7FFFFFFFU || !file.big(at + 8 + *length, 4)) {
            return std::nullopt;
        }
        const std::string_view type = file.data.substr(at + 4, 4);
        const std::string_view typeAndData = file.data.substr(at + 4, 4 + *length);
        const bool crcRight = bitwiseCrc(typeAndData) == *file.big(at + 8 + *length, 4);
        if (first) {
            if (type != "IHDR" || *length != 13 || !crcRight) {
                return std::nullopt;
            }
            const std::uint32_t depth = *file.big(at + 16, 1);
            const std::uint32_t colourType = *file.big(at + 17, 1);
            if (colourType != 3 || (depth != 1 && depth != 2 && depth != 4 && depth != 8)) {
                return std::nullopt;
            }
            first = false;
        } else if (type == "IDAT" || type == "IEND") {
            return std::nullopt;
        } else if (type == "PLTE") {
            if (*length == 0 || *length % 3 != 0 || *length > 768 || !crcRight) {
                return std::nullopt;
            }
            const std::string_view entries = typeAndData.substr(4);
            return Colours(entries.begin(), entries.end());
        }
        at += 12 + *length;
    }
}

std::optional<Colours> referenceRiff(const Bytes& file)
{
    const auto riffSize = file.little(4, 4);
    if (!riffSize || std::uint64_t{*riffSize} + 8 > file.data.size()) {
        return std::nullopt;
    }
    const std::uint64_t end = std::uint64_t{*riffSize} + 8;
    for (std::uint64_t at = 12; at + 8 <= end;) {
        const std::uint32_t size = *file.little(at + 4, 4);
        if (at + 8 + size > end) {
            return std::nullopt;
        }
        if (file.data.substr(at, 4) == "data") {
            const auto version = file.little(at + 8, 2);
            const auto count = file.little(at + 10, 2);
            if (size < 4 || *version != 0x0300 || *count == 0 || 4 + 4 * *count > size) {
                return std::nullopt;
            }
            Colours colours;
            for (std::size_t entry = 0; entry < *count; ++entry) {
                for (std::size_t channel = 0; channel < 3; ++channel) {
                    colours.push_back(
                        static_cast<std::uint8_t>(*file.big(at + 12 + 4 * entry + channel, 1)));
                }
            }
            return colours;
        }
        at += 8 + size + (size % 2);
    }
    return std::nullopt;
}

std::optional<Colours> referenceAct(const Bytes& file)
{
    std::uint32_t count = 256;
    if (file.data.size() == 772) {
        count = *file.big(768, 2);
        if (count > 256) {
            return std::nullopt;
        }
        count = count == 0 ? 256 : count;
    } else if (file.data.size() != 768) {
        return std::nullopt;
    }
    const std::string_view entries = file.data.substr(0, std::size_t{3} * count);
    return Colours(entries.begin(), entries.end());
}

void checkReading(ReadOutcome (*read)(InputReader&, WordBuffer&, PaletteFault&),
                  std::string_view data, const std::optional<Colours>& expected)
{
    for (const std::size_t block : {std::size_t{1} << 16, std::size_t{5}}) {
        InputReader input{byteSourceOfText(data)};
        input.blockSize = block;
        WordBuffer words;
        PaletteFault fault;
        const ReadOutcome outcome = read(input, words, fault);
        check(!input.failed);
        if (!expected) {
            check(outcome == ReadOutcome::invalid && fault.line == 0 && !fault.reason.empty());
            continue;
        }
        check(outcome == ReadOutcome::read && words.size * 3 == expected->size());
        for (std::size_t i = 0; i < words.size; ++i) {
            WordBuffer one;
            check(appendColourWord(one, (*expected)[3 * i], (*expected)[3 * i + 1],
                                   (*expected)[3 * i + 2]));
            check(words.words[i] == one.words[0]);
        }
    }
}

// Sets the CRC of every whole chunk of a PNG right, so that the fuzzer gets
// past the CRC checks to what follows them.
std::string withRightCrcs(std::string png)
{
    for (std::size_t at = 8; at + 12 <= png.size();) {
        const std::uint32_t length = *Bytes{png}.big(at, 4);
        if (length > png.size() - at - 12) {
            break;
        }
        const std::uint32_t crc = bitwiseCrc(std::string_view(png).substr(at + 4, 4 + length));
        for (std::size_t i = 0; i < 4; ++i) {
            png[at + 8 + length + i] = static_cast<char>(crc >> (24 - 8 * i));
        }
        at += 12 + length;
    }
    return png;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const Bytes file{bytes};
    // Each reader is given what the format table would give it: a file that
    // starts like the format (and for a table, one of its two sizes).
    if (isPngStart(bytes)) {
        checkReading(readPngPaletteWords, bytes, referencePng(file));
        const std::string fixed = withRightCrcs(std::string(bytes));
        checkReading(readPngPaletteWords, fixed, referencePng(Bytes{fixed}));
    }
    if (isRiffPaletteStart(bytes)) {
        checkReading(readRiffPaletteWords, bytes, referenceRiff(file));
    }
    if (isAdobeColourTable("palette.act", static_cast<std::int64_t>(size))) {
        checkReading(readAdobeColourTableWords, bytes, referenceAct(file));
    }
    return 0;
}
