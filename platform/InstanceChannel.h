#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QLocalServer;

// How a second copy of the program reaches the first: a local socket named after the instance
// lock, in the same folder. The first copy listens; a later copy hands over the document it was
// started with (or nothing, to bring the running window up) and leaves.
namespace platform {

// A document to open, or none.
using InstanceRequest = std::optional<std::string>;

[[nodiscard]] std::string instanceSocketPath(const std::string& lockName);

// The first copy's end. Each request is read whole before it is reported; a peer that sends
// garbage or stalls is dropped.
class InstanceListener {
public:
    InstanceListener(const std::string& lockName, std::function<void(const InstanceRequest&)> onRequest);
    ~InstanceListener();
    InstanceListener(const InstanceListener&) = delete;
    InstanceListener& operator=(const InstanceListener&) = delete;

    [[nodiscard]] bool isListening() const;

private:
    std::unique_ptr<QLocalServer> server_;
    std::function<void(const InstanceRequest&)> onRequest_;
};

// A later copy's end: true when the first copy took the request within the time given. The first
// copy may still be starting, so connecting is retried until then.
bool handToFirstInstance(const std::string& lockName, const InstanceRequest& request, int timeoutMs = 3000);

} // namespace platform
