#pragma once

#include <memory>

#include "Quarn/Core/CharString.h"
#include "Quarn/Math/BinaryFunctionComposition.h"
#include "Quarn/Math/BinaryFunctionsCombination.h"
#include "Quarn/Math/Constant.h"
#include "Quarn/Math/ConstantBinaryFunction.h"
#include "Quarn/Math/ConstantComposition.h"
#include "Quarn/Math/ConstantFunction.h"
#include "Quarn/Math/ConstantsCombination.h"
#include "Quarn/Math/Function.h"
#include "Quarn/Math/FunctionsCombination.h"
#include "Quarn/Math/FunctionsComposition.h"
#include "Quarn/SkinEngine/Formula/FormulaSyntaxTree.h"

namespace Quarn {
namespace SkinEngine {

// Deepest syntax tree the builders accept. The function objects they make evaluate, copy, store
// and delete themselves recursively, so a formula such as a chain of thousands of additions
// would make every later use of the tree recurse that deep; skins never come close.
constexpr int kMaxFormulaTreeDepth = 256;

// How each kind of function object is made from its parts. Every part handed over is owned by
// the new object; on failure to allocate, the parts stay with the caller.
template <class I>
struct TFormulaKind;

template <>
struct TFormulaKind<Math::IConstant>
{
    static Math::IConstant* NewConstant(float value) { return new Math::CConstant(value); }
    static Math::IConstant* NewCombination(Math::IConstant* left, Math::IConstant* right,
                                           Math::IBinaryFunction* combine)
    {
        return new Math::CConstantsCombination(left, right, combine, 1);
    }
    static Math::IConstant* NewComposition(Math::IFunction* function, Math::IConstant* argument)
    {
        return new Math::CConstantComposition(function, argument, 1);
    }
};

template <>
struct TFormulaKind<Math::IFunction>
{
    static Math::IFunction* NewConstant(float value) { return new Math::CConstantFunction(value); }
    static Math::IFunction* NewCombination(Math::IFunction* left, Math::IFunction* right,
                                           Math::IBinaryFunction* combine)
    {
        return new Math::CFunctionsCombination(left, right, combine, 1);
    }
    // The argument is applied first, the function second.
    static Math::IFunction* NewComposition(Math::IFunction* function, Math::IFunction* argument)
    {
        auto* composition = new Math::CFunctionsComposition(2, 1);
        composition->SetFunction(0, argument);
        composition->SetFunction(1, function);
        return composition;
    }
};

template <>
struct TFormulaKind<Math::IBinaryFunction>
{
    static Math::IBinaryFunction* NewConstant(float value) { return new Math::CConstantBinaryFunction(value); }
    static Math::IBinaryFunction* NewCombination(Math::IBinaryFunction* left, Math::IBinaryFunction* right,
                                                 Math::IBinaryFunction* combine)
    {
        return new Math::CBinaryFunctionsCombination(left, right, combine, 1);
    }
    static Math::IBinaryFunction* NewComposition(Math::IFunction* function, Math::IBinaryFunction* argument)
    {
        return new Math::CBinaryFunctionComposition(function, argument, 1);
    }
};

// New clones of the shared library function objects that formulas reach; null for names and
// tokens that have none.
Math::IFunction* NewUnaryLibraryFunction(const char* callName);
Math::IBinaryFunction* NewBinaryLibraryFunction(const char* callName);
Math::IBinaryFunction* NewOperatorFunction(EFormulaToken token);
Math::IFunction* NewNegateFunction();
// Whether a call of that name with that many arguments reaches a library function.
bool IsLibraryCallName(const char* callName, int argumentCount);
Math::IFunction* NewNotFunction();
// The value of a number literal, false when the text is not a number.
bool ParseFormulaNumber(const char* text, float& value);

// Walks one syntax tree and builds the function objects of interface I from it. Every result is
// a new tree that the caller owns, or null when any part of the formula is not accepted; the
// objects built for the rest of a failing formula are released.
template <class I>
class TLocalFormulaBuilder
{
public:
    I* Build(const CFormulaSyntaxNode& node)
    {
        if (node.IsNull() || depth >= kMaxFormulaTreeDepth)
            return nullptr;
        ++depth;
        I* result = BuildNode(node);
        --depth;
        return result;
    }

protected:
    TLocalFormulaBuilder() {}
    ~TLocalFormulaBuilder() {}
    TLocalFormulaBuilder(const TLocalFormulaBuilder&) = delete;
    TLocalFormulaBuilder& operator=(const TLocalFormulaBuilder&) = delete;

    using Kind = TFormulaKind<I>;

    // A PARAM node: the name is the text of its single child.
    virtual I* BuildParameter(const CFormulaSyntaxNode& node) = 0;

    // The library function, owned by the result, applied to the value of the node's single child.
    virtual I* BuildComposition(const CFormulaSyntaxNode& node, Math::IFunction* function)
    {
        std::unique_ptr<Math::IFunction> owned(function);
        if (owned == nullptr || node.GetChildCount() != 1)
            return nullptr;
        std::unique_ptr<I> argument(Build(node.GetChild(0)));
        if (argument == nullptr)
            return nullptr;
        I* result = Kind::NewComposition(owned.get(), argument.get());
        owned.release();
        argument.release();
        return result;
    }

    // A call with one argument of a library function.
    virtual I* BuildUnaryCall(const CFormulaSyntaxNode& node)
    {
        if (node.GetChildCount() != 1)
            return nullptr;
        Math::IFunction* function = NewUnaryLibraryFunction(node.GetText());
        if (function == nullptr)
            return nullptr;
        return BuildComposition(node, function);
    }

    // A call with two arguments: min and max, left argument first.
    virtual I* BuildBinaryCall(const CFormulaSyntaxNode& node)
    {
        if (node.GetChildCount() != 2)
            return nullptr;
        Math::IBinaryFunction* function = NewBinaryLibraryFunction(node.GetText());
        if (function == nullptr)
            return nullptr;
        return BuildOperator(node, function);
    }

    // The node's two children combined through the function, owned by the result; the left
    // child's value is the function's first argument.
    I* BuildOperator(const CFormulaSyntaxNode& node, Math::IBinaryFunction* function)
    {
        std::unique_ptr<Math::IBinaryFunction> owned(function);
        if (owned == nullptr || node.GetChildCount() != 2)
            return nullptr;
        std::unique_ptr<I> left(Build(node.GetChild(0)));
        if (left == nullptr)
            return nullptr;
        std::unique_ptr<I> right(Build(node.GetChild(1)));
        if (right == nullptr)
            return nullptr;
        I* result = Kind::NewCombination(left.get(), right.get(), owned.get());
        left.release();
        right.release();
        owned.release();
        return result;
    }

    // The name a PARAM node refers to, or null when the node has no name child.
    static const char* GetParameterName(const CFormulaSyntaxNode& node)
    {
        CFormulaSyntaxNode name = node.GetChild(0);
        return name.IsNull() ? nullptr : name.GetText();
    }

private:
    I* BuildNode(const CFormulaSyntaxNode& node)
    {
        const EFormulaToken type = node.GetType();
        switch (type)
        {
        case EFormulaToken::PARAM: return BuildParameter(node);
        case EFormulaToken::NEGATE: return BuildComposition(node, NewNegateFunction());
        case EFormulaToken::NOT: return BuildComposition(node, NewNotFunction());
        case EFormulaToken::OR:
        case EFormulaToken::AND:
        case EFormulaToken::EQUALS:
        case EFormulaToken::NOTEQUALS:
        case EFormulaToken::LTH:
        case EFormulaToken::LTEQ:
        case EFormulaToken::GT:
        case EFormulaToken::GTEQ:
        case EFormulaToken::PLUS:
        case EFormulaToken::MINUS:
        case EFormulaToken::MULT:
        case EFormulaToken::DIV:
        case EFormulaToken::POW: return BuildOperator(node, NewOperatorFunction(type));
        case EFormulaToken::INTEGER:
        case EFormulaToken::FLOAT:
        {
            float value = 0.0f;
            if (!ParseFormulaNumber(node.GetText(), value))
                return nullptr;
            return Kind::NewConstant(value);
        }
        case EFormulaToken::BOOLEAN:
            return Kind::NewConstant(Core::CCharString(node.GetText()) == "true" ? 1.0f : 0.0f);
        case EFormulaToken::IDENT:
            if (node.GetChildCount() == 1)
                return BuildUnaryCall(node);
            if (node.GetChildCount() == 2)
                return BuildBinaryCall(node);
            return nullptr;
        default:
            // MOD, strings, dates and anything else have no function object.
            return nullptr;
        }
    }

    int depth = 0;
};

// «pi» is the only name a constant formula knows.
class CConstantFormulaBuilder : public TLocalFormulaBuilder<Math::IConstant>
{
public:
    CConstantFormulaBuilder() {}

protected:
    Math::IConstant* BuildParameter(const CFormulaSyntaxNode& node) override;
};

// A formula of one variable. «pi» is tested first, so a variable named pi is never the variable.
class CFunctionFormulaBuilder : public TLocalFormulaBuilder<Math::IFunction>
{
public:
    // A null variable name is the empty name, which no identifier matches.
    explicit CFunctionFormulaBuilder(const char* variable) : variable(variable) {}

protected:
    Math::IFunction* BuildParameter(const CFormulaSyntaxNode& node) override;

private:
    Core::CCharString variable;
};

// A formula of two variables. x is tested before y, so equal names give x.
class CBinaryFunctionFormulaBuilder : public TLocalFormulaBuilder<Math::IBinaryFunction>
{
public:
    CBinaryFunctionFormulaBuilder(const char* xVariable, const char* yVariable)
        : xVariable(xVariable), yVariable(yVariable)
    {}

protected:
    Math::IBinaryFunction* BuildParameter(const CFormulaSyntaxNode& node) override;

private:
    Core::CCharString xVariable;
    Core::CCharString yVariable;
};

}  // namespace SkinEngine
}  // namespace Quarn
