/*
 * Turns the names and operator tokens of the formula language into new function objects for the
 * builders declared beside it, and resolves parameter names. Library functions are found by exact,
 * case-sensitive name: a fixed table of one-argument calls, plus min and max for two arguments. A
 * hit returns a clone the caller owns, and a miss returns null. Operator tokens map one to one
 * onto binary library functions. Every builder resolves pi to a constant; the one- and
 * two-variable builders then match their own variable names, and any other name fails the formula.
 */
#include "Quarn/SkinEngine/Formula/LocalFormulaBuilder.h"

#include <stdlib.h>

#include <cstring>

#include "Quarn/CoreUtilities/StringUtilities.h"
#include "Quarn/Math/FunctionsLibrary.h"
#include "Quarn/Math/LibraryFunctions.h"

namespace Quarn {
namespace SkinEngine {

namespace {

namespace FL = Math::FunctionsLibrary;

// Formulas reach only these library functions; the others (Square, Average, TodB and the
// normalising curves among them) have no name in the language.
template <float (*F)(float)>
Math::IFunction* CloneUnary()
{
    // Returns a clone that the caller owns and deletes, as the builders' unique_ptr handling does.
    return Math::TFunction<F>::GetInstance()->Clone();
}

template <float (*F)(float, float)>
Math::IBinaryFunction* CloneBinary()
{
    return Math::TBinaryFunction<F>::GetInstance()->Clone();
}

struct SUnaryCall
{
    const char* name;
    Math::IFunction* (*clone)();
};

// Searched in order with strcmp, so names must match exactly: "sqrt" is found, but "Sqrt" and
// "sqr" are not.
const SUnaryCall kUnaryCalls[] = {
    {"exp", &CloneUnary<&FL::Exp>},     {"log", &CloneUnary<&FL::Log>},   {"cosh", &CloneUnary<&FL::Cosh>},
    {"sinh", &CloneUnary<&FL::Sinh>},   {"tanh", &CloneUnary<&FL::Tanh>}, {"sqrt", &CloneUnary<&FL::SquareRoot>},
    {"cos", &CloneUnary<&FL::Cos>},     {"sin", &CloneUnary<&FL::Sin>},   {"tan", &CloneUnary<&FL::Tan>},
    {"floor", &CloneUnary<&FL::Floor>}, {"ceil", &CloneUnary<&FL::Ceil>}, {"round", &CloneUnary<&FL::Round>},
    {"abs", &CloneUnary<&FL::Abs>},
};

const SUnaryCall* FindUnaryCall(const char* callName)
{
    if (callName == nullptr)
        return nullptr;
    for (const SUnaryCall& call : kUnaryCalls)
    {
        if (std::strcmp(call.name, callName) == 0)
            return &call;
    }
    return nullptr;
}

}  // namespace

Math::IFunction* NewUnaryLibraryFunction(const char* callName)
{
    const SUnaryCall* call = FindUnaryCall(callName);
    return call != nullptr ? call->clone() : nullptr;
}

Math::IBinaryFunction* NewBinaryLibraryFunction(const char* callName)
{
    if (callName == nullptr)
        return nullptr;
    if (std::strcmp(callName, "min") == 0)
        return CloneBinary<&FL::Min>();
    if (std::strcmp(callName, "max") == 0)
        return CloneBinary<&FL::Max>();
    return nullptr;
}

// One argument is looked up in the table, and two arguments accept only min and max. So "min" with
// one argument, "sin" with two, and any other count all give false.
bool IsLibraryCallName(const char* callName, int argumentCount)
{
    if (callName == nullptr)
        return false;
    if (argumentCount == 1)
        return FindUnaryCall(callName) != nullptr;
    return argumentCount == 2 && (std::strcmp(callName, "min") == 0 || std::strcmp(callName, "max") == 0);
}

Math::IBinaryFunction* NewOperatorFunction(EFormulaToken token)
{
    switch (token)
    {
    case EFormulaToken::OR: return CloneBinary<&FL::Or>();
    case EFormulaToken::AND: return CloneBinary<&FL::And>();
    case EFormulaToken::EQUALS: return CloneBinary<&FL::Equality>();
    case EFormulaToken::NOTEQUALS: return CloneBinary<&FL::NotEqual>();
    case EFormulaToken::LTH: return CloneBinary<&FL::LowerThan>();
    case EFormulaToken::LTEQ: return CloneBinary<&FL::LowerThanEqual>();
    case EFormulaToken::GT: return CloneBinary<&FL::GreaterThan>();
    case EFormulaToken::GTEQ: return CloneBinary<&FL::GreaterThanEqual>();
    case EFormulaToken::PLUS: return CloneBinary<&FL::Sum>();
    case EFormulaToken::MINUS: return CloneBinary<&FL::Difference>();
    case EFormulaToken::MULT: return CloneBinary<&FL::Product>();
    case EFormulaToken::DIV: return CloneBinary<&FL::Division>();
    case EFormulaToken::POW: return CloneBinary<&FL::Power>();
    // Only the 13 operator tokens that BuildNode sends here have a function; any other token gives
    // null.
    default:
        // MOD parses but has no function.
        return nullptr;
    }
}

Math::IFunction* NewNegateFunction()
{
    return CloneUnary<&FL::Negate>();
}

Math::IFunction* NewNotFunction()
{
    return CloneUnary<&FL::Not>();
}

bool ParseFormulaNumber(const char* text, float& value)
{
    if (text == nullptr)
        return false;
    double parsed = 0;
    // A text the parser rejects leaves value untouched. A parsed double is narrowed to float, so
    // 0.1 becomes the nearest float.
    if (CoreUtilities::ParseDouble(text, parsed) == 0)
        return false;
    value = static_cast<float>(parsed);
    return true;
}

// Single-precision pi, bits 0x40490FDB.
static constexpr float kPi = 3.14159274f;

// Any name other than pi yields null, and Build's callers then release the parts built so far, so
// the whole constant formula fails.
Math::IConstant* CConstantFormulaBuilder::BuildParameter(const CFormulaSyntaxNode& node)
{
    const char* name = GetParameterName(node);
    if (name == nullptr)
        return nullptr;
    if (std::strcmp(name, "pi") == 0)
        return Kind::NewConstant(kPi);
    return nullptr;
}

Math::IFunction* CFunctionFormulaBuilder::BuildParameter(const CFormulaSyntaxNode& node)
{
    const char* name = GetParameterName(node);
    if (name == nullptr)
        return nullptr;
    if (std::strcmp(name, "pi") == 0)
        return Kind::NewConstant(kPi);
    // The variable itself becomes the Identity function. A name equal to neither pi nor the
    // variable gives null.
    if (variable == name)
        return CloneUnary<&FL::Identity>();
    return nullptr;
}

Math::IBinaryFunction* CBinaryFunctionFormulaBuilder::BuildParameter(const CFormulaSyntaxNode& node)
{
    const char* name = GetParameterName(node);
    if (name == nullptr)
        return nullptr;
    if (std::strcmp(name, "pi") == 0)
        return Kind::NewConstant(kPi);
    // The x name gives the library's X function and the y name its Y function; any other name
    // gives null.
    if (xVariable == name)
        return CloneBinary<&FL::X>();
    if (yVariable == name)
        return CloneBinary<&FL::Y>();
    return nullptr;
}

}  // namespace SkinEngine
}  // namespace Quarn
