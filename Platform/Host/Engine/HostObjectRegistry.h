#pragma once

// The audio host's object registry: the objects a bundle publishes through the host callback,
// with the words of their last description. A data block's description hands over the address of
// its shared-buffer pointer; the registry gives it a zeroed buffer of the block's length there.
// One per process, like the host's; tests read what was published.

#include <map>
#include <mutex>
#include <vector>

#include "Platform/Host/HostABI.h"

namespace Platform {

class CHostObjectRegistry : public IHostObjectRegistry
{
public:
    static CHostObjectRegistry& Get();

    int16_t RegisterObject(void* object, int8_t kind) override;
    int16_t UnregisterObject(void* object) override;
    int16_t DescribeObject(void* object, const SHostObjectDescription* description) override;

    bool IsRegistered(const void* object) const;
    // The object's kind, or 0 when it is not registered.
    int8_t GetKind(const void* object) const;
    // The last full description (publish marks aside); empty when there is none.
    std::vector<HostWord> GetDescription(const void* object) const;
    std::vector<void*> GetObjects(int8_t kind) const;
    int32_t CountObjects() const;
    // The publish marks (2 begin, 3 end) a plug-in object gave, in order.
    std::vector<HostWord> GetMarks(const void* object) const;
    // The shared buffer the registry gave a data block, or null.
    void* GetSharedBuffer(const void* object) const;

    // Whether the host callback hands the registry out.
    void SetAvailable(bool value);
    bool IsAvailable() const;

private:
    CHostObjectRegistry() = default;

    struct SObject
    {
        int8_t kind = 0;
        std::vector<HostWord> words;
        std::vector<HostWord> marks;
        std::vector<uint8_t> shared;
        bool hasShared = false;
    };

    mutable std::mutex lock;
    std::map<const void*, SObject> objects;
    bool available = true;
};

// The host callback that the test host gives a bundle: selector 18 hands out the object registry
// (answering -1 while it is unavailable); every other selector is recorded in the engine and
// answers what the engine answers for "HostCallback".
int16_t HostComponentCall(int16_t selector, ComponentRecord* record, char** handle);

}  // namespace Platform
