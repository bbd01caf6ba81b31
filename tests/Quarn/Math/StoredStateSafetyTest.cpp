/*
 * Checks that reading damaged stored state into the math composites fails without crashing and
 * leaves an object that still works. A parametrized test stores each composite, overwrites one
 * member with a null entry, and expects the read to be refused while the object evaluates to a
 * fixed fallback, clones, and writes a state that reads back completely. Other tests feed a curve
 * where a surface is expected, a class that was never registered, proxy chains nested to different
 * depths, and a fake stream that nests forever; each bad input must end in a failed read.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "MathTestUtils.h"
#include "Quarn/Math/BinaryFunctionComposition.h"
#include "Quarn/Math/BinaryFunctionProxy.h"
#include "Quarn/Math/BinaryFunctionsCombination.h"
#include "Quarn/Math/Constant.h"
#include "Quarn/Math/ConstantComposition.h"
#include "Quarn/Math/ConstantFunction.h"
#include "Quarn/Math/ConstantsCombination.h"
#include "Quarn/Math/FunctionProxy.h"
#include "Quarn/Math/FunctionsCombination.h"
#include "Quarn/Math/FunctionsComposition.h"
#include "Quarn/Math/LibraryFunctions.h"
#include "Quarn/Serialization/MemDataObject.h"

using namespace Quarn::Math;
using Quarn::Serialization::CMemDataObject;
using Quarn::Serialization::IDeSerialize;
using Quarn::Serialization::IReadDataStream;
namespace FL = Quarn::Math::FunctionsLibrary;

namespace {

class StoredStateSafetyTest : public ::testing::Test
{
protected:
    // Stored members are read back by their class, and the unregistered CCountedCurve used below
    // is refused, so every test needs the math classes registered first.
    void SetUp() override { MathTest::EnsureRegistered(); }
};

// Every member of every composite, stored as "isNull" true: the read fails, and the object is
// left with its fallback so that it still evaluates, writes and clones.
struct NullMemberCase
{
    // Used only to print the case.
    const char* name;
    // Builds a default instance of the composite under test.
    Quarn::Serialization::ITypeSerializable* (*make)();
    // The stored member that is overwritten with a null entry.
    const char* key;
    // Evaluates the object through the interface it implements.
    float (*evaluate)(const Quarn::Serialization::ITypeSerializable&);
    // The fallback result expected after the failed read.
    float expected;
};

// Prints class and member so a failing instance is easy to identify in gtest output.
std::ostream& operator<<(std::ostream& os, const NullMemberCase& c)
{
    return os << c.name << " " << c.key;
}

// Constants take no argument; every constant case expects the fallback 0.
float AtConstant(const Quarn::Serialization::ITypeSerializable& o)
{
    return dynamic_cast<const IConstant&>(o).GetValue();
}
float AtCurve(const Quarn::Serialization::ITypeSerializable& o)
{
    // At 4 the identity fallback gives 4.
    return dynamic_cast<const IFunction&>(o).GetValue(4.0f);
}
float AtSurface(const Quarn::Serialization::ITypeSerializable& o)
{
    // At (4, 2) the average fallback gives (4 + 2) / 2 = 3.
    return dynamic_cast<const IBinaryFunction&>(o).GetValue(4.0f, 2.0f);
}

template <class C>
Quarn::Serialization::ITypeSerializable* Make()
{
    return new C();
}

// Clone is declared separately on each interface, so each one is tried in turn; the final
// reference cast throws std::bad_cast for an object that is none of the three.
Quarn::Serialization::ITypeSerializable* Clone(const Quarn::Serialization::ITypeSerializable& o)
{
    if (const auto* c = dynamic_cast<const IConstant*>(&o))
        return c->Clone();
    if (const auto* f = dynamic_cast<const IFunction*>(&o))
        return f->Clone();
    return dynamic_cast<const IBinaryFunction&>(o).Clone();
}

class NullMemberTest : public StoredStateSafetyTest, public ::testing::WithParamInterface<NullMemberCase>
{};

TEST_P(NullMemberTest, TakesTheFallbackAndStaysUsable)
{
    const NullMemberCase& c = GetParam();
    std::unique_ptr<Quarn::Serialization::ITypeSerializable> source(c.make());
    CMemDataObject stream;
    ASSERT_TRUE(source->Serialize(stream));
    // Writing the key again after the full state leaves a null entry for that member, so the read
    // meets it.
    ASSERT_TRUE(WriteFunctionMember(stream, c.key, nullptr));

    std::unique_ptr<Quarn::Serialization::ITypeSerializable> read(c.make());
    // A fresh object of the same class reads the damaged stream: the read must report failure, yet
    // the object still evaluates to the fallback.
    EXPECT_FALSE(read->DeSerialize(stream));
    EXPECT_EQ(c.evaluate(*read), c.expected);

    // The fallback state has to survive cloning as well.
    std::unique_ptr<Quarn::Serialization::ITypeSerializable> copy(Clone(*read));
    EXPECT_EQ(c.evaluate(*copy), c.expected);

    // Written again, it reads back completely.
    CMemDataObject again;
    EXPECT_TRUE(read->Serialize(again));
    std::unique_ptr<Quarn::Serialization::ITypeSerializable> reread(c.make());
    EXPECT_TRUE(reread->DeSerialize(again));
    EXPECT_EQ(c.evaluate(*reread), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Members, NullMemberTest,
    ::testing::Values(
        NullMemberCase{"CFunctionProxy", &Make<CFunctionProxy>, "value", &AtCurve, 4.0f},
        NullMemberCase{"CBinaryFunctionProxy", &Make<CBinaryFunctionProxy>, "value", &AtSurface, 3.0f},
        NullMemberCase{"CBinaryFunctionComposition", &Make<CBinaryFunctionComposition>, "function", &AtSurface, 3.0f},
        NullMemberCase{"CBinaryFunctionComposition", &Make<CBinaryFunctionComposition>, "binaryFunction", &AtSurface,
                       3.0f},
        NullMemberCase{"CConstantComposition", &Make<CConstantComposition>, "function", &AtConstant, 0.0f},
        NullMemberCase{"CConstantComposition", &Make<CConstantComposition>, "constFunction", &AtConstant, 0.0f},
        NullMemberCase{"CConstantsCombination", &Make<CConstantsCombination>, "func1", &AtConstant, 0.0f},
        NullMemberCase{"CConstantsCombination", &Make<CConstantsCombination>, "combineFunction", &AtConstant, 0.0f},
        NullMemberCase{"CFunctionsCombination", &Make<CFunctionsCombination>, "func2", &AtCurve, 4.0f},
        NullMemberCase{"CFunctionsCombination", &Make<CFunctionsCombination>, "combineFunction", &AtCurve, 4.0f},
        NullMemberCase{"CBinaryFunctionsCombination", &Make<CBinaryFunctionsCombination>, "func1", &AtSurface, 3.0f},
        NullMemberCase{"CBinaryFunctionsCombination", &Make<CBinaryFunctionsCombination>, "combineFunction", &AtSurface,
                       3.0f}));

TEST_F(StoredStateSafetyTest, UnknownOrMismatchedClassesAreRefusedWithoutLeaks)
{
    CMemDataObject stream;
    CConstantFunction curve(2.0f);
    // Writes a curve class under the member name that the proxies read.
    ASSERT_TRUE(WriteFunctionMember(stream, "value", &curve));
    // A curve class read as a surface.
    CBinaryFunctionProxy surfaceProxy;
    EXPECT_FALSE(surfaceProxy.DeSerialize(stream));
    // The refused surface proxy falls back to the average of 4 and 2.
    EXPECT_EQ(surfaceProxy.GetValue(4.0f, 2.0f), 3.0f);
    // A class nobody registered.
    MathTest::CCountedCurve unregistered(1.0f);
    ASSERT_TRUE(WriteFunctionMember(stream, "value", &unregistered));
    // The proxy starts with the flat curve 8; after the refused read it answers the identity, 4,
    // so the old member is gone as well.
    CFunctionProxy proxy(new CConstantFunction(8.0f), 1);
    EXPECT_FALSE(proxy.DeSerialize(stream));
    EXPECT_EQ(proxy.GetValue(4.0f), 4.0f);
}

// Builds a chain of depth proxies around a flat curve.
IFunction* ProxyChain(int depth, float value)
{
    IFunction* f = new CConstantFunction(value);
    for (int i = 0; i < depth; ++i)
        f = new CFunctionProxy(f, 1);
    return f;
}

TEST_F(StoredStateSafetyTest, ReasonablyNestedTreesReadBack)
{
    // 200 levels are within what a read accepts, and the value 6 passes through every proxy.
    std::unique_ptr<IFunction> chain(ProxyChain(200, 6.0f));
    std::unique_ptr<IFunction> read = MathTest::RoundTripThroughMemory<IFunction>(*chain);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetValue(0.0f), 6.0f);
}

TEST_F(StoredStateSafetyTest, TooDeeplyNestedTreeFailsTheReadInsteadOfTheStack)
{
    // 3000 levels: the read must give up and return null rather than recurse that deep.
    std::unique_ptr<IFunction> chain(ProxyChain(3000, 6.0f));
    CMemDataObject stream;
    ASSERT_TRUE(WriteFunctionMember(stream, "function", chain.get()));
    std::unique_ptr<IFunction> read(ReadFunctionMember<IFunction>(stream, "function"));
    EXPECT_EQ(read, nullptr);

    // A proxy holding such a chain falls back to the identity.
    CMemDataObject asMember;
    ASSERT_TRUE(WriteFunctionMember(asMember, "value", chain.get()));
    CFunctionProxy proxy(new CConstantFunction(1.0f), 1);
    EXPECT_FALSE(proxy.DeSerialize(asMember));
    // The identity fallback answers its own argument, 3.
    EXPECT_EQ(proxy.GetValue(3.0f), 3.0f);
}

// A stream that answers every nested object with itself: an endless tree of the given class,
// descending through the listed member names only.
class CEndlessStream : public virtual IReadDataStream
{
public:
    // Only the pointer to type is kept, so the string it points to must outlive the stream.
    CEndlessStream(const char* type, std::vector<std::string> descend) : type(type), descend(std::move(descend)) {}

    // Only isNull is answered, always with false, so every member looks present.
    bool ReadBool(const char* name, bool& value) const override
    {
        if (std::strcmp(name, "isNull") != 0)
            return false;
        value = false;
        return true;
    }
    // Any name containing Count succeeds with 1, so each container reads exactly one item; every
    // other int read fails after still setting 1.
    bool ReadInt(const char* name, int& value) const override
    {
        value = 1;
        return std::strstr(name, "Count") != nullptr;
    }
    bool ReadFloat(const char*, float&) const override { return false; }
    bool ReadDouble(const char*, double&) const override { return false; }
    // Every class-id query gets a fresh new[] copy of the same type.
    bool ReadString(const char* name, char*& value) const override
    {
        if (std::strcmp(name, "type") != 0)
            return false;
        value = new char[std::strlen(type) + 1];
        std::strcpy(value, type);
        return true;
    }
    bool ReadData(const char*, void*&, int&) const override { return false; }
    // For a listed name, the object being read is handed this same stream, so every level sees
    // identical answers and the nesting never bottoms out; any other object read fails.
    bool ReadObject(const char* name, IDeSerialize& object) const override
    {
        for (const std::string& d : descend)
        {
            if (d == name)
                return object.DeSerialize(*this);
        }
        return false;
    }

private:
    const char* type;
    std::vector<std::string> descend;
};

TEST_F(StoredStateSafetyTest, EndlessNestingEndsWithAFailedRead)
{
    {
        CFunctionProxy proxy;
        // The listed names are the ones a proxy's nested read passes through.
        EXPECT_FALSE(proxy.DeSerialize(CEndlessStream(CFunctionProxy::GetClassTypeId(), {"value", "content"})));
        EXPECT_EQ(proxy.GetValue(3.0f), 3.0f);
    }
    {
        CFunctionsCombination combination;
        EXPECT_FALSE(
            combination.DeSerialize(CEndlessStream(CFunctionsCombination::GetClassTypeId(), {"func1", "content"})));
        // The refused combination falls back to the identity, 3.
        EXPECT_EQ(combination.GetValue(3.0f), 3.0f);
    }
    {
        CFunctionsComposition composition;
        EXPECT_FALSE(composition.DeSerialize(
            CEndlessStream(CFunctionsComposition::GetClassTypeId(), {"functions", "item0", "content"})));
        // The refused composition is left with no functions at all.
        EXPECT_EQ(composition.GetCount(), 0);
    }
    {
        CConstantComposition composition;
        EXPECT_FALSE(composition.DeSerialize(
            CEndlessStream(CConstantComposition::GetClassTypeId(), {"constFunction", "content"})));
        // The refused constant composition answers 0.
        EXPECT_EQ(composition.GetValue(), 0.0f);
    }
}

}  // namespace
