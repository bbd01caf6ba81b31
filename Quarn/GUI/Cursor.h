#pragma once

#include "Quarn/Core/EventProvider.h"

namespace Quarn {
namespace GUI {

// A mouse cursor. Every copy is a new object the caller deletes; copies share the native cursor.
class ICursor
{
public:
    virtual void* GetNativeCursor() const = 0;
    virtual void* GetNativeCursor() = 0;
    virtual ICursor* Clone() const = 0;
    virtual ICursor* Clone() = 0;
    virtual ~ICursor() {}
};

// A handle on a native cursor (NSCursor) shared between clones; the last one releases it.
class CCursor : public ICursor
{
public:
    // Takes the caller's reference to the native cursor over (null for none).
    explicit CCursor(void* nativeCursor);
    ~CCursor() override;

    CCursor(const CCursor&) = delete;
    CCursor& operator=(const CCursor&) = delete;

    void* GetNativeCursor() const override;
    void* GetNativeCursor() override;
    ICursor* Clone() const override;
    ICursor* Clone() override;
    // Gives up the shared record and starts a new one over the native cursor (reference taken).
    void SetNativeCursor(void* nativeCursor);

private:
    struct CShared
    {
        Core::CEventProvider changed;
        void* nativeCursor;
        int references;
    };

    explicit CCursor(CShared* shared);
    void GiveUp();

    CShared* shared;
};

}  // namespace GUI
}  // namespace Quarn
