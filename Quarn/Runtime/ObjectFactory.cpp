/*
 * Implements the process-wide factory registry. The two identifiers are joined into one key.
 * Registrations insert under an exclusive lock, while creations look the key up under a shared
 * lock and then call the found factory. The registry only stores borrowed factory pointers, so its
 * destructor frees nothing.
 */
#include "Quarn/Runtime/ObjectFactory.h"

#include <mutex>

namespace Quarn {
namespace Runtime {

namespace {
// Room for every registration of a bundle without rehashing.
const size_t kInitialBuckets = 193;

const char* OrEmpty(const char* text)
{
    return text != nullptr ? text : "";
}
}  // namespace

CObjectsFactory::CObjectsFactory()
{
    factories.reserve(kInitialBuckets);
}

CObjectsFactory::~CObjectsFactory() {}

CObjectsFactory& CObjectsFactory::Instance()
{
    static CObjectsFactory instance;
    return instance;
}

std::string CObjectsFactory::MakeKey(const char* classId, const char* interfaceId)
{
    // With classId "{A}" and interfaceId "{B}" the key is "{A}-{B}". A null identifier adds
    // nothing, so it yields the same key as "".
    std::string key(OrEmpty(classId));
    key += '-';
    key += OrEmpty(interfaceId);
    return key;
}

bool CObjectsFactory::Register(const char* classId, const char* interfaceId, IObjectFactory* factory)
{
    std::string key = MakeKey(classId, interfaceId);
    std::unique_lock<std::shared_mutex> guard(lock);
    // emplace leaves an existing entry untouched, which is why the first registration of a key
    // wins.
    return factories.emplace(std::move(key), factory).second;
}

bool CObjectsFactory::RegisterFactory(const char* classId, const char* interfaceId, IObjectFactory* factory)
{
    return Instance().Register(classId, interfaceId, factory);
}

void* CObjectsFactory::Create(const char* classId, const char* interfaceId) const
{
    const std::string key = MakeKey(classId, interfaceId);
    IObjectFactory* factory = nullptr;
    {
        std::shared_lock<std::shared_mutex> guard(lock);
        const auto found = factories.find(key);
        if (found == factories.end())
            return nullptr;
        // The pointer is copied out so that the factory runs after the shared lock is released,
        // and a slow creation does not hold up registrations.
        factory = found->second;
    }
    // A key registered with a null factory behaves like an unknown key.
    if (factory == nullptr)
        return nullptr;
    return factory->Create(classId, interfaceId);
}

void* CObjectsFactory::Create(const char* classId) const
{
    return Create(classId, classId);
}

int CObjectsFactory::GetCount() const
{
    std::shared_lock<std::shared_mutex> guard(lock);
    return int(factories.size());
}

void* CreateObject(const char* classId, const char* interfaceId)
{
    return CObjectsFactory::Instance().Create(classId, interfaceId);
}

}  // namespace Runtime
}  // namespace Quarn
