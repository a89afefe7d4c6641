#include "palette/palette_files.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <random>
#include <utility>

#ifdef _WIN32
#include <windows.h>
#else
#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#ifdef __linux__
#include <linux/falloc.h>
#endif
#include <sys/stat.h>
#include <unistd.h>
#endif

// On Windows every path goes to the system as UTF-16 converted from UTF-8 (the
// programs' narrow strings are UTF-8, see windows/utf8.rc): the C++ library's
// own paths there take narrow strings in another code page.

namespace {

enum class FileKind { missing, regular, other };
enum class Creation { created, nameTaken, refused };

#ifdef _WIN32
std::wstring wideFromUtf8(const std::string& text)
{
    const int length =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                        length);
    return wide;
}

std::string utf8FromWide(const std::wstring& wide)
{
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                           nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), length,
                        nullptr, nullptr);
    return text;
}

// A handle that can do nothing but tell what the path is, after links; it
// neither reads nor writes, so nothing can block.
HANDLE queryHandle(const std::string& path)
{
    return CreateFileW(wideFromUtf8(path).c_str(), 0,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}
#endif

// What is at `path`, after links, told without opening it for reading or writing.
FileKind fileKindOf(const std::string& path)
{
#ifdef _WIN32
    // Devices such as NUL are told apart from files by the handle's type.
    const HANDLE file = queryHandle(path);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? FileKind::missing
                                                                              : FileKind::other;
    }
    BY_HANDLE_FILE_INFORMATION information{};
    const bool regular = GetFileType(file) == FILE_TYPE_DISK &&
                         GetFileInformationByHandle(file, &information) != 0 &&
                         (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    CloseHandle(file);
    return regular ? FileKind::regular : FileKind::other;
#else
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) {
        return FileKind::missing;
    }
    return S_ISREG(status.st_mode) ? FileKind::regular : FileKind::other;
#endif
}

// Creates `path` as a new file for writing, with the ordinary mode (0666 less
// the umask), unless anything is there already; the open file goes in `out`.
Creation createNewFile(const std::string& path, OutputFile& out)
{
#ifdef _WIN32
    // Shared for deletion, so that an interrupt can remove it while it is open.
    const HANDLE file =
        CreateFileW(wideFromUtf8(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                    nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ? Creation::nameTaken
                                                                           : Creation::refused;
    }
    out.handle = file;
#else
    const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (file < 0) {
        return errno == EEXIST ? Creation::nameTaken : Creation::refused;
    }
    out.descriptor = file;
#endif
    return Creation::created;
}

// Opens `path` to be written in place: a device as it is, a file emptied or
// created.
bool openInPlace(const std::string& path, bool device, OutputFile& out)
{
#ifdef _WIN32
    const HANDLE file = CreateFileW(
        wideFromUtf8(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
        device ? OPEN_EXISTING : CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    out.handle = file;
#else
    (void)device;
    const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (file < 0) {
        return false;
    }
    out.descriptor = file;
#endif
    out.writePath = path;
    out.finalPath.clear();
    return true;
}

// Gives the open output the permission bits of the file at `from`.
void keepPermissions(const std::string& from, const OutputFile& out)
{
#ifdef _WIN32
    // Windows has no permission bits to keep; a read-only file stays
    // read-only by refusing to be replaced.
    (void)from;
    (void)out;
#else
    struct stat status {};
    if (stat(from.c_str(), &status) == 0) {
        fchmod(out.descriptor, status.st_mode & 07777);
    }
#endif
}

// Closes the output's file: false when that fails (data that could not be
// written shows here on some systems).
bool closeOutputFile(OutputFile& out)
{
#ifdef _WIN32
    const bool closed = out.handle == nullptr || CloseHandle(out.handle) != 0;
    out.handle = nullptr;
#else
    const bool closed = out.descriptor < 0 || close(out.descriptor) == 0;
    out.descriptor = -1;
#endif
    return closed;
}

// Puts `from` in the place of `to` in one step, replacing a file there.
bool renameOver(const std::string& from, const std::string& to)
{
#ifdef _WIN32
    // The C runtime's rename refuses to replace an existing file.
    return MoveFileExW(wideFromUtf8(from).c_str(), wideFromUtf8(to).c_str(),
                       MOVEFILE_REPLACE_EXISTING) != 0;
#else
    return std::rename(from.c_str(), to.c_str()) == 0;
#endif
}

void removeFile(const std::string& path)
{
#ifdef _WIN32
    DeleteFileW(wideFromUtf8(path).c_str());
#else
    unlink(path.c_str());
#endif
}

// The temporary that an interrupt removes, and holding interrupts off while
// it is created, renamed or removed, so that no interrupt falls between the
// file and the record of it. The record's storage is set up before the file
// is created; an interrupt's handler only removes the file named there, then
// ends the program as the interrupt would have.
#ifdef _WIN32
CRITICAL_SECTION interruptLock;
std::wstring temporaryToRemove; // empty: none
HANDLE temporaryHandle = nullptr;

BOOL WINAPI removeTemporaryOnConsoleEvent(DWORD event)
{
    (void)event;
    EnterCriticalSection(&interruptLock);
    if (!temporaryToRemove.empty()) {
        // Closed first, so that the name goes at once rather than when the
        // system gets round to closing what the ended program held open.
        CloseHandle(temporaryHandle);
        DeleteFileW(temporaryToRemove.c_str());
    }
    // Ended here, as the system's own handler ends a program on Ctrl-C, with
    // STATUS_CONTROL_C_EXIT: some default handlers (Wine's) end it with 0,
    // which a build would take for success. The lock stays held until then,
    // so that nothing is renamed in place meanwhile.
    TerminateProcess(GetCurrentProcess(), STATUS_CONTROL_C_EXIT);
    return TRUE;
}

void watchForInterrupts()
{
    static bool watching = false;
    if (!watching) {
        InitializeCriticalSection(&interruptLock);
        SetConsoleCtrlHandler(removeTemporaryOnConsoleEvent, TRUE);
        watching = true;
    }
}

struct HeldInterrupts {};

HeldInterrupts holdInterrupts()
{
    EnterCriticalSection(&interruptLock);
    return {};
}

void releaseInterrupts(HeldInterrupts held)
{
    (void)held;
    LeaveCriticalSection(&interruptLock);
}

void recordTemporary(const std::string& path, const OutputFile& out)
{
    temporaryToRemove = wideFromUtf8(path);
    temporaryHandle = out.handle;
}

void forgetTemporary()
{
    temporaryToRemove.clear();
    temporaryHandle = nullptr;
}
#else
constexpr std::array<int, 3> interrupts = {SIGINT, SIGTERM, SIGHUP};
std::string temporaryStorage;
// Lock-free, so that the handler may read it.
std::atomic<const char*> temporaryToRemove{nullptr};
static_assert(std::atomic<const char*>::is_always_lock_free);

extern "C" void removeTemporaryAndEnd(int signal)
{
    const char* const path = temporaryToRemove.load();
    if (path != nullptr) {
        unlink(path);
    }
    // Ended by the signal itself, so that make and the shell see an
    // interrupted program, not a failed one.
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigaction(signal, &standard, nullptr);
    raise(signal);
}

void watchForInterrupts()
{
    static bool watching = false;
    if (watching) {
        return;
    }
    watching = true;
    struct sigaction ours {};
    ours.sa_handler = removeTemporaryAndEnd;
    sigemptyset(&ours.sa_mask);
    for (const int signal : interrupts) {
        sigaddset(&ours.sa_mask, signal);
    }
    for (const int signal : interrupts) {
        struct sigaction before {};
        sigaction(signal, &ours, &before);
        // A program started to ignore a signal (nohup) keeps ignoring it.
        if (before.sa_handler == SIG_IGN) {
            sigaction(signal, &before, nullptr);
        }
    }
}

using HeldInterrupts = sigset_t;

HeldInterrupts holdInterrupts()
{
    sigset_t blocked;
    sigemptyset(&blocked);
    for (const int signal : interrupts) {
        sigaddset(&blocked, signal);
    }
    sigset_t before;
    sigprocmask(SIG_BLOCK, &blocked, &before);
    return before;
}

void releaseInterrupts(const HeldInterrupts& held)
{
    sigprocmask(SIG_SETMASK, &held, nullptr);
}

void recordTemporary(const std::string& path, const OutputFile& out)
{
    (void)out;
    temporaryStorage = path;
    temporaryToRemove.store(temporaryStorage.c_str());
}

void forgetTemporary()
{
    temporaryToRemove.store(nullptr);
}
#endif

// The file a path ends at after its symbolic links, so that a link is written
// through and stays a link.
std::string linkTarget(const std::string& path)
{
#ifdef _WIN32
    // Only a link to an existing file can be followed: the system names the
    // file the path opens.
    const HANDLE file = queryHandle(path);
    if (file == INVALID_HANDLE_VALUE) {
        return path;
    }
    std::wstring name(32768, L'\0');
    const DWORD length =
        GetFinalPathNameByHandleW(file, name.data(), static_cast<DWORD>(name.size()), 0);
    CloseHandle(file);
    if (length == 0 || length >= name.size()) {
        return path;
    }
    name.resize(length);
    // "\\?\C:\..." is the plain "C:\..."; other forms are kept whole.
    if (name.rfind(L"\\\\?\\", 0) == 0 && name.size() > 6 && name[5] == L':') {
        name.erase(0, 4);
    }
    return utf8FromWide(name);
#else
    // Followed link by link, so that a link to a file yet to be made works too.
    std::string target = path;
    struct stat status {};
    for (int hop = 0; hop < 40 && lstat(target.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
         ++hop) {
        std::string link(4096, '\0');
        const ssize_t length = readlink(target.c_str(), link.data(), link.size());
        if (length <= 0 || static_cast<std::size_t>(length) >= link.size()) {
            break;
        }
        link.resize(static_cast<std::size_t>(length));
        // A relative link is relative to the folder that holds it.
        const auto slash = target.rfind('/');
        if (link.front() == '/' || slash == std::string::npos) {
            target = link;
        } else {
            target.erase(slash + 1).append(link);
        }
    }
    return target;
#endif
}

} // namespace

bool openInputFile(const std::string& path, InputFile& file)
{
    file = {};
    if (fileKindOf(path) != FileKind::regular) {
        return false;
    }
#ifdef _WIN32
    const HANDLE handle = CreateFileW(wideFromUtf8(path).c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return false;
    }
    LARGE_INTEGER size{};
    if (GetFileType(handle) != FILE_TYPE_DISK || GetFileSizeEx(handle, &size) == 0) {
        CloseHandle(handle);
        return false;
    }
    file.handle = handle;
    file.length = size.QuadPart;
#else
    const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        return false;
    }
    // Checked again on what was opened, in case the path changed meanwhile.
    struct stat status {};
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(descriptor);
        return false;
    }
    file.descriptor = descriptor;
    file.length = status.st_size;
#endif
    return true;
}

namespace {

std::int64_t readFileAt(const void* context, std::int64_t offset, char* into, std::size_t size)
{
    const auto* file = static_cast<const InputFile*>(context);
#ifdef _WIN32
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(offset) & 0xFFFFFFFFU);
    at.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> 32U);
    DWORD got = 0;
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(size, 1U << 30U));
    if (ReadFile(file->handle, into, want, &got, &at) == 0) {
        return GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
    }
    return got;
#else
    for (;;) {
        const ssize_t got = pread(file->descriptor, into, size, offset);
        if (got >= 0 || errno != EINTR) {
            return got;
        }
    }
#endif
}

} // namespace

ByteSource byteSourceOf(const InputFile& file)
{
    return {readFileAt, &file, file.length};
}

void closeInputFile(InputFile& file)
{
#ifdef _WIN32
    if (file.handle != nullptr) {
        CloseHandle(file.handle);
    }
#else
    if (file.descriptor >= 0) {
        close(file.descriptor);
    }
#endif
    file = {};
}

bool areSameExistingFile(const std::string& first, const std::string& second)
{
#ifdef _WIN32
    const HANDLE one = queryHandle(first);
    const HANDLE other = queryHandle(second);
    BY_HANDLE_FILE_INFORMATION a{};
    BY_HANDLE_FILE_INFORMATION b{};
    const bool same = one != INVALID_HANDLE_VALUE && other != INVALID_HANDLE_VALUE &&
                      GetFileInformationByHandle(one, &a) != 0 &&
                      GetFileInformationByHandle(other, &b) != 0 &&
                      a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
                      a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
    if (one != INVALID_HANDLE_VALUE) {
        CloseHandle(one);
    }
    if (other != INVALID_HANDLE_VALUE) {
        CloseHandle(other);
    }
    return same;
#else
    struct stat one {};
    struct stat other {};
    return stat(first.c_str(), &one) == 0 && stat(second.c_str(), &other) == 0 &&
           one.st_dev == other.st_dev && one.st_ino == other.st_ino;
#endif
}

bool openOutput(const std::string& path, const std::string& program, OutputFile& out)
{
    const FileKind kind = fileKindOf(path);
    out = {};
    if (kind == FileKind::other) {
        return openInPlace(path, true, out);
    }
    const std::string target = linkTarget(path);
    watchForInterrupts();
    std::random_device random;
    for (int attempt = 0; attempt < 16; ++attempt) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "%08x", static_cast<unsigned>(random()));
        std::string temporary = target;
        temporary.append(".").append(program).append("-").append(suffix).append(".tmp");
        const HeldInterrupts held = holdInterrupts();
        const Creation creation = createNewFile(temporary, out);
        if (creation == Creation::created) {
            recordTemporary(temporary, out);
        }
        releaseInterrupts(held);
        if (creation == Creation::created) {
            if (kind == FileKind::regular) {
                keepPermissions(target, out);
            }
            out.writePath = temporary;
            out.finalPath = target;
            return true;
        }
        if (creation == Creation::refused) {
            break;
        }
    }
    // The folder refuses a new file: writing in place is all that is left,
    // and it can only work on an existing file.
    return kind == FileKind::regular && openInPlace(path, false, out);
}

void expectOutputSize(OutputFile& out, std::int64_t atMost)
{
#ifdef __linux__
    // Only for a temporary: a device or FIFO written in place has no room.
    // The file's size is not changed by it.
    // A small output is not worth the call.
    if (!out.finalPath.empty() && atMost >= (std::int64_t{1} << 16) &&
        fallocate(out.descriptor, FALLOC_FL_KEEP_SIZE, 0, atMost) == 0) {
        out.expected = atMost;
    }
#else
    (void)out;
    (void)atMost;
#endif
}

bool writeOutput(OutputFile& out, const char* data, std::size_t size)
{
    while (size > 0) {
#ifdef _WIN32
        DWORD written = 0;
        const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(size, 1U << 30U));
        if (WriteFile(out.handle, data, piece, &written, nullptr) == 0 || written == 0) {
            return false;
        }
#else
        const ssize_t written = write(out.descriptor, data, size);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
#endif
        data += written;
        size -= static_cast<std::size_t>(written);
        out.written += static_cast<std::int64_t>(written);
    }
    return true;
}

bool finishOutput(OutputFile& out)
{
#ifdef __linux__
    // Room set aside past the end is given back: cutting the file to its
    // own size frees it.
    if (out.expected > out.written && ftruncate(out.descriptor, out.written) != 0) {
        discardOutput(out);
        return false;
    }
#endif
    if (out.finalPath.empty()) {
        return closeOutputFile(out);
    }
    // Closed with interrupts held off: an interrupt's handler may close the
    // temporary too (on Windows), and must find it open or forgotten.
    const HeldInterrupts held = holdInterrupts();
    const bool closed = closeOutputFile(out);
    const bool renamed = closed && renameOver(out.writePath, out.finalPath);
    if (!renamed) {
        removeFile(out.writePath);
    }
    forgetTemporary();
    releaseInterrupts(held);
    out.finalPath.clear();
    return renamed;
}

void discardOutput(OutputFile& out)
{
    if (out.finalPath.empty()) {
        closeOutputFile(out);
        return;
    }
    const HeldInterrupts held = holdInterrupts();
    closeOutputFile(out);
    removeFile(out.writePath);
    forgetTemporary();
    releaseInterrupts(held);
    out.finalPath.clear();
}

void useTextLineEnds(std::string& text)
{
#ifdef _WIN32
    std::string ended;
    ended.reserve(text.size() + text.size() / 8);
    for (const char c : text) {
        if (c == '\n') {
            ended += '\r';
        }
        ended += c;
    }
    text = std::move(ended);
#else
    (void)text;
#endif
}
