#include "MachineWideLock.h"

#include <juce_core/juce_core.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace orvanta::e2e
{
namespace
{
/** The folder of the lock files: fixed (not TMPDIR, which may differ between two test runs) and
    this user's own, so that nobody else can hold or replace its files. */
std::string lockFolder()
{
    const auto folder = "/tmp/orvanta-e2e-locks-" + std::to_string (::getuid());

    if (::mkdir (folder.c_str(), 0700) != 0 && errno != EEXIST)
        throw std::runtime_error ("cannot create " + folder + ": " + std::strerror (errno));

    struct stat info;
    if (::lstat (folder.c_str(), &info) != 0 || ! S_ISDIR (info.st_mode) || info.st_uid != ::getuid())
        throw std::runtime_error (folder + " is not a folder of this user's own");

    return folder;
}
} // namespace

std::unique_ptr<MachineWideLock> MachineWideLock::tryToTake (const std::string& name)
{
    // The file stays when the lock is released: removing it would let a process that opened it
    // just before lock a file that no longer has a name, beside one that holds the new file.
    const auto path = pathOf (name);
    const auto descriptor = ::open (path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (descriptor < 0)
        throw std::runtime_error ("cannot open " + path + ": " + std::strerror (errno));

    int result = 0;
    while ((result = ::flock (descriptor, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR)
    {
    }

    if (result != 0)
    {
        const auto error = errno;
        ::close (descriptor);
        if (error == EWOULDBLOCK)
            return nullptr;
        throw std::runtime_error ("cannot lock " + path + ": " + std::strerror (error));
    }

    return std::unique_ptr<MachineWideLock> (new MachineWideLock (descriptor));
}

std::unique_ptr<MachineWideLock> MachineWideLock::take (const std::string& name, double seconds)
{
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + seconds * 1000.0;

    for (;;)
    {
        if (auto lock = tryToTake (name))
            return lock;
        if (juce::Time::getMillisecondCounterHiRes() > deadline)
            throw std::runtime_error ("the lock " + name + " stayed taken for " + std::to_string (seconds) + " s");
        juce::Thread::sleep (20);
    }
}

std::string MachineWideLock::pathOf (const std::string& name) { return lockFolder() + "/" + name; }

MachineWideLock::~MachineWideLock() { ::close (fd); }
} // namespace orvanta::e2e
