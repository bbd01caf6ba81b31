// A formula text through every entry point of the compiler; what compiles is evaluated.
#include <cstdint>
#include <memory>
#include <string>

#include "Quarn/Math/Function.h"
#include "Quarn/Math/ParametrizedFunction.h"
#include "Quarn/SkinEngine/Formula/FormulaCompiler.h"
#include "Quarn/SkinEngine/Formula/FormulaSyntaxTree.h"

using namespace Quarn;

// Returning -1 keeps an oversized input out of the corpus.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // One past the longest accepted formula reaches the refusal too.
    if (size > SkinEngine::kMaxFormulaLength + 1)
        return -1;
    // The copy adds the terminator the raw bytes lack; an embedded zero byte ends the formula
    // early.
    const std::string text(reinterpret_cast<const char*>(data), size);
    const char* formula = text.c_str();

    // Each compiler returns null when the text does not compile; unique_ptr deletes what it does
    // return.
    std::unique_ptr<Math::IConstant> constant(SkinEngine::CompileFormulaConstant(formula));
    if (constant)
        constant->GetValue();
    std::unique_ptr<Math::IFunction> function(SkinEngine::CompileFormulaFunction(formula, "x"));
    if (function)
    {
        // Two sample points: zero and a fractional value.
        function->GetValue(0.0f);
        function->GetValue(1.5f);
    }
    // The parametrized forms are only compiled and destroyed, never evaluated.
    std::unique_ptr<Math::TIParametrizedFunction<Math::IConstant>> pConstant(
        SkinEngine::CompileFormulaParametrizedConstant(formula));
    std::unique_ptr<Math::TIParametrizedFunction<Math::IFunction>> pFunction(
        SkinEngine::CompileFormulaParametrizedFunction(formula, "x"));
    std::unique_ptr<Math::TIParametrizedFunction<Math::IBinaryFunction>> pBinary(
        SkinEngine::CompileFormulaParametrizedBinaryFunction(formula, "x", "y"));
    return 0;
}
