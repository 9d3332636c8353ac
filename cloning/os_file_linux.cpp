// The Linux side of the operating-system interface: beside POSIX it asks
// Linux's own calls (statx, open-file-description locks, O_PATH, leases and
// /proc), so it is built for Linux alone.
//
// Sharing follows the Windows share modes the program was made for: while a
// file is open here, other programs may read it but not write it. That is
// done with open-file-description locks (a reader holds a shared lock on the
// whole file, a writer an exclusive one), which belong to the open file and
// not to the process, so two opens inside one process conflict as well.
//
// Every open is non-blocking and looks at what it opened before anything is
// read or written: a pipe with no writer, a socket or a device never holds
// the program up, and only the kinds of file os_file.h allows get through.

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>

#include "os_errno_posix.h"
#include "os_fault_injection.h"
#include "os_file.h"

namespace varnholm::os {
namespace posix {
namespace {

bool IsDirectory(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::string ParentDirectory(const std::string& nativeName)
{
    // A folder named with a slash at its end ("missing/") lies in the
    // folder before it, as one without.
    const std::size_t last = nativeName.find_last_not_of('/');
    if (last == std::string::npos) return "/";
    const std::size_t slash = nativeName.find_last_of('/', last);
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return nativeName.substr(0, slash);
}

std::int32_t WindowsErrorFromErrno(int err, const std::string& nativeName)
{
    switch (err) {
    case 0:
        return 0;
    case ENOENT:
        // Windows tells a missing file from a missing directory on the way
        // to it; so do we, by looking at the directory the name lies in.
        if (nativeName.empty()) return win_error::kPathNotFound;
        return IsDirectory(ParentDirectory(nativeName)) ? win_error::kFileNotFound : win_error::kPathNotFound;
    case ENOTDIR:
        // A file stands where a directory of the name should be.
        return win_error::kPathNotFound;
    case EMFILE:
    case ENFILE:
        return win_error::kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
        // Permission bits, a read-only mount or an immutable file: all
        // "access denied" to someone who only wants to write a file.
    case EISDIR:
        // Windows refuses to open a directory as a file with access denied.
        return win_error::kAccessDenied;
    case EBADF:
        return win_error::kInvalidHandle;
    case ENOMEM:
        return win_error::kNotEnoughMemory;
    case EAGAIN:
#if EWOULDBLOCK != EAGAIN
    case EWOULDBLOCK:
#endif
    case ETXTBSY:
        // Another program holds the file: a lock conflict or a running
        // executable. Windows calls both a sharing violation.
        return win_error::kSharingViolation;
    case EEXIST:
        return win_error::kFileExists;
    case EINVAL:
        return win_error::kInvalidParameter;
    case ENOSPC:
        return win_error::kDiskFull;
    case EDQUOT:
        return win_error::kDiskQuotaExceeded;
    case EFBIG:
        return win_error::kFileTooLarge;
    case EBUSY:
        return win_error::kBusy;
    case ENAMETOOLONG:
        return win_error::kFilenameTooLong;
    case ELOOP:
        return win_error::kCantResolveFilename;
    case ENXIO:
    case ENODEV:
        return win_error::kDevNotExist;
    case EIO:
        return win_error::kIoDevice;
    default:
        // Anything else is a failure of the system that no code above
        // describes better; "I/O error 31" is Windows' general failure.
        return win_error::kGenFailure;
    }
}

}  // namespace posix

namespace {

std::int32_t Fail(const std::string& nativeName) { return posix::WindowsErrorFromErrno(errno, nativeName); }

// What a file may be, by the role it plays.
enum class Role { kTemplate, kOutput };

// Only a regular file, whatever its role: a pipe or a socket would swallow
// the bytes, a device (/dev/null, a terminal) would take them without a file
// to show for them, and a directory is no file at all. Windows refuses the
// same, so "generated" is only ever said of files.
bool Allowed(mode_t mode) { return S_ISREG(mode); }

// Whether the descriptor is open on the very file one of the program's
// standard streams is: such a name is let through, so that the rules above
// refuse it in words of their own.
bool IsStandardStream(int fd)
{
    for (int stream = 0; stream < 3; ++stream) {
        if (SameOpenFile(fd, stream)) return true;
    }
    return false;
}

// True when `nativeName`, or a link on the way from it, is one of the names
// that stand for a descriptor (/dev/stdout, /dev/fd/1, /proc/self/fd/1):
// whatever the program's descriptor is open on, a regular file included,
// which the user never named as an output. Files in /dev/shm are files.
bool ThroughDescriptorLink(const std::string& nativeName)
{
    const auto inDescriptorFolders = [](const std::string& path) {
        return path == "/dev/stdin" || path == "/dev/stdout" || path == "/dev/stderr" || path.starts_with("/dev/fd/") ||
               (path.starts_with("/proc/") && path.find("/fd/") != std::string::npos);
    };
    std::string path = nativeName;
    // As many links as the system itself follows before it gives up.
    for (int hop = 0; hop < 40 && !inDescriptorFolders(path); ++hop) {
        const std::optional<std::string> target = os::LinkTarget(path);
        if (!target) return false;
        path = target->starts_with('/') ? *target : posix::ParentDirectory(path) + "/" + *target;
    }
    return inDescriptorFolders(path);
}

int OpenRetrying(const std::string& nativeName, int flags)
{
    int fd;
    do {
        fd = ::open(nativeName.c_str(), flags | O_CLOEXEC | O_NOCTTY, 0666);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// Where the file system keeps no locks at all (NFS mounted without its lock
// manager, where every lock fails with ENOLCK), files go unlocked: refusing
// would leave the program unusable there, and the identity checks still
// hold. The errno of a lock, or 0 once it is taken or cannot be had.
int LockError(int fd, int command, struct flock& lock)
{
    for (;;) {
        int error = fault::InjectedLockError();
        if (error == 0 && ::fcntl(fd, command, &lock) == 0) return 0;
        if (error == 0) error = errno;
        if (error == ENOLCK) {
            lock.l_type = F_UNLCK;  // nobody can hold one either
            return 0;
        }
        if (error != EINTR) return error;
    }
}

std::int32_t LockWholeFile(int fd, short type, const std::string& nativeName)
{
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;  // to the end, however far the file grows
    const int error = LockError(fd, F_OFD_SETLK, lock);
    if (error == EAGAIN || error == EACCES) return win_error::kSharingViolation;
    return posix::WindowsErrorFromErrno(error, nativeName);
}

// What the system's lock table (/proc/locks) lists: a lock of fcntl, which
// a write lock would meet, and a lease, which an open for writing would
// break and so waits for (the run's open, which never waits, is refused).
// A lock of flock(2) never meets one of fcntl, and a program waiting for a
// lock ("->") holds none. No table to read tells of neither.
enum class Listed { kLock, kLease };

bool ListedFor(unsigned fileMajor, unsigned fileMinor, unsigned long long fileInode, Listed what)
{
    std::ifstream table("/proc/locks");
    std::string line;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string number, kind, mode, access, pid, where;
        fields >> number >> kind >> mode >> access >> pid >> where;
        const bool lock = kind == "POSIX" || kind == "OFDLCK";
        const bool lease = kind == "LEASE" || kind == "DELEG";
        if (!(what == Listed::kLock ? lock : lease)) continue;
        unsigned major = 0;
        unsigned minor = 0;
        unsigned long long inode = 0;
        if (std::sscanf(where.c_str(), "%x:%x:%llu", &major, &minor, &inode) == 3 && major == fileMajor &&
            minor == fileMinor && inode == fileInode) {
            return true;
        }
    }
    return false;
}

// Whether another program holds the file as a write open would meet it: a
// lock of fcntl, for a file this user may not open for reading, which no
// lock can be tested through; or a lease.
bool LockListed(const struct statx& file)
{
    return ListedFor(file.stx_dev_major, file.stx_dev_minor, file.stx_ino, Listed::kLock) ||
           ListedFor(file.stx_dev_major, file.stx_dev_minor, file.stx_ino, Listed::kLease);
}

// A lease on an open file, which only the table tells of without breaking it.
bool LeaseListed(int fd)
{
    struct stat st {};
    return ::fstat(fd, &st) == 0 && ListedFor(major(st.st_dev), minor(st.st_dev), st.st_ino, Listed::kLease);
}

// Whether another program holds a lock that a write lock would meet, without
// taking one.
std::int32_t TestWriteLock(int fd, const std::string& nativeName)
{
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (const int error = LockError(fd, F_OFD_GETLK, lock)) return posix::WindowsErrorFromErrno(error, nativeName);
    return lock.l_type == F_UNLCK ? 0 : win_error::kSharingViolation;
}

// What an open for writing would meet, asked without opening for writing:
// permissions (and an immutable file), an append-only file, which refuses
// any write open that does not append, and a lock or lease of another
// program. A running program's file (ETXTBSY) only a write open can tell.
std::int32_t TestWritable(int fd, const std::string& nativeName)
{
    if (::faccessat(AT_FDCWD, nativeName.c_str(), W_OK, AT_EACCESS) != 0) return Fail(nativeName);
    struct stat st {};
    int flags = 0;
    // Only a file's own flags: on a device this request would reach its driver.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
        (flags & (FS_APPEND_FL | FS_IMMUTABLE_FL)) != 0) {
        return win_error::kAccessDenied;
    }
    if (const std::int32_t code = TestWriteLock(fd, nativeName)) return code;
    return LeaseListed(fd) ? win_error::kSharingViolation : 0;
}

// How an open file is held: locked for reading, locked for writing, or only
// tested for whether it could be written, which takes no lock.
enum class Hold { kRead, kWrite, kTestWrite };

std::int32_t HoldFile(int fd, Hold hold, const std::string& nativeName)
{
    switch (hold) {
    case Hold::kRead:
        return LockWholeFile(fd, F_RDLCK, nativeName);
    case Hold::kWrite:
        return LockWholeFile(fd, F_WRLCK, nativeName);
    case Hold::kTestWrite:
        return TestWritable(fd, nativeName);
    }
    return win_error::kInvalidParameter;
}

// Opens without waiting and checks what was opened, into `opened`, ready
// for blocking reads and writes; on any failure nothing stays open, except
// a file this open made (O_CREAT | O_EXCL), which stays in `opened` for the
// caller to take away again.
std::int32_t OpenChecked(const std::string& nativeName, int flags, Role role, int& opened)
{
    opened = OpenRetrying(nativeName, flags | O_NONBLOCK);
    struct stat st {};
    if (opened < 0) {
        // A socket cannot be opened at all, nor a pipe with no reader for
        // writing; say what it is, not "no device".
        if (errno == ENXIO && ::stat(nativeName.c_str(), &st) == 0 && !Allowed(st.st_mode)) {
            return win_error::kAccessDenied;
        }
        return Fail(nativeName);
    }
    std::int32_t code = 0;
    if (::fstat(opened, &st) != 0) {
        code = Fail(nativeName);
    } else if (!Allowed(st.st_mode) ||
               (role == Role::kOutput && ThroughDescriptorLink(nativeName) && !IsStandardStream(opened))) {
        // A standard stream's file is refused above in words of its own,
        // whatever name leads to it.
        // Windows too refuses to open a directory or a device as a file.
        code = win_error::kAccessDenied;
    } else if (::fcntl(opened, F_SETFL, ::fcntl(opened, F_GETFL) & ~O_NONBLOCK) != 0) {
        code = Fail(nativeName);
    }
    const bool made = (flags & (O_CREAT | O_EXCL)) == (O_CREAT | O_EXCL);
    if (code != 0 && !made) {
        ::close(opened);
        opened = -1;
    }
    return code;
}

// Opens, checks what was opened and holds it, into `file`; on any failure
// the descriptor is closed again and `file` is left as it was.
std::int32_t OpenHeld(const std::string& nativeName, int flags, Role role, Hold hold, FileHandle& file)
{
    int opened = -1;
    if (const std::int32_t code = OpenChecked(nativeName, flags, role, opened)) return code;
    if (const std::int32_t code = HoldFile(opened, hold, nativeName)) {
        ::close(opened);
        return code;
    }
    file = opened;
    return 0;
}

// A link that leads to no file: opening it would make its target somewhere
// the user never named.
bool IsDanglingLink(const std::string& nativeName)
{
    struct stat st {};
    // ENOTDIR: the target's path runs through a file, and leads nowhere too.
    return ::lstat(nativeName.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && ::stat(nativeName.c_str(), &st) != 0 &&
           (errno == ENOENT || errno == ENOTDIR);
}

// Whether a file of that name could be made: its directory may be written.
std::int32_t FolderTakesNewFile(const std::string& nativeName)
{
    const std::string directory = posix::ParentDirectory(nativeName);
    return ::access(directory.c_str(), W_OK | X_OK) == 0 ? 0 : Fail(nativeName);
}

// Makes the output here and now, or not at all (O_EXCL: even a link to
// nothing counts as there), and holds it. A file made that cannot be held
// is handed back in `file` all the same, for the caller to take away.
std::int32_t MakeNewNative(const std::string& nativeName, FileHandle& file, bool& created)
{
    int made = -1;
    const std::int32_t code = OpenChecked(nativeName, O_WRONLY | O_CREAT | O_EXCL, Role::kOutput, made);
    if (made >= 0) {
        // Made, even where a check of it then failed: handed back all the
        // same, for the caller to take away again.
        file = made;
        created = true;
        return code != 0 ? code : HoldFile(made, Hold::kWrite, nativeName);
    }
    return code;
}

// In a folder that others may write and that keeps each entry to its owner
// (the sticky bit, as /tmp has), an output another user put there, a link or
// a file, is refused: root would write through a link to wherever it points,
// and anyone into a file that stays another's. Only an entry of this user or
// of the folder's owner is taken: the rule the kernel's protected_symlinks
// and protected_regular apply, whatever they are set to, and which no open
// without O_CREAT would meet. Nothing standing there passes: it is made new.
std::int32_t PlantedByAnother(const std::string& nativeName)
{
    struct stat entry {};
    struct stat folder {};
    if (::lstat(nativeName.c_str(), &entry) != 0 || !(S_ISLNK(entry.st_mode) || S_ISREG(entry.st_mode))) return 0;
    if (::stat(posix::ParentDirectory(nativeName).c_str(), &folder) != 0) return 0;
    const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    if (!shared || entry.st_uid == ::geteuid() || entry.st_uid == folder.st_uid) return 0;
    return win_error::kAccessDenied;
}

// After the open: the name still leads where the look before it said, so
// that nothing planted in between is written.
std::int32_t StillAsLookedAt(const std::string& nativeName, int fd)
{
    if (const std::int32_t code = PlantedByAnother(nativeName)) return code;
    struct stat entry {};
    struct stat opened {};
    if (::lstat(nativeName.c_str(), &entry) != 0 || ::fstat(fd, &opened) != 0) return Fail(nativeName);
    if (S_ISREG(entry.st_mode) && (entry.st_dev != opened.st_dev || entry.st_ino != opened.st_ino)) {
        return win_error::kAccessDenied;
    }
    return 0;
}

// An output this user may write but not read, which a run writes through a
// write-only open: looked at through a descriptor that reads nothing
// (O_PATH), which tells what it is, whether it may be written and, through
// the system's lock table, whether another program holds it. kAccessDenied
// for an output that cannot be written.
std::int32_t LookAtWriteOnly(const std::string& nativeName, FileHandle& file)
{
    if (const std::int32_t code = PlantedByAnother(nativeName)) return code;
    if (::faccessat(AT_FDCWD, nativeName.c_str(), W_OK, AT_EACCESS) != 0) return win_error::kAccessDenied;
    const int fd = OpenRetrying(nativeName, O_PATH);
    if (fd < 0) return Fail(nativeName);
    struct statx st {};
    std::int32_t code = 0;
    if (::statx(fd, "", AT_EMPTY_PATH, STATX_TYPE | STATX_INO, &st) != 0) {
        code = Fail(nativeName);
    } else if (!Allowed(st.stx_mode) || (ThroughDescriptorLink(nativeName) && !IsStandardStream(fd)) ||
               (st.stx_attributes & (STATX_ATTR_APPEND | STATX_ATTR_IMMUTABLE)) != 0) {
        code = win_error::kAccessDenied;
    } else if (LockListed(st)) {
        code = win_error::kSharingViolation;
    }
    if (code != 0) {
        ::close(fd);
        return code;
    }
    file = fd;
    return 0;
}

// An existing output, opened and held as `hold` says; kFileNotFound when
// there is none.
std::int32_t OpenExistingNative(const std::string& nativeName, int flags, Hold hold, FileHandle& file)
{
    if (const std::int32_t code = PlantedByAnother(nativeName)) return code;
    const std::int32_t code = OpenHeld(nativeName, flags, Role::kOutput, hold, file);
    if (code != 0) return code;
    if (const std::int32_t changed = StillAsLookedAt(nativeName, static_cast<int>(file))) {
        ::close(static_cast<int>(file));
        file = kNoFile;
        return changed;
    }
    return 0;
}

}  // namespace

std::int32_t Standing(const std::string& name, Entry& entry)
{
    const std::string nativeName = NativeName(name);
    struct stat st {};
    entry = Entry::kNothing;
    if (::lstat(nativeName.c_str(), &st) != 0) return errno == ENOENT ? 0 : Fail(nativeName);
    entry = IsDanglingLink(nativeName) ? Entry::kLinkToNothing : Entry::kSomething;
    return 0;
}

std::int32_t MakeNew(const std::string& name, FileHandle& file, bool& created)
{
    return MakeNewNative(NativeName(name), file, created);
}

std::int32_t OpenExisting(const std::string& name, FileHandle& file)
{
    return OpenExistingNative(NativeName(name), O_WRONLY, Hold::kWrite, file);
}

std::int32_t LookAtExisting(const std::string& name, FileHandle& file)
{
    const std::string nativeName = NativeName(name);
    const std::int32_t code = OpenExistingNative(nativeName, O_RDONLY, Hold::kTestWrite, file);
    return code == win_error::kAccessDenied ? LookAtWriteOnly(nativeName, file) : code;
}

std::int32_t DirectoryTakesNewFile(const std::string& name) { return FolderTakesNewFile(NativeName(name)); }

std::int32_t Cut(FileHandle file)
{
    struct stat st {};
    const int fd = static_cast<int>(file);
    if (::fstat(fd, &st) != 0) return Fail({});
    // Devices have no length to cut. An empty file is left untouched, its
    // times too: they tell whether anybody wrote a file this run made.
    if (!S_ISREG(st.st_mode) || st.st_size == 0) return 0;
    return ::ftruncate(fd, 0) == 0 ? 0 : Fail({});
}

namespace {

// Whether anybody has written the file since it was made, when it was empty
// and its times its birth's: another run may have opened it in the moment
// between its making and its lock, written it whole and told its user so.
// Where the system keeps no birth time, only a length tells.
bool WrittenSinceMade(int fd)
{
    struct statx st {};
    if (::statx(fd, "", AT_EMPTY_PATH, STATX_SIZE | STATX_MTIME | STATX_BTIME, &st) != 0) return true;
    if (st.stx_size != 0) return true;
    return (st.stx_mask & STATX_BTIME) != 0 &&
           (st.stx_mtime.tv_sec != st.stx_btime.tv_sec || st.stx_mtime.tv_nsec != st.stx_btime.tv_nsec);
}

// Where the file open on `fd` is now, when its folder was moved or renamed
// since it was made (`mv sub sub.old`): the system's own name for the open
// file, if that name still leads to it.
std::optional<std::string> WhereNow(int fd, const struct stat& opened)
{
    const std::optional<std::string> path = LinkTarget("/proc/self/fd/" + std::to_string(fd));
    struct stat there {};
    if (!path || !path->starts_with('/') || ::lstat(path->c_str(), &there) != 0 || there.st_dev != opened.st_dev ||
        there.st_ino != opened.st_ino) {
        return std::nullopt;
    }
    return path;
}

std::int32_t RemoveIfStillNamed(const std::string& name, FileHandle file)
{
    const std::string nativeName = NativeName(name);
    const int fd = static_cast<int>(file);
    struct stat opened {};
    struct stat named {};
    if (::fstat(fd, &opened) != 0) return Fail({});
    // Then it is another's now, and stays as it is.
    if (WrittenSinceMade(fd)) return 0;
    // Gone already, under every name.
    if (opened.st_nlink == 0) return 0;
    if (::lstat(nativeName.c_str(), &named) == 0 && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino) {
        return ::unlink(nativeName.c_str()) == 0 ? 0 : Fail(nativeName);
    }
    // Still somewhere, but no longer under its name: taken away where it is
    // now, or told, as the name no longer finds it.
    const std::optional<std::string> now = WhereNow(fd, opened);
    if (!now) return win_error::kFileNotFound;
    return ::unlink(now->c_str()) == 0 ? 0 : Fail(*now);
}

}  // namespace

std::int32_t RemoveCreated(const std::string& name, UniqueFile& file)
{
    if (const std::int32_t code = fault::Injected("RemoveCreated")) {
        (void)file.Close();
        return code;
    }
    const std::int32_t code = RemoveIfStillNamed(name, file.Get());
    (void)file.Close();  // on the way out of another failure, which is told
    return code;
}

bool SameOpenFile(FileHandle first, FileHandle second)
{
    struct stat a {};
    struct stat b {};
    return ::fstat(static_cast<int>(first), &a) == 0 && ::fstat(static_cast<int>(second), &b) == 0 &&
           a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::uint64_t NameCount(FileHandle file)
{
    struct stat st {};
    return ::fstat(static_cast<int>(file), &st) == 0 && st.st_nlink > 1 ? st.st_nlink : 1;
}

bool NameLeadsTo(const std::string& name, FileHandle file)
{
    struct stat named {};
    struct stat opened {};
    return ::stat(NativeName(name).c_str(), &named) == 0 && ::fstat(static_cast<int>(file), &opened) == 0 &&
           named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
}

std::int32_t OpenForReading(const std::string& name, FileHandle& file)
{
    return OpenHeld(NativeName(name), O_RDONLY, Role::kTemplate, Hold::kRead, file);
}

std::int32_t StateOf(FileHandle file, FileState& state)
{
    if (const std::int32_t code = fault::Injected("StateOf")) return code;
    struct stat st {};
    if (::fstat(static_cast<int>(file), &st) != 0) return Fail({});
    constexpr std::int64_t kNanoseconds = 1000000000;
    state.size = static_cast<std::uint64_t>(st.st_size);
    state.modified = static_cast<std::int64_t>(st.st_mtim.tv_sec) * kNanoseconds + st.st_mtim.tv_nsec;
    // A write that puts the modification time back (touch -r) still moves this.
    state.changed = static_cast<std::int64_t>(st.st_ctim.tv_sec) * kNanoseconds + st.st_ctim.tv_nsec;
    return 0;
}

FileHandle StandardHandle(int stream) { return stream; }

bool SameFileAsStream(FileHandle file, FileHandle stream) { return SameOpenFile(file, stream); }

// Nothing around the system call: the call made once a load jumps straight
// to it, and keeps nothing for what is rare.
std::ptrdiff_t ReadOnce(FileHandle file, char* buffer, std::size_t capacity)
{
    return ::read(static_cast<int>(file), buffer, capacity);
}

ReadResult ReadAgainOrFail(FileHandle file, char* buffer, std::size_t capacity)
{
    ssize_t n = -1;
    while (n < 0 && errno == EINTR) n = ::read(static_cast<int>(file), buffer, capacity);
    if (n < 0) return {Fail({}), 0};
    return {0, static_cast<std::size_t>(n)};
}

std::int32_t ReadAt(FileHandle file, std::uint64_t offset, char* buffer, std::size_t capacity, std::size_t& got)
{
    ssize_t n;
    do {
        n = ::pread(static_cast<int>(file), buffer, capacity, static_cast<off_t>(offset));
    } while (n < 0 && errno == EINTR);
    if (n < 0) return Fail({});
    got = static_cast<std::size_t>(n);
    return 0;
}

std::ptrdiff_t WriteOnce(FileHandle file, const char* data, std::size_t size)
{
    if (fault::FailsNow("Write")) return -1;
    return ::write(static_cast<int>(file), data, size);
}

std::int32_t WriteRest(FileHandle file, const char* data, std::size_t size, std::ptrdiff_t taken)
{
    if (const std::int32_t code = fault::HeldFailure()) return code;
    for (ssize_t n = taken;; n = ::write(static_cast<int>(file), data, size)) {
        if (n < 0) {
            if (errno == EINTR) continue;
            return Fail({});
        }
        // A write that takes nothing would be tried again forever; a device
        // that does so has no room, as Windows says of it too.
        if (n == 0) return win_error::kDiskFull;
        data += n;
        size -= static_cast<std::size_t>(n);
        if (size == 0) return 0;
    }
}

std::int32_t Close(FileHandle file)
{
    // A failed close has released the descriptor all the same: on Linux it
    // is gone even when close reports EINTR, so it is never retried (a retry
    // could close a descriptor opened meanwhile).
    const std::int32_t injected = fault::Injected("Close");
    const bool failed = ::close(static_cast<int>(file)) != 0 && errno != EINTR;
    const std::int32_t code = failed ? Fail({}) : 0;
    fault::HandleClosed();
    return injected != 0 ? injected : code;
}

bool SameFile(const std::string& first, const std::string& second)
{
    struct stat a {};
    struct stat b {};
    return ::stat(NativeName(first).c_str(), &a) == 0 && ::stat(NativeName(second).c_str(), &b) == 0 &&
           a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// POSIX file systems compare names byte for byte; a folder may not.
bool SameName(const std::string& first, const std::string& second) { return first == second; }

namespace {

char FlippedCase(char c)
{
    if (c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
    if (c >= 'A' && c <= 'Z') return static_cast<char>(c - 'A' + 'a');
    return c;
}

bool EqualIgnoringCase(const std::string& first, const std::string& second)
{
    return first.size() == second.size() && std::equal(first.begin(), first.end(), second.begin(),
                                                       [](char a, char b) { return a == b || FlippedCase(a) == b; });
}

// Whether `folder` folds letter case: it finds an entry of `name` under
// another spelling that it does not list. Asked of the folder, as a FAT or
// exFAT file system through FUSE, a Samba share or a folder of ext4's
// casefold may answer; such a file system may even give each spelling an
// identity of its own, so no comparison of files tells.
bool FoldsCase(const std::string& folder, const std::string& name)
{
    std::string other = name;
    std::transform(other.begin(), other.end(), other.begin(), FlippedCase);
    struct stat st {};
    if (other == name || ::lstat((folder + "/" + other).c_str(), &st) != 0) return false;
    DIR* const listing = ::opendir(folder.c_str());
    if (listing == nullptr) return false;
    bool listed = false;
    while (const dirent* entry = ::readdir(listing)) {
        if (other == entry->d_name) listed = true;
    }
    ::closedir(listing);
    return !listed;
}

}  // namespace

bool SameNameInFolder(const std::string& folder, const std::string& first, const std::string& second)
{
    if (first == second) return true;
    if (!EqualIgnoringCase(first, second)) return false;
    struct stat st {};
    const std::string named = ::lstat((folder + "/" + first).c_str(), &st) == 0 ? first : second;
    return FoldsCase(folder, named);
}

// Every name is a file's on POSIX: a device is a file in /dev, and a colon
// is an ordinary character.
std::int32_t NameError(const std::string&) { return 0; }
std::string DeviceName(const std::string&) { return {}; }

std::optional<std::string> LinkTarget(const std::string& nativeName)
{
    std::string target(256, '\0');
    for (;;) {
        const ssize_t got = ::readlink(nativeName.c_str(), target.data(), target.size());
        if (got < 0) return std::nullopt;
        if (static_cast<std::size_t>(got) < target.size()) {
            target.resize(static_cast<std::size_t>(got));
            return target;
        }
        target.resize(target.size() * 2);  // perhaps cut short: again with more room
    }
}

std::int32_t ChangeDirectory(const std::string& name)
{
    const std::string nativeName = NativeName(name);
    return ::chdir(nativeName.c_str()) == 0 ? 0 : Fail(nativeName);
}

std::string NativeName(const std::string& name)
{
    std::string native = name;
    for (char& c : native) {
        if (c == '\\') c = '/';
    }
    return native;
}

}  // namespace varnholm::os
