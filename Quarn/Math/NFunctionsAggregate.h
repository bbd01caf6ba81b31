#pragma once

#include <memory>

#include "Quarn/Containers/Count.h"
#include "Quarn/Math/Assignable.h"
#include "Quarn/Core/DynamicVector.h"
#include "Quarn/Math/Function.h"
#include "Quarn/Math/FunctionMember.h"
#include "Quarn/Math/HeldBytes.h"

namespace Quarn {
namespace Math {

// A counted list of curves that a concrete curve folds or chains. Entries may be null (they
// are skipped). One owned flag covers every entry; only the value 1 means that the aggregate
// deletes them.
//
// Stored as the object "functions": the count under "itemCount", then one run-time typed member
// per entry under "item0", "item1", ... (a null entry as "isNull" true).
template <class I>
class TNFunctionsAggregate : public virtual I, public virtual Containers::ICount, public virtual IHeldBytes,
                             public TIAssignable<I>
{
public:
    typedef Core::TDynamicVector<const I*, Core::CStepGrowthStrategy, Core::TEqualOperatorCopier> FunctionsVector;

    ~TNFunctionsAggregate() override { DeleteEntries(0); }

    TNFunctionsAggregate(const TNFunctionsAggregate&) = delete;
    TNFunctionsAggregate& operator=(const TNFunctionsAggregate&) = delete;

    int GetCount() const override { return functions.GetSize(); }

    // Changes the number of entries: entries from count on are released (deleted when owned),
    // entries added are null.
    void SetCount(int count) override
    {
        if (count < 0)
            count = 0;
        const int oldCount = functions.GetSize();
        if (count == oldCount)
            return;
        DeleteEntries(count);
        functions.SetSize(count, true);
        for (int i = oldCount; i < count; ++i)
            functions[i] = nullptr;
    }

    // Releases the entry at index and stores function there (owned when the aggregate owns its
    // entries). An index outside the list stores nothing; the function then stays the caller's.
    void SetFunction(int index, const I* function)
    {
        if (index < 0 || index >= functions.GetSize())
            return;
        if (functions[index] == function)
            return;
        if (owned == 1)
            delete functions[index];
        functions[index] = function;
    }

    // The entry at index (may be null), or null outside the list.
    const I* GetFunction(int index) const
    {
        if (index < 0 || index >= functions.GetSize())
            return nullptr;
        return functions[index];
    }

    int GetOwned() const { return owned; }

    // Only an aggregate that owns its entries takes a value in place (borrowed entries belong to
    // someone else), and only from one of its class with as many entries, null where it has null.
    bool AssignFrom(const I& source) override
    {
        const TNFunctionsAggregate* other = dynamic_cast<const TNFunctionsAggregate*>(&source);
        if (other == nullptr || other == this || owned != 1 || !HaveSameTypeId<I>(*this, source) ||
            other->functions.GetSize() != functions.GetSize())
            return false;
        for (int i = 0; i < functions.GetSize(); ++i)
        {
            const I* from = other->functions[i];
            // Owned entries were made by this aggregate (clones or reads), never shared.
            I* to = const_cast<I*>(functions[i]);
            if ((from == nullptr) != (to == nullptr))
                return false;
            if (from != nullptr && !AssignInPlace<I>(*to, *from))
                return false;
        }
        return true;
    }

    bool Serialize(Serialization::IWriteDataStream& stream) const override
    {
        const TFunctionListWriter<FunctionsVector> writer(functions, kItemPrefix);
        return stream.WriteObject(kFunctionsKey, writer);
    }

    // Replaces the entries by the stored list, owned. When the list cannot be read completely,
    // nothing read is kept and the aggregate is left empty.
    bool DeSerialize(const Serialization::IReadDataStream& stream) override
    {
        DeleteEntries(0);
        functions.SetSize(0, true);
        owned = 1;
        TFunctionListReader<I> reader(kItemPrefix);
        return stream.ReadObject(kFunctionsKey, reader) && reader.HandOver(functions);
    }

protected:
    TNFunctionsAggregate(int count, int owned) : functions(count > 0 ? count : 0), owned(owned)
    {
        for (int i = 0; i < functions.GetSize(); ++i)
            functions[i] = nullptr;
    }

    // Fills copy with clones of the entries (null stays null); the copy owns them.
    void CloneEntriesInto(TNFunctionsAggregate& copy) const
    {
        copy.DeleteEntries(0);
        copy.functions.SetSize(functions.GetSize(), true);
        copy.owned = 1;
        // A clone that runs out of memory leaves the copy owning those made so far and nulls.
        for (int i = 0; i < functions.GetSize(); ++i)
            copy.functions[i] = nullptr;
        for (int i = 0; i < functions.GetSize(); ++i)
            copy.functions[i] = functions[i] != nullptr ? functions[i]->Clone() : nullptr;
    }

    // A new Copy (made as Copy(0, 1)) owning clones of the entries; nothing of it is left should
    // memory run out.
    template <class Copy>
    Copy* CloneWithEntries() const
    {
        std::unique_ptr<Copy> copy(new Copy(0, 1));
        CloneEntriesInto(*copy);
        return copy.release();
    }

    // What a clone's list and entries hold.
    size_t GetEntriesHeldBytes() const
    {
        size_t bytes = HeapBlockBytes(size_t(functions.GetSize()) * sizeof(const I*));
        for (int i = 0; i < functions.GetSize(); ++i)
            bytes += HeldBytesOf(functions[i]);
        return bytes;
    }

    FunctionsVector functions;
    int owned;

private:
    static constexpr const char* kFunctionsKey = "functions";
    static constexpr const char* kItemPrefix = "item";

    // Deletes (when owned) and clears every entry from index first on.
    void DeleteEntries(int first)
    {
        for (int i = first; i < functions.GetSize(); ++i)
        {
            if (owned == 1)
                delete functions[i];
            functions[i] = nullptr;
        }
    }
};

}  // namespace Math
}  // namespace Quarn
