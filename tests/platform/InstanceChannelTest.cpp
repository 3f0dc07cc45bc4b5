// A second copy handing its request to the first over the local socket: both ends for real, the
// second copy's end on a thread of its own as it would run in its own process.
#include "platform/InstanceChannel.h"
#include "platform/InstanceLock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <gtest/gtest.h>

#include <future>
#include <vector>

namespace {

const std::string kName = "Ferx Pelrun Instance Channel Test";

// Runs the event loop until the handing-over thread is done and the listener reported.
bool handOver(const platform::InstanceRequest& request, std::vector<platform::InstanceRequest>& taken,
              size_t expected, int timeoutMs = 3000)
{
    std::future<bool> sent =
        std::async(std::launch::async, [&] { return platform::handToFirstInstance(kName, request, timeoutMs); });
    QElapsedTimer waited;
    waited.start();
    while ((sent.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready || taken.size() < expected) &&
           waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return sent.get();
}

} // namespace

TEST(InstanceChannel, TheFirstCopyTakesAFileOrARaiseAndSurvivesAPeerThatSendsGarbage)
{
    const std::string lock = platform::InstanceLock::pathFor(kName);
    EXPECT_EQ(platform::instanceSocketPath(kName), lock.substr(0, lock.size() - 5) + ".socket")
        << "beside the lock, under its name";

    // A socket file left by a copy that crashed does not stop the next first copy.
    QFile stale(QString::fromStdString(platform::instanceSocketPath(kName)));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();

    std::vector<platform::InstanceRequest> taken;
    platform::InstanceListener listener(kName, [&](const platform::InstanceRequest& r) { taken.push_back(r); });
    ASSERT_TRUE(listener.isListening());

    const platform::InstanceRequest requests[] = {
        std::string("/home/u/radio/memories.icf"),
        std::nullopt,
        std::string("/home/u/Fünf Kanäle & mehr.icf"),
    };
    for (const platform::InstanceRequest& request : requests) {
        size_t before = taken.size();
        EXPECT_TRUE(handOver(request, taken, before + 1));
        ASSERT_EQ(taken.size(), before + 1);
        EXPECT_EQ(taken.back(), request);
    }

    // Garbage is dropped without a report; the listener goes on serving.
    {
        QLocalSocket peer;
        peer.connectToServer(QString::fromStdString(platform::instanceSocketPath(kName)));
        ASSERT_TRUE(peer.waitForConnected(1000));
        peer.write(QByteArray("\x00\x00\x00\x03" "Xyz", 7));
        peer.flush();
        QElapsedTimer waited;
        waited.start();
        while (peer.state() != QLocalSocket::UnconnectedState && waited.elapsed() < 3000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            peer.waitForDisconnected(10);
        }
        EXPECT_EQ(peer.state(), QLocalSocket::UnconnectedState);
    }
    size_t before = taken.size();
    EXPECT_TRUE(handOver(std::nullopt, taken, before + 1));
    EXPECT_EQ(taken.size(), before + 1);
}

TEST(InstanceChannel, WithoutAFirstCopyTheHandOverGivesUp)
{
    std::vector<platform::InstanceRequest> taken;
    EXPECT_FALSE(handOver(std::string("/tmp/x.icf"), taken, 0, 200));
}
