/*
 * Parses typed COM port numbers. Both entry points trim blanks and then read an optional sign and
 * decimal digits through leadingNumber. The dialog accepts text after the digits, while the setup
 * entry rejects it by requiring the digits to use up all of the trimmed text.
 */
#include "clone/ComPortEntry.h"

namespace comport {

namespace {

constexpr long long kTooLarge = 1000000;

std::string_view trimmed(std::string_view text)
{
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

// The number at the start of the text and how many characters it took; 0 characters when
// there are no digits.
int leadingNumber(std::string_view text, size_t& used)
{
    size_t at = 0;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        negative = text[at++] == '-';
    size_t digitsFrom = at;
    long long value = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
        // Accumulation stops once the value reaches kTooLarge, so a long run of digits cannot
        // overflow, and the clamp below caps the result at exactly kTooLarge.
        if (value < kTooLarge)
            value = value * 10 + (text[at] - '0');
        ++at;
    }
    // A lone sign with no digits counts as nothing read, so "+" gives 0 with used set to 0.
    used = at == digitsFrom ? 0 : at;
    if (used == 0)
        return 0;
    if (value >= kTooLarge)
        value = kTooLarge;
    return int(negative ? -value : value);
}

} // namespace

int FromDialogEntry(std::string_view text)
{
    size_t used = 0;
    return leadingNumber(trimmed(text), used);
}

int FromSetupEntry(std::string_view text)
{
    std::string_view t = trimmed(text);
    size_t used = 0;
    int value = leadingNumber(t, used);
    return used == t.size() && used > 0 ? value : 0;
}

} // namespace comport
