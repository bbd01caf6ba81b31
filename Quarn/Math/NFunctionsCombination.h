#pragma once

#include "Quarn/Math/Assignable.h"
#include "Quarn/Math/Function.h"
#include "Quarn/Math/FunctionMember.h"
#include "Quarn/Math/HeldBytes.h"
#include "Quarn/Math/LibraryFunctions.h"

namespace Quarn {
namespace Math {

// Two operands of the same kind I (constants, curves or surfaces) joined by a binary function:
// combineFunction(func1(args), func2(args)), func1 always the first argument. One owned flag
// covers all three members; only the value 1 means that the combination deletes them.
//
// The members are never null: constructors put a default in place of a missing one and a read
// that cannot rebuild a member (a stored null member included) takes the fallback, so every
// combination evaluates, writes and clones.
template <class I>
class TNFunctionsCombination : public virtual I, public virtual IHeldBytes, public TIAssignable<I>
{
public:
    ~TNFunctionsCombination() override { ReleaseMembers(); }

    TNFunctionsCombination(const TNFunctionsCombination&) = delete;
    TNFunctionsCombination& operator=(const TNFunctionsCombination&) = delete;

    // A new default operand that the caller owns: the stand-in for an operand that cannot be read.
    virtual I* CreateDefaultOperand() const = 0;

    const I* GetFunc1() const { return func1; }
    const I* GetFunc2() const { return func2; }
    const IBinaryFunction* GetCombineFunction() const { return combineFunction; }
    int GetOwned() const { return owned; }

    // Only a combination that owns its members takes a value in place (borrowed members belong
    // to someone else), and only from one of its class whose members it can take.
    bool AssignFrom(const I& source) override
    {
        const TNFunctionsCombination* other = dynamic_cast<const TNFunctionsCombination*>(&source);
        return other != nullptr && other != this && owned == 1 && HaveSameTypeId<I>(*this, source) &&
               AssignInPlace<I>(*func1, *other->func1) && AssignInPlace<I>(*func2, *other->func2) &&
               AssignInPlace<IBinaryFunction>(*combineFunction, *other->combineFunction);
    }

    // Writes "func1", "func2" and "combineFunction", all three always.
    bool Serialize(Serialization::IWriteDataStream& stream) const override
    {
        const bool first = WriteFunctionMember(stream, "func1", func1);
        const bool second = WriteFunctionMember(stream, "func2", func2);
        const bool combiner = WriteFunctionMember(stream, "combineFunction", combineFunction);
        return first && second && combiner;
    }

    // Replaces the three members by what is read, or by the fallbacks; afterwards the combination
    // owns all three. True only when all three were read.
    bool DeSerialize(const Serialization::IReadDataStream& stream) override
    {
        ReleaseMembers();
        bool result = true;
        func1 = ReadFunctionMember<I>(stream, "func1");
        if (func1 == nullptr)
        {
            func1 = CreateDefaultOperand();
            result = false;
        }
        func2 = ReadFunctionMember<I>(stream, "func2");
        if (func2 == nullptr)
        {
            func2 = CreateDefaultOperand();
            result = false;
        }
        combineFunction = ReadFunctionMember<IBinaryFunction>(stream, "combineFunction");
        if (combineFunction == nullptr)
        {
            combineFunction = GetSharedAverage()->Clone();
            result = false;
        }
        owned = 1;
        return result;
    }

protected:
    TNFunctionsCombination(I* func1, I* func2, IBinaryFunction* combineFunction, int owned)
        : func1(func1), func2(func2), combineFunction(combineFunction), owned(owned)
    {}

    // Puts a default in place of every missing member: a new one when the combination owns its
    // members, a shared one (never deleted) when it borrows them. Called by the concrete
    // constructors, where CreateDefaultOperand reaches the concrete class.
    void CompleteMembers(I* sharedDefaultOperand)
    {
        if (func1 == nullptr)
            func1 = owned == 1 ? CreateDefaultOperand() : sharedDefaultOperand;
        if (func2 == nullptr)
            func2 = owned == 1 ? CreateDefaultOperand() : sharedDefaultOperand;
        if (combineFunction == nullptr)
            combineFunction = owned == 1 ? GetSharedAverage()->Clone() : GetSharedAverage();
    }

    // What a clone's three members hold.
    size_t GetMembersHeldBytes() const
    {
        return HeldBytesOf(func1) + HeldBytesOf(func2) + HeldBytesOf(combineFunction);
    }

    void ReleaseMembers()
    {
        if (owned == 1)
        {
            delete func1;
            delete func2;
            delete combineFunction;
        }
        func1 = nullptr;
        func2 = nullptr;
        combineFunction = nullptr;
    }

    I* func1;
    I* func2;
    IBinaryFunction* combineFunction;
    int owned;
};

}  // namespace Math
}  // namespace Quarn
