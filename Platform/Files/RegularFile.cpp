/*
 * Opens only regular files and reads them within a byte budget. CheckFileName and OpenRegularFile
 * reject bad names, missing files and non-regular files, and name a reason from the constant
 * texts. CCountedReader reads from a descriptor until its budget runs out, passing each block to
 * an optional charge, and Rewind restores the budget. ReadRegularFile combines these: it opens the
 * file, asks the caller to accept its size, then reads at most that many bytes into a string.
 */
#include "Platform/Files/RegularFile.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

const char kFileMissing[] = "file does not exist";
const char kFileNameTooLong[] = "the file name is longer than the system allows";
const char kFileNotRegular[] = "not a regular file";
const char kFileUnreadable[] = "the file cannot be read";
const char kFileTooLarge[] = "the file is larger than any file of its kind";

namespace {

void SetReason(const char** reason, const char* text)
{
    if (reason != nullptr)
        *reason = text;
}

const char* ReasonOfError(int error)
{
    // ENOTDIR, where part of the path is not a folder, is reported the same as a missing file.
    return error == ENOENT || error == ENOTDIR ? kFileMissing : error == ENAMETOOLONG ? kFileNameTooLong : kFileUnreadable;
}

}  // namespace

const char* CheckFileName(const char* path)
{
    // A null or empty name is reported as missing.
    if (path == nullptr || *path == '\0')
        return kFileMissing;
    // Never more than kMaxFileNameLength + 1 bytes are looked at, however long the text is.
    if (strnlen(path, kMaxFileNameLength + 1) > kMaxFileNameLength)
        return kFileNameTooLong;
    return nullptr;
}

int OpenRegularFile(const char* path, const char** reason)
{
    SetReason(reason, nullptr);
    if (const char* bad = CheckFileName(path))
    {
        SetReason(reason, bad);
        return -1;
    }
    // Looked at first so that a device is not even opened (opening some has effects of its
    // own); the check that counts is the one on the descriptor below.
    struct stat info;
    if (stat(path, &info) != 0)
    {
        SetReason(reason, ReasonOfError(errno));
        return -1;
    }
    if (!S_ISREG(info.st_mode))
    {
        SetReason(reason, kFileNotRegular);
        return -1;
    }
    // O_NONBLOCK keeps the open from waiting if a FIFO was swapped in after the stat, and O_NOCTTY
    // keeps a terminal from becoming the controlling one.
    const int descriptor = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0)
    {
        SetReason(reason, ReasonOfError(errno));
        return -1;
    }
    if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode))
    {
        close(descriptor);
        SetReason(reason, kFileNotRegular);
        return -1;
    }
    return descriptor;
}

FILE* OpenRegularFileStream(const char* path, const char** reason)
{
    const int descriptor = OpenRegularFile(path, reason);
    if (descriptor < 0)
        return nullptr;
    // On success the stream owns the descriptor, and fclose closes it.
    FILE* stream = fdopen(descriptor, "rb");
    if (stream == nullptr)
    {
        close(descriptor);
        SetReason(reason, kFileUnreadable);
    }
    return stream;
}

CCountedReader::CCountedReader(int descriptor, size_t maxBytes, CCharge charge)
    : descriptor(descriptor), maxBytes(maxBytes), left(maxBytes), charge(std::move(charge))
{}

size_t CCountedReader::Read(void* data, size_t length)
{
    size_t done = 0;
    // Stops at the requested length, at the end of the budget, or once a failure or refusal has
    // been seen; the last two persist until a rewind.
    while (done < length && left > 0 && !refused && !failed)
    {
        const size_t wanted = length - done < left ? length - done : left;
        const ssize_t count = ::read(descriptor, static_cast<char*>(data) + done, wanted);
        // A read interrupted by a signal is simply retried.
        if (count < 0 && errno == EINTR)
            continue;
        // Zero means end of file, which is not marked as failure.
        if (count <= 0)
        {
            failed = count < 0;
            break;
        }
        // The refused block is already in data but is counted in neither done nor left. For
        // example, with 4 bytes of budget left, Read(buf, 8) returns at most 4.
        if (charge && !charge(size_t(count)))
        {
            refused = true;
            break;
        }
        left -= size_t(count);
        done += size_t(count);
    }
    return done;
}

bool CCountedReader::Rewind()
{
    if (lseek(descriptor, 0, SEEK_SET) != 0)
        return false;
    left = maxBytes;
    failed = false;
    // Clears failure but not refusal: a reader refused once keeps reporting false.
    return !refused;
}

bool ReadRegularFile(const char* path, std::string& bytes, const char** reason, size_t sizeLimit)
{
    return ReadRegularFile(
        path, bytes, [sizeLimit](size_t size) { return size <= sizeLimit; }, reason);
}

bool ReadRegularFile(const char* path, std::string& bytes, const std::function<bool(size_t size)>& accept,
                     const char** reason)
{
    bytes.clear();
    const int descriptor = OpenRegularFile(path, reason);
    if (descriptor < 0)
        return false;
    struct stat info;
    // A failed fstat skips the read and ends in kFileUnreadable.
    bool read = fstat(descriptor, &info) == 0;
    // An empty accept function takes any size.
    if (read && accept && !accept(size_t(info.st_size)))
    {
        close(descriptor);
        SetReason(reason, kFileTooLarge);
        return false;
    }
    if (read)
    {
        // The size at opening was accepted, and no more than that is ever read.
        bytes.resize(size_t(info.st_size));
        CCountedReader reader(descriptor, bytes.size());
        size_t done = 0;
        while (done < bytes.size())
        {
            const size_t count = reader.Read(&bytes[done], bytes.size() - done);
            // A file that shrank since fstat ends early. Since no read error occurred, this still
            // succeeds, with bytes cut down to what was read.
            if (count == 0)
                break;
            done += count;
        }
        // A file growing past its accepted size is never read beyond it, because the reader's
        // budget is that size.
        read = !reader.HasFailed();
        bytes.resize(done);
    }
    close(descriptor);
    if (!read)
    {
        bytes.clear();
        SetReason(reason, kFileUnreadable);
    }
    return read;
}

}  // namespace Platform
