// The files named on a command line, shared by both programs: which inputs
// are accepted, and how an output is replaced whole or not at all.
#pragma once

#include <cstddef>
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

// An output being written. Normally to a new temporary file beside the file
// it replaces, put in its place by one rename once it is complete, so that a
// failed, killed or interrupted run leaves the output as it was. An output
// that exists and is not a regular file (a device, a FIFO), or one in a
// folder that refuses a new file, is written in place.
struct OutputFile {
    void* handle = nullptr;    // Windows: the file's HANDLE
    int descriptor = -1;       // elsewhere: its file descriptor
    std::string writePath;     // the file written
    std::string finalPath;     // where it goes when complete; empty when written in place
    std::int64_t written = 0;  // bytes written so far
    std::int64_t expected = 0; // bytes set aside (expectOutputSize)
};

// Opens the output `path` for `program`, creating its temporary (named
// "OUTPUT.PROGRAM-XXXXXXXX.tmp", so that one left behind is recognisable)
// with one open. A replaced file's permission bits carry over; a new one gets
// the ordinary mode. Until the output is finished or discarded, an interrupt
// (SIGINT, SIGTERM, SIGHUP; on Windows Ctrl-C, Ctrl-Break or closing the
// console) removes the temporary and then ends the program as it would have.
// False when no file can be created there.
bool openOutput(const std::string& path, const std::string& program, OutputFile& out);

// Says how many bytes at most the output will have, before they are
// written, so that the file system can set their room aside at once (Linux:
// fallocate) rather than find it piece by piece, all of it when the output
// is put in place. Room not used is given back when it is finished. Only a
// hint: nothing changes if the system cannot take it.
void expectOutputSize(OutputFile& out, std::int64_t atMost);

// Writes all of `data`; false when that fails.
bool writeOutput(OutputFile& out, const char* data, std::size_t size);

// Closes a completely written output and puts it in place. False when that
// fails; then the temporary is removed.
bool finishOutput(OutputFile& out);

// Closes an output that will not be completed and removes its temporary.
void discardOutput(OutputFile& out);

// Text as this platform's text files end their lines: CR LF on Windows.
void useTextLineEnds(std::string& text);
