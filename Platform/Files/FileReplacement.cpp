/*
 * Replaces a file through a sibling ".partial" file. Open refuses names that lead to anything but
 * a regular file or nothing, follows symbolic links to the real target, and clears any leftover
 * partial. It then creates the partial exclusively and closes it, since the writer opens it by
 * name. Commit renames the partial over the target. Abandon removes it and clears all three paths.
 * A non-empty workPath is what marks the replacement as open, and the destructor abandons anything
 * not committed.
 */
#include "Platform/Files/FileReplacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

namespace Platform {
namespace {

// Symbolic links followed before giving up, as the system does.
const int kMaxLinkHops = 40;

std::string FolderOf(const std::string& path)
{
    // "a/b" gives "a", "/x" gives "/", and "x" gives ".".
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
}

}  // namespace

std::string FollowLinks(const std::string& path)
{
    std::string current = path;
    // Allows kMaxLinkHops + 1 checks before treating the chain as a loop.
    for (int hop = 0; hop <= kMaxLinkHops; ++hop)
    {
        struct stat info;
        char link[PATH_MAX];
        ssize_t length = -1;
        if (lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode) ||
            (length = readlink(current.c_str(), link, sizeof link)) <= 0 || static_cast<size_t>(length) >= sizeof link)
        {
            return current;
        }
        std::string next(link, static_cast<size_t>(length));
        // A relative link is read against the folder holding the link: /home/u/cfg pointing to
        // real/cfg gives /home/u/real/cfg.
        current = next[0] == '/' ? next : FolderOf(current) + "/" + next;
    }
    errno = ELOOP;
    return std::string();
}

std::string PartialPath(const std::string& path)
{
    std::string target = FollowLinks(path);
    return (target.empty() ? path : target) + ".partial";
}

const char* NameOfFileKind(mode_t mode)
{
    return S_ISDIR(mode)    ? "a folder"
           : S_ISSOCK(mode) ? "a socket"
           : S_ISBLK(mode)  ? "a block device"
           : S_ISCHR(mode)  ? "a character device"
           : S_ISFIFO(mode) ? "a FIFO"
                            : "not a file";
}

CFileReplacement::~CFileReplacement()
{
    Abandon();
}

bool CFileReplacement::Open(const std::string& named, std::string& error)
{
    // Opening again first removes any partial from the previous opening.
    Abandon();
    const std::string refusal = "cannot write " + named + ": ";
    struct stat info;
    // stat follows links: ENOENT is accepted, since it means a new file or a link whose target
    // does not exist yet.
    if (stat(named.c_str(), &info) != 0)
    {
        if (errno != ENOENT)
        {
            error = refusal + std::strerror(errno);
            return false;
        }
    }
    else if (!S_ISREG(info.st_mode))
    {
        error = refusal + "it is " + NameOfFileKind(info.st_mode) + ", not a file";
        return false;
    }
    const std::string followed = FollowLinks(named);
    if (followed.empty())
    {
        error = refusal + std::strerror(errno);
        return false;
    }
    std::string partial = followed + ".partial";
    // What the open keeps is copied before the file is made, so that nothing can fail between
    // making it and knowing to remove it.
    std::string keptPath = named, keptTarget = followed;
    struct stat leftover;
    // lstat does not follow links, so a link at the partial path counts as not regular and is
    // refused rather than removed through.
    if (lstat(partial.c_str(), &leftover) == 0 && (!S_ISREG(leftover.st_mode) || unlink(partial.c_str()) != 0))
    {
        error = refusal + partial + " is in the way" +
                (S_ISREG(leftover.st_mode) ? ": " + std::string(std::strerror(errno)) : " (not a regular file)");
        return false;
    }
    // O_EXCL and O_NOFOLLOW make the open fail if anything has reappeared at the partial path
    // since the unlink, instead of writing through it.
    int descriptor = open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (descriptor < 0)
    {
        error = refusal + std::strerror(errno);
        return false;
    }
    // Only the file's existence is needed here; the writer opens it by name.
    close(descriptor);
    // Swaps cannot throw, so once the file exists its path is recorded without fail.
    path.swap(keptPath);
    target.swap(keptTarget);
    workPath.swap(partial);
    return true;
}

bool CFileReplacement::Commit(std::string& error)
{
    if (workPath.empty())
    {
        error = "the file is not open";
        return false;
    }
    // rename replaces the target in one step and leaves a link at the caller's name pointing at
    // the new file.
    if (std::rename(workPath.c_str(), target.c_str()) != 0)
    {
        error = "cannot write " + path + ": " + std::strerror(errno);
        // Removes the partial, so nothing is left behind after a failed commit.
        Abandon();
        return false;
    }
    // Cleared first so that Abandon only resets the fields and removes nothing at a name that now
    // belongs to the target.
    workPath.clear();
    Abandon();
    return true;
}

void CFileReplacement::Abandon()
{
    if (!workPath.empty())
        std::remove(workPath.c_str());
    path.clear();
    target.clear();
    workPath.clear();
}

}  // namespace Platform
