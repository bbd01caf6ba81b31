/*
 * Checks that each library function object answers to the identifier listed for it, computes one
 * sample value, and can be built through the object factory. UnaryObjects and BinaryObjects pair
 * each shared instance from GetInstance with its identifier and a sample; the tests walk these
 * tables, create fresh objects by identifier (with or without an interface identifier), and
 * compare. Later tests cover exact-case matching, the shared instance under threads, argument
 * order, and round trips through memory and XML streams. The fixture registers the factories
 * first, since every creation goes through the registry.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "MathTestUtils.h"
#include "Quarn/Math/LibraryFunctions.h"
#include "Quarn/Serialization/MemDataObject.h"

using namespace Quarn::Math;
using Quarn::Runtime::CObjectsFactory;
using Quarn::Runtime::CreateObject;
namespace FL = Quarn::Math::FunctionsLibrary;

namespace {

// Same text as the Identity entry in UnaryObjects; kModuleId below is the same text as the Module
// entry in BinaryObjects.
const char kIdentityId[] = "{83A9F6B1-2360-44f2-9EA2-C0A75A47A554}";
const char kModuleId[] = "{5300A115-1DD0-4694-B21A-6D6E1232AF8A}";
// The interface identifiers are the second key to CreateObject; a class identifier paired with an
// interface it does not offer yields null.
const char kIFunctionId[] = "{EC7456EE-AA8C-421c-B49E-3E5CA6519665}";
const char kIBinaryFunctionId[] = "{C3FE0CFA-7AAC-413b-B803-A9B885B86EE1}";
const char kIConstantId[] = "{EAD44198-7EE3-4880-BC12-476597EF40AA}";

class LibraryFunctionObjectsTest : public ::testing::Test
{
protected:
    // Registration is idempotent, so calling it before every test is harmless and makes each test
    // independent of run order.
    void SetUp() override { MathTest::EnsureRegistered(); }
};

// Every unary library object, its identifier and one sample of its value.
struct UnaryObjectCase
{
    const char* id;
    IFunction* shared;
    float x;
    float expected;
    // The factory's one-key Create returns a bare void* to the class itself, and deleting through
    // void* is undefined, so each case carries a deleter cast to its exact TFunction type.
    void (*deleteAsItself)(void*);
};

template <class C>
void DeleteAs(void* object)
{
    delete static_cast<C*>(object);
}

// Builds the shared instance and its deleter from the same template argument, so a table row
// cannot pair one function's instance with another's deleter.
template <float (*F)(float)>
UnaryObjectCase Unary(const char* id, float x, float expected)
{
    return {id, TFunction<F>::GetInstance(), x, expected, &DeleteAs<TFunction<F>>};
}

// Values are compared with exact EXPECT_EQ, so each sample lands on a result a float holds
// exactly, e.g. Floor(1.5) gives 1 and Round(2.5) gives 3.
std::vector<UnaryObjectCase> UnaryObjects()
{
    return {
        Unary<&FL::Identity>("{83A9F6B1-2360-44f2-9EA2-C0A75A47A554}", 2.0f, 2.0f),
        Unary<&FL::Negate>("{69196412-EAD8-45aa-B0F6-BD128B2E5E8E}", 2.0f, -2.0f),
        Unary<&FL::Square>("{F31A0DDB-1670-420a-AA0B-4AED41271DBC}", 3.0f, 9.0f),
        Unary<&FL::SquareRoot>("{9BA5267D-D300-4315-8C25-BDF46423F139}", 4.0f, 2.0f),
        Unary<&FL::Exp>("{40211AEA-B310-4254-BE94-B7E5B99CE707}", 0.0f, 1.0f),
        Unary<&FL::Log>("{7367BBAB-A156-48b9-A512-4F1912C56839}", 1.0f, 0.0f),
        Unary<&FL::NormExp>("{FB1F81BF-F8E7-40ba-8EBE-403988A2E994}", 0.0f, 0.0f),
        Unary<&FL::NormLog>("{94E073D9-BACD-49be-B08C-A70980F5E84E}", 0.0f, 0.0f),
        Unary<&FL::NormExp1>("{8D0E0F88-5C79-4f48-AD24-1C6BE1A8904B}", 0.0f, 0.0f),
        Unary<&FL::NormLog1>("{10DF14BD-357A-4458-905B-369AD2FD8B21}", 0.0f, 0.0f),
        Unary<&FL::NormExp2>("{47C095AC-4502-4b60-97D3-B3D3F3A7A87A}", 0.0f, 0.0f),
        Unary<&FL::NormLog2>("{716AB1B3-FEA8-4dec-B3EA-99B1CCDF852D}", 0.0f, 0.0f),
        Unary<&FL::NormExp3>("{F9CA1474-22AE-400b-AFC8-D9A077738A81}", 0.0f, 0.0f),
        Unary<&FL::NormLog3>("{7F4CF089-3DF2-40e4-83F3-736603B40160}", 0.0f, 0.0f),
        Unary<&FL::TodB>("{9C5BC273-DBD2-4900-B2C7-BAA8A4284487}", 10.0f, 20.0f),
        Unary<&FL::FromdB>("{18C4A2D7-BD79-486a-B12E-B21F32FBBF0F}", 20.0f, 10.0f),
        Unary<&FL::Not>("{F6D3F1CB-9FC7-414e-A0EF-A5D60928AC52}", 0.0f, 1.0f),
        Unary<&FL::Cos>("{8D84EA0E-1D78-4169-96A2-A6C37A8ACD46}", 0.0f, 1.0f),
        Unary<&FL::Sin>("{50F1B4E0-13CD-42b1-AD49-4D63F0CF2432}", 0.0f, 0.0f),
        Unary<&FL::Tan>("{4E0F4888-B561-4e5a-9563-315B667D1E18}", 0.0f, 0.0f),
        Unary<&FL::Cosh>("{83C7C189-D7BB-4b92-899F-892D82545E44}", 0.0f, 1.0f),
        Unary<&FL::Sinh>("{07429AE8-D018-4df8-B2F3-C9534773818F}", 0.0f, 0.0f),
        Unary<&FL::Tanh>("{37350F24-0D6A-43ac-BAF2-EC78838DA237}", 0.0f, 0.0f),
        Unary<&FL::Floor>("{D40F8690-718C-4618-8C0F-0557C0DE4093}", 1.5f, 1.0f),
        Unary<&FL::Ceil>("{BC7532AE-67AC-4498-9173-B49FBADBBCD8}", 1.5f, 2.0f),
        Unary<&FL::Round>("{D5FB4F0A-614D-422e-877F-87FB9894ADCB}", 2.5f, 3.0f),
        Unary<&FL::Abs>("{7D162F87-5903-4052-9DE6-1A40211A5812}", -2.0f, 2.0f),
    };
}

// No deleter here: binary objects are only created through their interface, which unique_ptr can
// delete.
struct BinaryObjectCase
{
    const char* id;
    IBinaryFunction* shared;
    float x;
    float y;
    float expected;
};

std::vector<BinaryObjectCase> BinaryObjects()
{
    // x is the first argument and y the second; rows such as Difference(5, 3) = 2 and X(5, 3) = 5
    // fail if the order is swapped.
    return {
        {"{9038848C-7E52-4f6e-AE4A-ED90434DA85A}", TBinaryFunction<&FL::Average>::GetInstance(), 1.0f, 2.0f, 1.5f},
        {"{B48E24EF-CB0D-4bc6-B55E-370474A89CE7}", TBinaryFunction<&FL::Max>::GetInstance(), 1.0f, 2.0f, 2.0f},
        {"{95C6E20A-3D3C-4087-AE9E-33900A0BE55C}", TBinaryFunction<&FL::Min>::GetInstance(), 1.0f, 2.0f, 1.0f},
        {"{A5E6BA89-DBC5-4659-BCAB-6CAD11C0FDB3}", TBinaryFunction<&FL::Sum>::GetInstance(), 1.0f, 2.0f, 3.0f},
        {"{B32E9916-D75D-4a9f-B240-C07B49A87E16}", TBinaryFunction<&FL::Difference>::GetInstance(), 5.0f, 3.0f, 2.0f},
        {"{6CD1764A-CCA1-4872-B522-E5D286388A08}", TBinaryFunction<&FL::Product>::GetInstance(), 2.0f, 3.0f, 6.0f},
        {"{F9BD87B6-6B43-4678-BF35-84EB34DC47C2}", TBinaryFunction<&FL::Power>::GetInstance(), 2.0f, 3.0f, 8.0f},
        {"{B5669294-5F80-4c67-B405-5D4B61363532}", TBinaryFunction<&FL::Division>::GetInstance(), 1.0f, 4.0f, 0.25f},
        {"{5300A115-1DD0-4694-B21A-6D6E1232AF8A}", TBinaryFunction<&FL::Module>::GetInstance(), 3.0f, 4.0f, 5.0f},
        {"{9704DD1D-629D-45ea-AB62-D54657D47EC9}", TBinaryFunction<&FL::Distance>::GetInstance(), 3.0f, 5.0f, 2.0f},
        {"{63B8D979-D152-438a-87B6-B48231AA2B6E}", TBinaryFunction<&FL::Equality>::GetInstance(), 1.0f, 1.0f, 1.0f},
        {"{BA4B3571-18B4-41af-90BE-C43889CFB186}", TBinaryFunction<&FL::NotEqual>::GetInstance(), 1.0f, 1.0f, 0.0f},
        {"{A8DC6D2E-36B4-4c13-859A-A79594E40ABA}", TBinaryFunction<&FL::LowerThan>::GetInstance(), 1.0f, 2.0f, 1.0f},
        {"{AEE0F237-8EEC-43fc-B440-EFA3DC05AA2E}", TBinaryFunction<&FL::LowerThanEqual>::GetInstance(), 3.0f, 2.0f,
         0.0f},
        {"{7C4EE5B2-03D0-4d5c-A040-35E565535C0A}", TBinaryFunction<&FL::GreaterThan>::GetInstance(), 3.0f, 2.0f, 1.0f},
        {"{1840E00F-B2A7-46e7-B48B-79ECC2E61AEA}", TBinaryFunction<&FL::GreaterThanEqual>::GetInstance(), 1.0f, 2.0f,
         0.0f},
        {"{CB069C1A-0CF5-46e2-B43F-E0DDDCDC739F}", TBinaryFunction<&FL::And>::GetInstance(), 1.0f, 2.0f, 1.0f},
        {"{31547569-62DE-4f2d-817B-E272ACD7E188}", TBinaryFunction<&FL::Or>::GetInstance(), 0.0f, 0.0f, 0.0f},
        {"{665E9CCB-3130-40d1-A010-CF45501EF826}", TBinaryFunction<&FL::X>::GetInstance(), 5.0f, 3.0f, 5.0f},
        {"{5B8476AC-CC3B-4cd5-9F3B-3AB71CE7E2D0}", TBinaryFunction<&FL::Y>::GetInstance(), 5.0f, 3.0f, 3.0f},
    };
}

TEST_F(LibraryFunctionObjectsTest, EveryUnaryObjectHasItsIdentifierAndIsCreatedByEitherKey)
{
    std::set<std::string> seen;
    for (const UnaryObjectCase& c : UnaryObjects())
    {
        SCOPED_TRACE(c.id);
        EXPECT_STREQ(c.shared->GetTypeId(), c.id);
        // insert returns false on a repeat, so a duplicate identifier in the table fails here, and
        // the count of 27 at the end confirms the table size.
        EXPECT_TRUE(seen.insert(c.id).second);
        EXPECT_EQ(c.shared->GetValue(c.x), c.expected);

        std::unique_ptr<IFunction> asInterface(static_cast<IFunction*>(CreateObject(c.id, kIFunctionId)));
        ASSERT_NE(asInterface, nullptr);
        // A creation by identifier must give a new object, never the shared instance, since the
        // caller deletes it.
        EXPECT_NE(asInterface.get(), c.shared);
        EXPECT_EQ(asInterface->GetTypeId(), c.shared->GetTypeId());
        EXPECT_EQ(asInterface->GetValue(c.x), c.expected);

        // One identifier alone creates the class as itself.
        void* asItself = CObjectsFactory::Instance().Create(c.id);
        ASSERT_NE(asItself, nullptr);
        // Deleting as the concrete type also runs the right destructor for whatever the class
        // holds.
        c.deleteAsItself(asItself);
        // A unary class is not offered under the binary interface, so pairing them yields null.
        EXPECT_EQ(CreateObject(c.id, kIBinaryFunctionId), nullptr);
    }
    EXPECT_EQ(seen.size(), 27u);
}

TEST_F(LibraryFunctionObjectsTest, EveryBinaryObjectHasItsIdentifierAndIsCreatedAsASurface)
{
    std::set<std::string> seen;
    for (const BinaryObjectCase& c : BinaryObjects())
    {
        SCOPED_TRACE(c.id);
        EXPECT_STREQ(c.shared->GetTypeId(), c.id);
        EXPECT_TRUE(seen.insert(c.id).second);
        EXPECT_EQ(c.shared->GetValue(c.x, c.y), c.expected);

        std::unique_ptr<IBinaryFunction> created(static_cast<IBinaryFunction*>(CreateObject(c.id, kIBinaryFunctionId)));
        ASSERT_NE(created, nullptr);
        EXPECT_EQ(created->GetValue(c.x, c.y), c.expected);
        // The reverse holds for binary classes: the unary interface finds nothing.
        EXPECT_EQ(CreateObject(c.id, kIFunctionId), nullptr);
    }
    // Twenty distinct identifiers, matching the twenty table rows only if none repeats.
    EXPECT_EQ(seen.size(), 20u);
}

TEST_F(LibraryFunctionObjectsTest, IdentifiersMatchOnlyLetterForLetter)
{
    std::string lower(kIdentityId);
    // The identifier mixes upper-case hex digits with lower-case ones, so lowering every letter
    // changes it and neither lookup may find it.
    for (char& c : lower)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(CreateObject(lower.c_str(), kIFunctionId), nullptr);
    EXPECT_EQ(CObjectsFactory::Instance().Create(lower.c_str()), nullptr);
    // Even the right class identifier fails with an interface the class does not offer.
    EXPECT_EQ(CreateObject(kIdentityId, kIConstantId), nullptr);
    // An interface identifier alone finds nothing.
    EXPECT_EQ(CObjectsFactory::Instance().Create(kIFunctionId), nullptr);
}

TEST_F(LibraryFunctionObjectsTest, ModuleWithoutASharedUseIsStillCreated)
{
    // The Module entry is created by its identifier and gives 5 for (3, 4), the same sample as its
    // table row.
    std::unique_ptr<IBinaryFunction> module(static_cast<IBinaryFunction*>(CreateObject(kModuleId, kIBinaryFunctionId)));
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module->GetValue(3.0f, 4.0f), 5.0f);
}

TEST_F(LibraryFunctionObjectsTest, SharedInstanceIsOneObjectAndClonesAreNewOnes)
{
    IFunction* first = TFunction<&FL::Identity>::GetInstance();
    EXPECT_EQ(first, TFunction<&FL::Identity>::GetInstance());
    // GetSharedIdentity hands out the very object TFunction<Identity> keeps, not a copy.
    EXPECT_EQ(first, GetSharedIdentity());
    std::unique_ptr<IFunction> a(first->Clone());
    std::unique_ptr<IFunction> b(first->Clone());
    // Two clones are distinct from each other and from the shared instance, yet keep its type and
    // value.
    EXPECT_NE(a.get(), b.get());
    EXPECT_NE(a.get(), first);
    EXPECT_EQ(a->GetTypeId(), first->GetTypeId());
    EXPECT_EQ(a->GetValue(-7.5f), -7.5f);
}

TEST_F(LibraryFunctionObjectsTest, SharedInstanceIsBuiltOnceWhenManyThreadsAskAtOnce)
{
    // The vector is sized before the threads start, so each thread writes only its own slot and
    // none resizes it.
    std::vector<const void*> got(8, nullptr);
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&got, i] { got[i] = TFunction<&FL::Sinh>::GetInstance(); });
    for (std::thread& t : threads)
        t.join();
    for (const void* p : got)
        EXPECT_EQ(p, got[0]);
}

TEST_F(LibraryFunctionObjectsTest, FirstArgumentIsPassedFirst)
{
    EXPECT_EQ(TBinaryFunction<&FL::Difference>::GetInstance()->GetValue(5.0f, 3.0f), 2.0f);
    EXPECT_EQ(TBinaryFunction<&FL::Division>::GetInstance()->GetValue(1.0f, 4.0f), 0.25f);
}

TEST_F(LibraryFunctionObjectsTest, PersistsAsTheTypedHeaderAlone)
{
    Quarn::Serialization::CMemDataObject stream;
    // The shared instance is written like any other object: its type identifier and an empty
    // content.
    ASSERT_TRUE(WriteFunctionMember(stream, "f", GetSharedIdentity()));

    // The member holds "isNull", "type" and an empty "content".
    class CMemberProbe : public virtual Quarn::Serialization::IDeSerialize
    {
    public:
        bool DeSerialize(const Quarn::Serialization::IReadDataStream& member) override
        {
            bool isNull = true;
            // ReadString allocates the text, so it is released with delete[] after the check.
            char* type = nullptr;
            EXPECT_TRUE(member.ReadBool("isNull", isNull));
            EXPECT_FALSE(isNull);
            EXPECT_TRUE(member.ReadString("type", type));
            EXPECT_STREQ(type, kIdentityId);
            delete[] type;
            // The content is there and holds nothing a library object would read.
            class CContentProbe : public virtual Quarn::Serialization::IDeSerialize
            {
            public:
                bool DeSerialize(const Quarn::Serialization::IReadDataStream& content) override
                {
                    float value = 0.0f;
                    // A library object writes no fields, so reading "value" from its content
                    // fails; the content object itself is still present.
                    EXPECT_FALSE(content.ReadFloat("value", value));
                    return true;
                }
            } contentProbe;
            EXPECT_TRUE(member.ReadObject("content", contentProbe));
            return true;
        }
    } probe;
    EXPECT_TRUE(stream.ReadObject("f", probe));

    // Reading rebuilds a new object from the type identifier rather than returning the shared one.
    std::unique_ptr<IFunction> read(ReadFunctionMember<IFunction>(stream, "f"));
    ASSERT_NE(read, nullptr);
    EXPECT_NE(read.get(), GetSharedIdentity());
    EXPECT_STREQ(read->GetTypeId(), kIdentityId);
    EXPECT_EQ(read->GetValue(4.25f), 4.25f);
}

TEST_F(LibraryFunctionObjectsTest, RoundTripsThroughXmlText)
{
    // Each of the three layouts passed to CXmlDataObject must save and load the member.
    for (int layout = 0; layout <= 2; ++layout)
    {
        std::unique_ptr<IBinaryFunction> read =
            MathTest::RoundTripThroughXml<IBinaryFunction>(*TBinaryFunction<&FL::Power>::GetInstance(), layout);
        ASSERT_NE(read, nullptr) << "layout " << layout;
        // Power(2, 10) is 1024, exact in float, so the value survives the text round trip
        // unchanged.
        EXPECT_EQ(read->GetValue(2.0f, 10.0f), 1024.0f);
    }
}

}  // namespace
