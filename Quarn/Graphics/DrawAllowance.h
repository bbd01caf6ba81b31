#pragma once

#include <cstddef>

#include "Quarn/Core/LoadAccount.h"

namespace Quarn {
namespace Graphics {

// The samples (or points) a drawer may evaluate per draw, and what it took for them from the
// account of the load that made it. A drawer may ask a few samples for each of its pixels: past
// that its eye sees no more, and a skin's sample rate or positions count would only multiply the
// work. A sample of a long formula costs more, so it weighs more and fewer are allowed. The
// samples the drawer asks for (held to that bound) are taken from the load's account weighted,
// so that many small drawers cannot add up past it either.
//
// Without an account (a drawer made outside a skin load) only the bound per pixel holds.
class CDrawAllowance
{
public:
    // How many samples a drawer may evaluate per pixel it covers, at the weight of one.
    static constexpr size_t kSamplesPerPixel = 4;
    // Formula bytes that cost about one more plain sample: a sample of a formula of N bytes
    // weighs 1 + N / kFormulaBytesPerWeight.
    static constexpr size_t kFormulaBytesPerWeight = 32;

    CDrawAllowance() = default;
    CDrawAllowance(const CDrawAllowance&) = delete;
    CDrawAllowance& operator=(const CDrawAllowance&) = delete;

    static size_t WeightOfFormula(size_t formulaBytes) { return 1 + formulaBytes / kFormulaBytesPerWeight; }

    // The account the drawer's samples are taken from (kind eDrawSamples or eViewPoints) and the
    // weight of one of its samples (at least 1). Samples are held to the account's whole limit,
    // past which they could only refuse; what cannot be drawn with less (a view's pixels) is not.
    void Open(const Core::CLoadAccountPtr& loadAccount, Core::CLoadAccount::EKind accountKind, size_t sampleWeight,
              bool holdToLimit = true)
    {
        account = loadAccount;
        kind = accountKind;
        weight = sampleWeight < 1 ? 1 : sampleWeight;
        holdsToLimit = holdToLimit;
        // Nothing is drawn until a size is charged.
        samples = 0;
        taken = 0;
    }

    // The most samples a drawer of that many pixels may evaluate per draw at this weight.
    size_t MostFor(double pixels) const
    {
        if (!(pixels > 0.0))
            return 0;
        const double most = pixels * double(kSamplesPerPixel) / double(weight);
        return most >= double(kUnbounded) ? kUnbounded : size_t(most);
    }

    // The drawer asks `asked` samples per draw over `pixels`: held to the bound per pixel (and to
    // the account's whole limit), and taken from the account. When the account cannot give them, what was allowed before stays
    // and false is returned; with spend, the account is then spent (the load is refused), else
    // it is left as it was (a drawer sized after its load keeps drawing what it had).
    bool Charge(double asked, double pixels, bool spend)
    {
        size_t wanted = MostFor(pixels);
        if (asked >= 0.0 && asked < double(wanted))
            wanted = size_t(asked);
        if (!account)
        {
            samples = wanted;
            return true;
        }
        if (holdsToLimit && Weighed(wanted) > account->GetLimit(kind))
            wanted = account->GetLimit(kind) / weight;
        const size_t cost = Weighed(wanted);
        if (cost <= taken)
        {
            account->Give(kind, taken - cost);
        }
        else if (!spend && !account->Fits(kind, cost - taken))
        {
            return false;
        }
        else if (!account->Take(kind, cost - taken))
        {
            return false;
        }
        taken = cost;
        samples = wanted;
        return true;
    }

    // The samples a draw may evaluate.
    size_t GetSamples() const { return samples; }
    size_t GetWeight() const { return weight; }
    bool IsOpen() const { return account != nullptr; }

private:
    static constexpr size_t kUnbounded = size_t(1) << 40;
    size_t Weighed(size_t count) const { return count > kUnbounded / weight ? kUnbounded : count * weight; }

    Core::CLoadAccountPtr account;
    Core::CLoadAccount::EKind kind = Core::CLoadAccount::eDrawSamples;
    size_t weight = 1;
    bool holdsToLimit = true;
    size_t taken = 0;
    // Until a first charge, drawers made without a skin draw as they always did.
    size_t samples = kUnbounded;
};

}  // namespace Graphics
}  // namespace Quarn
