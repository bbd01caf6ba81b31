#pragma once

#include <memory>

#include "Quarn/Math/BinaryFunctionProxy.h"
#include "Quarn/Math/FunctionProxy.h"
#include "Quarn/Math/ParametrizedFunction.h"
#include "Quarn/SkinEngine/Formula/LocalFormulaBuilder.h"

namespace Quarn {
namespace SkinEngine {

// The plain builder each parametrized builder starts from.
template <class I>
struct TPlainFormulaBuilder;
template <>
struct TPlainFormulaBuilder<Math::IConstant>
{
    using Type = CConstantFormulaBuilder;
};
template <>
struct TPlainFormulaBuilder<Math::IFunction>
{
    using Type = CFunctionFormulaBuilder;
};
template <>
struct TPlainFormulaBuilder<Math::IBinaryFunction>
{
    using Type = CBinaryFunctionFormulaBuilder;
};

// Builds like the plain builder of the same interface, but turns what it rejects into names
// that are bound later: an unknown identifier becomes a named value (a constant holding 0), an
// unknown call with one argument a named curve (a proxy standing for the identity until bound)
// and an unknown call with two arguments a named surface (a proxy standing for the average).
// Every use of a name gets its own node, registered in the target under that name.
template <class I>
class TParametrizedFunctionFormulaBuilder : private TPlainFormulaBuilder<I>::Type
{
    using Base = typename TPlainFormulaBuilder<I>::Type;
    using Kind = TFormulaKind<I>;

public:
    // The target is filled while the tree is built; the variable names go to the plain builder.
    template <class... VariableNames>
    explicit TParametrizedFunctionFormulaBuilder(Math::TParametrizedFunction<I>* target, VariableNames... names)
        : Base(names...), target(target)
    {}

    using Base::Build;

protected:
    I* BuildParameter(const CFormulaSyntaxNode& node) override
    {
        if (I* known = Base::BuildParameter(node))
            return known;
        const char* name = this->GetParameterName(node);
        if (name == nullptr || target == nullptr)
            return nullptr;
        auto* value = new typename Math::TParametrizedFunction<I>::ValueNode(0.0f);
        std::unique_ptr<I> owned(value);
        target->RegisterParam(name, value);
        return owned.release();
    }

    I* BuildUnaryCall(const CFormulaSyntaxNode& node) override
    {
        // A library name never becomes a curve: when its argument fails, the call fails. Trying the
        // argument a second time as a named curve would double the work at every nesting level.
        if (IsLibraryCallName(node.GetText(), 1))
            return Base::BuildUnaryCall(node);
        const char* name = node.GetText();
        if (node.GetChildCount() != 1 || name[0] == '\0' || target == nullptr)
            return nullptr;
        auto* proxy = new Math::CFunctionProxy(nullptr, 0);
        // Registered before the argument is built, so the names appear in the order they are written.
        // Should the argument fail, the whole compile fails and the target goes with it.
        std::unique_ptr<Math::IFunction> owned(proxy);
        target->RegisterCurve(name, proxy);
        return this->BuildComposition(node, owned.release());
    }

    I* BuildBinaryCall(const CFormulaSyntaxNode& node) override
    {
        if (IsLibraryCallName(node.GetText(), 2))
            return Base::BuildBinaryCall(node);
        const char* name = node.GetText();
        if (node.GetChildCount() != 2 || name[0] == '\0' || target == nullptr)
            return nullptr;
        auto* proxy = new Math::CBinaryFunctionProxy(nullptr, 0);
        std::unique_ptr<Math::IBinaryFunction> owned(proxy);
        target->RegisterSurface(name, proxy);
        return this->BuildOperator(node, owned.release());
    }

private:
    Math::TParametrizedFunction<I>* target;
};

class CParametrizedFunctionFormulaBuilder : public TParametrizedFunctionFormulaBuilder<Math::IFunction>
{
public:
    CParametrizedFunctionFormulaBuilder(Math::TParametrizedFunction<Math::IFunction>* target, const char* variable)
        : TParametrizedFunctionFormulaBuilder<Math::IFunction>(target, variable)
    {}
};

class CParametrizedBinaryFunctionFormulaBuilder : public TParametrizedFunctionFormulaBuilder<Math::IBinaryFunction>
{
public:
    CParametrizedBinaryFunctionFormulaBuilder(Math::TParametrizedFunction<Math::IBinaryFunction>* target,
                                              const char* xVariable, const char* yVariable)
        : TParametrizedFunctionFormulaBuilder<Math::IBinaryFunction>(target, xVariable, yVariable)
    {}
};

}  // namespace SkinEngine
}  // namespace Quarn
