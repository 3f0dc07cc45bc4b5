#pragma once

#include "clone/cmcComm.h"
#include "image/cmcEeprom.h"
#include "base/cmcBuff.h"
#include "base/cmcTask.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

// One receiver address range, both ends inclusive. A list of them ends with a pair whose last
// is below its first; the program's lists end with (1, 0).
struct cmcCloneRange {
    int32_t first = 1;
    int32_t last = 0;
};

// What one clone operation produced. Owned by the driver; the completion callback may read it
// and must not keep it.
struct cmcCloneResult {
    uint8_t mode = 0;
    uint8_t code = 2; // 0 = success; the numbers are the clone error messages'
    uint32_t id1 = 0;
    uint32_t id2 = 0;
    cmcBuff info;     // E1 bytes after the identification words
    cmcEeprom image;  // packed: the ranges back to back in list order
    cmcBuff received; // bit i%8 of byte i/8 set when image offset i was stored by a data frame
};

using cmcCloneCallback = void (*)(void* context, cmcCloneResult* result);

// The clone protocol engine. Runs one operation at a time (information, read, write) as a
// state machine on a 10 ms tick; owns the port, its buffers, stopwatches and the result
// record. Failures are result codes; the port is always closed and the completion callback
// always called exactly once, after the driver has become idle. The callback may start the
// next operation; it must not destroy the driver.
class cmcCloneDrv {
public:
    enum Mode : uint8_t { ModeNone = 0, ModeInfo = 1, ModeRead = 2, ModeWrite = 3 };
    enum State : int {
        StIdle = 0,
        StBegin = 2,
        StScript = 3,
        StSettle = 4,
        StOpen = 5,
        StSendE0 = 6,
        StAwaitE1 = 7,
        StSendClose = 8,
        StSendE2 = 9,
        StReceive = 10,
        StSendE3 = 11,
        StSendData = 12,
        StSendE5 = 13,
        StAwaitE6 = 14,
        StFinish = 15,
        StDone = 16,
    };
    enum Code : uint8_t {
        CodeOk = 0,
        CodePort = 2,
        CodeNoAnswer = 5,
        CodeIllegalData = 6,
        CodeCounter = 7,
        CodeMissing = 8,
        CodeOverflow = 9,
        CodeNotWritten = 10,
        CodeWriteFailed = 17,
        // Ended by Abort(): no error, and nothing of what arrived is to be used.
        CodeCancelled = 18,
    };

    static constexpr std::chrono::milliseconds kTickPeriod{10};
    static constexpr std::chrono::milliseconds kDrainWait{100};
    static constexpr int kDrainLimit = 65535;
    static constexpr int kFramesPerTick = 8;
    static constexpr int kPendingFrames = 4; // frames' worth allowed to wait in the port
    static constexpr size_t kCompactAbove = 4096;

    explicit cmcCloneDrv(std::unique_ptr<platform::SerialDevice> device = platform::createSerialDevice());
    virtual ~cmcCloneDrv();
    cmcCloneDrv(const cmcCloneDrv&) = delete;
    cmcCloneDrv& operator=(const cmcCloneDrv&) = delete;

    void SetModelWords(uint16_t word1, uint16_t word2);
    void SetImageSize(int32_t size) { imageSize_ = size; }
    void SetPort(int number, const std::string& settings);
    void SetRequestPreamble(int extra) { preambleRequest_ = extra; }
    void SetLaterDataPreamble(int extra) { preambleLaterData_ = extra; }
    void SetFirstDataPreamble(int extra) { preambleFirstData_ = extra; }
    void SetAppendFrameCount(bool on) { appendFrameCount_ = on; }
    void SetAddress32(bool on);
    void SetFrameLimits(size_t minimum, size_t maximum);
    void SetReadChunk(size_t bytes);
    void SetDataBytesPerFrame(int bytes);
    void SetReplyTimeout(std::chrono::milliseconds ms) { replyTimeout_ = ms; }
    void SetScriptTimeout(std::chrono::milliseconds ms) { scriptTimeout_ = ms; }
    void SetEndAnswerTimeout(std::chrono::milliseconds ms);
    void SetSettleDelay(std::chrono::milliseconds ms) { settleDelay_ = ms; }
    void SetScript(const std::string& script) { script_ = script; }

    bool StartInfo(cmcCloneCallback callback, void* context);
    // The range list must stay alive until the completion callback has run.
    virtual bool StartRead(const cmcCloneRange* ranges, cmcCloneCallback callback, void* context);
    virtual bool StartWrite(const cmcEeprom& image, const cmcCloneRange* ranges, cmcCloneCallback callback,
                            void* context);
    // The same, taking the image's bytes instead of a copy when it has the configured image size
    // (a sound memory's worth is large); `image` is then left empty.
    bool StartWrite(cmcEeprom&& image, const cmcCloneRange* ranges, cmcCloneCallback callback, void* context);

    // Ends the running operation early with CodeCancelled, through the usual end: the port is
    // closed and the callback called. A read first sends its closing request, so the receiver
    // stops sending; a write stops between frames, after the frames already handed to the port.
    // False when idle, or when there is nothing left to stop (the read's data complete, the
    // write's data all sent).
    bool Abort();

    [[nodiscard]] bool IsBusy() const { return state_ != StIdle; }
    [[nodiscard]] int GetState() const { return state_; }
    [[nodiscard]] uint64_t WireByteCount() const { return wireBytes_; }
    [[nodiscard]] uint32_t FrameCount() const { return frameCount_; }
    [[nodiscard]] uint64_t DataByteCount() const { return dataBytes_; }
    [[nodiscard]] cmcComm& Comm() { return comm_; }

protected:
    // Called as each operation starts.
    virtual void Begin() {}
    virtual void Step();
    // The text of a data frame after its command byte. 1 when stored, else an error code.
    virtual int DecodeDataFrame(const uint8_t* text, size_t length);
    // Image offset of the current range's first byte; a single-range engine keeps it at 0.
    [[nodiscard]] virtual int64_t RangeBase() const { return 0; }
    virtual void RangeFinished(int64_t length) {}

    [[nodiscard]] const cmcCloneRange* CurrentRange() const { return range_; }

private:
    // `adopt`: an image of the configured size that becomes the result's image.
    bool begin(Mode mode, cmcCloneCallback callback, void* context, cmcEeprom* adopt = nullptr);
    void tick();
    void drain();
    void send(const cmcBuff& frame);
    void sendRequest(uint8_t command, bool withRange, uint32_t first, uint32_t last);
    void sendEndOfData();
    void buildDataFrame();
    // Appends what the port has to the receive buffer.
    void readPort();
    // Feeds received bytes to the frame assembler until a frame completes: 1 with a frame in
    // frame_, 0 when the bytes ran out, or an error code.
    int nextFrame();
    [[nodiscard]] bool rangeAtEnd() const { return range_->first > range_->last; }
    int handleReadFrame(int& next);
    int checkComplete() const;
    int stepScript(int& next, bool& progress, bool& scriptSent);
    void stepSendData(int& next, bool& progress);
    [[nodiscard]] uint8_t infoCode(const cmcBuff& frame);

    cmcComm comm_;
    std::unique_ptr<cmcTask> tickTask_;

    uint16_t word1_ = 0;
    uint16_t word2_ = 0;
    int32_t imageSize_ = 1;
    int portNumber_ = 1;
    std::string settings_ = "9600,n,8,1";
    int preambleRequest_ = 0;
    int preambleLaterData_ = 0;
    int preambleFirstData_ = 0;
    bool appendFrameCount_ = true;
    bool address32_ = false;
    size_t minFrame_ = 12;
    size_t maxFrame_ = 522;
    size_t readChunk_ = 256;
    int dataPerFrame_ = 16;
    std::chrono::milliseconds replyTimeout_{1000};
    std::chrono::milliseconds scriptTimeout_{1000};
    std::chrono::milliseconds endAnswerTimeout_{2000};
    std::chrono::milliseconds settleDelay_{0};
    std::string script_;

    uint64_t wireBytes_ = 0;
    uint32_t frameCount_ = 0;
    uint64_t dataBytes_ = 0;
    const cmcCloneRange* range_ = nullptr;
    int64_t address_ = 0;
    int64_t doneBytes_ = 0; // lengths of the finished ranges
    int64_t writeSource_ = 0; // bytes of the image given to a write
    bool frameWaiting_ = false;
    bool firstDataFrame_ = true;

    Mode mode_ = ModeNone;
    int state_ = StIdle;
    std::unique_ptr<cmcCloneResult> result_;
    cmcCloneCallback callback_ = nullptr;
    void* context_ = nullptr;

    cmcBuff receive_;
    cmcBuff frame_;
    cmcBuff outFrame_; // a data frame built and waiting for room in the port
    cmcBuff chunk_;
    cmcTick replyWatch_;
    cmcTick delayWatch_;
};
