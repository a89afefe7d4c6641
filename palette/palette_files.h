// The files named on a command line, shared by both programs: which inputs
// are accepted, and how an output is replaced whole or not at all.
#pragma once

#include <cstdint>
#include <string>

#include "palette/input_reader.h"

// An input file, read with the platform's plain calls.
struct InputFile {
    void* handle = nullptr; // Windows: the file's HANDLE
    int descriptor = -1;    // elsewhere: its file descriptor
    std::int64_t length = 0;
};

// Opens `path` for reading. Only a regular file or a link to one is opened:
// anything else is refused before it is opened for reading, so that a FIFO
// cannot block the program and a device cannot feed it endless data. False
// when it is not one, or cannot be opened.
bool openInputFile(const std::string& path, InputFile& file);

// The file's bytes as a source for reading; the file must stay open.
ByteSource byteSourceOf(const InputFile& file);

void closeInputFile(InputFile& file);

// Whether both paths name one existing file, also through links.
bool areSameExistingFile(const std::string& first, const std::string& second);

// Where an output is written. Normally a new temporary file beside the file
// it replaces, put in its place by one rename once it is complete, so that a
// failed or killed run leaves the output as it was. An output that exists and
// is not a regular file (a device, a FIFO), or one in a folder that refuses a
// new file, is written in place.
struct OutputPlan {
    std::string writePath; // the file to open and write
    std::string finalPath; // where it goes when complete; empty when written in place
};

// Plans the output `path` for `program`, creating its temporary (named
// "OUTPUT.PROGRAM-XXXXXXXX.tmp", so that one left by a kill is recognisable).
// A replaced file's permission bits carry over; a new one gets the ordinary
// mode. False when no file can be created there.
bool planOutput(const std::string& path, const std::string& program, OutputPlan& plan);

// Puts a completely written and closed output in place; false when that fails.
bool putOutputInPlace(const OutputPlan& plan);

// Removes the temporary of an output that will not be completed.
void discardOutput(const OutputPlan& plan);
