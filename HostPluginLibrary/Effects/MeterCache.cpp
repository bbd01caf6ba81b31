/*
 * Keeps one entry per meter and throttles reads of the owner's meters. GetMeterValues fetches
 * fresh data from the owner at most once every two ticks, and in the after-render mode only after
 * the owner has rendered. Between fetches it answers the cached values. It also keeps a peak that
 * one reader fetched from being lost to another reader. Counting and finding meters by kind walk
 * the entries in their 1-based order.
 */
#include "HostPluginLibrary/Effects/MeterCache.h"

#include <algorithm>

#include "Platform/Carbon/Carbon.h"

void CMeterCache::AttachMeterCache(IMeterCacheOwner* owner_, int32_t refreshMode_)
{
    owner = owner_;
    // refreshMode is compared only with kRefreshAfterRender.
    refreshMode = refreshMode_;
}

void CMeterCache::AddMeterEntry(const char* name, uint8_t kind, uint8_t meterType)
{
    // Entries are held by pointer, so a pointer from GetMeterEntry stays valid when more meters
    // are appended.
    std::unique_ptr<SMeterEntry> entry(new SMeterEntry);
    // A null name is stored as an empty string.
    entry->name = name != nullptr ? name : "";
    entry->kind = kind;
    entry->meterType = meterType;
    entries.push_back(std::move(entry));
}

SMeterEntry* CMeterCache::GetMeterEntry(int32_t index) const
{
    // Indexes are 1-based and the vector is 0-based, so meter 1 is entries[0].
    if (index < 1 || index > GetNumMeters())
        return nullptr;
    return entries[static_cast<size_t>(index) - 1].get();
}

int32_t CMeterCache::CountMetersOfKind(uint8_t kind) const
{
    return static_cast<int32_t>(std::count_if(entries.begin(), entries.end(),
                                              [kind](const std::unique_ptr<SMeterEntry>& e) { return e->kind == kind; }));
}

int32_t CMeterCache::FindMeterOfKind(uint8_t kind, int32_t n) const
{
    for (int32_t i = 0; i < GetNumMeters(); ++i)
    {
        // n counts down on each match, so n = 2 returns the second meter of the kind. An n of 0 or
        // below never reaches 0 and answers 0.
        if (entries[static_cast<size_t>(i)]->kind == kind && --n == 0)
            return i + 1;
    }
    return 0;
}

void CMeterCache::Fetch(int32_t* values, uint8_t* clips)
{
    if (owner != nullptr)
    {
        owner->ReadMeters(values, clips);
        return;
    }
    // Without an owner, every value and clip reads 0; each array needs one element per entry.
    std::fill(values, values + entries.size(), 0);
    std::fill(clips, clips + entries.size(), 0);
}

void CMeterCache::GetMeterValues(uint8_t reader, int32_t* values, uint8_t* clips, int32_t meter, int32_t* out,
                                 bool clear)
{
    const bool all = meter == -1;
    // *out is zeroed first, so each early return below leaves 0 there.
    if (!clear && !all && out != nullptr)
        *out = 0;
    if (entries.empty() || values == nullptr || clips == nullptr)
        return;
    if (!all && GetMeterEntry(meter) == nullptr)
        return;

    if (clear)
    {
        // Clearing fetches without the tick or render checks and leaves lastRefresh unchanged, so
        // the next normal read may refresh at once.
        Fetch(values, clips);
        for (std::unique_ptr<SMeterEntry>& entry : entries)
        {
            // Stored values and clips are reset so that no old peak is reported after the clear;
            // lastReader is kept.
            entry->value = 0;
            entry->clip = 0;
        }
        return;
    }

    // Elapsed ticks are counted modulo 2^32, so the cache keeps refreshing when the tick count
    // wraps round.
    const uint32_t now = TickCount();
    const bool rendered = refreshMode != kRefreshAfterRender || (owner != nullptr && owner->GetRenderedFlag());
    // With lastRefresh at 100, a read at tick 101 answers cached values and one at 102 fetches.
    // The unsigned difference also works across a wrap: lastRefresh 0xFFFFFFFF and now 1 gives 2.
    const bool due = now - lastRefresh > 1 && rendered;
    const size_t count = entries.size();

    // When not due, all-meter reads copy the cached values and clips, and a single-meter read
    // copies only the value.
    if (!due)
    {
        if (all)
        {
            for (size_t i = 0; i < count; ++i)
            {
                values[i] = entries[i]->value;
                clips[i] = entries[i]->clip;
            }
        }
        else if (out != nullptr)
            *out = entries[static_cast<size_t>(meter) - 1]->value;
        return;
    }

    lastRefresh = now;
    Fetch(values, clips);
    if (owner != nullptr)
        owner->ClearRenderedFlag();

    for (size_t i = 0; i < count; ++i)
    {
        SMeterEntry& entry = *entries[i];
        const int32_t fresh = values[i];
        // A peak that another reader fetched and this one has not seen yet is not lost.
        const int32_t seen = entry.lastReader != reader && entry.value > fresh ? entry.value : fresh;
        if (all)
            values[i] = seen;
        else if (static_cast<int32_t>(i) == meter - 1 && out != nullptr)
            *out = seen;
        // The entry stores the fresh value, not the peak answered, so a peak is carried over at
        // most once.
        entry.value = fresh;
        entry.lastReader = reader;
        entry.clip = clips[i];
    }
}
