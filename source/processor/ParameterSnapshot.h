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
// before the move. Each write marks its entry as well, so that the reader can
// tell which entries to read again rather than reading them all.
class ParameterSnapshot
{
public:
    using ChangeCount = std::uint32_t;

    // One bit per entry: bit (index % 64) of word (index / 64).
    using EntryMask = std::array<std::uint64_t, 2>;

    float get (int index) const noexcept          { return entries[(size_t) index].load (std::memory_order_relaxed); }

    void set (int index, float value) noexcept
    {
        setUncounted (index, value);
        countChange();
    }

    // For a writer that stores many entries at once: stores without moving the
    // change count, after which the writer calls countChange() once.
    void setUncounted (int index, float value) noexcept
    {
        entries[(size_t) index].store (value, std::memory_order_relaxed);
        written[(size_t) index / 64].fetch_or (std::uint64_t { 1 } << (index % 64), std::memory_order_release);
    }

    void countChange() noexcept                    { changes.fetch_add (1, std::memory_order_release); }

    ChangeCount getChangeCount() const noexcept   { return changes.load (std::memory_order_acquire); }

    // For the one reader (the engine): the entries written since its last call,
    // and no longer marked. Reading a marked entry afterwards gives at least the
    // value that marked it; an entry written again after this call is marked
    // again, so nothing written is missed, though an entry may be read twice.
    EntryMask takeWrittenEntries() noexcept
    {
        return { written[0].exchange (0, std::memory_order_acquire), written[1].exchange (0, std::memory_order_acquire) };
    }

private:
    std::array<std::atomic<float>, numParameters> entries {};
    std::array<std::atomic<std::uint64_t>, 2> written {};
    std::atomic<ChangeCount> changes { 0 };

    static_assert (numParameters <= 128);
    static_assert (std::atomic<float>::is_always_lock_free);
    static_assert (std::atomic<std::uint64_t>::is_always_lock_free);
    static_assert (std::atomic<ChangeCount>::is_always_lock_free);
};
