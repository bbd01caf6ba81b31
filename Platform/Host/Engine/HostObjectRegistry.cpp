/*
 * Publishes objects by pointer in one mutex-guarded map that records each object's kind, its last
 * description words, its publish marks and an optional shared buffer. DescribeObject validates the
 * raw description and then routes it: single-word begin/end marks for plug-ins, a shared-buffer
 * hand-off for data blocks, and a stored word list otherwise. HostComponentCall is the path by
 * which a bundle reaches the registry at all, gated by the availability flag.
 */
#include "Platform/Host/Engine/HostObjectRegistry.h"

#include "Platform/Host/Engine/HostEngine.h"

namespace Platform {

CHostObjectRegistry& CHostObjectRegistry::Get()
{
    // Allocated once and never destroyed, so the registry stays usable by code that runs at
    // process exit.
    static CHostObjectRegistry* registry = new CHostObjectRegistry();
    return *registry;
}

int16_t CHostObjectRegistry::RegisterObject(void* object, int8_t kind)
{
    std::lock_guard<std::mutex> guard(lock);
    if (!object)
    {
        return -1;
    }
    // Registering a pointer again resets its entry, dropping its description, marks and shared
    // buffer.
    SObject& entry = objects[object];
    entry = SObject();
    entry.kind = kind;
    return 0;
}

int16_t CHostObjectRegistry::UnregisterObject(void* object)
{
    std::lock_guard<std::mutex> guard(lock);
    // Erasing the entry also frees any shared buffer that was handed out for it.
    return objects.erase(object) ? 0 : -1;
}

int16_t CHostObjectRegistry::DescribeObject(void* object, const SHostObjectDescription* description)
{
    std::lock_guard<std::mutex> guard(lock);
    auto found = objects.find(object);
    // The size must be a non-negative whole number of words, and the words pointer may be null
    // only when the size is 0.
    if (found == objects.end() || !description || description->byteSize < 0 ||
        description->byteSize % static_cast<int32_t>(sizeof(HostWord)) != 0 ||
        (description->byteSize > 0 && !description->words))
    {
        return -1;
    }
    SObject& entry = found->second;
    std::vector<HostWord> words(description->words, description->words + description->byteSize / sizeof(HostWord));
    // A lone 2 or 3 from a plug-in is kept as a mark and does not replace the stored description.
    if (entry.kind == kHostObjectPlugIn && words.size() == 1 && (words[0] == 2 || words[0] == 3))
    {
        entry.marks.push_back(words[0]);
        return 0;
    }
    if (entry.kind == kHostObjectDataBlock && words.size() == 4 && words[2] >= 0 && words[3] != 0)
    {
        // {1, flag, length, address of the block's shared-buffer pointer}
        size_t length = static_cast<size_t>(words[2]);
        if (!entry.hasShared || entry.shared.size() != length)
        {
            // A zero length still gets one byte so data() is non-null. The same length keeps the
            // existing buffer, so describing a block again leaves its contents and address as they
            // were.
            entry.shared.assign(length ? length : 1, 0);
            entry.hasShared = true;
        }
        *reinterpret_cast<void**>(words[3]) = entry.shared.data();
    }
    // Data-block descriptions are stored here as well, including the ones that received a buffer.
    entry.words = std::move(words);
    return 0;
}

bool CHostObjectRegistry::IsRegistered(const void* object) const
{
    std::lock_guard<std::mutex> guard(lock);
    return objects.count(object) != 0;
}

int8_t CHostObjectRegistry::GetKind(const void* object) const
{
    std::lock_guard<std::mutex> guard(lock);
    auto found = objects.find(object);
    return found == objects.end() ? 0 : found->second.kind;
}

std::vector<HostWord> CHostObjectRegistry::GetDescription(const void* object) const
{
    std::lock_guard<std::mutex> guard(lock);
    auto found = objects.find(object);
    return found == objects.end() ? std::vector<HostWord>() : found->second.words;
}

std::vector<HostWord> CHostObjectRegistry::GetMarks(const void* object) const
{
    std::lock_guard<std::mutex> guard(lock);
    auto found = objects.find(object);
    return found == objects.end() ? std::vector<HostWord>() : found->second.marks;
}

std::vector<void*> CHostObjectRegistry::GetObjects(int8_t kind) const
{
    std::lock_guard<std::mutex> guard(lock);
    std::vector<void*> result;
    for (const auto& entry : objects)
    {
        if (entry.second.kind == kind)
        {
            // Results follow the map's order of pointer values, which is why the header promises
            // no order.
            result.push_back(const_cast<void*>(entry.first));
        }
    }
    return result;
}

int32_t CHostObjectRegistry::CountObjects() const
{
    std::lock_guard<std::mutex> guard(lock);
    return static_cast<int32_t>(objects.size());
}

void* CHostObjectRegistry::GetSharedBuffer(const void* object) const
{
    std::lock_guard<std::mutex> guard(lock);
    auto found = objects.find(object);
    if (found == objects.end() || !found->second.hasShared)
    {
        return nullptr;
    }
    return const_cast<uint8_t*>(found->second.shared.data());
}

void CHostObjectRegistry::SetAvailable(bool value)
{
    std::lock_guard<std::mutex> guard(lock);
    available = value;
}

bool CHostObjectRegistry::IsAvailable() const
{
    std::lock_guard<std::mutex> guard(lock);
    return available;
}

int16_t HostComponentCall(int16_t selector, ComponentRecord* record, char** handle)
{
    if (selector == kHostCallbackObjectRegistry)
    {
        CHostEngine::Get().Call("HostCallback", HostWords(selector, record, handle));
        // The call is recorded before the checks, so a refused request still shows up in the
        // engine's calls.
        if (!handle || !CHostObjectRegistry::Get().IsAvailable())
        {
            return -1;
        }
        *reinterpret_cast<IHostObjectRegistry**>(handle) = &CHostObjectRegistry::Get();
        return 0;
    }
    // Other selectors answer the engine's "HostCallback" result, truncated to int16_t.
    return static_cast<int16_t>(CHostEngine::Get().Call("HostCallback", HostWords(selector, record, handle)));
}

}  // namespace Platform
