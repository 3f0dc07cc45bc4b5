/*
 * Plays the receiver's side of the clone link. Feed cuts the incoming bytes into frames between
 * 0xFE and 0xFD, and handle dispatches each frame by its command byte. An information request is
 * answered at once. A range read is kept in read_ and answered piece by piece by Continue, which
 * the caller calls again until it returns false. Write data frames are checked and staged in
 * staged_ until the end frame, when endWrite either stores them in the memory or drops them, then
 * answers. The fault setting, with faultAt counting data frames, bends these answers on purpose,
 * and say reports each step through the optional log callback.
 */
#include "RxReceiver.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {
// Byte that starts a frame; seen anywhere, it discards whatever frame was being collected.
constexpr uint8_t kPreamble = 0xFE;
// Byte that ends a frame; when it arrives, Feed hands the collected bytes to handle.
constexpr uint8_t kEnd = 0xFD;
// Text that opens every end-of-data frame, followed by two hex digits of the frame count modulo
// 256.
const char kMaker[] = "Ferx Inc.";
// Most bytes kept after a preamble; a frame that grows past this is dropped whole, and its
// remaining bytes are skipped until the next preamble.
constexpr size_t kLongestFrame = 600;

// Uppercase, zero-padded hex of at least digits characters: hex(0x1A, 4) gives "001A", and a wider
// value is printed in full, not cut.
std::string hex(uint32_t value, int digits)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%0*X", digits, value);
    return buf;
}

// Value of one uppercase hex digit, or -1; lowercase letters count as bad, so unhex rejects
// lowercase text.
int digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Uppercase hex text to bytes; false on anything else or an odd length.
bool unhex(const std::string& text, std::vector<uint8_t>& bytes)
{
    if (text.size() % 2)
        return false;
    bytes.clear();
    for (size_t i = 0; i < text.size(); i += 2) {
        int h = digit(text[i]);
        int l = digit(text[i + 1]);
        if (h < 0 || l < 0)
            return false;
        // The first character of each pair is the high nibble: "A5" gives 0xA5.
        bytes.push_back(uint8_t(h << 4 | l));
    }
    return true;
}

// Bytes of the text as they stand, used to put hex text and the maker text into frame bodies.
std::vector<uint8_t> ascii(const std::string& s) { return {s.begin(), s.end()}; }
} // namespace

// memory_ is kept by reference, so the RxMemory must outlive the receiver; faultAt is the 1-based
// data frame the fault hits.
RxReceiver::RxReceiver(RxMemory& memory, RxIdentity identity, RxFault fault, int faultAt)
    : memory_(memory), identity_(std::move(identity)), fault_(fault), faultAt_(faultAt)
{
}

// Messages are dropped when no log callback is set.
void RxReceiver::say(const std::string& text) const
{
    if (log)
        log(text);
}

// Read-and-clear, so each stored write is reported to the caller once.
bool RxReceiver::TakeChanged()
{
    bool c = changed_;
    changed_ = false;
    return c;
}

// Bytes before the first preamble and between frames are skipped. A repeated preamble just clears
// partial_ again, so the two preambles of a frame leave it empty. Once hangUpNow_ is set, the rest
// of this call's bytes and all later calls are ignored; answers for frames already handled stay in
// out.
void RxReceiver::Feed(const uint8_t* bytes, size_t count, std::vector<Output>& out)
{
    for (size_t i = 0; i < count && !hangUpNow_; ++i) {
        uint8_t b = bytes[i];
        if (b == kPreamble) {
            partial_.clear();
            inFrame_ = true;
        } else if (!inFrame_) {
            continue;
        } else if (b == kEnd) {
            inFrame_ = false;
            handle(partial_, out);
            partial_.clear();
        } else if (partial_.size() < kLongestFrame) {
            partial_.push_back(b);
        } else {
            inFrame_ = false;
            partial_.clear();
            say("dropped an over-long frame");
        }
    }
}

// Builds two preambles, the two address bytes in the order opposite to the one handle accepts, the
// command, the body and the end byte; under the Garbage fault the fixed noise bytes come first.
std::vector<uint8_t> RxReceiver::frame(uint8_t command, const std::vector<uint8_t>& body) const
{
    std::vector<uint8_t> f;
    if (fault_ == RxFault::Garbage) {
        static const uint8_t noise[] = {0x00, 0x13, 0xFD, 0x7F, 0x20, 0xEF};
        f.insert(f.end(), std::begin(noise), std::end(noise));
    }
    f.insert(f.end(), {kPreamble, kPreamble, 0xEF, 0xEE, command});
    f.insert(f.end(), body.begin(), body.end());
    f.push_back(kEnd);
    return f;
}

// partial_ holds the frame after its preamble: addresses, command, body.
void RxReceiver::handle(const std::vector<uint8_t>& f, std::vector<Output>& out)
{
    // Frames shorter than two addresses plus a command, or addressed otherwise, are ignored
    // without a message.
    if (f.size() < 3 || f[0] != 0xEE || f[1] != 0xEF)
        return; // not for the receiver
    // Silence drops every addressed frame here, so writes are never staged or answered either.
    if (fault_ == RxFault::Silence) {
        say("silent, as asked");
        return;
    }
    uint8_t command = f[2];
    // The body is kept both as bytes and as text, since read, data and end frames carry ASCII hex
    // or text.
    std::vector<uint8_t> body(f.begin() + 3, f.end());
    std::string text(body.begin(), body.end());
    switch (command) {
    case 0xE0:
        answerInfo(out);
        break;
    case 0xE2: {
        // A read request body is 4 characters that are not examined, then 16 hex digits: 8 for the
        // first address and 8 for the last.
        if (body.size() != 4 + 16) {
            say("read request of a wrong length ignored");
            break;
        }
        std::vector<uint8_t> pair;
        if (!unhex(text.substr(4), pair)) {
            say("read request with bad hex ignored");
            break;
        }
        // Big-endian: the hex "00001000" gives first = 0x1000.
        uint32_t first = uint32_t(pair[0]) << 24 | uint32_t(pair[1]) << 16 | uint32_t(pair[2]) << 8 | pair[3];
        uint32_t last = uint32_t(pair[4]) << 24 | uint32_t(pair[5]) << 16 | uint32_t(pair[6]) << 8 | pair[7];
        // All-ones for both addresses ends the read even when none is pending; stopSending makes
        // the caller drop its queued answer bytes.
        if (first == 0xFFFFFFFFu && last == 0xFFFFFFFFu) {
            // Also what a cancelled read sends: data still on its way is not sent.
            say("read finished");
            read_.reset();
            Output stop;
            stop.stopSending = true;
            out.push_back(std::move(stop));
            break;
        }
        answerRead(first, last, out);
        break;
    }
    case 0xE3:
        // A new start frame drops any staged bytes and any earlier problem, even in the middle of
        // another write; it is not answered.
        writing_ = true;
        writeBroken_ = false;
        writeProblem_.clear();
        writeFrames_ = 0;
        staged_.clear();
        stagedBytes_ = 0;
        say("write started");
        break;
    case 0xE4:
        takeData(text);
        break;
    case 0xE5:
        endWrite(text, out);
        break;
    default:
        say("command " + hex(command, 2) + " ignored");
        break;
    }
}

void RxReceiver::answerInfo(std::vector<Output>& out)
{
    // Body layout: model and sub-code as two big-endian bytes each, the comment padded with spaces
    // or cut to 16, destination, a zero byte, flags, table id, firmware, then each track end from
    // the memory as four hex digits.
    std::vector<uint8_t> body = {uint8_t(identity_.model >> 8), uint8_t(identity_.model),
                                 uint8_t(identity_.subCode >> 8), uint8_t(identity_.subCode)};
    std::string comment = identity_.comment;
    comment.resize(16, ' ');
    body.insert(body.end(), comment.begin(), comment.end());
    body.push_back(identity_.destination);
    body.push_back(0);
    body.push_back(identity_.flags);
    body.insert(body.end(), identity_.tableId.begin(), identity_.tableId.end());
    body.insert(body.end(), identity_.firmware.begin(), identity_.firmware.end());
    std::string ends;
    for (uint16_t end : memory_.TrackEnds())
        ends += hex(end, 4);
    body.insert(body.end(), ends.begin(), ends.end());
    say("information sent");
    out.push_back({frame(0xE1, body), 0, fault_ == RxFault::Split, false});
}

void RxReceiver::answerRead(uint32_t first, uint32_t last, std::vector<Output>& out)
{
    // A range outside the memory gets only an end-of-data frame with count 00.
    if (!RxMemory::Holds(first, last)) {
        say("read of " + hex(first, 8) + "-" + hex(last, 8) + " is outside the memory: no data");
        out.push_back({frame(0xE5, ascii(std::string(kMaker) + "00")), 0, false, false});
        return;
    }
    // next starts at first with no frames counted; Continue makes the first piece now, and the
    // caller asks for the rest.
    read_ = PendingRead{first, last, first, 0, 0};
    Continue(out);
}

// The data frame body is uppercase hex of: 4 big-endian address bytes, the count, the count bytes
// from memory, and a checksum that makes all bytes sum to 0 modulo 256. Example: address 0x20 with
// bytes 01 02 sums 0x20+2+1+2 = 37, so the checksum is 219 (0xDB); breakSum makes it 0xDC.
void RxReceiver::putDataFrame(std::vector<uint8_t>& bytes, uint32_t address, uint32_t count, bool breakSum) const
{
    std::vector<uint8_t> raw = {uint8_t(address >> 24), uint8_t(address >> 16), uint8_t(address >> 8),
                                uint8_t(address), uint8_t(count)};
    raw.resize(5 + count);
    if (count > 0)
        memory_.Read(address, raw.data() + 5, count);
    unsigned sum = 0;
    for (uint8_t b : raw)
        sum += b;
    raw.push_back(uint8_t((256 - sum % 256 + (breakSum ? 1 : 0)) % 256));
    std::string text;
    for (uint8_t b : raw)
        text += hex(b, 2);
    std::vector<uint8_t> f = frame(0xE4, ascii(text));
    bytes.insert(bytes.end(), f.begin(), f.end());
}

// While a read is pending, it pushes one Output per call and returns true, including the call that
// finishes the read; once read_ is reset it returns false.
bool RxReceiver::Continue(std::vector<Output>& out)
{
    if (!read_)
        return false;
    // About 64 KiB of frames at a time: well ahead of the line, and never the whole memory.
    constexpr size_t kPiece = 65536;
    PendingRead& r = *read_;
    Output data;
    data.split = fault_ == RxFault::Split;
    // The size test comes before each frame, so a piece can pass kPiece by up to one frame.
    while (r.next <= r.last && data.bytes.size() < kPiece) {
        // Frames stop at 32-byte boundaries: with next 0x1E and last 0x100, the first frame holds
        // 2 bytes, then 32 each up to 0xFF, and the last holds just 0x100.
        uint32_t count = uint32_t(std::min<uint64_t>(32 - r.next % 32, uint64_t(r.last) - r.next + 1));
        uint32_t address = uint32_t(r.next);
        // next is 64-bit, so stepping past a last of 0xFFFFFFFF does not wrap to 0 and loop again.
        r.next += count;
        ++r.index;
        // The left-out frame still advances next and index but not sent, so the range has a gap
        // and the end frame's count omits it.
        if (fault_ == RxFault::MissingFrame && r.index == faultAt_)
            continue;
        putDataFrame(data.bytes, address, count, fault_ == RxFault::BadChecksum && r.index == faultAt_);
        ++r.sent;
        // A hung-up read gets no end frame, and read_ is dropped so Continue has nothing more to
        // send.
        if (fault_ == RxFault::HangUp && r.index == faultAt_) {
            data.hangUpAfter = true;
            say("hanging up in the middle of the read");
            out.push_back(std::move(data));
            read_.reset();
            return true;
        }
    }
    if (r.next > r.last) {
        // The extra one-byte frame past last is not counted in sent.
        if (fault_ == RxFault::OutsideRange)
            putDataFrame(data.bytes, r.last + 1, 1, false);
        // Only the low byte of the count is sent, as two hex digits: 300 frames are reported as
        // 2C.
        int counted = r.sent + (fault_ == RxFault::WrongCount ? 1 : 0);
        std::vector<uint8_t> end = frame(0xE5, ascii(std::string(kMaker) + hex(uint32_t(counted) & 0xFF, 2)));
        data.bytes.insert(data.bytes.end(), end.begin(), end.end());
        say("read " + hex(r.first, 8) + "-" + hex(r.last, 8) + ": " + std::to_string(r.sent) + " frames");
        read_.reset();
    }
    out.push_back(std::move(data));
    return true;
}

void RxReceiver::stage(uint32_t address, uint8_t value)
{
    // Keyed by the address divided by kSectorSize, with the offset inside; with 512-byte blocks,
    // 0x10000205 goes to block 0x80001 at offset 5.
    Block& block = staged_[address / RxMemory::kSectorSize];
    size_t at = address % RxMemory::kSectorSize;
    // stagedBytes_ counts distinct addresses: a byte sent twice keeps the later value and counts
    // once.
    if (!block.set[at])
        ++stagedBytes_;
    block.set[at] = true;
    block.bytes[at] = value;
}

void RxReceiver::takeData(const std::string& text)
{
    if (!writing_) {
        say("data frame outside a write ignored");
        return;
    }
    // Every data frame during a write counts toward the end frame's expected count, broken and
    // empty ones included.
    ++writeFrames_;
    // The hang-up comes before the frame is checked, so its data is never staged; HangUp hits
    // writes as well as reads.
    if ((fault_ == RxFault::HangUp || fault_ == RxFault::HangUpInWrite) && writeFrames_ == faultAt_) {
        say("hanging up in the middle of the write");
        hangUpNow_ = true;
        return;
    }
    std::vector<uint8_t> raw;
    // Only the first problem is kept as the refusal reason; later good frames are still staged,
    // but the write as a whole is refused.
    auto broken = [&](const std::string& why) {
        if (!writeBroken_)
            writeProblem_ = why;
        writeBroken_ = true;
    };
    // A body needs at least 4 address bytes, the count and the checksum.
    if (!unhex(text, raw) || raw.size() < 6) {
        broken("a data frame is not uppercase hex");
        return;
    }
    unsigned sum = 0;
    for (uint8_t b : raw)
        sum += b;
    uint32_t address = uint32_t(raw[0]) << 24 | uint32_t(raw[1]) << 16 | uint32_t(raw[2]) << 8 | raw[3];
    uint32_t count = raw[4];
    // raw.size() - 6 is the number of data bytes: a count of 3 needs 9 bytes, or 18 hex digits.
    if (count != raw.size() - 6) {
        broken("a data frame's count disagrees with its length");
        return;
    }
    // With the checksum byte included, all bytes must sum to 0 modulo 256, as putDataFrame builds
    // them.
    if (sum % 256 != 0) {
        broken("a data frame has a bad checksum");
        return;
    }
    // An empty frame passes its checks and is counted, but stores nothing.
    if (count == 0)
        return;
    if (!RxMemory::Holds(address, address + count - 1)) {
        broken("data for " + hex(address, 8) + " is outside the memory");
        return;
    }
    for (uint32_t i = 0; i < count; ++i)
        stage(address + i, raw[5 + i]);
    // Overwrites the first byte just staged with its inverse, so the stored value differs from the
    // one sent while the write is still accepted.
    if (fault_ == RxFault::AlterByte && writeFrames_ == faultAt_) {
        stage(address, uint8_t(~raw[5]));
        say("storing " + hex(address, 8) + " altered, as asked");
    }
}

void RxReceiver::endWrite(const std::string& text, std::vector<Output>& out)
{
    if (!writing_) {
        say("end of data outside a write ignored");
        return;
    }
    // Cleared first, so data or end frames after this are ignored until the next start frame.
    writing_ = false;
    // The expected end text is the maker text plus the low byte of the frame count in hex, the
    // same form Continue sends.
    std::string expected = std::string(kMaker) + hex(uint32_t(writeFrames_) & 0xFF, 2);
    bool ok = !writeBroken_ && text == expected;
    // A broken write keeps its first problem rather than the end-frame mismatch.
    if (!writeBroken_ && text != expected)
        writeProblem_ = "end frame \"" + text + "\", expected \"" + expected + "\"";
    if (ok && fault_ == RxFault::RefuseWrite) {
        ok = false;
        writeProblem_ = "refused, as asked";
    }
    if (ok) {
        std::string error;
        for (const auto& [block, staged] : staged_) {
            // Runs of the bytes received, each stored at once.
            for (uint32_t i = 0; i < RxMemory::kSectorSize;) {
                if (!staged.set[i]) {
                    ++i;
                    continue;
                }
                uint32_t end = i;
                while (end < RxMemory::kSectorSize && staged.set[end])
                    ++end;
                // A failed store turns the answer into a refusal, but the other runs are still
                // stored; error is passed to each Write and logged once after the loop.
                if (!memory_.Write(block * RxMemory::kSectorSize + i, staged.bytes.data() + i, end - i, error))
                    ok = false;
                i = end;
            }
        }
        if (!ok)
            say(error);
        // changed_ is set even when a store failed, so the caller flushes whatever was stored.
        changed_ = true;
        say("write stored: " + std::to_string(stagedBytes_) + " bytes in " + std::to_string(writeFrames_) +
            " frames");
    } else {
        say("write refused: " + writeProblem_);
    }
    staged_.clear();
    stagedBytes_ = 0;
    // SlowAnswer holds the answer back 9000 ms; the single body byte is 00 when stored and 01 when
    // refused.
    uint32_t delay = fault_ == RxFault::SlowAnswer ? 9000 : 0;
    out.push_back({frame(0xE6, {uint8_t(ok ? 0x00 : 0x01)}), delay, fault_ == RxFault::Split, false});
}
