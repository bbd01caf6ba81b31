/*
 * Checks that RegisterObjects fills an object factory with every math class and that calling it
 * again adds nothing, then creates two classes by their type id to see them start in their default
 * state.
 */
#include <gtest/gtest.h>

#include <memory>

#include "Quarn/Math/ConstantFunction.h"
#include "Quarn/Math/RegisterObjects.h"
#include "Quarn/Math/SweptValues.h"
#include "Quarn/Runtime/ObjectFactory.h"

using namespace Quarn::Math;
using Quarn::Runtime::CObjectsFactory;

namespace {

TEST(MathRegisterObjectsTest, RegistersEveryClassUnderBothKeysOnce)
{
    CObjectsFactory registry;
    RegisterObjects(registry);
    // 27 curves and 20 surfaces of the library, 17 other classes, two keys each.
    EXPECT_EQ(registry.GetCount(), 2 * (27 + 20 + 17));
    // A second call leaves the count unchanged, so no entry is registered twice.
    RegisterObjects(registry);
    EXPECT_EQ(registry.GetCount(), 2 * (27 + 20 + 17));

    // Create's result is cast to the interface the class implements and is owned by the test from
    // here on.
    std::unique_ptr<IFunction> swept(static_cast<IFunction*>(
        registry.Create(CSweptValues::GetClassTypeId(), "{EC7456EE-AA8C-421c-B49E-3E5CA6519665}")));
    ASSERT_NE(swept, nullptr);
    // A fresh swept-values curve holds no points and answers its default, 0.
    EXPECT_EQ(swept->GetValue(0.0f), 0.0f);
    std::unique_ptr<CConstantFunction> flat(
        static_cast<CConstantFunction*>(registry.Create(CConstantFunction::GetClassTypeId())));
    ASSERT_NE(flat, nullptr);
    // A new flat curve starts at the constant 0.
    EXPECT_EQ(flat->GetConstant(), 0.0f);
}

}  // namespace
