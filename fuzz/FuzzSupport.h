#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

// What every fuzz target shares: the program's texts, message boxes that answer themselves, a
// folder of its own for files and settings, and a way to tell the program's documented stops
// from faults.
namespace fuzzsupport {

// The English texts as the global text store, settings and the instance lock in a temporary
// folder of this process, a manual clock and timers, an event manager, and message boxes that
// are answered with their first button. A stop-icon box (a fatal defect of the program's own
// data, followed by exit status 3 in the program) throws FatalStop instead, so that the target
// can judge it and go on.
void Setup();

// Moves the manual clock on, firing the timers due, one millisecond at a time.
void Advance(int ms);

struct FatalStop {
    std::string text;
};

// For a FatalStop: returns when its text begins with one of the prefixes (a stop the program
// documents for the input given), aborts with the text otherwise, so that the fuzzer reports it.
void ExpectFatal(const FatalStop& stop, std::initializer_list<std::string_view> documented);

// A file in this process's folder.
[[nodiscard]] std::string TempPath(const std::string& name);
void WriteFile(const std::string& path, const uint8_t* data, size_t size);

// Aborts with a message (a broken promise of the code under test).
[[noreturn]] void Fail(const std::string& what);

} // namespace fuzzsupport
