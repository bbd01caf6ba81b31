#pragma once

// Files that a document names (a skin's includes, images and fonts, a plug-in's model files) are
// read through these calls only. A name can point at anything: a FIFO or a device would keep
// the reader waiting in open() or read() for ever, a folder reads as nothing useful, and a name
// longer than the system takes costs time in every look-up before it fails. So the name is
// checked first, the file is opened without waiting and without becoming anyone's terminal, and
// it is taken only when the descriptor it is then read from is a regular file: what was checked
// is what is read, whatever is swapped in behind the name meanwhile.

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

namespace Platform {

// The longest file name taken, in bytes (the system's path limit less the terminating zero): a
// name the system could not open as it stands is refused before anything looks it up. It bounds
// the depth too: every component but the last takes at least two bytes ("a/"), so a name that
// fits has at most 2048 components, no more than a real folder tree the system can reach by name.
const size_t kMaxFileNameLength = PATH_MAX - 1;

// Why a file was not taken; the calls below answer with these very texts.
extern const char kFileMissing[];        // "file does not exist"
extern const char kFileNameTooLong[];    // "the file name is longer than the system allows"
extern const char kFileNotRegular[];     // "not a regular file"
extern const char kFileUnreadable[];     // "the file cannot be read"
extern const char kFileTooLarge[];       // "the file is larger than any file of its kind"

// No limit on the size of a file read whole.
const size_t kNoFileSizeLimit = SIZE_MAX;

// Null when path may name a file; otherwise why not (kFileMissing for no name,
// kFileNameTooLong). Reads no more of path than the limit needs.
const char* CheckFileName(const char* path);

// The descriptor (close-on-exec) of the regular file path names, open for reading, or -1 with
// *reason (when reason is not null) set to one of the texts above.
int OpenRegularFile(const char* path, const char** reason = nullptr);

// The same as a stream for reading in binary, or null; the caller closes it with fclose.
FILE* OpenRegularFileStream(const char* path, const char** reason = nullptr);

// A descriptor (not owned) read from where it stands, at most maxBytes in all: a file that
// grows while it is read ends there, as if cut short. Each block is handed to charge (when set)
// as soon as it is read, before the caller sees it, so that whoever counts what a load reads pays
// where it is read: charge may refuse the block (the caller gets none of it and the file reads as
// ended from then on) or throw to end the caller's work. A read interrupted by a signal is made
// again; a read error ends the file.
class CCountedReader
{
public:
    typedef std::function<bool(size_t bytes)> CCharge;

    CCountedReader(int descriptor, size_t maxBytes, CCharge charge = CCharge());

    // Up to length bytes into data: fewer only at the end, after a read error or a refused block.
    size_t Read(void* data, size_t length);
    // Reads length bytes whole, or false.
    bool ReadAll(void* data, size_t length) { return Read(data, length) == length; }
    // Back to the descriptor's start with maxBytes to read again: what is read again is paid again.
    bool Rewind();
    // What may still be read of maxBytes.
    size_t GetLeft() const { return left; }
    // Whether charge refused a block, or a read failed.
    bool IsRefused() const { return refused; }
    bool HasFailed() const { return failed; }

private:
    int descriptor;
    size_t maxBytes;
    size_t left;
    CCharge charge;
    bool refused = false;
    bool failed = false;
};

// The whole content of the regular file path names: at most the size the file had when it
// was opened, so a file that grows meanwhile still ends. A file larger than sizeLimit bytes when
// it is opened is refused (kFileTooLarge) before anything is read or allocated; one that grows
// past the limit while it is read is read no further than the limit.
bool ReadRegularFile(const char* path, std::string& bytes, const char** reason = nullptr,
                     size_t sizeLimit = kNoFileSizeLimit);
// The same, weighed before anything is read: accept is given the size the file's descriptor
// says, and refuses it (kFileTooLarge) by returning false. A huge or sparse file costs nothing.
bool ReadRegularFile(const char* path, std::string& bytes, const std::function<bool(size_t size)>& accept,
                     const char** reason = nullptr);

}  // namespace Platform
