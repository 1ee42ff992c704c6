#pragma once

// Locks that every test process of this user on the machine sees, whichever build or checkout it
// comes from: they share things that the machine has only one of (JACK's server registry, the
// names of the tests' JACK servers).

#include <memory>
#include <string>

namespace orvanta::e2e
{
/** An exclusive lock (flock) on the file `name` in /tmp/orvanta-e2e-locks-<uid>. The kernel releases it
    when the object is destroyed or the process ends, however it ends, so a test that dies never
    leaves a lock behind. Child processes do not inherit it. */
class MachineWideLock
{
public:
    /** Takes the lock if no other process holds it; nullptr otherwise. */
    static std::unique_ptr<MachineWideLock> tryToTake (const std::string& name);
    /** Waits until the lock is free and takes it; throws when `seconds` pass first. */
    static std::unique_ptr<MachineWideLock> take (const std::string& name, double seconds);

    /** The lock's file. */
    static std::string pathOf (const std::string& name);

    ~MachineWideLock();
    MachineWideLock (const MachineWideLock&) = delete;
    MachineWideLock& operator= (const MachineWideLock&) = delete;

private:
    explicit MachineWideLock (int descriptor)
        : fd (descriptor)
    {
    }
    int fd;
};
} // namespace orvanta::e2e
