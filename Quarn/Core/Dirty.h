#pragma once

#include <atomic>

namespace Quarn {
namespace Core {

// Change flag: the producer sets it, the consumer reads and clears it.
class IDirty
{
public:
    virtual bool IsDirty() const = 0;
    virtual void ResetDirty() = 0;
    virtual ~IDirty() {}
};

class CDirty : public virtual IDirty
{
public:
    CDirty() : dirty(false) {}
    CDirty(const CDirty& other) : IDirty(), dirty(other.IsDirty()) {}
    explicit CDirty(const IDirty& other) : dirty(other.IsDirty()) {}
    CDirty& operator=(const CDirty& other)
    {
        dirty.store(other.IsDirty(), std::memory_order_relaxed);
        return *this;
    }
    ~CDirty() override {}

    bool IsDirty() const override { return dirty.load(std::memory_order_relaxed); }
    void ResetDirty() override { dirty.store(false, std::memory_order_relaxed); }
    virtual void SetDirty() { dirty.store(true, std::memory_order_relaxed); }

private:
    // Set on the audio thread and read and cleared on the GUI thread without a lock.
    std::atomic<bool> dirty;
};

}  // namespace Core
}  // namespace Quarn
