/*
 * Fills the object factory with every concrete function class of the math library, so that a
 * stored function can be rebuilt from its identifiers. Hand-written classes are registered
 * directly. The plain float functions of FunctionsLibrary go through two small templates that turn
 * a function pointer into a class of its own, TFunction or TBinaryFunction, so each library
 * function is a separately registered type. RegisterObjects is the single entry point, and it
 * makes every registration in the order of its calls.
 */
#include "Quarn/Math/RegisterObjects.h"

#include "Quarn/Math/BinaryFunctionComposition.h"
#include "Quarn/Math/BinaryFunctionProxy.h"
#include "Quarn/Math/BinaryFunctionsCombination.h"
#include "Quarn/Math/Constant.h"
#include "Quarn/Math/ConstantBinaryFunction.h"
#include "Quarn/Math/ConstantComposition.h"
#include "Quarn/Math/ConstantFunction.h"
#include "Quarn/Math/ConstantsCombination.h"
#include "Quarn/Math/FunctionProxy.h"
#include "Quarn/Math/FunctionsCombination.h"
#include "Quarn/Math/FunctionsComposition.h"
#include "Quarn/Math/FunctionsOperation.h"
#include "Quarn/Math/LibraryFunctions.h"
#include "Quarn/Math/SweptCurvesFunction.h"
#include "Quarn/Math/SweptValues.h"
#include "Quarn/Runtime/ObjectFactory.h"

namespace Quarn {
namespace Math {

namespace {

// The function pointer is a template argument, not a run-time value, so each library function
// instantiates its own TFunction class type and gets its own registration.
template <float (*F)(float)>
void RegisterFunction(Runtime::CObjectsFactory& registry)
{
    // Registered against IFunction, so a stored object of this class comes back as a one-argument
    // function.
    Runtime::RegisterClass<TFunction<F>, IFunction>(registry);
}

// The same pattern for two-argument functions: each pointer instantiates its own TBinaryFunction
// class, registered against IBinaryFunction.
template <float (*F)(float, float)>
void RegisterBinaryFunction(Runtime::CObjectsFactory& registry)
{
    Runtime::RegisterClass<TBinaryFunction<F>, IBinaryFunction>(registry);
}

// Registers the twenty two-argument functions of FunctionsLibrary, one class each; the
// using-directive lets the address-of expressions name them without qualification.
void RegisterLibraryBinaryFunctions(Runtime::CObjectsFactory& registry)
{
    using namespace FunctionsLibrary;
    RegisterBinaryFunction<&Average>(registry);
    RegisterBinaryFunction<&Max>(registry);
    RegisterBinaryFunction<&Min>(registry);
    RegisterBinaryFunction<&Sum>(registry);
    RegisterBinaryFunction<&Difference>(registry);
    RegisterBinaryFunction<&Product>(registry);
    RegisterBinaryFunction<&Power>(registry);
    RegisterBinaryFunction<&Division>(registry);
    RegisterBinaryFunction<&Module>(registry);
    RegisterBinaryFunction<&Distance>(registry);
    RegisterBinaryFunction<&Equality>(registry);
    RegisterBinaryFunction<&NotEqual>(registry);
    RegisterBinaryFunction<&LowerThan>(registry);
    RegisterBinaryFunction<&LowerThanEqual>(registry);
    RegisterBinaryFunction<&GreaterThan>(registry);
    RegisterBinaryFunction<&GreaterThanEqual>(registry);
    RegisterBinaryFunction<&And>(registry);
    RegisterBinaryFunction<&Or>(registry);
    RegisterBinaryFunction<&X>(registry);
    RegisterBinaryFunction<&Y>(registry);
}

// Registers the twenty-seven one-argument functions of FunctionsLibrary, one class each, in the
// same way.
void RegisterLibraryFunctions(Runtime::CObjectsFactory& registry)
{
    using namespace FunctionsLibrary;
    RegisterFunction<&Identity>(registry);
    RegisterFunction<&Negate>(registry);
    RegisterFunction<&Square>(registry);
    RegisterFunction<&SquareRoot>(registry);
    RegisterFunction<&Exp>(registry);
    RegisterFunction<&Log>(registry);
    RegisterFunction<&NormExp>(registry);
    RegisterFunction<&NormLog>(registry);
    RegisterFunction<&NormExp1>(registry);
    RegisterFunction<&NormLog1>(registry);
    RegisterFunction<&NormExp2>(registry);
    RegisterFunction<&NormLog2>(registry);
    RegisterFunction<&NormExp3>(registry);
    RegisterFunction<&NormLog3>(registry);
    RegisterFunction<&TodB>(registry);
    RegisterFunction<&FromdB>(registry);
    RegisterFunction<&Not>(registry);
    RegisterFunction<&Cos>(registry);
    RegisterFunction<&Sin>(registry);
    RegisterFunction<&Tan>(registry);
    RegisterFunction<&Cosh>(registry);
    RegisterFunction<&Sinh>(registry);
    RegisterFunction<&Tanh>(registry);
    RegisterFunction<&Floor>(registry);
    RegisterFunction<&Ceil>(registry);
    RegisterFunction<&Round>(registry);
    RegisterFunction<&Abs>(registry);
}

}  // namespace

// The two library groups are registered where they sit in this sequence: the two-argument ones
// right after CBinaryFunctionComposition, the one-argument ones right after CConstantsCombination.
void RegisterObjects(Runtime::CObjectsFactory& registry)
{
    using Runtime::RegisterClass;
    // The order in which the classes have always registered at load.
    RegisterClass<CBinaryFunctionComposition, IBinaryFunction>(registry);
    RegisterLibraryBinaryFunctions(registry);
    // The proxies are registered like any other function class, so a tree holding them can be
    // stored and rebuilt with the rest.
    RegisterClass<CBinaryFunctionProxy, IBinaryFunction>(registry);
    RegisterClass<CBinaryFunctionsCombination, IBinaryFunction>(registry);
    RegisterClass<CConstant, IConstant>(registry);
    RegisterClass<CConstantBinaryFunction, IBinaryFunction>(registry);
    RegisterClass<CConstantComposition, IConstant>(registry);
    RegisterClass<CConstantFunction, IFunction>(registry);
    RegisterClass<CConstantsCombination, IConstant>(registry);
    RegisterLibraryFunctions(registry);
    RegisterClass<CFunctionProxy, IFunction>(registry);
    RegisterClass<CFunctionsCombination, IFunction>(registry);
    RegisterClass<CFunctionsComposition, IFunction>(registry);
    RegisterClass<CFunctionsDifference, IFunction>(registry);
    RegisterClass<CFunctionsProduct, IFunction>(registry);
    RegisterClass<CFunctionsDivision, IFunction>(registry);
    RegisterClass<CFunctionsSum, IFunction>(registry);
    // The swept curves are registered as a two-argument function (time offset, curve argument),
    // while the swept values below are registered as a one-argument function of the time offset.
    RegisterClass<CSweptCurvesFunction, IBinaryFunction>(registry);
    RegisterClass<CSweptValues, IFunction>(registry);
}

}  // namespace Math
}  // namespace Quarn
