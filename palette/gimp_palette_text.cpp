#include "palette/gimp_palette_text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstddef>
#include <cstring>

namespace {

// The characters a standard stream skips as whitespace in the classic locale:
// space, tab, newline, vertical tab, form feed and carriage return.
bool isBlank(char c)
{
    constexpr std::uint64_t blanks = (std::uint64_t{1} << ' ') | (std::uint64_t{1} << '\t') |
                                     (std::uint64_t{1} << '\n') | (std::uint64_t{1} << '\v') |
                                     (std::uint64_t{1} << '\f') | (std::uint64_t{1} << '\r');
    const auto code = static_cast<unsigned char>(c);
    return code <= ' ' && ((blanks >> code) & 1U) != 0;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Eight bytes at a time, each byte of a word a lane (little-endian hosts).
constexpr std::uint64_t everyByte = 0x0101010101010101U;
constexpr std::uint64_t highBits = 0x8080808080808080U;

// The high bit of each byte of `word` set where that byte is below `n` (at most 128).
std::uint64_t bytesBelow(std::uint64_t word, std::uint64_t n)
{
    return ~(((word & ~highBits) + everyByte * (128U - n)) | word) & highBits;
}

// Byte i's high bit as bit i.
unsigned bitPerByte(std::uint64_t flags)
{
    return static_cast<unsigned>(((flags >> 7U) * 0x0102040810204080U) >> 56U);
}

// Bit i set where byte i of `word` is a blank (see isBlank) other than the
// newline.
unsigned blankBitsBesidesNewline(std::uint64_t word)
{
    const std::uint64_t spaces = bytesBelow(word ^ (everyByte * ' '), 1);
    const std::uint64_t newlines = bytesBelow(word ^ (everyByte * '\n'), 1);
    const std::uint64_t controls = bytesBelow(word, '\r' + 1) & ~bytesBelow(word, '\t');
    return bitPerByte(spaces | (controls & ~newlines));
}

// Bit i set where byte i of `word` is a decimal digit.
unsigned digitBits(std::uint64_t word)
{
    return bitPerByte(bytesBelow(word, '9' + 1) & ~bytesBelow(word, '0'));
}

// Whether `c` may end a component: a blank that GIMP or an editor writes
// after one (a space, a tab, the CR of CR LF) or the newline.
bool endsComponent(char c)
{
    constexpr std::uint64_t ends = (std::uint64_t{1} << ' ') | (std::uint64_t{1} << '\t') |
                                   (std::uint64_t{1} << '\r') | (std::uint64_t{1} << '\n');
    const auto code = static_cast<unsigned char>(c);
    return code <= ' ' && ((ends >> code) & 1U) != 0;
}

// Each component 0-255 as GIMP writes it, "%3d" and the space after it, as
// the four bytes of a little-endian word.
constexpr std::array<std::uint32_t, 256> gimpFields = [] {
    std::array<std::uint32_t, 256> fields{};
    for (std::uint32_t value = 0; value < fields.size(); ++value) {
        const std::uint32_t hundreds = value >= 100 ? '0' + value / 100 : ' ';
        const std::uint32_t tens = value >= 10 ? '0' + value / 10 % 10 : ' ';
        fields[value] =
            hundreds | tens << 8U | ('0' + value % 10) << 16U | std::uint32_t{' '} << 24U;
    }
    return fields;
}();

// Reads GIMP's own colour line at `bytes`, of which 16 can be read: three
// components right-aligned in fields of three ("%3d %3d %3d"), then a blank
// or the newline. The fields are added up a word at a time as if they were
// such, a space counting as a 0 digit; then the line is that layout exactly
// when its bytes are those of the values written back. Returns where the
// third ends (11), or 0 for any other line.
inline std::size_t gimpColourLine(const char* bytes, std::array<int, 3>& rgb)
{
    if constexpr (std::endian::native != std::endian::little) {
        return 0;
    }
    std::uint64_t low = 0;
    std::uint32_t high = 0;
    std::memcpy(&low, bytes, 8);
    std::memcpy(&high, bytes + 8, 4);
    // Pairs of bytes to 16-bit lanes (10a + b), then pairs of lanes to
    // 32-bit ones (100a + b): the fields, shifted so that each lines up.
    constexpr std::uint64_t lowNibbles = everyByte * 0x0F;
    std::uint64_t first = (low << 8U) & lowNibbles;
    first = ((first * 10U) + (first >> 8U)) & 0x00FF00FF00FF00FFU;
    first = ((first * 100U) + (first >> 16U)) & 0x0000FFFF0000FFFFU;
    std::uint32_t third = (high << 8U) & 0x0F0F0F0FU;
    third = ((third * 10U) + (third >> 8U)) & 0x00FF00FFU;
    third = ((third * 100U) + (third >> 16U)) & 0x0000FFFFU;
    const auto red = static_cast<std::uint32_t>(first & 0xFFFFU);
    const auto green = static_cast<std::uint32_t>(first >> 32U);
    if ((red | green | third) > 255) {
        return 0;
    }
    const std::uint64_t written = gimpFields[red] | static_cast<std::uint64_t>(gimpFields[green])
                                                        << 32U;
    if (written != low || ((gimpFields[third] ^ high) & 0xFFFFFFU) != 0 ||
        !endsComponent(bytes[11])) {
        return 0;
    }
    rgb = {static_cast<int>(red), static_cast<int>(green), static_cast<int>(third)};
    return 11;
}

// The shapes of the usual colour line's first 12 bytes, by which of them are
// digits: three runs of one to three digits, the third ending before byte
// 12. An entry holds the start of each run (4 bits each), its length (2 bits
// each) and where the third ends (4 bits, from bit 18); 0 for any other.
constexpr std::array<std::uint32_t, 4096> lineShapes = [] {
    std::array<std::uint32_t, 4096> shapes{};
    for (unsigned digits = 0; digits < shapes.size(); ++digits) {
        std::uint32_t shape = 0;
        unsigned at = 0;
        int run = 0;
        for (; run < 3 && at < 12; ++run) {
            while (at < 12 && ((digits >> at) & 1U) == 0) {
                ++at;
            }
            unsigned after = at;
            while (after < 12 && ((digits >> after) & 1U) != 0) {
                ++after;
            }
            if (at == 12 || after == 12 || after - at > 3) {
                break;
            }
            shape |= at << (4U * static_cast<unsigned>(run));
            shape |= (after - at) << (12U + 2U * static_cast<unsigned>(run));
            at = after;
        }
        shapes[digits] = run == 3 ? shape | (at << 18U) : 0;
    }
    return shapes;
}();

// Reads the usual colour line at `bytes`, of which 16 can be read: up to 12
// bytes of blanks and three components of one to three digits, then a blank
// or the newline. Its first three integers go in `rgb`, read without a branch
// that depends on how the line is spaced. Returns where the third ends (the
// blank or newline after it), or 0 for any other line, which is then read
// token by token with the same result.
inline std::size_t usualColourLine(const char* bytes, std::array<int, 3>& rgb)
{
    if constexpr (std::endian::native != std::endian::little) {
        return 0;
    }
    std::uint64_t low = 0;
    std::uint64_t high = 0;
    std::memcpy(&low, bytes, 8);
    std::memcpy(&high, bytes + 8, 8);
    const unsigned digits = digitBits(low) | (digitBits(high) << 8U);
    const std::uint32_t shape = lineShapes[digits & 0xFFFU];
    if (shape == 0) {
        return 0;
    }
    const unsigned end = shape >> 18U;
    const unsigned blanks = blankBitsBesidesNewline(low) | (blankBitsBesidesNewline(high) << 8U);
    // Between the components only blanks; after the third a blank or the
    // newline (never inside the first 12 bytes, so no line is read into the
    // next).
    const unsigned between = ~digits & ((1U << end) - 1U);
    if ((blanks & between) != between || (((blanks >> end) & 1U) == 0 && bytes[end] != '\n')) {
        return 0;
    }
    constexpr std::array<std::array<int, 3>, 4> weights = {
        {{0, 0, 0}, {1, 0, 0}, {10, 1, 0}, {100, 10, 1}}};
    for (unsigned component = 0; component < 3; ++component) {
        const auto* digit =
            reinterpret_cast<const unsigned char*>(bytes) + ((shape >> (4U * component)) & 15U);
        const std::array<int, 3>& weight = weights[(shape >> (12U + 2U * component)) & 3U];
        // Bytes past a short component are weighed 0, whatever they hold.
        const int value = (digit[0] - '0') * weight[0] + (digit[1] - '0') * weight[1] +
                          (digit[2] - '0') * weight[2];
        if (value > 255) {
            return 0;
        }
        rgb[component] = value;
    }
    return end;
}

// Either for a whole line, which may be shorter than 16 bytes: then it is
// read from a copy with blanks after it, which changes nothing.
bool usualColourLine(std::string_view line, std::array<int, 3>& rgb)
{
    const char* bytes = line.data();
    std::array<char, 16> window{};
    if (line.size() < window.size()) {
        window.fill(' ');
        std::memcpy(window.data(), line.data(), line.size());
        bytes = window.data();
    }
    return gimpColourLine(bytes, rgb) != 0 || usualColourLine(bytes, rgb) != 0;
}

// The first newline in [from, end), or null: eight bytes at a time, as the
// rest of a colour line (its name) is short.
inline const char* findNewline(const char* from, const char* const end)
{
    if constexpr (std::endian::native == std::endian::little) {
        for (; end - from >= 8; from += 8) {
            std::uint64_t word = 0;
            std::memcpy(&word, from, 8);
            word ^= everyByte * '\n';
            // The lowest byte that was a newline is the lowest flagged.
            const std::uint64_t zeros = (word - everyByte) & ~word & highBits;
            if (zeros != 0) {
                return from + std::countr_zero(zeros) / 8;
            }
        }
    }
    return static_cast<const char*>(std::memchr(from, '\n', static_cast<std::size_t>(end - from)));
}

// Whether a line after the header whose first character that is not a blank
// is `first` is a colour line, not a comment: the one rule, for the reading
// line by line and for the count in blocks.
bool isColourLineStart(char first)
{
    return first != '#';
}

bool decideNumber(const TokenScan& token, int& value)
{
    const std::uint64_t limit = token.negative ? 2147483648U : 2147483647U;
    if (token.magnitude > limit) {
        return false;
    }
    value = token.negative ? static_cast<int>(-static_cast<std::int64_t>(token.magnitude))
                           : static_cast<int>(token.magnitude);
    return true;
}

// Reads the tokens of [p, end), carrying one that the end cuts in `token`, as
// formatted extraction of an int from a stream over each token would: an
// optional sign, then decimal digits that fit, whatever follows ignored.
// Calls `decided(yields, value)` as soon as a token's yield is known (at its
// first character that cannot belong to the number, or at its end), and
// stops when that returns false.
template <class Decided>
void scanTokens(TokenScan& token, const char* p, const char* const end, Decided&& decided)
{
    using State = TokenScan::State;
    while (p != end) {
        const char c = *p++;
        switch (token.state) {
        case State::between:
            if (isDigit(c)) {
                token = {State::digits, false, static_cast<std::uint64_t>(c - '0')};
            } else if (c == '+' || c == '-') {
                token = {State::sign, c == '-', 0};
            } else if (!isBlank(c)) {
                token.state = State::skipping;
                if (!decided(false, 0)) {
                    return;
                }
            }
            break;
        case State::sign:
            if (isDigit(c)) {
                token.state = State::digits;
                token.magnitude = static_cast<std::uint64_t>(c - '0');
                break;
            }
            token.state = isBlank(c) ? State::between : State::skipping;
            if (!decided(false, 0)) {
                return;
            }
            break;
        case State::digits:
            if (isDigit(c)) {
                // Stops growing once past the limit, so that it never wraps.
                if (token.magnitude <= 2147483648U) {
                    token.magnitude = token.magnitude * 10U + static_cast<std::uint64_t>(c - '0');
                }
                break;
            }
            token.state = isBlank(c) ? State::between : State::skipping;
            {
                int value = 0;
                const bool yields = decideNumber(token, value);
                if (!decided(yields, value)) {
                    return;
                }
            }
            break;
        case State::skipping:
            if (isBlank(c)) {
                token.state = State::between;
            }
            break;
        }
    }
}

// Decides a token that the end of its line cuts.
template <class Decided> void finishTokens(TokenScan& token, Decided&& decided)
{
    if (token.state == TokenScan::State::digits) {
        int value = 0;
        const bool yields = decideNumber(token, value);
        decided(yields, value);
    } else if (token.state == TokenScan::State::sign) {
        decided(false, 0);
    }
    token.state = TokenScan::State::between;
}

// Takes a token's yield into a line's scan: false once three integers are in.
bool noteToken(LineScan& scan, bool yields, int value)
{
    if (!scan.firstTokenKnown) {
        scan.firstTokenKnown = true;
        scan.firstTokenYields = yields;
    }
    if (yields) {
        scan.rgb[static_cast<std::size_t>(scan.found)] = value;
        ++scan.found;
    }
    return scan.found < 3;
}

bool isComponent(int value)
{
    return value >= 0 && value <= 255;
}

} // namespace

std::vector<int> getNumberFromString(std::string s)
{
    std::vector<int> out;
    TokenScan token;
    const auto keep = [&out](bool yields, int value) {
        if (yields) {
            out.push_back(value);
        }
        return true;
    };
    scanTokens(token, s.data(), s.data() + s.size(), keep);
    finishTokens(token, keep);
    return out;
}

void scanLineText(LineScan& scan, std::string_view piece)
{
    const char* p = piece.data();
    const char* const end = p + piece.size();
    if (!scan.hasText) {
        while (p != end && isBlank(*p)) {
            ++p;
        }
        if (p == end) {
            return;
        }
        scan.hasText = true;
        scan.first = *p;
    }
    if (scan.found < 3) {
        scanTokens(scan.token, p, end,
                   [&scan](bool yields, int value) { return noteToken(scan, yields, value); });
    }
}

void finishLine(LineScan& scan)
{
    if (scan.found < 3) {
        finishTokens(scan.token,
                     [&scan](bool yields, int value) { return noteToken(scan, yields, value); });
    }
}

LineScan scanOfLine(std::string_view line)
{
    LineScan scan;
    scanLineText(scan, line);
    finishLine(scan);
    return scan;
}

bool scanNextLine(InputReader& input, LineScan& scan)
{
    std::string_view piece;
    bool goesOn = true;
    if (!readLine(input, piece, goesOn)) {
        return false;
    }
    scan = {};
    scanLineText(scan, piece);
    while (goesOn && readLine(input, piece, goesOn)) {
        scanLineText(scan, piece);
    }
    finishLine(scan);
    return !input.failed;
}

bool isColour(const LineScan& scan)
{
    return scan.found == 3 && isComponent(scan.rgb[0]) && isComponent(scan.rgb[1]) &&
           isComponent(scan.rgb[2]);
}

std::string faultOfColourLine(const LineScan& scan)
{
    if (scan.found < 3) {
        return "fewer than three numbers";
    }
    const std::array<const char*, 3> names = {"red", "green", "blue"};
    for (std::size_t i = 0; i < scan.rgb.size(); ++i) {
        if (!isComponent(scan.rgb[i])) {
            return std::string(names[i]) + ' ' + std::to_string(scan.rgb[i]) +
                   " is outside 0 to 255";
        }
    }
    return "";
}

bool colourFromLine(std::string_view line, std::array<int, 3>& rgb)
{
    if (usualColourLine(line, rgb)) {
        return true;
    }
    const LineScan scan = scanOfLine(line);
    if (!isColour(scan)) {
        return false;
    }
    rgb = scan.rgb;
    return true;
}

bool isGimpPaletteFirstLine(std::string_view line)
{
    constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
    if (line.substr(0, byteOrderMark.size()) == byteOrderMark) {
        line.remove_prefix(byteOrderMark.size());
    }
    return line.substr(0, 12) == "GIMP Palette";
}

PaletteLine kindOfPaletteLine(const LineScan& scan, std::int64_t number, bool& inHeader)
{
    if (inHeader) {
        if (number == 1 || (number <= 4 && !scan.firstTokenYields)) {
            return PaletteLine::header;
        }
        inHeader = false;
    }
    return scan.hasText && isColourLineStart(scan.first) ? PaletteLine::colour
                                                         : PaletteLine::skipped;
}

namespace {

// Reads line 1 whole (in pieces): false when it is not a GIMP palette's. Only
// its first 15 bytes (a byte-order mark and "GIMP Palette") are kept.
bool readFirstLine(InputReader& input)
{
    std::string start;
    std::string_view piece;
    bool goesOn = true;
    bool any = false;
    while (goesOn && readLine(input, piece, goesOn)) {
        any = true;
        start.append(piece.substr(0, 15 - std::min<std::size_t>(start.size(), 15)));
    }
    return any && !input.failed && isGimpPaletteFirstLine(start);
}

} // namespace

std::int64_t countGimpPaletteColours(InputReader& input)
{
    rewindInput(input);
    if (!readFirstLine(input)) {
        return -1;
    }
    std::int64_t number = 1;
    bool inHeader = true;
    std::int64_t colours = 0;
    LineScan scan;
    while (inHeader && scanNextLine(input, scan)) {
        ++number;
        colours += kindOfPaletteLine(scan, number, inHeader) == PaletteLine::colour ? 1 : 0;
    }
    // After the header only a line's first non-blank character matters, so
    // the rest is scanned in blocks rather than split into lines.
    bool atLineStart = true;
    std::string_view block;
    while (readBlock(input, block)) {
        const char* p = block.data();
        const char* const end = p + block.size();
        while (p != end) {
            if (atLineStart) {
                const char c = *p++;
                if (!isBlank(c)) {
                    atLineStart = false;
                    if (isColourLineStart(c)) {
                        ++colours;
                    }
                }
                continue;
            }
            // Short lines end within a few bytes; a call to find the newline
            // pays off only for longer ones.
            const char* const near = p + std::min<std::ptrdiff_t>(end - p, 8);
            while (p != near && *p != '\n') {
                ++p;
            }
            if (p == near && p != end) {
                const void* const newline = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
                p = newline != nullptr ? static_cast<const char*>(newline) : end;
            }
            if (p != end) {
                ++p;
                atLineStart = true;
            }
        }
    }
    return colours;
}

ReadOutcome readGimpPaletteWords(InputReader& input, WordBuffer& words, PaletteFault& fault)
{
    // A colour line takes at least two bytes, so only a text of 4 GiB or more
    // can hold more colours than a signed 32-bit count: such a text is counted
    // first, so that it is refused as too large before any line is judged.
    if (input.source.length / 2 >= 0x7FFFFFFF) {
        const std::int64_t count = countGimpPaletteColours(input);
        if (input.failed) {
            return ReadOutcome::unreadable;
        }
        if (count > 0x7FFFFFFF) {
            return ReadOutcome::tooLarge;
        }
    }
    rewindInput(input);
    if (!readFirstLine(input)) {
        if (input.failed) {
            return ReadOutcome::unreadable;
        }
        fault = {1, "the first line is not \"GIMP Palette\""};
        return ReadOutcome::invalid;
    }
    std::int64_t number = 1;
    bool inHeader = true;
    LineScan scan;
    std::array<int, 3> rgb{};
    for (;;) {
        if (!inHeader) {
            // The usual lines, read in place where the block holds them whole.
            const std::string_view text = unreadText(input);
            const char* p = text.data();
            const char* const end = p + text.size();
            // Stored straight into the room the buffer has; when it is full,
            // the line is taken the usual way, which makes more.
            std::size_t size = words.size;
            const std::size_t room = std::min<std::size_t>(words.capacity, 0x7FFFFFFF);
            while (end - p >= 16 && size < room) {
                std::size_t third = gimpColourLine(p, rgb);
                if (third == 0) {
                    third = usualColourLine(p, rgb);
                }
                // No newline comes before the third component ends.
                const char* const newline = third != 0 ? findNewline(p + third, end) : nullptr;
                if (newline == nullptr) {
                    break;
                }
                words.words[size] =
                    fileOrderWordFromMegaDriveWord(megaDriveWordFromRgb(rgb[0], rgb[1], rgb[2]));
                ++size;
                p = newline + 1;
            }
            number += static_cast<std::int64_t>(size - words.size);
            words.size = size;
            skipText(input, static_cast<std::size_t>(p - text.data()));
        }
        if (!scanNextLine(input, scan)) {
            break;
        }
        ++number;
        if (kindOfPaletteLine(scan, number, inHeader) != PaletteLine::colour) {
            continue;
        }
        if (!isColour(scan)) {
            fault = {number, faultOfColourLine(scan)};
            return ReadOutcome::invalid;
        }
        if (!appendColourWord(words, scan.rgb[0], scan.rgb[1], scan.rgb[2])) {
            return ReadOutcome::tooLarge;
        }
    }
    return input.failed ? ReadOutcome::unreadable : ReadOutcome::read;
}

void appendGimpPaletteHeader(std::string& out, const std::string& name, const std::string& columns)
{
    out.append("GIMP Palette\nName: ")
        .append(name)
        .append("\nColumns: ")
        .append(columns)
        .append("\n#\n");
}

void appendGimpPaletteColourLine(std::string& out, int red, int green, int blue)
{
    // Formatted by hand into one piece: a stream's formatting of three small
    // integers costs more than the rest of the conversion.
    std::array<char, 48> line{};
    char* p = line.data();
    // Three components of at most 11 characters, each followed by one more.
    for (const int component : {red, green, blue}) {
        p = std::to_chars(p, line.data() + line.size() - 1, component).ptr;
        *p++ = ' ';
    }
    p[-1] = '\t';
    constexpr std::string_view name = "Untitled\n";
    out.append(line.data(), p).append(name);
}
