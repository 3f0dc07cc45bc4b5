#pragma once

#include <cstdint>
#include <functional>
#include <istream>
#include <span>
#include <string>
#include <vector>

class cmcEeprom;

// One range of a range list: inclusive first and last address. A list ends at the first pair
// whose first address is greater than its last.
struct IcfRange {
    int32_t first = 0;
    int32_t last = 0;
};

// The clone data file: a text file with the model header, a comment line and the image bytes
// as hexadecimal data lines. One object serves one save, or one open with its checks; it never
// owns the image. Failures are result codes; Write and Read show the message for their own
// result, the coverage check leaves that to its caller.
//
// Files are written with CR LF line ends and read with CR LF or LF. A save goes to a temporary
// file beside the target that replaces it only once everything is written and flushed, so a
// failed save leaves the previous file as it was.
class cmcIcfFile {
public:
    enum Code : int {
        kOk = 0,
        kFileOpen = 1,
        kFileAccess = 2,
        kModel = 3,
        kSubCode = 4,
        kFormat = 6,
        kCoverage = 7,
        kData = 8,
    };

    static constexpr int kRowLength = 16;
    // Longest line the reader takes, without its line break.
    static constexpr size_t kMaxLine = 767;

    cmcIcfFile() = default;
    virtual ~cmcIcfFile() = default;
    cmcIcfFile(const cmcIcfFile&) = delete;
    cmcIcfFile& operator=(const cmcIcfFile&) = delete;

    // Attaches the image and sizes both bit maps to it: nothing loaded, everything required.
    void SetImage(cmcEeprom* image);
    void SetModel(uint32_t modelCode, uint32_t subCode);
    void SetComment(const std::string& comment);

    [[nodiscard]] uint32_t ModelCode() const { return modelCode_; }
    [[nodiscard]] uint32_t ModelSubCode() const { return subCode_; }

    int Write(const std::string& fileName, std::span<const IcfRange> ranges);
    // A failed read leaves the image exactly as it was.
    int Read(const std::string& fileName);
    // Compares the bytes the last read stored with the range list: 8 for data outside the
    // ranges, 7 for required bytes missing (and without a range list or image).
    [[nodiscard]] int CheckCoverage(std::span<const IcfRange> ranges);

    // "File error." and the code's text in an exclamation box; nothing for 0 or a code that
    // has no text.
    static void ShowMessage(int code);
    // The text of that box, or empty when the code shows none.
    [[nodiscard]] static std::string MessageText(int code);

protected:
    // Reads one line without its line break (LF, CR LF, or the end of the file). False at the
    // end of the file; tooLong when the line exceeds kMaxLine: then line holds its first kMaxLine
    // characters and the rest is left unread for SkipLine, or for nothing when the caller
    // refuses the file anyway.
    static bool ReadLine(std::istream& in, std::string& line, bool& tooLong);
    static void SkipLine(std::istream& in);
    // Replaces the file with content through a temporary file: 0, 1 when the target itself
    // cannot be opened for writing, 2 when anything else fails (the old file stays).
    static int SaveAtomically(const std::string& fileName, const std::string& content);
    // The same for content too large to hold at once: `next` fills the chunk it is given and
    // returns false once there is nothing more.
    static int SaveAtomically(const std::string& fileName, const std::function<bool(std::string&)>& next);
    static bool IsHex(const std::string& text);
    // Only for digits that passed IsHex.
    static uint64_t HexNumber(const std::string& text, size_t at, size_t digits);
    static void AppendHex(std::string& out, uint32_t value, int digits);

private:
    void markLoaded(int32_t address);
    void sizeMaps();
    int readFrom(std::istream& in);

    cmcEeprom* image_ = nullptr;
    uint32_t modelCode_ = 0;
    uint32_t subCode_ = 0;
    std::string comment_;
    std::vector<uint8_t> requiredMap_;
    std::vector<uint8_t> loadedMap_;
};
