/*
 * Turns formula texts into function objects. Every entry point gives a builder to Compile, which
 * parses the text into a syntax tree and lets the builder turn the root into the result. The
 * parametrized forms first make the target that collects the named values found while building and
 * pass it to the builder. The target goes to the caller only once the tree is built and set on it.
 */
#include "Quarn/SkinEngine/Formula/FormulaCompiler.h"

#include <cstring>
#include <memory>

#include "Quarn/SkinEngine/Formula/FormulaSyntaxTree.h"
#include "Quarn/SkinEngine/Formula/LocalFormulaBuilder.h"
#include "Quarn/SkinEngine/Formula/ParametrizedFunctionFormulaBuilder.h"

namespace Quarn {
namespace SkinEngine {

namespace {

// Parses the text and walks the tree; the recogniser is freed before returning, after the walk.
template <class I, class Builder>
I* Compile(const char* formula, Builder& builder)
{
    // A null text or a parse failure yields null before Build is called.
    if (formula == nullptr)
        return nullptr;
    CFormulaSyntaxTree tree(formula);
    if (!tree.Succeeded())
        return nullptr;
    return builder.Build(tree.GetRoot());
}

template <class I, class Builder, class... VariableNames>
Math::TIParametrizedFunction<I>* CompileParametrized(const char* formula, VariableNames... names)
{
    // Memory running out while parsing or building throws: what was built goes with the target.
    auto target = std::make_unique<Math::TParametrizedFunction<I>>();
    Builder builder(target.get(), names...);
    I* tree = Compile<I>(formula, builder);
    // On failure the target, and whatever the builder put in it, is freed with the unique_ptr.
    if (tree == nullptr)
        return nullptr;
    target->SetFunction(tree);
    // formula is non-null here, since Compile returns null for a null text.
    target->SetSourceLength(std::strlen(formula));
    return target.release();
}

}  // namespace

Math::IConstant* CompileFormulaConstant(const char* formula)
{
    // The builder lives only for the call; the caller owns the result.
    CConstantFormulaBuilder builder;
    return Compile<Math::IConstant>(formula, builder);
}

Math::IFunction* CompileFormulaFunction(const char* formula, const char* variable)
{
    CFunctionFormulaBuilder builder(variable);
    return Compile<Math::IFunction>(formula, builder);
}

Math::TIParametrizedFunction<Math::IConstant>* CompileFormulaParametrizedConstant(const char* formula)
{
    return CompileParametrized<Math::IConstant, TParametrizedFunctionFormulaBuilder<Math::IConstant>>(formula);
}

Math::TIParametrizedFunction<Math::IFunction>* CompileFormulaParametrizedFunction(const char* formula,
                                                                                  const char* variable)
{
    return CompileParametrized<Math::IFunction, CParametrizedFunctionFormulaBuilder>(formula, variable);
}

Math::TIParametrizedFunction<Math::IBinaryFunction>*
CompileFormulaParametrizedBinaryFunction(const char* formula, const char* xVariable, const char* yVariable)
{
    return CompileParametrized<Math::IBinaryFunction, CParametrizedBinaryFunctionFormulaBuilder>(formula, xVariable,
                                                                                                 yVariable);
}

}  // namespace SkinEngine
}  // namespace Quarn
