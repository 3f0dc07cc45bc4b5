#pragma once

#include "RxMemory.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

struct RxIdentity {
    uint16_t model = 9881;
    uint16_t subCode = 1;
    uint8_t destination = 0;
    uint8_t flags = 0; // bit 0 Rx expansion, bit 1 FCC inhibit
    std::string tableId = "0000";
    std::string firmware = "1.10";
    std::string comment;
};

enum class RxFault {
    None,
    Silence,
    BadChecksum,
    WrongCount,
    MissingFrame,
    OutsideRange,
    RefuseWrite,
    SlowAnswer,
    Garbage,
    Split,
    HangUp,
    HangUpInWrite,
    AlterByte,
};

// The receiver's side of the clone protocol: frames in, answers out. Reads are served from the
// memory; a write is collected apart and stored only when its end frame checks out, so a
// broken transfer leaves the memory as it was.
class RxReceiver {
public:
    struct Output {
        std::vector<uint8_t> bytes;
        uint32_t delayMs = 0;     // wait this long before the first byte
        bool split = false;       // send in many small writes
        bool hangUpAfter = false; // close the line once these bytes are out
        bool stopSending = false; // drop what is still waiting to be sent, then these bytes
    };

    RxReceiver(RxMemory& memory, RxIdentity identity, RxFault fault, int faultAt);

    void Feed(const uint8_t* bytes, size_t count, std::vector<Output>& out);
    // True once a write was stored; cleared by the call.
    bool TakeChanged();
    // Set when the line is to be closed now.
    [[nodiscard]] bool HangUpNow() const { return hangUpNow_; }

    std::function<void(const std::string&)> log;

private:
    void handle(const std::vector<uint8_t>& frame, std::vector<Output>& out);
    void answerInfo(std::vector<Output>& out);
    void answerRead(uint32_t first, uint32_t last, std::vector<Output>& out);
    void takeData(const std::string& text);
    void endWrite(const std::string& text, std::vector<Output>& out);
    [[nodiscard]] std::vector<uint8_t> frame(uint8_t command, const std::vector<uint8_t>& body) const;
    void say(const std::string& text) const;

    RxMemory& memory_;
    RxIdentity identity_;
    RxFault fault_;
    int faultAt_;

    std::vector<uint8_t> partial_;
    bool inFrame_ = false;

    bool writing_ = false;
    bool writeBroken_ = false;
    std::string writeProblem_;
    int writeFrames_ = 0;
    std::map<uint32_t, uint8_t> staged_;
    bool changed_ = false;
    bool hangUpNow_ = false;
};
