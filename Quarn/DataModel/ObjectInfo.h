#pragma once

#include "Quarn/Core/CharString.h"
#include "Quarn/Core/EventProvider.h"

namespace Quarn {
namespace DataModel {

// Read-only face of every description: a name, a comment and the event that tells
// viewers and links that something in the description changed.
class IConstObjectInfo
{
public:
    // Texts may be null for descriptions that keep raw texts; callers read null as "".
    virtual const char* GetName() const = 0;
    virtual const char* GetComment() const = 0;
    // Listeners may join the event of a description they only read, hence const.
    virtual Core::IEventProvider& GetChangedEvent() const = 0;
    virtual ~IConstObjectInfo() {}
};

class IObjectInfo : public virtual IConstObjectInfo
{
public:
    virtual void SetName(const char* name) = 0;
    virtual void SetComment(const char* comment) = 0;
};

// A name and a comment, nothing else: the base of the string, action and channel descriptions.
class CObjectInfo : public virtual IObjectInfo
{
public:
    CObjectInfo(const char* name = "", const char* comment = "");
    // Copies the texts; listeners are never copied.
    CObjectInfo(const CObjectInfo& other);
    ~CObjectInfo() override;

    CObjectInfo& operator=(const IConstObjectInfo& other);
    CObjectInfo& operator=(const CObjectInfo& other);

    const char* GetName() const override;
    const char* GetComment() const override;
    Core::IEventProvider& GetChangedEvent() const override;

    // Both fire the changed event on every call, also when the text is the same.
    void SetName(const char* name) override;
    void SetComment(const char* comment) override;

    // Takes name and comment from any description and fires once.
    virtual void CopyFrom(const IConstObjectInfo& source);

    // Takes name and comment without firing, so that derived descriptions fire once after
    // copying their own fields.
    void AssignTexts(const IConstObjectInfo& source);

protected:
    void NotifyChanged();

private:
    mutable Core::CEventProvider changed;
    Core::CCharString name;
    Core::CCharString comment;
};

}  // namespace DataModel
}  // namespace Quarn
