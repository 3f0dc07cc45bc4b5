/*
 * Runs the receiver clone protocol as a state machine driven by tickTask_, with one Step per tick.
 * A Start call goes through begin, which resets the counters and creates the result record, and
 * then starts the tick. Step usually advances state_ to the next enum value: running the script,
 * opening the port, sending requests and hex-text data frames with a checksum, and parsing
 * replies. Each step that makes progress restarts replyWatch_, so a state that stalls past its
 * timeout ends with CodeNoAnswer. On StDone, tick closes the port, hands the result to the
 * callback and stops the task once the driver is idle.
 */
#include "clone/cmcCloneDrv.h"

#include "clone/cmcCommScript.h"
#include "platform/Clock.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr uint8_t kPreamble = 0xFE;
constexpr uint8_t kEnd = 0xFD;
constexpr uint8_t kReceiver = 0xEE;
constexpr uint8_t kComputer = 0xEF;
constexpr uint8_t kCmdInfoRequest = 0xE0;
constexpr uint8_t kCmdInfo = 0xE1;
constexpr uint8_t kCmdReadRequest = 0xE2;
constexpr uint8_t kCmdWriteStart = 0xE3;
constexpr uint8_t kCmdData = 0xE4;
constexpr uint8_t kCmdEndOfData = 0xE5;
constexpr uint8_t kCmdWriteResult = 0xE6;
constexpr char kMakerName[] = "Ferx Inc.";
constexpr size_t kMakerNameLength = sizeof(kMakerName) - 1;
constexpr char kHexDigits[] = "0123456789ABCDEF";

// Writes the low digits*4 bits as uppercase hex, most significant digit first; value 0x1A with 4
// digits gives "001A".
void appendHex(cmcBuff& out, uint32_t value, int digits)
{
    for (int i = digits - 1; i >= 0; --i)
        out.Append(uint8_t(kHexDigits[(value >> (4 * i)) & 0xF]));
}

// Received frames carry uppercase digits only.
int upperHexValue(uint8_t c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// True when both nibbles are 0-9: 0x42 passes and 0x4A fails.
bool isDecimalPair(uint8_t b) { return (b >> 4) <= 9 && (b & 0xF) <= 9; }

void appendHeader(cmcBuff& out, int extraPreamble, uint8_t command)
{
    // Two preamble bytes are always sent, and a negative extra count is treated as 0.
    out.AppendCopies(kPreamble, size_t(std::max(extraPreamble, 0)) + 2);
    out.Append(kReceiver);
    out.Append(kComputer);
    out.Append(command);
}

} // namespace

cmcCloneDrv::cmcCloneDrv(std::unique_ptr<platform::SerialDevice> device)
    : comm_(std::move(device)), tickTask_(std::make_unique<cmcTask>())
{
    // The handler captures this; the task is owned by the driver through tickTask_.
    tickTask_->SetHandler([this](cmcTask*) { tick(); });
    // chunk_ is sized to readChunk_ because readPort reads straight into its storage.
    chunk_.SetCount(readChunk_);
}

cmcCloneDrv::~cmcCloneDrv()
{
    tickTask_->Clear();
    comm_.Close();
}

void cmcCloneDrv::SetModelWords(uint16_t word1, uint16_t word2)
{
    word1_ = word1;
    word2_ = word2;
}

void cmcCloneDrv::SetPort(int number, const std::string& settings)
{
    portNumber_ = number;
    settings_ = settings;
}

void cmcCloneDrv::SetAddress32(bool on)
{
    address32_ = on;
    // Switching the address width also resets the frame limits, so a SetFrameLimits call must come
    // after this one to take effect.
    minFrame_ = on ? 14 : 12;
    maxFrame_ = on ? 524 : 522;
}

void cmcCloneDrv::SetFrameLimits(size_t minimum, size_t maximum)
{
    minFrame_ = minimum;
    maxFrame_ = maximum;
}

void cmcCloneDrv::SetReadChunk(size_t bytes)
{
    // At least one byte, so readPort always asks the port for something.
    readChunk_ = std::max<size_t>(bytes, 1);
    chunk_.SetCount(readChunk_);
}

void cmcCloneDrv::SetDataBytesPerFrame(int bytes)
{
    // Non-positive values are ignored, and the cap of 255 keeps the count within the single hex
    // byte a data frame carries for it.
    if (bytes > 0)
        dataPerFrame_ = std::min(bytes, 255);
}

void cmcCloneDrv::SetEndAnswerTimeout(std::chrono::milliseconds ms)
{
    if (ms.count() > 0)
        endAnswerTimeout_ = ms;
}

bool cmcCloneDrv::begin(Mode mode, cmcCloneCallback callback, void* context, cmcEeprom* adopt)
{
    // One operation at a time: a Start call while busy returns false and changes nothing.
    if (state_ != StIdle)
        return false;
    callback_ = callback;
    context_ = context;
    wireBytes_ = 0;
    frameCount_ = 0;
    dataBytes_ = 0;
    doneBytes_ = 0;
    frameWaiting_ = false;
    firstDataFrame_ = true;
    mode_ = mode;
    state_ = StBegin;
    result_ = std::make_unique<cmcCloneResult>();
    result_->mode = mode;
    // The code stays CodePort until a step sets another one.
    result_->code = CodePort;
    result_->id1 = word1_;
    result_->id2 = word2_;
    // An adopted image of exactly imageSize_ is swapped in without copying. Any other size gets a
    // fresh image of imageSize_, and the adopted image is left as it was.
    if (adopt && adopt->GetSize() == imageSize_)
        result_->image.Swap(*adopt);
    else
        result_->image.SetSize(imageSize_);
    receive_.SetCount(0);
    frame_.SetCount(0);
    outFrame_.SetCount(0);
    range_ = nullptr;
    address_ = 0;
    // Begin runs after the reset, so an override sees the new mode and the new result record.
    Begin();
    return true;
}

bool cmcCloneDrv::StartInfo(cmcCloneCallback callback, void* context)
{
    if (!begin(ModeInfo, callback, context))
        return false;
    tickTask_->Start(int(kTickPeriod.count()));
    return true;
}

bool cmcCloneDrv::StartRead(const cmcCloneRange* ranges, cmcCloneCallback callback, void* context)
{
    if (!ranges || !begin(ModeRead, callback, context))
        return false;
    range_ = ranges;
    // Reading starts at the first range's first address, and the range pointer then advances
    // through the list.
    address_ = ranges->first;
    tickTask_->Start(int(kTickPeriod.count()));
    return true;
}

bool cmcCloneDrv::StartWrite(const cmcEeprom& image, const cmcCloneRange* ranges, cmcCloneCallback callback,
                             void* context)
{
    if (!ranges || !begin(ModeWrite, callback, context))
        return false;
    range_ = ranges;
    address_ = ranges->first;
    // Copies no more than both images hold. writeSource_ records how much was copied, and StSendE3
    // refuses a list whose total is larger.
    int32_t copy = std::min(image.GetSize(), result_->image.GetSize());
    if (copy > 0)
        result_->image.Write(0, image.Data(), copy);
    writeSource_ = copy;
    tickTask_->Start(int(kTickPeriod.count()));
    return true;
}

bool cmcCloneDrv::StartWrite(cmcEeprom&& image, const cmcCloneRange* ranges, cmcCloneCallback callback,
                             void* context)
{
    // A null list, or an image of another size, falls back to the copying overload; that overload
    // returns false for a null list.
    if (!ranges || image.GetSize() != imageSize_)
        return StartWrite(static_cast<const cmcEeprom&>(image), ranges, callback, context);
    if (!begin(ModeWrite, callback, context, &image))
        return false;
    range_ = ranges;
    address_ = ranges->first;
    writeSource_ = result_->image.GetSize();
    tickTask_->Start(int(kTickPeriod.count()));
    return true;
}

bool cmcCloneDrv::Abort()
{
    // States before any read request goes out, and write states up to sending data, go straight to
    // StFinish. A read that has already asked for data first sends the closing request.
    // StSendClose, StSendE5, StAwaitE6, StFinish, StDone and idle return false.
    int next = StFinish;
    switch (state_) {
    case StBegin:
    case StScript:
    case StSettle:
    case StOpen:
    case StSendE0:
    case StAwaitE1:
    case StSendE3:
    case StSendData:
        break;
    case StSendE2:
    case StReceive:
        next = StSendClose;
        break;
    default:
        return false;
    }
    // A frame built but not yet handed over stays unsent: the receiver gets whole frames only.
    frameWaiting_ = false;
    result_->code = CodeCancelled;
    state_ = next;
    // Restarts the reply watch, so the new state gets a full timeout instead of whatever the old
    // state left.
    replyWatch_.Start(uint32_t(replyTimeout_.count()));
    return true;
}

void cmcCloneDrv::tick()
{
    if (state_ != StIdle)
        Step();
    // Checked after the step, so a write failure during this tick ends the run at once and
    // overrides any code set so far.
    if (state_ != StIdle && comm_.WriteFailed()) {
        result_->code = CodeWriteFailed;
        state_ = StDone;
    }
    if (state_ == StDone) {
        comm_.Close();
        state_ = StIdle;
        // The result and the callback are moved out and cleared before the call. A callback that
        // starts a new operation therefore finds the driver idle and gets a fresh record.
        std::unique_ptr<cmcCloneResult> record = std::move(result_);
        cmcCloneCallback callback = callback_;
        void* context = context_;
        callback_ = nullptr;
        context_ = nullptr;
        if (callback)
            callback(context, record.get()); // may start the next operation
        record.reset();
        // Buffers are emptied only when the callback started nothing; a new operation has already
        // reset its own buffers in begin.
        if (state_ == StIdle) {
            receive_.SetCount(0);
            frame_.SetCount(0);
            outFrame_.SetCount(0);
        }
    }
    // The task stops only when nothing is running, including after a callback that started
    // nothing.
    if (state_ == StIdle)
        tickTask_->Stop();
}

void cmcCloneDrv::drain()
{
    // Waits for stray bytes to arrive and then discards up to kDrainLimit of them one at a time,
    // so stale bytes are not taken for replies.
    platform::clock().sleepMs(uint32_t(kDrainWait.count()));
    uint8_t byte = 0;
    for (int i = 0; i < kDrainLimit; ++i) {
        if (comm_.Read(&byte, 1) == 0)
            break;
    }
}

void cmcCloneDrv::send(const cmcBuff& frame)
{
    comm_.Write(frame.Data(), frame.Count());
    wireBytes_ += frame.Count();
}

void cmcCloneDrv::sendRequest(uint8_t command, bool withRange, uint32_t first, uint32_t last)
{
    cmcBuff out;
    appendHeader(out, preambleRequest_, command);
    out.Append(uint8_t(word1_ >> 8));
    out.Append(uint8_t(word1_));
    out.Append(uint8_t(word2_ >> 8));
    out.Append(uint8_t(word2_));
    if (withRange) {
        // Range addresses go out as 4 or 8 hex digits, matching the address width.
        int digits = address32_ ? 8 : 4;
        appendHex(out, first, digits);
        appendHex(out, last, digits);
    }
    out.Append(kEnd);
    send(out);
}

void cmcCloneDrv::sendEndOfData()
{
    cmcBuff out;
    appendHeader(out, 0, kCmdEndOfData);
    out.Append(reinterpret_cast<const uint8_t*>(kMakerName), kMakerNameLength);
    // Only the low byte of the frame count is sent, as two hex digits, the same form
    // handleReadFrame checks on reads.
    if (appendFrameCount_)
        appendHex(out, frameCount_ & 0xFF, 2);
    out.Append(kEnd);
    send(out);
}

void cmcCloneDrv::buildDataFrame()
{
    // A frame stops at the next multiple of dataPerFrame_ or at the range's end, whichever comes
    // first. With 16 per frame, address 5 in range (0, 0x13) gives min(16-5, 19-5+1) = 11 bytes,
    // and the next frame starts aligned at 16 with 4 bytes.
    int64_t count = std::min<int64_t>(dataPerFrame_ - address_ % dataPerFrame_, int64_t(range_->last) - address_ + 1);
    // Offset into the packed image: the range's packed base plus how far the address is into the
    // range.
    int64_t offset = RangeBase() + (address_ - range_->first);
    outFrame_.SetCount(0);
    appendHeader(outFrame_, firstDataFrame_ ? preambleFirstData_ : preambleLaterData_, kCmdData);
    firstDataFrame_ = false;
    unsigned sum = 0;
    int addressBytes = address32_ ? 4 : 2;
    // The address goes out as hex text, and each of its bytes also enters the checksum.
    appendHex(outFrame_, uint32_t(address_), addressBytes * 2);
    for (int i = 0; i < addressBytes; ++i)
        sum += unsigned(address_ >> (8 * i)) & 0xFF;
    appendHex(outFrame_, uint32_t(count), 2);
    sum += unsigned(count);
    const uint8_t* data = result_->image.Data() + offset;
    for (int64_t i = 0; i < count; ++i) {
        appendHex(outFrame_, data[i], 2);
        sum += data[i];
    }
    // Makes the sum of the address, count, data and checksum bytes a multiple of 256; a running
    // sum of 0x2F3 gives 0x0D.
    appendHex(outFrame_, (256 - sum % 256) % 256, 2);
    outFrame_.Append(kEnd);
    ++frameCount_;
    address_ += count;
    dataBytes_ += uint64_t(count);
    // The frame is only built here. stepSendData hands it to the port when there is room, and
    // Abort can drop it.
    frameWaiting_ = true;
}

void cmcCloneDrv::readPort()
{
    size_t n = comm_.Read(chunk_.Data(), readChunk_);
    if (n == 0)
        return;
    receive_.Append(chunk_.Data(), n);
    wireBytes_ += n;
}

int cmcCloneDrv::nextFrame()
{
    for (;;) {
        int byte = receive_.TakeFirst();
        if (byte < 0)
            return 0;
        // A preamble byte always restarts the frame, so repeated preambles collapse into one and a
        // partial frame cut short by a new preamble is dropped.
        if (byte == kPreamble) {
            frame_.SetCount(0);
            frame_.Append(kPreamble);
        } else if (frame_.Count() == 0) {
            // noise before a preamble
        } else if (byte == kEnd) {
            // The end byte is not stored. The frame in frame_ starts with a single preamble byte,
            // so the header and command bytes sit at indices 1 to 3.
            return 1;
        } else {
            // A frame that would reach maxFrame_ is discarded and reported as illegal data.
            if (frame_.Count() + 1 >= maxFrame_) {
                frame_.SetCount(0);
                return CodeIllegalData;
            }
            frame_.Append(uint8_t(byte));
        }
    }
}

int cmcCloneDrv::DecodeDataFrame(const uint8_t* text, size_t length)
{
    // The data text must be whole hex pairs: the address bytes, a count byte, the data and a
    // checksum byte.
    if (length % 2 != 0)
        return CodeIllegalData;
    size_t count = length / 2;
    std::vector<uint8_t> bytes(count);
    unsigned sum = 0;
    for (size_t i = 0; i < count; ++i) {
        int high = upperHexValue(text[2 * i]);
        int low = upperHexValue(text[2 * i + 1]);
        if (high < 0 || low < 0)
            return CodeIllegalData;
        bytes[i] = uint8_t(high << 4 | low);
        sum += bytes[i];
    }
    size_t addressBytes = address32_ ? 4 : 2;
    // The count byte must match the number of data bytes actually present; with 2 address bytes
    // and 8 decoded bytes it must be 4.
    if (count < addressBytes + 2 || bytes[addressBytes] != count - addressBytes - 2)
        return CodeIllegalData;
    // All decoded bytes, checksum included, must sum to 0 mod 256, which is the reverse of the
    // checksum built in buildDataFrame.
    if (sum % 256 != 0)
        return CodeIllegalData;
    uint32_t address = 0;
    for (size_t i = 0; i < addressBytes; ++i)
        address = address << 8 | bytes[i];
    int64_t dataCount = bytes[addressBytes];
    int64_t offset = address;
    // With 32-bit addressing, the address is a receiver address mapped into the current range's
    // packed slot. With 16-bit addressing it is used directly as the image offset.
    if (address32_) {
        // Data outside the current range would land on another range's bytes.
        if (int64_t(address) < range_->first || int64_t(address) + dataCount - 1 > range_->last)
            return CodeOverflow;
        offset = int64_t(address) - range_->first + RangeBase();
    }
    if (offset < 0 || offset + dataCount > result_->image.GetSize())
        return CodeOverflow;
    // A frame with no data is accepted and stores nothing.
    if (dataCount == 0)
        return 1;
    result_->image.Write(int32_t(offset), bytes.data() + addressBytes + 1, int32_t(dataCount));
    // The received map grows to cover the last byte written; offset 20 with 5 bytes needs bits
    // through 24, so 24/8+1 = 4 map bytes.
    size_t mapBytes = size_t((offset + dataCount - 1) / 8 + 1);
    if (result_->received.Count() < mapBytes)
        result_->received.SetCount(mapBytes);
    for (int64_t i = offset; i < offset + dataCount; ++i)
        result_->received[size_t(i / 8)] |= uint8_t(1u << (i % 8));
    dataBytes_ += uint64_t(dataCount);
    return 1;
}

int cmcCloneDrv::checkComplete() const
{
    // Checks the received map against doneBytes_. Every packed offset below doneBytes_ must be set
    // and none above it, so a gap reads as CodeMissing and any extra byte as CodeOverflow.
    size_t size = size_t((int64_t(imageSize_) + 7) / 8);
    const cmcBuff& got = result_->received;
    // A map longer than the image, rounded up to whole bytes, means data landed beyond the image.
    if (got.Count() > size)
        return CodeOverflow;
    int64_t total = doneBytes_;
    bool missing = false;
    for (size_t i = 0; i < size; ++i) {
        uint8_t expected = 0;
        for (int bit = 0; bit < 8; ++bit)
            if (int64_t(i) * 8 + bit < total)
                expected |= uint8_t(1u << bit);
        uint8_t have = i < got.Count() ? got[i] : 0;
        if (have & ~expected)
            return CodeOverflow;
        if (have != expected)
            missing = true;
    }
    return missing ? CodeMissing : CodeOk;
}

// One complete frame in the read state: -1 when a data frame was stored, 0 when the range
// ended (next then says where to go), else the error code.
int cmcCloneDrv::handleReadFrame(int& next)
{
    size_t length = frame_.Count();
    const uint8_t* f = frame_.Data();
    // Received frames carry the computer byte before the receiver byte, the reverse of the order
    // in requests.
    if (length < minFrame_ || length > maxFrame_ || f[1] != kComputer || f[2] != kReceiver)
        return CodeIllegalData;
    if (f[3] == kCmdData) {
        int r = DecodeDataFrame(f + 4, length - 4);
        if (r != 1)
            return r;
        ++frameCount_;
        return -1; // progress
    }
    if (f[3] != kCmdEndOfData)
        return CodeIllegalData;
    // The end frame must hold exactly the maker name, plus two hex digits when frame counts are
    // appended.
    size_t expectedLength = kMakerNameLength + (appendFrameCount_ ? 2 : 0);
    if (length - 4 != expectedLength || std::memcmp(f + 4, kMakerName, kMakerNameLength) != 0)
        return CodeIllegalData;
    if (appendFrameCount_) {
        // The expected digits come from the data frames counted in this range, low byte only.
        uint8_t count[2] = {uint8_t(kHexDigits[(frameCount_ >> 4) & 0xF]), uint8_t(kHexDigits[frameCount_ & 0xF])};
        if (std::memcmp(f + 4 + kMakerNameLength, count, 2) != 0)
            return CodeCounter;
    }
    // The finished range's full length is added to doneBytes_ whether or not all of its frames
    // arrived, and checkComplete finds any gaps later.
    int64_t length64 = int64_t(range_->last) - range_->first + 1;
    RangeFinished(length64);
    doneBytes_ += length64;
    ++range_;
    // Restarts the count, so the next end frame is checked against the next range's frames alone.
    frameCount_ = 0;
    if (rangeAtEnd()) {
        int code = checkComplete();
        result_->code = uint8_t(code);
        // Only a complete read sends the closing request; a failed read goes straight to StFinish.
        next = code == CodeOk ? StSendClose : StFinish;
    } else {
        next = StSendE2;
    }
    return 0;
}

uint8_t cmcCloneDrv::infoCode(const cmcBuff& frame)
{
    const uint8_t* f = frame.Data();
    // Needs the three header bytes, the command and four bytes of identification words, each byte
    // a decimal pair.
    if (frame.Count() < 8 || f[1] != kComputer || f[2] != kReceiver || f[3] != kCmdInfo)
        return CodeIllegalData;
    for (int i = 4; i < 8; ++i)
        if (!isDecimalPair(f[i]))
            return CodeIllegalData;
    // The words are built from their raw bytes; 0x12 followed by 0x34 gives 0x1234.
    result_->id1 = uint32_t(f[4]) << 8 | f[5];
    result_->id2 = uint32_t(f[6]) << 8 | f[7];
    result_->info.Replace(f + 8, frame.Count() - 8);
    return CodeOk;
}

int cmcCloneDrv::stepScript(int& next, bool& progress, bool& scriptSent)
{
    bool ranItem = false;
    // At most one script item runs per tick.
    if (auto item = TakeCommScriptItem(script_)) {
        ranItem = true;
        if (item->kind == cmcCommScriptItem::Kind::Settings) {
            comm_.Close();
            // A settings item reopens the port with new settings. If that fails, the rest of the
            // script is dropped and the run ends with CodePort.
            if (!comm_.Open(portNumber_, item->settings)) {
                script_.clear();
                next = StFinish;
                return CodePort;
            }
            drain();
        } else {
            cmcBuff out;
            out.Append(item->bytes.data(), item->bytes.size());
            send(out);
            scriptSent = true;
        }
    }
    if (!script_.empty() || comm_.PendingCount() > 0) {
        next = StScript;
        // Waiting only for the port to empty is no progress, so a stuck port times out.
        progress = ranItem;
        return 0;
    }
    // The script is done and the port is empty, so the settle delay starts. The delay is zeroed
    // right after, so a later operation does not wait again unless it is set anew.
    delayWatch_.Start(uint32_t(settleDelay_.count()));
    settleDelay_ = std::chrono::milliseconds(0);
    return 0;
}

void cmcCloneDrv::stepSendData(int& next, bool& progress)
{
    next = StSendData;
    progress = false;
    // At most kFramesPerTick frames go out per tick.
    for (int pass = 0; pass < kFramesPerTick; ++pass) {
        if (!frameWaiting_) {
            if (rangeAtEnd()) {
                // The end-of-data frame waits until the port has sent everything already queued.
                if (comm_.PendingCount() == 0)
                    next = StSendE5;
                return;
            }
            // The range is used up: move on to the next range and return, leaving its first frame
            // to the following tick.
            if (address_ > range_->last) {
                RangeFinished(int64_t(range_->last) - range_->first + 1);
                ++range_;
                address_ = range_->first;
                return;
            }
            buildDataFrame();
        }
        // A built frame keeps waiting while more than kPendingFrames frames' worth of bytes sit in
        // the port.
        if (comm_.PendingCount() > kPendingFrames * outFrame_.Count())
            return;
        send(outFrame_);
        frameWaiting_ = false;
        progress = true;
    }
}

void cmcCloneDrv::Step()
{
    // By default each step moves to the next state in the enum, so the order of the State values
    // is the order of the protocol. Cases override next to stay, skip ahead or finish.
    int next = state_ + 1;
    bool progress = true;
    bool scriptSent = false;
    // Sampled before the step, so the timeout is judged by the watch as it stood when the tick
    // began.
    bool timedOut = replyWatch_.Remaining() == 0;

    switch (state_) {
    case StBegin:
        break;
    case StScript:
        if (int code = stepScript(next, progress, scriptSent))
            result_->code = uint8_t(code);
        break;
    case StSettle:
        if (delayWatch_.Remaining() > 0) {
            next = StSettle;
        } else {
            // Bytes received during the script and the settle delay are dropped before the real
            // exchange begins.
            receive_.SetCount(0);
        }
        break;
    case StOpen:
        comm_.Close();
        if (!comm_.Open(portNumber_, settings_)) {
            result_->code = CodePort;
            next = StFinish;
            break;
        }
        drain();
        // After the port opens, the mode picks the first request: E0 for information, E2 for a
        // read and E3 for a write.
        next = mode_ == ModeInfo ? StSendE0 : mode_ == ModeRead ? StSendE2 : StSendE3;
        break;
    case StSendE0:
        sendRequest(kCmdInfoRequest, false, 0, 0);
        frame_.SetCount(0);
        break;
    case StAwaitE1:
    case StAwaitE6: {
        readPort();
        bool complete = false;
        cmcBuff last;
        int r = 0;
        // All complete frames in the buffer are consumed, and only the last one is judged.
        while ((r = nextFrame()) == 1) {
            last.Assign(frame_);
            frame_.SetCount(0);
            complete = true;
        }
        if (r != 0) {
            result_->code = uint8_t(r);
            next = StFinish;
        } else if (!complete) {
            next = state_;
            progress = false;
        } else if (state_ == StAwaitE1) {
            result_->code = infoCode(last);
            next = StFinish;
        } else {
            static const uint8_t accepted[] = {kPreamble, kComputer, kReceiver, kCmdWriteResult, 0x00};
            // The write succeeded only if the reply is exactly the E6 frame with a 0x00 result
            // byte.
            bool ok = last.Count() == sizeof accepted && std::memcmp(last.Data(), accepted, sizeof accepted) == 0;
            result_->code = ok ? CodeOk : CodeNotWritten;
            next = StFinish;
        }
        break;
    }
    case StSendClose:
        // The closing request is a read request with both addresses set to all ones.
        sendRequest(kCmdReadRequest, true, 0xFFFFFFFFu, 0xFFFFFFFFu);
        frame_.SetCount(0);
        next = StFinish;
        break;
    case StSendE2:
        if (rangeAtEnd()) {
            // An empty list: nothing to ask for.
            int code = checkComplete();
            result_->code = uint8_t(code);
            next = code == CodeOk ? StSendClose : StFinish;
            break;
        }
        sendRequest(kCmdReadRequest, true, uint32_t(range_->first), uint32_t(range_->last));
        frame_.SetCount(0);
        break;
    case StReceive: {
        next = StReceive;
        progress = false;
        readPort();
        int r = 0;
        // Stops taking frames as soon as a frame changes the state, leaving the later bytes in
        // receive_.
        while (next == StReceive && (r = nextFrame()) == 1) {
            int code = handleReadFrame(next);
            frame_.SetCount(0);
            if (code == -1) {
                progress = true;
            } else if (code != 0) {
                result_->code = uint8_t(code);
                next = StFinish;
            }
        }
        // A value above 1 is an error code from the frame assembler, while 0 only means the bytes
        // ran out.
        if (r > 1) {
            result_->code = uint8_t(r);
            next = StFinish;
        }
        break;
    }
    case StSendE3: {
        // Every range must be in the image given; never send bytes it does not have.
        int64_t total = 0;
        // Totals the lengths from the current range up to the end pair.
        for (const cmcCloneRange* r = range_; r->first <= r->last; ++r)
            total += int64_t(r->last) - r->first + 1;
        if (total > writeSource_) {
            result_->code = CodeOverflow;
            next = StFinish;
            break;
        }
        sendRequest(kCmdWriteStart, false, 0, 0);
        frame_.SetCount(0);
        break;
    }
    case StSendData:
        stepSendData(next, progress);
        break;
    case StSendE5:
        sendEndOfData();
        break;
    case StFinish:
        if (comm_.PendingCount() > 0) {
            next = StFinish;
            progress = false;
        } else {
            next = StDone;
        }
        break;
    default:
        break;
    }

    // Any change of state counts as progress and restarts the watch.
    if (next != state_)
        progress = true;
    if (progress) {
        auto timeout = replyTimeout_;
        // The end answer and a running script have their own timeouts; all other states use
        // replyTimeout_.
        if (next == StAwaitE6)
            timeout = endAnswerTimeout_;
        else if (next == StScript && (scriptSent || !script_.empty()))
            timeout = scriptTimeout_;
        replyWatch_.Start(uint32_t(timeout.count()));
    } else if (timedOut) {
        // The port that never empties after the end keeps the first error, not a new one.
        if (state_ != StFinish || result_->code == CodeOk)
            result_->code = CodeNoAnswer;
        // A first timeout moves to StFinish, and a timeout while already finishing ends the run.
        next = state_ == StFinish ? StDone : StFinish;
    }
    // The receive buffer is compacted once it grows past kCompactAbove bytes.
    if (receive_.Count() > kCompactAbove)
        receive_.Compact();
    state_ = next;
}
