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

// Bit i set where byte i of `word` is a blank (see isBlank).
unsigned blankBits(std::uint64_t word)
{
    const std::uint64_t spaces = bytesBelow(word ^ (everyByte * ' '), 1);
    const std::uint64_t controls = bytesBelow(word, '\r' + 1) & ~bytesBelow(word, '\t');
    return bitPerByte(spaces | controls);
}

// Bit i set where byte i of `word` is a decimal digit.
unsigned digitBits(std::uint64_t word)
{
    return bitPerByte(bytesBelow(word, '9' + 1) & ~bytesBelow(word, '0'));
}

// The usual colour line, three components of one to three digits with
// blanks between them in its first 16 bytes, read without a branch that
// depends on how the line is spaced: its blanks and digits become bit masks,
// and each component is converted from one word. False for any other line
// (also for a component above 255), which is then read token by token.
bool colourAtOnce(std::string_view line, std::array<int, 3>& rgb)
{
    if constexpr (std::endian::native != std::endian::little) {
        return false;
    }
    // The first 16 bytes and four more (the last component may start at
    // byte 15). A shorter line is read from a copy with blanks after it: a
    // blank after the last token changes nothing.
    std::array<char, 20> window{};
    const char* bytes = line.data();
    if (line.size() < window.size()) {
        window.fill(' ');
        std::memcpy(window.data(), line.data(), line.size());
        bytes = window.data();
    }
    std::array<std::uint64_t, 2> words{};
    std::memcpy(words.data(), bytes, 16);
    unsigned blanks = 0;
    unsigned digits = 0;
    for (std::size_t half = 0; half < 2; ++half) {
        blanks |= blankBits(words[half]) << (8 * half);
        digits |= digitBits(words[half]) << (8 * half);
    }
    unsigned starts = ~blanks & ((blanks << 1U) | 1U) & 0xFFFFU;
    for (int& component : rgb) {
        if (starts == 0) {
            return false;
        }
        const int start = std::countr_zero(starts);
        starts &= starts - 1;
        const unsigned blanksAfter = blanks >> start;
        if (blanksAfter == 0) {
            return false; // the token goes on past the 16 bytes
        }
        const int length = std::countr_zero(blanksAfter);
        const unsigned token = ((1U << length) - 1U) << start;
        if (length > 3 || (digits & token) != token) {
            return false;
        }
        // The digits right-aligned in four bytes, zeros in front, then added
        // up in pairs.
        std::uint32_t number = 0;
        std::memcpy(&number, bytes + start, sizeof number);
        number = (number ^ 0x30303030U) << (8 * (4 - length));
        number = ((number & 0x0F0F0F0FU) * 2561U) >> 8U;
        number = ((number & 0x00FF00FFU) * 6553601U) >> 16U;
        component = static_cast<int>(number & 0xFFFFU);
        if (component > 255) {
            return false;
        }
    }
    return true;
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
    if (colourAtOnce(line, rgb)) {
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
    return !scan.hasText || scan.first == '#' ? PaletteLine::skipped : PaletteLine::colour;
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
    std::string_view piece;
    bool goesOn = false;
    bool lineStart = true;
    while (inHeader && readLine(input, piece, goesOn)) {
        if (lineStart) {
            ++number;
            scan = {};
        }
        scanLineText(scan, piece);
        lineStart = !goesOn;
        if (!goesOn) {
            finishLine(scan);
            colours += kindOfPaletteLine(scan, number, inHeader) == PaletteLine::colour ? 1 : 0;
        }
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
                    if (c != '#') {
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
    std::string_view piece;
    bool goesOn = false;
    bool lineStart = true;
    while (readLine(input, piece, goesOn)) {
        if (lineStart) {
            ++number;
            // The usual line, whole and after the header, read at once.
            if (!goesOn && !inHeader && colourAtOnce(piece, rgb)) {
                if (!appendColourWord(words, rgb[0], rgb[1], rgb[2])) {
                    return ReadOutcome::tooLarge;
                }
                continue;
            }
            scan = {};
        }
        scanLineText(scan, piece);
        lineStart = !goesOn;
        if (goesOn) {
            continue;
        }
        finishLine(scan);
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
