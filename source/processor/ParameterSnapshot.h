#pragma once

#include "ParameterSet.h"

#include <array>
#include <atomic>
#include <cstdint>

// The engine's copy of all parameter values in their own ranges, indexed in
// host order. Writers and the audio thread share it without a lock: every entry
// is one whole 32-bit atomic value, so a reader never sees a torn value, though
// it may see some entries already new and others still old.
//
// Every write also advances a change count, after the value is stored, so a
// reader that finds the count unchanged knows that no entry has changed since
// it last looked, and one that finds it moved sees at least the values stored
// before the move.
class ParameterSnapshot
{
public:
    using ChangeCount = std::uint32_t;

    float get (int index) const noexcept          { return entries[(size_t) index].load (std::memory_order_relaxed); }

    void set (int index, float value) noexcept
    {
        entries[(size_t) index].store (value, std::memory_order_relaxed);
        changes.fetch_add (1, std::memory_order_release);
    }

    // For a writer that stores many entries at once: stores without moving the
    // change count, after which the writer calls countChange() once.
    void setUncounted (int index, float value) noexcept   { entries[(size_t) index].store (value, std::memory_order_relaxed); }
    void countChange() noexcept                            { changes.fetch_add (1, std::memory_order_release); }

    ChangeCount getChangeCount() const noexcept   { return changes.load (std::memory_order_acquire); }

private:
    std::array<std::atomic<float>, numParameters> entries {};
    std::atomic<ChangeCount> changes { 0 };

    static_assert (std::atomic<float>::is_always_lock_free);
    static_assert (std::atomic<ChangeCount>::is_always_lock_free);
};
