#pragma once

#include "ParameterSet.h"

#include <array>
#include <atomic>

// The engine's copy of all parameter values in their own ranges, indexed in
// host order. Writers and the audio thread share it without a lock: every entry
// is one whole 32-bit atomic value, so a reader never sees a torn value, though
// it may see some entries already new and others still old.
class ParameterSnapshot
{
public:
    float get (int index) const noexcept          { return entries[(size_t) index].load (std::memory_order_relaxed); }
    void set (int index, float value) noexcept    { entries[(size_t) index].store (value, std::memory_order_relaxed); }

private:
    std::array<std::atomic<float>, numParameters> entries {};

    static_assert (std::atomic<float>::is_always_lock_free);
};
