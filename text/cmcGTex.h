#pragma once

#include "text/Overlay.h"

#include <memory>
#include <string>

// The keyed text store over one overlay. A key line ("#Key") starts a block; line n of the
// block is asked with GetText. The index of keys is built lazily, as far as lookups need it;
// keys found beyond the eleventh place move to the front, and each key keeps a cursor so that
// reading a block line by line costs one line read per call. A missing key is fatal.
class cmcGTex {
public:
    cmcGTex();
    virtual ~cmcGTex();
    cmcGTex(const cmcGTex&) = delete;
    cmcGTex& operator=(const cmcGTex&) = delete;

    // Refused (false) when an overlay is already attached; the first stays.
    bool AttachOverlay(const Overlay& overlay);

    // Content line n of key; past the block's end this returns the next block's key line.
    [[nodiscard]] std::string GetText(const std::string& key, int n = 0);

    // True when the key exists; indexes as far as needed but never fails.
    [[nodiscard]] bool HasKey(const std::string& key);

    static constexpr size_t kLineBufferSize = 8193;
    static constexpr int kMoveToFrontBeyond = 10;

private:
    struct Entry {
        std::string key;
        size_t blockStart = 0;
        int cursorLine = 0;
        size_t cursorPos = 0;
        Entry* next = nullptr;
    };

    bool readLine();
    bool seek(size_t position);
    void indexStep();
    Entry* find(const std::string& key);
    [[noreturn]] void fail(const std::string& key);

    int sourceKind_ = 0;
    bool open_ = false;
    Overlay overlay_;
    size_t readPos_ = 0;
    std::unique_ptr<char[]> line_;
    Entry* head_ = nullptr;
    Entry* tail_ = nullptr;
    int count_ = 0;
    size_t scanPos_ = 0;
    bool scanPending_ = true;
};

// The help-topic store: the same mechanism over the help-topic overlay.
class cmcHelpGTex : public cmcGTex {};

// The global stores of the running program (or of a test that installs its own).
cmcGTex& GTex();
void SetGTex(cmcGTex* store);
cmcHelpGTex& HelpGTex();
void SetHelpGTex(cmcHelpGTex* store);

// Line n of key from the global UI store.
inline std::string GText(const std::string& key, int n = 0) { return GTex().GetText(key, n); }
// The lines of a key's block up to the first one that begins with "#", joined by line breaks.
[[nodiscard]] std::string GTextBlock(const std::string& key);
