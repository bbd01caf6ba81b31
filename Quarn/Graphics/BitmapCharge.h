#pragma once

#include <cstddef>

#include "Quarn/Core/2DGeometry.h"
#include "Quarn/Core/LoadAccount.h"

namespace Quarn {
namespace Graphics {

// The bytes of one bitmap a widget or drawer keeps (a cache, a translucent picture, a strip of
// colours), charged to the account of the load that made the owner before the bitmap is made and
// given back when it goes. Such bitmaps are made at draw time, long after the elements that ask
// for them were counted, and a skin of many could otherwise hold far more than its account.
//
// A bitmap is a saving of time, not something its owner cannot draw without: one the account
// cannot pay is not made, and the account is left as it was (the load is not refused for it); the
// owner draws without it. Without an account (an owner made outside a skin load) every bitmap
// may be made.
class CBitmapCharge
{
public:
    CBitmapCharge() = default;
    ~CBitmapCharge() { Release(); }
    CBitmapCharge(const CBitmapCharge&) = delete;
    CBitmapCharge& operator=(const CBitmapCharge&) = delete;

    // The account later bitmaps are charged to; what was charged to the one before is given back
    // to it (the owner's bitmap is to be dropped with it).
    void Open(const Core::CLoadAccountPtr& loadAccount)
    {
        Release();
        account = loadAccount;
    }
    const Core::CLoadAccountPtr& GetAccount() const { return account; }

    // Charges a bitmap of that size and depth in place of the one charged before (which the owner
    // drops): true when it may be made. False leaves nothing charged.
    bool Charge(const Core::C2DSize& size, int depth)
    {
        Release();
        if (!account)
            return true;
        const size_t bytes = BytesOf(size, depth);
        if (!account->Fits(Core::CLoadAccount::eBitmapBytes, bytes) ||
            !account->Take(Core::CLoadAccount::eBitmapBytes, bytes))
            return false;
        charged = bytes;
        return true;
    }

    // The bitmap is gone.
    void Release()
    {
        if (account && charged > 0)
            account->Give(Core::CLoadAccount::eBitmapBytes, charged);
        charged = 0;
    }

    size_t GetCharged() const { return charged; }

    // The bytes the pixels of a bitmap of that size and depth take (rows as the native bitmaps
    // lay them out); a size too large to hold weighs more than any account has.
    static size_t BytesOf(const Core::C2DSize& size, int depth);

private:
    Core::CLoadAccountPtr account;
    size_t charged = 0;
};

}  // namespace Graphics
}  // namespace Quarn
