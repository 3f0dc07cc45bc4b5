#include "text/cmcGTex.h"

#include "platform/Fatal.h"

#include <cstring>

// The buffer holds one line plus '\n' and the terminator; it starts empty.
cmcGTex::cmcGTex() : line_(std::make_unique<char[]>(kLineBufferSize)) { line_[0] = 0; }

cmcGTex::~cmcGTex()
{
    while (head_) {
        Entry* next = head_->next;
        delete head_;
        head_ = next;
    }
}

// sourceKind_ 1 marks an attached overlay, and reading restarts at its first line.
bool cmcGTex::AttachOverlay(const Overlay& overlay)
{
    if (sourceKind_ != 0)
        return false;
    overlay_ = overlay;
    sourceKind_ = 1;
    readPos_ = 0;
    return true;
}

// Fails once readPos_ passes the last line. A line of up to 8191 chars gets '\n' and a terminator,
// filling 8193 bytes. A longer line is cut at 8191 chars with no '\n'.
bool cmcGTex::readLine()
{
    if (sourceKind_ == 0 || !open_ || readPos_ >= overlay_.count)
        return false;
    const char* text = overlay_.lines[readPos_];
    size_t length = std::strlen(text);
    constexpr size_t kMaxChars = kLineBufferSize - 2;
    if (length <= kMaxChars) {
        std::memcpy(line_.get(), text, length);
        line_[length] = '\n';
        line_[length + 1] = 0;
    } else {
        std::memcpy(line_.get(), text, kMaxChars);
        line_[kMaxChars] = 0;
    }
    ++readPos_;
    return true;
}

// No bounds check here; readLine refuses positions past the end.
bool cmcGTex::seek(size_t position)
{
    if (sourceKind_ == 0)
        return false;
    readPos_ = position;
    return true;
}

// Each call does one unit of work: the first call opens the source, and each later call reads the
// one line at scanPos_. Scanning stops at the end of the lines or at the key "End_Of_Ovl".
void cmcGTex::indexStep()
{
    if (!scanPending_)
        return;
    if (!open_) {
        if (sourceKind_ == 0) {
            scanPending_ = false;
            return;
        }
        open_ = true;
        readPos_ = 0;
        return;
    }
    if (!seek(scanPos_) || !readLine()) {
        scanPending_ = false;
        return;
    }
    const char* text = line_.get();
    if (text[0] == '#' && text[1] != '\n' && text[1] != 0) {
        auto* entry = new Entry;
        entry->key.assign(text + 1, std::strcspn(text + 1, "\n"));
        entry->blockStart = readPos_;
        entry->cursorPos = readPos_;
        if (tail_)
            tail_->next = entry;
        else
            head_ = entry;
        tail_ = entry;
        ++count_;
        if (entry->key == "End_Of_Ovl")
            scanPending_ = false;
    }
    // GetText moves readPos_ with seek, so the scan keeps its own position.
    scanPos_ = readPos_;
}

cmcGTex::Entry* cmcGTex::find(const std::string& key)
{
    Entry* previous = nullptr;
    int position = 0;
    // An entry matched at position 11 or later (the twelfth in the list or beyond) is unlinked and
    // made the head. This keeps often-asked keys near the front.
    for (Entry* e = head_; e; previous = e, e = e->next, ++position) {
        if (e->key != key)
            continue;
        if (position > kMoveToFrontBeyond) {
            previous->next = e->next;
            if (tail_ == e)
                tail_ = previous;
            e->next = head_;
            head_ = e;
        }
        return e;
    }
    while (scanPending_) {
        int before = count_;
        indexStep();
        // Only the newly appended tail can be the new match.
        if (count_ != before && tail_->key == key)
            return tail_;
    }
    return nullptr;
}

bool cmcGTex::HasKey(const std::string& key) { return find(key) != nullptr; }

std::string cmcGTex::GetText(const std::string& key, int n)
{
    Entry* e = find(key);
    if (!e || !open_ || n < 0)
        fail(key);
    int lineNo = 0;
    size_t start = e->blockStart;
    if (e->cursorLine <= n) {
        lineNo = e->cursorLine;
        start = e->cursorPos;
    }
    if (!seek(start))
        fail(key);
    for (; lineNo < n; ++lineNo)
        if (!readLine())
            fail(key);
    if (!readLine())
        fail(key);
    // The result excludes the trailing '\n'.
    std::string result(line_.get(), std::strcspn(line_.get(), "\n"));
    e->cursorLine = n + 1;
    e->cursorPos = readPos_;
    return result;
}

void cmcGTex::fail(const std::string& key)
{
    platform::fatal("GTEX Error !\nThe index '" + key + "' was not found.");
}

namespace {
// These stores are not owned here; their setters only record the pointers.
cmcGTex* g_gtex = nullptr;
cmcHelpGTex* g_help = nullptr;
} // namespace

cmcGTex& GTex()
{
    if (!g_gtex)
        platform::fatal("GTEX Error !\nNo text overlay is attached.");
    return *g_gtex;
}
void SetGTex(cmcGTex* store) { g_gtex = store; }

cmcHelpGTex& HelpGTex()
{
    if (!g_help)
        platform::fatal("GTEX Error !\nNo help overlay is attached.");
    return *g_help;
}
void SetHelpGTex(cmcHelpGTex* store) { g_help = store; }

std::string GTextBlock(const std::string& key)
{
    std::string text;
    for (int i = 0;; ++i) {
        std::string line = GText(key, i);
        if (!line.empty() && line[0] == '#')
            return text;
        text += (i ? "\n" : "") + line;
    }
}
