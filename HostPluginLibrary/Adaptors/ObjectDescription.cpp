/*
 * Connects plug-in objects to the host's object registry and builds the word lists they describe
 * themselves with. The registry is looked up lazily through the host callback and cached for later
 * calls; every register, unregister and describe call goes through it and answers 0 when there is
 * none. A description collects words and, on Finish, hands a heap copy of them to the registry.
 */
#include "HostPluginLibrary/Adaptors/ObjectDescription.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "HostPluginLibrary/EntryPoints/ProcessGroupInterface.h"

namespace {

// Lives as long as the process: the host keeps its registry for the bundle's whole life.
IHostObjectRegistry* registry = nullptr;
bool registryUnavailable = false;

// A refusal is remembered so the host is asked only once; a missing callback is not, so a later
// call asks again.
IHostObjectRegistry* GetRegistry()
{
    if (registry || registryUnavailable)
    {
        return registry;
    }
    HostComponentCallProc callback = CProcessGroupInterface::GetHostCallback();
    if (!callback)
    {
        return nullptr;
    }
    IHostObjectRegistry* answer = nullptr;
    int16_t result = callback(kHostCallbackObjectRegistry, nullptr, reinterpret_cast<char**>(&answer));
    if (result != 0 || !answer)
    {
        registryUnavailable = true;
        return nullptr;
    }
    registry = answer;
    return registry;
}

}  // namespace

int16_t RegisterPlugInObject(void* object, EHostObjectKind kind)
{
    IHostObjectRegistry* host = GetRegistry();
    return host ? host->RegisterObject(object, kind) : 0;
}

int16_t UnregisterPlugInObject(void* object)
{
    IHostObjectRegistry* host = GetRegistry();
    return host ? host->UnregisterObject(object) : 0;
}

int16_t DescribePlugInObject(void* object, const SHostObjectDescription* description)
{
    IHostObjectRegistry* host = GetRegistry();
    return host ? host->DescribeObject(object, description) : 0;
}

void ObjectDescription::AddLong(int32_t value)
{
    AddWord(value);
}

void ObjectDescription::AddPointer(const void* pointer)
{
    AddWord(reinterpret_cast<HostWord>(pointer));
}

// A memory failure becomes the 16-bit -1, which PublishWithinMemory catches.
void ObjectDescription::AddWord(HostWord word)
{
    try
    {
        words.push_back(word);
    }
    catch (const std::bad_alloc&)
    {
        throw static_cast<int16_t>(-1);
    }
}

int16_t ObjectDescription::Finish(void* object)
{
    size_t size = words.size() * sizeof(HostWord);
    // Freed however the host's call ends.
    std::unique_ptr<void, void (*)(void*)> block(std::malloc(size ? size : 1), std::free);
    if (!block)
    {
        throw static_cast<int16_t>(-1);
    }
    if (size)
    {
        std::memcpy(block.get(), words.data(), size);
    }
    SHostObjectDescription description = {static_cast<const HostWord*>(block.get()), block.get(),
                                           static_cast<int32_t>(size)};
    return DescribePlugInObject(object, &description);
}
