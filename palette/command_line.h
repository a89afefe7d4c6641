// What both command lines share: the two flags that count only as the only
// argument, the options before the file arguments, what --version says, and
// how an error is reported.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "palette/console_levels.h"

#ifndef TINT_VERSION
#error "TINT_VERSION (from project() in CMakeLists.txt) must be defined"
#endif

// Whether the command line is the program name and one of the two spellings
// alone. Any other command line keeps its meaning: with more arguments, a
// name that starts with '-' is a file name.
inline bool isOnlyArgument(int argc, char* argv[], const char* longName, const char* shortName)
{
    return argc == 2 &&
           (std::strcmp(argv[1], longName) == 0 || std::strcmp(argv[1], shortName) == 0);
}

// The options both programs take before their file arguments.
struct Options {
    Levels levels = Levels::classic;
    bool quiet = false; // no reading and writing lines; warnings and errors stay
};

// Takes the options that come before the file arguments: "--levels=NAME" or
// "--levels NAME", "--quiet" or "-q", and "--", which ends them (so that a
// file whose name starts with '-' can follow). The first argument that is not
// an option, "-" included, starts the file arguments, which go into `files`.
// False, with the line to print in `fault`, for an unknown option or set of
// levels.
inline bool takeOptions(int argc, char* argv[], Options& options, std::vector<const char*>& files,
                        std::string& fault)
{
    int at = 1;
    for (; at < argc; ++at) {
        const std::string_view argument = argv[at];
        if (argument == "--") {
            ++at;
            break;
        }
        if (argument.size() < 2 || argument[0] != '-') {
            break;
        }
        if (argument == "--quiet" || argument == "-q") {
            options.quiet = true;
            continue;
        }
        std::optional<std::string_view> name;
        if (argument == "--levels") {
            if (at + 1 == argc) {
                fault = std::string("--levels needs a name: ") + levelsAllowed;
                return false;
            }
            name = argv[++at];
        } else if (argument.substr(0, 9) == "--levels=") {
            name = argument.substr(9);
        } else {
            fault = "Unknown option " + std::string(argument) +
                    "; the options are --levels=NAME, --quiet and -- (--help and --version stand "
                    "alone)";
            return false;
        }
        const std::optional<Levels> named = levelsNamed(*name);
        if (!named) {
            fault =
                "Unknown levels \"" + std::string(*name) + "\"; the levels are " + levelsAllowed;
            return false;
        }
        options.levels = *named;
    }
    files.assign(argv + at, argv + argc);
    return true;
}

// Takes the options, then exactly `count` file arguments into `files`. False
// when the command line is not that, once an unknown option has been named
// and the usage line `usage` (a format taking the program's name) printed:
// the program then returns 1.
inline bool takeCommandLine(int argc, char* argv[], const char* usage, std::size_t count,
                            Options& options, std::vector<const char*>& files)
{
    std::string fault;
    if (!takeOptions(argc, argv, options, files, fault)) {
        std::printf("%s: ERROR!!! %s\n", argv[0], fault.c_str());
    }
    if (!fault.empty() || files.size() != count) {
        std::printf(usage, argv[0]);
        return false;
    }
    return true;
}

// Where the messages go: standard output, unless the output is written
// there ("-"), when they go to standard error and leave it the bytes alone.
inline std::FILE* messageStream = stdout;

// Sends the messages to standard error when the output is standard output.
inline void sendMessagesAsideFrom(std::string_view output)
{
    if (output == "-") {
        messageStream = stderr;
    }
}

// What the messages call a file argument: its path, or for "-" the stream.
inline const char* nameOfFile(const char* path, const char* stream)
{
    return std::strcmp(path, "-") == 0 ? stream : path;
}

// The second line of --version.
constexpr const char* licenceLine =
    "Copyright (c) 2026 The tintpack developers. MIT License: no warranty.";

// Prints "PROGRAM: ERROR!!! " and the message to the messages' stream, as
// every error of both programs is reported, and returns `status` for main to
// return.
#if defined(__GNUC__)
__attribute__((format(printf, 3, 4)))
#endif
inline int
reportError(const char* program, int status, const char* format, ...)
{
    std::fprintf(messageStream, "%s: ERROR!!! ", program);
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(messageStream, format, arguments);
    va_end(arguments);
    std::fprintf(messageStream, "\n");
    return status;
}

enum class FileFailure { tooLarge, reading, opening, writing };

// Reports a file that was too large to read (standard input beyond its
// bound), or could not be read, opened to be written or written: the error
// line, then "NAME: REASON", as a palette's faults are reported. Returns 2
// for too large, else 3.
inline int reportFileError(const char* program, FileFailure failure, const char* name,
                           const std::string& reason)
{
    switch (failure) {
    case FileFailure::tooLarge:
        reportError(program, 2, "%s is too large!", name);
        break;
    case FileFailure::reading:
        reportError(program, 3, "Cannot open %s for reading!", name);
        break;
    case FileFailure::opening:
        reportError(program, 3, "Cannot open %s for writing!", name);
        break;
    case FileFailure::writing:
        reportError(program, 3, "Could not write %s!", name);
        break;
    }
    std::fprintf(messageStream, "%s: %s\n", name, reason.c_str());
    return failure == FileFailure::tooLarge ? 2 : 3;
}
