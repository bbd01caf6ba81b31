#pragma once

#include <cstring>
#include <memory>
#include <shared_mutex>
#include <string>
#include <unordered_map>

namespace Quarn {
namespace Runtime {

// Creates objects from two braced GUID texts: the identifier of the concrete class and the
// identifier of the interface the caller wants to hold the new object through. Identifiers are
// compared byte for byte, letter case included, because they are stored in saved state.
class IObjectFactory
{
public:
    // A new object, already converted to a pointer of the requested interface type, or null.
    // The caller owns the object.
    virtual void* Create(const char* classId, const char* interfaceId) const = 0;
    // The same with the identifier given as class and as interface.
    virtual void* Create(const char* classId) const = 0;
    virtual ~IObjectFactory() {}
};

// The identifier of a class or an interface. By default a class answers through its static
// GetClassTypeId (the text its GetTypeId returns); an interface that objects are created as has
// no such function and specialises this template with its interface identifier instead, e.g.
//   template <> struct TTypeId<Quarn::Math::IFunction>
//   { static const char* Get() { return InterfaceIds::IFunction; } };
template <class T>
struct TTypeId
{
    static const char* Get() { return T::GetClassTypeId(); }
};

// The factory of one (class, interface) pair: default-constructs a Class and hands it out as an
// Interface. It checks both identifiers again, so a registry entry found under the wrong key
// still creates nothing.
template <class Class, class Interface>
class TObjectFactory : public virtual IObjectFactory
{
public:
    void* Create(const char* classId, const char* interfaceId) const override
    {
        if (classId == nullptr || interfaceId == nullptr)
            return nullptr;
        if (std::strcmp(classId, TTypeId<Class>::Get()) != 0 ||
            std::strcmp(interfaceId, TTypeId<Interface>::Get()) != 0)
            return nullptr;
        Interface* object = new Class();
        return static_cast<void*>(object);
    }

    void* Create(const char* classId) const override { return Create(classId, classId); }

    // The one factory object of this pair, built on first use and alive until unload; the
    // registry only borrows it.
    static TObjectFactory& Instance()
    {
        static TObjectFactory instance;
        return instance;
    }
};

// The process-wide registry of factories, keyed by "<class identifier>-<interface identifier>".
// It borrows the factories (they are static objects) and never deletes them.
class CObjectsFactory : public virtual IObjectFactory
{
public:
    CObjectsFactory();
    ~CObjectsFactory() override;

    CObjectsFactory(const CObjectsFactory&) = delete;
    CObjectsFactory& operator=(const CObjectsFactory&) = delete;

    // The one process-wide registry, built empty on the first call.
    static CObjectsFactory& Instance();

    // Stores factory under the key of the two identifiers when the key is new; an existing key
    // keeps its first factory and the result is false. A null identifier counts as "".
    bool Register(const char* classId, const char* interfaceId, IObjectFactory* factory);
    // Register on the process-wide registry.
    static bool RegisterFactory(const char* classId, const char* interfaceId, IObjectFactory* factory);

    // What the factory stored under the key creates for the two identifiers, or null when the
    // key was never registered.
    void* Create(const char* classId, const char* interfaceId) const override;
    void* Create(const char* classId) const override;

    // Number of registered keys.
    int GetCount() const;

    // The key text for two identifiers: class identifier, "-", interface identifier.
    static std::string MakeKey(const char* classId, const char* interfaceId);

private:
    // Registrations normally all happen at load before any creation, but a second bundle or a
    // test may register while another thread creates, so the map is guarded; creations only
    // share the lock.
    mutable std::shared_mutex lock;
    std::unordered_map<std::string, IObjectFactory*> factories;
};

// Registers Class under its own identifier as class and as interface.
template <class Class>
bool RegisterClass(CObjectsFactory& registry)
{
    return registry.Register(TTypeId<Class>::Get(), TTypeId<Class>::Get(), &TObjectFactory<Class, Class>::Instance());
}

// Registers Class under its own identifier, then under (class identifier, interface
// identifier), in that order. True when both keys were new.
template <class Class, class Interface>
bool RegisterClass(CObjectsFactory& registry)
{
    const bool asItself = RegisterClass<Class>(registry);
    const bool asInterface = registry.Register(TTypeId<Class>::Get(), TTypeId<Interface>::Get(),
                                               &TObjectFactory<Class, Interface>::Instance());
    return asItself && asInterface;
}

// What the process-wide registry creates for the two identifiers (a pointer to the interface
// type as void*, or null). The serializers rebuild stored objects through this alone.
void* CreateObject(const char* classId, const char* interfaceId);

// Typed form: a new object of the class classId held as Interface, or null.
template <class Interface>
Interface* CreateObject(const char* classId)
{
    return static_cast<Interface*>(CreateObject(classId, TTypeId<Interface>::Get()));
}

}  // namespace Runtime
}  // namespace Quarn
