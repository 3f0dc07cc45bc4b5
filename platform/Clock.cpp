/*
 * A system clock that reads the steady clock as milliseconds truncated to 32 bits, plus a
 * process-wide pointer that tests can point at another clock.
 */
#include "Clock.h"

#include <chrono>
#include <thread>

namespace platform {

uint32_t SystemClock::tickMs() const
{
    using namespace std::chrono;
    return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void SystemClock::sleepMs(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

namespace {
SystemClock g_system;
Clock* g_clock = &g_system;
} // namespace

Clock& clock() { return *g_clock; }
// Passing null puts the system clock back.
void setClock(Clock* clock) { g_clock = clock ? clock : &g_system; }

} // namespace platform
