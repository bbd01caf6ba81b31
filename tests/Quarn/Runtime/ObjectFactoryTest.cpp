/*
 * Checks CObjectsFactory, a registry that maps a key built from a class identifier and an
 * interface identifier to an IObjectFactory, and creates objects through that factory. SetUp
 * registers CCircle and CSquare as IShape before each fixture test. The tests then call Create
 * with one or two identifiers and wrap the returned void pointer in a smart pointer of the
 * requested type. Other tests cover the key format, refusal of a second registration under a key,
 * and factories that check again the identifiers they are given. The last test uses the shared
 * registry instance and the foundation registrations.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Quarn/Runtime/InterfaceIds.h"
#include "Quarn/Runtime/ObjectFactory.h"
#include "Quarn/Runtime/RegisterObjects.h"
#include "Quarn/Serialization/DataBuffer.h"

namespace {

class IShape
{
public:
    virtual const char* Kind() const = 0;
    virtual ~IShape() {}
};

class IPaint
{
public:
    virtual int Colour() const = 0;
    virtual ~IPaint() {}
};

// Interfaces as virtual bases behind another base, so the conversion to the interface moves
// the pointer: the factory must hand out the interface pointer, not the object's address.
class CCircle : public virtual IPaint, public virtual IShape
{
public:
    const char* Kind() const override { return "circle"; }
    int Colour() const override { return 7; }
    static const char* GetClassTypeId() { return "{11111111-2222-4abc-8888-AAAAAAAAAAAA}"; }
};

class CSquare : public virtual IShape
{
public:
    const char* Kind() const override { return "square"; }
    static const char* GetClassTypeId() { return "{33333333-4444-4def-9999-BBBBBBBBBBBB}"; }
};

const char* const kShapeId = "{55555555-6666-4aaa-BBBB-CCCCCCCCCCCC}";

}  // namespace

namespace Quarn {
namespace Runtime {
// Gives IShape its interface identifier, kShapeId; the tests create shapes by asking for that
// identifier.
template <>
struct TTypeId<IShape>
{
    static const char* Get() { return kShapeId; }
};
}  // namespace Runtime
}  // namespace Quarn

namespace {

using Quarn::Runtime::CObjectsFactory;
using Quarn::Runtime::IObjectFactory;
using Quarn::Runtime::RegisterClass;
using Quarn::Runtime::TObjectFactory;

class ObjectFactoryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The extra parentheses keep the comma between template arguments from splitting the
        // macro's arguments.
        ASSERT_TRUE((RegisterClass<CCircle, IShape>(registry)));
        ASSERT_TRUE((RegisterClass<CSquare, IShape>(registry)));
    }

    template <class T>
    static std::unique_ptr<T> Take(void* object)
    {
        // The cast is right only when the factory returns a pointer already converted to T, as the
        // comment on CCircle requires; deleting through IShape works because IShape has a virtual
        // destructor.
        return std::unique_ptr<T>(static_cast<T*>(object));
    }

    CObjectsFactory registry;
};

TEST_F(ObjectFactoryTest, KeyIsClassHyphenInterface)
{
    const std::string key =
        CObjectsFactory::MakeKey("{8794ACBA-1CC8-4ab8-902F-3A2C352E66CE}", Quarn::Runtime::InterfaceIds::IConstant);
    // Two 38-character identifiers and one hyphen give 77 characters.
    EXPECT_EQ(77u, key.size());
    EXPECT_EQ("{8794ACBA-1CC8-4ab8-902F-3A2C352E66CE}-{EAD44198-7EE3-4880-BC12-476597EF40AA}", key);
    // A null class identifier adds nothing before the hyphen.
    EXPECT_EQ("-B", CObjectsFactory::MakeKey(nullptr, "B"));
    // The two registrations in SetUp leave four entries, two for each class.
    EXPECT_EQ(4, registry.GetCount());
}

TEST_F(ObjectFactoryTest, CreatesTheClassAsTheRequestedInterface)
{
    auto shape = Take<IShape>(registry.Create(CCircle::GetClassTypeId(), kShapeId));
    ASSERT_NE(nullptr, shape);
    EXPECT_STREQ("circle", shape->Kind());
    // The cross cast to IPaint works only if the returned pointer is a true IShape subobject of a
    // CCircle.
    EXPECT_EQ(7, dynamic_cast<IPaint&>(*shape).Colour());

    auto square = Take<IShape>(registry.Create(CSquare::GetClassTypeId(), kShapeId));
    ASSERT_NE(nullptr, square);
    EXPECT_STREQ("square", square->Kind());
}

TEST_F(ObjectFactoryTest, OneIdentifierCreatesTheClassAsItself)
{
    auto circle = Take<CCircle>(registry.Create(CCircle::GetClassTypeId()));
    ASSERT_NE(nullptr, circle);
    EXPECT_STREQ("circle", circle->Kind());
    // An interface identifier alone finds nothing.
    EXPECT_EQ(nullptr, registry.Create(kShapeId));
}

TEST_F(ObjectFactoryTest, EveryCallMakesANewObject)
{
    auto a = Take<IShape>(registry.Create(CCircle::GetClassTypeId(), kShapeId));
    auto b = Take<IShape>(registry.Create(CCircle::GetClassTypeId(), kShapeId));
    ASSERT_NE(nullptr, a);
    ASSERT_NE(nullptr, b);
    EXPECT_NE(a.get(), b.get());
}

TEST_F(ObjectFactoryTest, UnknownKeysCreateNothing)
{
    const struct
    {
        const char* classId;
        const char* interfaceId;
    } cases[] = {
        {CCircle::GetClassTypeId(), "{EC7456EE-AA8C-421c-B49E-3E5CA6519665}"},  // not registered as that interface
        {"{11111111-2222-4ABC-8888-AAAAAAAAAAAA}", kShapeId},                   // letter case differs
        {"{11111111-2222-4abc-8888-aaaaaaaaaaaa}", kShapeId},
        {nullptr, kShapeId},
        {CCircle::GetClassTypeId(), nullptr},
        {nullptr, nullptr},
        {"", ""},
        {kShapeId, CCircle::GetClassTypeId()},
    };
    // Each pair must yield null: the wrong letter case, null or empty identifiers and swapped
    // class and interface identifiers all miss. The message names the class identifier of a
    // failing case.
    for (const auto& c : cases)
        EXPECT_EQ(nullptr, registry.Create(c.classId, c.interfaceId)) << (c.classId ? c.classId : "null");
}

class CCountingFactory : public virtual IObjectFactory
{
public:
    void* Create(const char*, const char*) const override
    {
        ++calls;
        return nullptr;
    }
    // The one-identifier form passes the same identifier as both arguments, so it also counts as a
    // call.
    void* Create(const char* id) const override { return Create(id, id); }
    mutable int calls = 0;
};

TEST_F(ObjectFactoryTest, SecondRegistrationUnderAKeyIsRefused)
{
    CCountingFactory first;
    CCountingFactory second;
    EXPECT_TRUE(registry.Register("{A}", "{B}", &first));
    EXPECT_FALSE(registry.Register("{A}", "{B}", &second));
    registry.Create("{A}", "{B}");
    // The refused registration left the first factory in place, so the Create above reached only
    // the first factory.
    EXPECT_EQ(1, first.calls);
    EXPECT_EQ(0, second.calls);
    // The same registration of a real class twice: still one entry, still working.
    EXPECT_FALSE((RegisterClass<CCircle, IShape>(registry)));
    // Four entries from SetUp plus the one for "{A}"-"{B}"; the repeated RegisterClass added none.
    EXPECT_EQ(5, registry.GetCount());
}

TEST_F(ObjectFactoryTest, FactoryStoredUnderAForeignKeyCreatesNothing)
{
    // The factory checks the identifiers again, so a wrong entry cannot build the wrong class.
    EXPECT_TRUE(registry.Register(CSquare::GetClassTypeId(), CCircle::GetClassTypeId(),
                                  &TObjectFactory<CCircle, CCircle>::Instance()));
    EXPECT_EQ(nullptr, registry.Create(CSquare::GetClassTypeId(), CCircle::GetClassTypeId()));
    const IObjectFactory& circleAsShape = TObjectFactory<CCircle, IShape>::Instance();
    // The shared circle-as-shape factory also refuses a class identifier that is not CCircle's, or
    // a null one.
    EXPECT_EQ(nullptr, circleAsShape.Create(CSquare::GetClassTypeId(), kShapeId));
    EXPECT_EQ(nullptr, circleAsShape.Create(nullptr, kShapeId));
}

TEST(FoundationRegistrationTest, TypedValueCellIsCreatedOnlyAsItself)
{
    CObjectsFactory& registry = CObjectsFactory::Instance();
    Quarn::Runtime::RegisterObjects(registry);
    // RegisterObjects runs twice on the shared registry; the second call adds no entries, so the
    // count taken between the calls still holds.
    const int count = registry.GetCount();
    Quarn::Runtime::RegisterObjects(registry);
    EXPECT_EQ(count, registry.GetCount());

    const char* id = Quarn::Serialization::CDataBuffer::GetClassTypeId();
    EXPECT_STREQ("{E39EF26D-BED5-40a7-8E3F-F563B4FC5CCE}", id);
    std::unique_ptr<Quarn::Serialization::CDataBuffer> cell(
        Quarn::Runtime::CreateObject<Quarn::Serialization::CDataBuffer>(id));
    ASSERT_NE(nullptr, cell);
    EXPECT_EQ(Quarn::Serialization::CDataBuffer::TypeNone, cell->GetType());
    // The data buffer is registered only under its own identifier, so asking for it as IFunction
    // creates nothing.
    EXPECT_EQ(nullptr, Quarn::Runtime::CreateObject(id, Quarn::Runtime::InterfaceIds::IFunction));
}

}  // namespace
