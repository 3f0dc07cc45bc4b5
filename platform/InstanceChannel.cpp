/*
 * Passes start-up requests from a later copy to the first over a local socket next to the lock
 * file. encode and decode handle the length-prefixed frame. The listener peeks until a whole frame
 * has arrived, replies "ok", and passes the request to the callback later from the event loop.
 * handToFirstInstance connects, writes and waits for that reply, all within one deadline.
 */
#include "InstanceChannel.h"

#include "InstanceLock.h"

#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>

#include <cstring>

namespace platform {

namespace {

// A request on the wire: a 4-byte big-endian length, then "R" (raise only) or "O" and the
// document's name as the file system spells it.
constexpr qsizetype kMaxRequest = 64 * 1024;
// A peer that has not sent a complete request 5 seconds after connecting is aborted.
constexpr int kPeerTimeoutMs = 5000;
const QByteArray kTaken("ok");

QByteArray encode(const InstanceRequest& request)
{
    QByteArray body = request ? QByteArray("O") + QByteArray::fromStdString(*request) : QByteArray("R");
    QByteArray frame(4, '\0');
    const auto size = uint32_t(body.size());
    // Writes the length big-endian: for the body "Oa.txt" (6 bytes) the prefix is 00 00 00 06.
    for (int i = 0; i < 4; ++i)
        frame[i] = char((size >> (24 - 8 * i)) & 0xFF);
    return frame + body;
}

// Complete frame: the request; incomplete: nothing yet; malformed: sets bad.
std::optional<InstanceRequest> decode(const QByteArray& data, bool& bad)
{
    if (data.size() < 4)
        return std::nullopt;
    uint32_t size = 0;
    for (int i = 0; i < 4; ++i)
        size = size << 8 | uint8_t(data[i]);
    // A zero length or one over 64 KiB marks the frame as malformed at once.
    if (size < 1 || size > kMaxRequest) {
        bad = true;
        return std::nullopt;
    }
    // The body has not fully arrived yet, so this waits for more.
    if (data.size() < 4 + qsizetype(size))
        return std::nullopt;
    QByteArray body = data.mid(4, size);
    if (body == "R")
        return InstanceRequest{};
    // An open request needs a name after 'O', and the name may not contain a NUL byte.
    if (body.startsWith('O') && body.size() > 1 && !body.contains('\0'))
        return InstanceRequest{body.mid(1).toStdString()};
    bad = true;
    return std::nullopt;
}

} // namespace

std::string instanceSocketPath(const std::string& lockName)
{
    std::string lock = InstanceLock::pathFor(lockName);
    // Swaps the lock path's ".lock" ending for ".socket", so "app.lock" becomes "app.socket".
    return lock.substr(0, lock.size() - std::strlen(".lock")) + ".socket";
}

InstanceListener::InstanceListener(const std::string& lockName, std::function<void(const InstanceRequest&)> onRequest)
    : server_(std::make_unique<QLocalServer>()), onRequest_(std::move(onRequest))
{
    const QString path = QString::fromStdString(instanceSocketPath(lockName));
    // Only the holder of the instance lock listens, so a socket file left here is stale.
    QLocalServer::removeServer(path);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    // If listening fails, no handlers are connected and isListening reports false.
    if (!server_->listen(path))
        return;
    QObject::connect(server_.get(), &QLocalServer::newConnection, server_.get(), [this] {
        while (QLocalSocket* peer = server_->nextPendingConnection()) {
            QObject::connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
            // The timer is the peer's child, so it goes away with the peer.
            auto* stall = new QTimer(peer);
            stall->setSingleShot(true);
            QObject::connect(stall, &QTimer::timeout, peer, [peer] { peer->abort(); });
            stall->start(kPeerTimeoutMs);
            QObject::connect(peer, &QLocalSocket::readyRead, peer, [this, peer] {
                bool bad = false;
                // peek leaves the bytes in the socket, so each readyRead looks at everything
                // received so far until the frame is whole.
                std::optional<InstanceRequest> request = decode(peer->peek(4 + kMaxRequest), bad);
                if (bad) {
                    peer->abort();
                    return;
                }
                if (!request)
                    return;
                // Drains the frame, along with anything sent after it.
                peer->readAll();
                peer->write(kTaken);
                peer->flush();
                peer->disconnectFromServer();
                // Acted on from the event loop, not from inside the socket's signal: opening a
                // document may ask a question first.
                QTimer::singleShot(0, server_.get(), [this, taken = *request] {
                    if (onRequest_)
                        onRequest_(taken);
                });
            });
        }
    });
}

InstanceListener::~InstanceListener() = default;

bool InstanceListener::isListening() const { return server_->isListening(); }

bool handToFirstInstance(const std::string& lockName, const InstanceRequest& request, int timeoutMs)
{
    const QString path = QString::fromStdString(instanceSocketPath(lockName));
    // One deadline covers connecting, writing and waiting for the answer.
    QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    for (;;) {
        socket.connectToServer(path);
        // Each wait gets at least 1 ms, so an expired deadline does not turn into a zero or
        // negative timeout.
        if (socket.waitForConnected(int(std::max<qint64>(1, deadline.remainingTime()))))
            break;
        if (deadline.hasExpired())
            return false;
        // The first copy may not be listening yet, so connecting is retried every 50 ms until the
        // deadline.
        QThread::msleep(50);
    }
    socket.write(encode(request));
    if (!socket.waitForBytesWritten(int(std::max<qint64>(1, deadline.remainingTime()))))
        return false;
    QByteArray answer;
    while (answer.size() < kTaken.size() && socket.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime()))))
        answer += socket.readAll();
    // Only an answer beginning with "ok" counts as taken.
    return answer.startsWith(kTaken);
}

} // namespace platform
