#pragma once

#include "RxMemory.h"

#include <bitset>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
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
// memory, a piece at a time as the line takes them (Continue), so that a whole sound memory is
// never built up as one answer; a write is collected apart and stored only when its end frame
// checks out, so a broken transfer leaves the memory as it was.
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
    // More of a read's answer, when one is under way; false when there is none.
    bool Continue(std::vector<Output>& out);
    // True once a write was stored; cleared by the call.
    bool TakeChanged();
    // Set when the line is to be closed now.
    [[nodiscard]] bool HangUpNow() const { return hangUpNow_; }

    std::function<void(const std::string&)> log;

private:
    void handle(const std::vector<uint8_t>& frame, std::vector<Output>& out);
    void answerInfo(std::vector<Output>& out);
    void answerRead(uint32_t first, uint32_t last, std::vector<Output>& out);
    void putDataFrame(std::vector<uint8_t>& bytes, uint32_t address, uint32_t count, bool breakSum) const;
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
    // The write's bytes by 512-byte block of addresses, with the bytes of each block received.
    struct Block {
        std::array<uint8_t, RxMemory::kSectorSize> bytes{};
        std::bitset<RxMemory::kSectorSize> set;
    };
    std::map<uint32_t, Block> staged_;
    size_t stagedBytes_ = 0;
    void stage(uint32_t address, uint8_t value);

    // The read whose answer is still being produced.
    struct PendingRead {
        uint32_t first = 0;
        uint32_t last = 0;
        uint64_t next = 0; // address of the next data frame
        int index = 0;     // data frames produced, counting one left out
        int sent = 0;      // data frames sent
    };
    std::optional<PendingRead> read_;
    bool changed_ = false;
    bool hangUpNow_ = false;
};
