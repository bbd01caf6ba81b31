#pragma once

#include <string>
#include <unordered_map>

#include "Quarn/Runtime/ObjectFactory.h"

namespace Quarn {
namespace Core {
class IVoid;
}

namespace Runtime {

// Run-time description of a class: its name and its type identifier (a braced GUID text).
class IRTTypeInfo
{
public:
    virtual const char* GetName() const = 0;
    virtual const char* GetId() const = 0;
    virtual ~IRTTypeInfo() {}
};

// The type information of T, answered by T's static GetClassName and its type identifier.
template <class T>
class TTypeInfo : public virtual IRTTypeInfo
{
public:
    const char* GetName() const override { return T::GetClassName(); }
    const char* GetId() const override { return TTypeId<T>::Get(); }

    // The one object of T's type information, built on first use.
    static const TTypeInfo& Instance()
    {
        static const TTypeInfo instance;
        return instance;
    }
};

// An object that publishes several interfaces, each under an interface identifier, and hands
// out the one asked for. Names and their look-up belong to whoever keeps the object (the skin
// engine's dictionary), not to the object itself.
class IDynamicObject
{
public:
    virtual const IRTTypeInfo& GetTypeInfo() const = 0;
    // The published object for that identifier (already of the interface type), or null.
    virtual const void* GetInterface(const char* interfaceId) const = 0;
    virtual void* GetInterface(const char* interfaceId) = 0;
    virtual ~IDynamicObject() {}
};

// Publishes holders (normally a Quarn::Core::TOwnership of the interface) under interface
// identifiers; owns the holders, and through their own flag, possibly the objects.
class CDynamicObject : public virtual IDynamicObject
{
public:
    CDynamicObject();
    ~CDynamicObject() override;

    CDynamicObject(const CDynamicObject&) = delete;
    CDynamicObject& operator=(const CDynamicObject&) = delete;

    // Publishes the holder's object under the identifier; true when the identifier was new.
    // Otherwise the earlier holder stays and this one is deleted at once (with its object when
    // it owns it), as it is when filing it runs out of memory. A null identifier counts as "".
    bool AddInterface(Core::IVoid* holder, const char* interfaceId);

    const IRTTypeInfo& GetTypeInfo() const override;
    const void* GetInterface(const char* interfaceId) const override;
    void* GetInterface(const char* interfaceId) override;

    // Number of published interfaces.
    int GetCount() const { return int(holders.size()); }

    static const char* GetClassName() { return "CDynamicObject"; }
    static const char* GetClassTypeId() { return "{333790A5-1B99-4191-9302-B44A3503D4E4}"; }

private:
    std::unordered_map<std::string, Core::IVoid*> holders;
};

// Typed look-ups: the published object of the identifier as I, or null.
template <class I>
I* GetDynamicInterface(IDynamicObject& object, const char* interfaceId)
{
    return static_cast<I*>(object.GetInterface(interfaceId));
}

template <class I>
const I* GetDynamicInterface(const IDynamicObject& object, const char* interfaceId)
{
    return static_cast<const I*>(object.GetInterface(interfaceId));
}

}  // namespace Runtime
}  // namespace Quarn
