#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The process whose meters a cache throttles.
class IMeterCacheOwner
{
public:
    virtual ~IMeterCacheOwner() = default;
    // Fills one value and one clip byte per meter with the current data.
    virtual void ReadMeters(int32_t* values, uint8_t* clips) = 0;
    // Set after every completed render; the cache clears it when it refreshes.
    virtual bool GetRenderedFlag() const = 0;
    virtual void ClearRenderedFlag() = 0;
};

// One meter as the cache keeps it. kind is what the host's meter type queries count and find;
// meterType is what the host's per-meter type query answers. The two are kept apart.
struct SMeterEntry
{
    std::string name;
    uint8_t kind = 0;
    uint8_t meterType = 0;
    int32_t value = 0;
    uint8_t lastReader = 0;
    uint8_t clip = 0;
};

// Throttled peak reading of a process's meters for several readers: the meters are fetched at
// most every second tick (1/60 s), and a peak fetched for one reader is not lost to another.
class CMeterCache
{
public:
    // The reader code of the host's meter queries.
    static constexpr uint8_t kHostReader = 101;
    // In this refresh mode a fetch also waits for the owner to have rendered since the last one.
    static constexpr int32_t kRefreshAfterRender = 3;

    CMeterCache() = default;
    CMeterCache(const CMeterCache&) = delete;
    CMeterCache& operator=(const CMeterCache&) = delete;
    ~CMeterCache() { DeleteMeterCache(); }

    // refreshMode is the hold code of the owner's process type, 0 when it has none.
    void AttachMeterCache(IMeterCacheOwner* owner, int32_t refreshMode);
    // Appends a meter; meters are numbered from 1 in this order.
    void AddMeterEntry(const char* name, uint8_t kind, uint8_t meterType);

    int32_t GetNumMeters() const { return static_cast<int32_t>(entries.size()); }
    // Null for an index outside 1..count.
    SMeterEntry* GetMeterEntry(int32_t index) const;
    int32_t CountMetersOfKind(uint8_t kind) const;
    // The 1-based index of the n-th meter of the kind, 0 when there are fewer.
    int32_t FindMeterOfKind(uint8_t kind, int32_t n) const;
    // values and clips have one element per meter. meter is 1-based, or -1 for all meters; a
    // single meter's value goes to *out. With clear set the fresh data go to values and clips
    // and every stored value and clip is reset. A meter outside 1..count reads nothing and
    // leaves 0 in *out.
    void GetMeterValues(uint8_t reader, int32_t* values, uint8_t* clips, int32_t meter, int32_t* out, bool clear);
    void DeleteMeterCache() { entries.clear(); }

    uint32_t GetLastRefresh() const { return lastRefresh; }

private:
    void Fetch(int32_t* values, uint8_t* clips);

    uint32_t lastRefresh = 0;
    IMeterCacheOwner* owner = nullptr;
    int32_t refreshMode = 0;
    std::vector<std::unique_ptr<SMeterEntry>> entries;
};
