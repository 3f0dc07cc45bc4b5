#pragma once

#include <memory>
#include <string>

class QLockFile;

namespace platform {

// Stands in for a named mutex that marks the first running instance: a lock file named after
// the mutex in the user's runtime folder. A lock left by a crashed process is taken over.
class InstanceLock {
public:
    explicit InstanceLock(const std::string& name);
    ~InstanceLock();

    // True when this process holds the lock.
    [[nodiscard]] bool isFirst() const { return first_; }
    void release();

    [[nodiscard]] static std::string pathFor(const std::string& name);

private:
    std::unique_ptr<QLockFile> lock_;
    bool first_ = false;
};

} // namespace platform
